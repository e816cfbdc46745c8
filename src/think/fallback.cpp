#include "think/fallback.h"

#include "core/engine_state.h"
#include "core/random.h"
#include "eval/analysis.h"
#include "eval/patterns.h"
#include "eval/rules.h"
#include "think/legal_points.h"

namespace kestrelon {

namespace {

// Points of one line class for the side to move (own) and for its opponent.
// Fours, open fours and fives are scored by count below the tables.
constexpr int ownClassPoints[14] = {0, 0, 1, 1, 5, 5, 5, 10, 12, 12, 0, 6000, 1000000, 0};
constexpr int oppClassPoints[14] = {0, 0, 0, 0, 1, 1, 1, 1, 6, 6, 0, 3000, 50000, 0};

constexpr int FORBIDDEN_OWN = -100000;

// What the four line codes of one side at a point add up to.
struct LineTally {
    int points = 0;
    int threes = 0;
    int fours = 0; // five points of class-10 lines, plus one per open four
    int fives = 0;
    int overlines = 0;
};

LineTally tallyLines(const int (&codes)[4], const int (&classPoints)[14]) {
    LineTally t;
    for (int code : codes) {
        const int cls = lineCodeClass(code);
        t.points += classPoints[cls];
        switch (cls) {
        case CLASS_THREE:
        case CLASS_THREE_STRAIGHT:
            ++t.threes;
            break;
        case CLASS_FOUR:
            t.fours += lineCodeCount(code);
            break;
        case CLASS_OPEN_FOUR:
            ++t.fours;
            break;
        case CLASS_FIVE:
            ++t.fives;
            break;
        case CLASS_OVERLINE:
            ++t.overlines;
            break;
        default:
            break;
        }
    }
    return t;
}

// Under renju a first-player point without a five may be forbidden. Two fours
// or an overline settle it at once; two threes need the full predicate.
bool forbiddenForFirstPlayer(int x, int y, const LineTally& own) {
    if (own.fours >= 2 || own.overlines >= 1) return true;
    if (own.threes < 2) return false;
    LineBoard board;
    buildLineBoard(board);
    return forbiddenKind(board, x, y, worker().windowSide, ruleInForce()) != FORBID_NONE;
}

} // namespace

int fallbackScore(int x, int y, int s) {
    const AnalysisState& an = worker().analysis;
    const LineTally mine = tallyLines(an.lineCodes[sideIndex(s)][x][y], ownClassPoints);
    const LineTally theirs = tallyLines(an.lineCodes[sideIndex(-s)][x][y], oppClassPoints);

    int own = mine.points + 16 * mine.fours;
    if (mine.fours >= 2) own += 4000;
    if (mine.threes >= 2) own += 100;
    if (mine.fours >= 1 && mine.threes >= 1) own += 3000;
    if (engine.renjuRule && s == BLACK && mine.fives == 0 && forbiddenForFirstPlayer(x, y, mine))
        own = FORBIDDEN_OWN;

    int opp = theirs.points + 11 * theirs.fours;
    if (theirs.fours >= 2) opp += 2000;
    if (theirs.threes >= 2) opp += 15;

    int score = 5 * (own + opp);
    if (theirs.fours >= 1 && theirs.threes >= 1) score += 7500;
    return score;
}

int fallbackMove() {
    const int n = worker().windowSide;
    if (worker().windowStones == 0) return (n / 2) * (n + 1);
    updateAnalysis();

    const int s = worker().windowStones % 2 == 0 ? BLACK : WHITE;
    // The score's renju override reads the line codes, which can miss a
    // forbidden shape; the full test has the last word, so that a forbidden
    // point is never chosen, however much it blocks.
    PointJudge judge;
    judgeWindow(judge, s);
    int candidates[MAX_CELLS];
    int count = 0;
    int best = 0;
    int firstEmpty = n * n, firstLegal = n * n;
    for (int j = 0; j < n * n; ++j) {
        const int x = j % n, y = j / n;
        if (worker().windowBoard[x][y] != EMPTY) continue;
        if (firstEmpty == n * n) firstEmpty = j;
        if (isForbidden(judge, x, y)) continue;
        if (firstLegal == n * n) firstLegal = j;
        const int v = fallbackScore(x, y, s);
        if (v > best) {
            count = 0;
            best = v;
        }
        if (v == best) candidates[count++] = j;
    }

    const int r = randomDraw();
    // With nothing scoring 0 or more, any legal point is as good as another;
    // with only forbidden points left the foul cannot be avoided, and a full
    // window has no move (n * n).
    if (count == 0) return firstLegal < n * n ? firstLegal : firstEmpty;
    return candidates[r % count];
}

} // namespace kestrelon
