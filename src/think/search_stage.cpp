#include "think/search_stage.h"

#include <algorithm>

#include "core/engine_state.h"
#include "think/detail_report.h"
#include "think/driver.h"
#include "think/legal_points.h"
#include "think/think.h"
#include "threat/vcf.h"

namespace kestrelon {

namespace {

// What budgetBelow keeps in hand below the turn limit.
constexpr int64_t TURN_RESERVE_MS = 100;

// The settings a stage narrows, put back when it ends.
struct SavedSettings {
    int64_t timeoutTurn;
    int multiBestCount;
};

ValuedPoint boardPointOf(int windowMove, int value) {
    const int n = worker().windowSide;
    return {worker().windowX0 + windowMove % n, worker().windowY0 + windowMove / n, value};
}

void readValues(StageResult& result) {
    for (int i = 0; i < engine.multiBestCount && result.count < SEARCH_CANDIDATE_CAP; ++i) {
        const RootBestEntry& entry = worker().rootBestList[i];
        if (entry.move < 0) break;
        result.valued[result.count++] = boardPointOf(entry.move, entry.value);
    }
}

// The driver answers a win by fours before it searches, and then leaves no
// value: the stage asks the same question first, so that the win is known as
// one.
bool ownWin(StageResult& result) {
    const int side = worker().windowStones % 2 == 0 ? BLACK : WHITE;
    const VcfResult own = rootOwnWin(side);
    worker().searchAborted.store(false, std::memory_order_relaxed);
    if (!own.isWin()) return false;
    result.hasMove = true;
    result.best = boardPointOf(legalWindowAnswer(own.move()), WIN_SCORE);
    result.bestValued = true;
    return true;
}

} // namespace

int64_t taskBudget() {
    return base15();
}

bool stageMayStart() {
    // Cleared first, then the manager's request read: a YXSTOP between the
    // two finds the flag clear and stops the next search itself.
    engine.stopRequest.store(STOP_NONE, std::memory_order_seq_cst);
    return !engine.request.stopAsked.load(std::memory_order_seq_cst);
}

void searchStage(int64_t shareMs, bool valueEveryMove, StageResult& result) {
    result = StageResult{};
    const int size = engine.boardSize;
    if (engine.moveCount >= size * size) return;
    if (engine.moveCount == 0) {
        result.hasMove = true;
        result.best = {size / 2, size / 2, 0};
        return;
    }
    const SavedSettings saved{engine.timeoutTurn, engine.multiBestCount};
    // The budget is the smaller of the match's share and the turn limit, less
    // the reserve: a narrowed turn limit gives exactly the stage's share.
    engine.timeoutTurn = std::max<int64_t>(shareMs, 0) + TURN_RESERVE_MS;
    engine.multiBestCount = valueEveryMove ? SEARCH_CANDIDATE_CAP : 0;
    engine.request.quietBestList = valueEveryMove;
    loadWindow(cutWindow());

    if (!ownWin(result)) {
        worker().bestResult = SearchResult{0, -1};
        const int n = worker().windowSide;
        beginDetailReports();
        const int r = legalWindowAnswer(searchEntry());
        if (r >= 0 && r < n * n) {
            result.hasMove = true;
            result.bestValued = worker().bestResult.move == r;
            result.best = boardPointOf(r, result.bestValued ? worker().bestResult.value : 0);
        } else {
            int x = 0, y = 0;
            result.hasMove = firstLegalBoardPoint(x, y);
            result.best = {x, y, 0};
        }
        if (valueEveryMove) readValues(result);
    }
    engine.timeoutTurn = saved.timeoutTurn;
    engine.multiBestCount = saved.multiBestCount;
    engine.request.quietBestList = false;
}

void pushRecordMove(int x, int y) {
    engine.gameMoves[engine.moveCount++] = moveCode(x, y);
}

void popRecordMove() {
    --engine.moveCount;
}

} // namespace kestrelon
