// The threat search by threes, on the principal search's incremental
// analysis: the threat levels of every empty point say where a stone makes a
// five, an open four, a four or an open three for either side.
//
// A win is proven only against every defence, so the defender's replies to
// a three are not guessed: they are every counter-four of the defender and
// every point after which the attacker no longer has a point that makes an
// open four, each found by playing it and reading the analysis.
#include "threat/vct.h"

#include <algorithm>
#include <atomic>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "eval/analysis_undo.h"
#include "eval/combo_values.h"

namespace kestrelon {

namespace {

// The longest line from the entry call, in plies (fours and their blocks
// included), and how often a stop is looked for.
constexpr int VCT_MAX_PLIES = 40;
constexpr int64_t STOP_CHECK_INTERVAL = 256;

// A three's open four is made on the line through its four point; a stone
// further than this from that point along the line changes nothing of it
// (the farthest cell a four's shape and its overline test read).
constexpr int DEFENCE_REACH = 5;

constexpr int DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};

// One entry call's working data.
struct VctCall {
    int attacker;
    int basePly;
    int64_t nodes = 0;
    int64_t budget;
    bool cut = false;     // out of nodes or stopped: the search ends, nothing more is proven
    bool limited = false; // some line ended for want of threes or plies
    uint64_t hash;        // the position's key, as the principal search keys it
};

// What one sweep of the analysis finds: for each side, how many points make
// a five (and one of them), and for the attacker the open-four points.
struct ThreatScan {
    int attackerFives = 0, attackerFive = -1;
    int attackerOpenFours = 0, attackerOpenFour = -1;
    int defenderFives = 0, defenderFive = -1;
};

bool isEmpty(int x, int y) {
    return worker().windowBoard[x][y] == EMPTY;
}

int levelOf(int side, int x, int y) {
    return worker().analysis.threatLevels[sideIndex(side)][x][y];
}

ThreatScan scanThreats(int attacker) {
    const int n = worker().windowSide;
    ThreatScan scan;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!isEmpty(x, y)) continue;
            const int own = levelOf(attacker, x, y), other = levelOf(-attacker, x, y);
            const int q = windowIndex(x, y, n);
            if (own == LEVEL_FIVE) ++scan.attackerFives, scan.attackerFive = q;
            if (own == LEVEL_OPEN_FOUR) ++scan.attackerOpenFours, scan.attackerOpenFour = q;
            if (other == LEVEL_FIVE) ++scan.defenderFives, scan.defenderFive = q;
        }
    return scan;
}

bool attackerHasOpenFourPoint(int attacker) {
    const int n = worker().windowSide;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (isEmpty(x, y) && levelOf(attacker, x, y) >= LEVEL_OPEN_FOUR) return true;
    return false;
}

// Under renju the analysis withholds the points black may not play: their
// combination code for black is 0, which no analysed point has otherwise.
bool forbiddenFor(int side, int x, int y) {
    return engine.renjuRule && side == BLACK &&
           worker().analysis.comboCodes[sideIndex(BLACK)][x][y] == 0;
}

// Places a stone and analyses the position after it at ply; takeStone
// undoes both.
void placeStone(VctCall& call, int move, int side, int ply) {
    SearchWorker& w = worker();
    const WindowPoint at = windowPointOf(move, w.windowSide);
    call.hash ^= engine.zobristKeys[(w.windowStones % 2) * ZOBRIST_HALF + move];
    ++w.windowStones;
    w.windowBoard[at.x][at.y] = side;
    checkpointAnalysis(ply);
    updateAnalysis();
    ++call.nodes;
}

void takeStone(VctCall& call, int move, int ply) {
    SearchWorker& w = worker();
    const WindowPoint at = windowPointOf(move, w.windowSide);
    rollbackAnalysis(ply);
    w.windowBoard[at.x][at.y] = EMPTY;
    --w.windowStones;
    call.hash ^= engine.zobristKeys[(w.windowStones % 2) * ZOBRIST_HALF + move];
}

