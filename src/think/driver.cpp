#include "think/driver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/engine_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "eval/analysis.h"
#include "search/alphabeta.h"
#include "search/pruned_search.h"
#include "search/tt.h"
#include "think/detail_report.h"
#include "think/fallback.h"
#include "think/helper_search.h"
#include "think/helper_threads.h"
#include "think/root_defence.h"
#include "threat/vcf.h"

namespace kestrelon {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// The threat searches before the principal one: the side to move's own win
// (the deepest request) and the opponent's, which decides the root filter.
constexpr int OWN_WIN_DEPTH = 8;
constexpr int THREAT_DEPTH = 7;
// The selective search looks for its own win by fours further: a line of
// a dozen fours costs the threat search a few milliseconds at most in game
// positions, and found at the root it is played at once.
constexpr int SELECTIVE_OWN_WIN_FOURS = 12;

int64_t elapsedSince(int64_t start) {
    return nowMs() - start;
}

bool isStable(const SearchResult& res, const SearchResult& prev1, const SearchResult& prev2) {
    return res.value > prev1.value - 5 && res.move == prev1.move && prev1.move == prev2.move;
}

// Whether the iterations have used enough of the budget that no further one
// starts. A classic iteration costs three to four times the last, so after a
// third of the budget the next would rarely finish. A selective one costs
// less, and one cut short still answers with the best move it has found by
// then (its first move is the last answer, the others only replace it by
// beating it), so it starts until seven tenths are spent: the part it
// completes before the budget ends is worth the time (at 1 s a move it used
// 646 ms a move against 584 when it started only until half way, and won
// +49 in 200 renju games).
bool deepeningTimeUp(int64_t elapsed, int64_t budget) {
    // Written so that no budget a manager can set overflows.
    if (engine.searchMode == SEARCH_PRUNED) return elapsed >= budget - budget / 10 * 3;
    return elapsed >= budget / 3;
}

// A window index as the board point the move answer would name. No move
// (-1) stays -1,0 in every window, the form board programs read as no entry.
struct BoardPoint {
    int x;
    int y;
};
BoardPoint boardPoint(int move, int n) {
    if (move < 0) return {move % n, move / n};
    return {worker().windowX0 + move % n, worker().windowY0 + move / n};
}

void writeIterationLine(const SearchResult& res, int n) {
    const BoardPoint point = boardPoint(res.move, n);
    writeLine("MESSAGE %2d;(%02d,%02d) %7d ---------- %8d\n", worker().iteration + 1, point.x,
              point.y, int(res.value), int(elapsedSince(engine.reportStart)));
}

// The selective search's principal line after its iteration line, as board
// points: "MESSAGE pv x,y x,y ...".
void writePrincipalLine(int n) {
    const PrincipalLine& line = prunedPrincipalLine();
    char text[16 * PRINCIPAL_LINE_CAPACITY + 16];
    int length = std::snprintf(text, sizeof text, "MESSAGE pv");
    for (int i = 0; i < line.length; ++i) {
        const BoardPoint point = boardPoint(line.moves[i], n);
        length += std::snprintf(text + length, sizeof text - std::size_t(length), " %d,%d", point.x,
                                point.y);
    }
    writeLine("%s\n", text);
}

// The K-best line goes out together with the report line that follows it.
// Entries the search never reached keep their padding, -1,0,-20000,0.
void writeBestList(int k, int n) {
    char text[8000];
    std::strcpy(text, "KVLBESTRESULT ");
    std::size_t length = std::strlen(text);
    for (int i = 0; i < k; ++i) {
        const RootBestEntry& entry = worker().rootBestList[i];
        const BoardPoint point = boardPoint(entry.move, n);
        char item[20];
        int written = std::snprintf(item, sizeof item, "%d,%d,%d,%d;", point.x, point.y,
                                    entry.value, entry.iteration + 1);
        if (written < 0 || length + std::size_t(written) >= sizeof text) break;
        std::memcpy(text + length, item, std::size_t(written) + 1);
        length += std::size_t(written);
    }
    writeUnflushed("%s\n", text);
}

// Nodes and speed count every thread of the search.
void writeReport(int dLast, int dMax) {
    int64_t el = elapsedSince(engine.reportStart);
    const int64_t nodes = worker().nodeCount + helperNodes();
    long long speed = el > 0 ? (long long)(nodes * 1000 / el) : 0;
    writeLine("MESSAGE Nodes=%lld, Time=%dms, speed=%lld, depth=%d-%d, Evaluation=%d\n",
              (long long)nodes, int(el), speed, dLast + 1, dMax, int(worker().bestResult.value));
}

// A helper's proven win ends the search for every thread; the answer is its
// move unless this thread has proven one of its own.
void adoptHelperWin() {
    SearchResult win;
    if (takeHelperWin(win) && worker().bestResult.value < PROVEN_SCORE) worker().bestResult = win;
}

} // namespace