// Whether the call must end: out of nodes, or asked to stop.
bool outOfTime(VctCall& call) {
    if (call.cut) return true;
    if (call.nodes >= call.budget) call.cut = true;
    if (call.nodes % STOP_CHECK_INTERVAL == 0 &&
        engine.stopRequest.load(std::memory_order_relaxed) != STOP_NONE)
        call.cut = true;
    return call.cut;
}

VctMemoEntry& memoSlot(uint64_t key) {
    return worker().vctMemo.entries[key & ((1u << VCT_MEMO_BITS) - 1)];
}

// A settled answer for this many threes, if the memo holds one.
bool memoAnswer(uint64_t key, int threes, bool& won, int& move) {
    const VctMemoEntry& e = memoSlot(key);
    if (e.generation != worker().vctMemo.generation || e.key != key) return false;
    if (e.won ? e.threes > threes : e.threes < threes) return false;
    won = e.won;
    move = e.move;
    return true;
}

void memoStore(const VctCall& call, int threes, bool won, int move) {
    if (!won && call.cut) return; // a line was cut: nothing is proven
    VctMemoEntry& e = memoSlot(call.hash);
    e = {call.hash, worker().vctMemo.generation, int8_t(threes), int8_t(won), int16_t(move)};
}

// The attacker's threats to try, fours first, then by the candidate scan's
// value of the point.
int attackerMoves(int attacker, int moves[MAX_CELLS]) {
    const int n = worker().windowSide;
    const AnalysisState& an = worker().analysis;
    int keys[MAX_CELLS];
    int count = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!isEmpty(x, y)) continue;
            const int level = levelOf(attacker, x, y);
            if (level != LEVEL_FOUR && level != LEVEL_THREE) continue;
            const int value = int(ownComboValue[an.comboCodes[sideIndex(attacker)][x][y]] +
                                  oppComboValue[an.comboCodes[sideIndex(-attacker)][x][y]]);
            const int key = (level == LEVEL_FOUR ? 1 << 24 : 0) + value;
            int j = count++;
            for (; j > 0 && keys[j - 1] < key; --j) {
                keys[j] = keys[j - 1];
                moves[j] = moves[j - 1];
            }
            keys[j] = key;
            moves[j] = windowIndex(x, y, n);
        }
    return count;
}

bool defenderLoses(VctCall& call, int ply, int threes);

// A line that reaches the ply limit fails, as one out of threes does: the
// answer can no longer be that no win exists.
bool beyondPlyLimit(VctCall& call, int ply) {
    if (ply - call.basePly < VCT_MAX_PLIES && ply + 1 < SNAPSHOT_PLIES) return false;
    call.limited = true;
    return true;
}

// Whether the attacker, to move at ply, wins; move is the winning move.
bool attackerWins(VctCall& call, int ply, int threes, int& move) {
    move = -1;
    const ThreatScan scan = scanThreats(call.attacker);
    if (scan.attackerFives > 0) return move = scan.attackerFive, true;
    if (scan.defenderFives > 1) return false;
    const int n = worker().windowSide;
    if (scan.defenderFives == 0 && scan.attackerOpenFours > 0)
        return move = scan.attackerOpenFour, true;
    if (beyondPlyLimit(call, ply)) return false;
    bool won = false;
    if (memoAnswer(call.hash, threes, won, move)) return won;

    int moves[MAX_CELLS];
    int count = 0;
    if (scan.defenderFives == 1) {
        // The block is forced; it keeps the attack only if some threat
        // stands after it, which the defender's node tells.
        const WindowPoint at = windowPointOf(scan.defenderFive, n);
        if (forbiddenFor(call.attacker, at.x, at.y)) return false;
        moves[count++] = scan.defenderFive;
    } else {
        count = attackerMoves(call.attacker, moves);
    }
    for (int i = 0; i < count && !outOfTime(call); ++i) {
        const WindowPoint at = windowPointOf(moves[i], n);
        const bool three =
            scan.defenderFives == 0 && levelOf(call.attacker, at.x, at.y) == LEVEL_THREE;
        if (three && threes == 0) {
            call.limited = true;
            continue;
        }
        placeStone(call, moves[i], call.attacker, ply + 1);
        const bool wins = defenderLoses(call, ply + 1, threes - three);
        takeStone(call, moves[i], ply + 1);
        if (wins) {
            move = moves[i];
            memoStore(call, threes, true, move);
            return true;
        }
    }
    memoStore(call, threes, false, -1);
    return false;
}

// The points on the lines through the attacker's open-four point after
// which the attacker has no open-four point left (the defences of a three
// other than a counter-four), added to replies unless marked already.
void addThreeDefences(VctCall& call, int ply, int openFourPoint, bool marked[MAX_CELLS],
                      int replies[MAX_CELLS], int& count) {
    const int n = worker().windowSide;
    const int defender = -call.attacker;
    const WindowPoint p = windowPointOf(openFourPoint, n);
    for (const auto& d : DIRECTIONS)
        for (int k = -DEFENCE_REACH; k <= DEFENCE_REACH; ++k) {
            const int x = p.x + k * d[0], y = p.y + k * d[1];
            if (x < 0 || x >= n || y < 0 || y >= n || !isEmpty(x, y)) continue;
            const int q = windowIndex(x, y, n);
            if (marked[q] || forbiddenFor(defender, x, y) || outOfTime(call)) continue;
            marked[q] = true;
            placeStone(call, q, defender, ply + 1);
            const bool stops = !attackerHasOpenFourPoint(call.attacker);
            takeStone(call, q, ply + 1);
            if (stops) replies[count++] = q;
        }
}

// Whether the defender, to move at ply, loses against every reply.
bool defenderLoses(VctCall& call, int ply, int threes) {
    const ThreatScan scan = scanThreats(call.attacker);
    if (scan.defenderFives > 0) return false;
    if (scan.attackerFives > 1) return true;
    if (scan.attackerFives == 0 && scan.attackerOpenFours == 0) return false; // no threat
    if (beyondPlyLimit(call, ply)) return false;
    bool won = false;
    int unused;
    if (memoAnswer(call.hash, threes, won, unused)) return won;

    const int n = worker().windowSide;
    const int defender = -call.attacker;
    int replies[MAX_CELLS];
    int count = 0;
    if (scan.attackerFives == 1) {
        const WindowPoint at = windowPointOf(scan.attackerFive, n);
        if (forbiddenFor(defender, at.x, at.y)) return true;
        replies[count++] = scan.attackerFive;
    } else {
        // Facing a three: every counter-four, then every point that stops
        // the open four.
        bool marked[MAX_CELLS] = {};
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (isEmpty(x, y) && levelOf(defender, x, y) >= LEVEL_FOUR) {
                    const int q = windowIndex(x, y, n);
                    marked[q] = true;
                    replies[count++] = q;
                }
        addThreeDefences(call, ply, scan.attackerOpenFour, marked, replies, count);
        if (call.cut) return false;
    }
    for (int i = 0; i < count; ++i) {
        if (outOfTime(call)) return false;
        placeStone(call, replies[i], defender, ply + 1);
        int move;
        const bool holds = !attackerWins(call, ply + 1, threes, move);
        takeStone(call, replies[i], ply + 1);
        if (holds) {
            memoStore(call, threes, false, -1);
            return false;
        }
    }
    memoStore(call, threes, true, -1);
    return true;
}

} // namespace

VcfResult vctSearch(int attacker, int maxThrees, int64_t nodeBudget) {
    VctMemo& memo = worker().vctMemo;
    if (++memo.generation == 0) {
        for (VctMemoEntry& e : memo.entries) e.generation = 0;
        memo.generation = 1;
    }
    VctCall call{attacker, worker().searchPly, 0, nodeBudget, false, false, worker().positionHash};
    VcfResult result = VcfResult::undecided();
    for (int threes = 0; threes <= maxThrees; ++threes) {
        call.limited = false;
        int move = -1;
        if (attackerWins(call, call.basePly, threes, move)) {
            result = VcfResult::winAt(move);
            break;
        }
        if (call.cut) break;
        // Nothing was left untried for want of threes: no deeper win exists.
        if (!call.limited) {
            result = VcfResult::noWin();
            break;
        }
    }
    memo.lastNodes = call.nodes;
    return result;
}

int64_t vctNodesOfLastSearch() {
    return worker().vctMemo.lastNodes;
}

} // namespace kestrelon