VcfResult rootOwnWin(int side) {
    if (engine.searchMode == SEARCH_PRUNED) return vcfSearchToFours(side, SELECTIVE_OWN_WIN_FOURS);
    return vcfSearch(true, side, OWN_WIN_DEPTH);
}

// One iteration of the search the settings choose.
SearchResult searchIteration() {
    if (engine.searchMode == SEARCH_PRUNED)
        return prunedSearchIteration(
            worker().iteration, worker().bestResult,
            [](int side, int depth) { return vcfSearch(true, side, depth).isWin(); });
    return alphaBeta(SEARCH_CANDIDATE_CAP, double(worker().iteration + 1), -WIN_SCORE, WIN_SCORE,
                     true, 0);
}

// One search's timing, run on the parked timer thread: polls every
// millisecond for a stop or the end of the budget.
void timerThread() {
    for (;;) {
        // Woken early by a stop (requestStop, or the search entry's own).
        sleepOneMillisecondOn(engine.stopRequest, STOP_NONE);
        if (engine.stopRequest.load(relaxed) != STOP_NONE) break;
        if (elapsedSince(engine.searchStart) >= engine.timeBudget.load(relaxed)) break;
    }
    {
        // Release: the search entry's acquire wait for the 2 then orders this
        // thread's last reading of searchStart before the next search
        // rewrites it.
        std::lock_guard<std::mutex> lock(engine.stateMutex);
        engine.stopRequest.store(STOP_TIMER_ENDED, std::memory_order_release);
    }
    wakeWordSleepers(engine.stopRequest);
}

bool startTimerThread() {
    return startParkedThread(engine.timerWorker, timerThread, TIMER_STACK_BYTES);
}

// The stop flag was cleared when the move was requested (requestMove); a stop
// asked since then ends this search at its first node.
int searchEntry() {
    worker().deepeningTimeUp = 0;
    engine.searchStart = nowMs();
    // Handing the task publishes searchStart to the timer. Without a timer
    // nothing would end the search or mark its end: stop at once and answer
    // with whatever the driver finds without searching.
    if (startTimerThread())
        handTask(engine.timerWorker);
    else
        engine.stopRequest.store(STOP_TIMER_ENDED, relaxed);

    int r = searchDriver(MOVE_MAX_ITERATIONS, ROOT_WIDTH_REFERENCE, 1, 1);

    {
        std::lock_guard<std::mutex> lock(engine.stateMutex);
        if (engine.stopRequest.load(relaxed) == STOP_TIMER_ENDED) return r;
        engine.stopRequest.store(STOP_ASKED, relaxed);
    }
    wakeWordSleepers(engine.stopRequest);
    for (;;) {
        const int stop = engine.stopRequest.load(std::memory_order_acquire);
        if (stop == STOP_TIMER_ENDED) return r;
        sleepOneMillisecondOn(engine.stopRequest, stop);
    }
}

void resetSearchCounters(int maxIterations, int widthReference, int widthNumerator,
                         int widthDenominator) {
    worker().searchAborted.store(false, relaxed);
    worker().nodeLimitHit = 0;
    worker().nodeCount = 0;
    worker().nodesFlushed = 0;
    worker().maxIterations = maxIterations;
    worker().widthReference = widthReference;
    worker().widthNumerator = widthNumerator;
    worker().widthDenominator = widthDenominator;
    worker().positionHash = windowHash();
}

void prepareRoot(int side, bool threatened) {
    worker().searchPly = 0;
    worker().selectiveDepth = 0;
    updateAnalysis();
    rootDefenceFilter(side, threatened);
    worker().bestResult = SearchResult{0, -1};
    for (int i = 0; i < rootListLength(); ++i)
        worker().rootBestList[i] = RootBestEntry{-1, -WIN_SCORE, -1};
    worker().iteration = 0;
}

int searchDriver(int maxIterations, int widthReference, int widthNumerator, int widthDenominator) {
    const int n = worker().windowSide;
    engine.timeBudget.store(base15(), relaxed);
    writeLine("MESSAGE Expected time=%lldms\n", (long long)base15());
    engine.reportStart = nowMs();
    resetSearchCounters(maxIterations, widthReference, widthNumerator, widthDenominator);
    if (worker().windowStones <= 0) return fallbackMove();

    const int side = worker().windowStones % 2 == 0 ? BLACK : WHITE;
    const VcfResult own = rootOwnWin(side);
    if (own.isWin()) {
        writeLine("MESSAGE Here it is!\n");
        return own.move();
    }
    const VcfResult threat = vcfSearch(true, -side, THREAT_DEPTH);
    prepareRoot(side, threat.isWin());
    const int k = rootListLength();
    // The threat searches and the defence filter above are the main thread's
    // alone: the helpers start from the root moves it chose.
    startHelpers();

    SearchResult prev1{0, 0}, prev2{0, 0};
    int dLast = 0, dMax = 0;
    for (;;) {
        prev2 = prev1;
        prev1 = worker().bestResult;
        reportIterationStart();
        const int64_t nodesBefore = worker().nodeCount;
        const SearchResult res = searchIteration();
        worker().bestResult = res;

        engine.timeBudget.store(isStable(res, prev1, prev2) ? base15() : base7(), relaxed);
        worker().deepeningTimeUp = k == 0 && deepeningTimeUp(elapsedSince(engine.searchStart),
                                                             engine.timeBudget.load(relaxed));

        if (worker().iteration == 0 || worker().nodeCount >= 2 * worker().iteration + 2) {
            writeIterationLine(res, n);
            if (engine.searchMode == SEARCH_PRUNED && res.move >= 0) writePrincipalLine(n);
        } else
            std::fflush(outputStream);
        reportIteration(res, worker().nodeCount - nodesBefore);

        if (worker().searchAborted.load(relaxed)) break;
        dMax = std::max(dMax, worker().selectiveDepth);
        dLast = std::max(dLast, worker().iteration);
        if ((k == 0 && res.value >= PROVEN_SCORE) || res.value <= -PROVEN_SCORE ||
            worker().deepeningTimeUp) {
            ++worker().iteration;
            break;
        }
        if (++worker().iteration > worker().maxIterations) break;
        if (engine.maxDepth > 0 && worker().iteration + 1 > engine.maxDepth) break;
    }
    worker().searchAborted.store(false, relaxed);
    finishHelpers();
    adoptHelperWin();

    // YXNBEST reports its moves in its blocks; the list line is KVLBEST's.
    // The balance searches read the list themselves.
    if (k > 0 && engine.nbestCount == 0 && !engine.request.quietBestList) writeBestList(k, n);
    writeReport(dLast, dMax);

    if (worker().bestResult.move != -1) return worker().bestResult.move;
    writeLine("MESSAGE Er...\n");
    return fallbackMove();
}

} // namespace kestrelon
