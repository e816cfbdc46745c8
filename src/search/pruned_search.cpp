#include "search/pruned_search.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "eval/analysis_undo.h"
#include "eval/evaluate.h"
#include "search/alphabeta.h"
#include "search/candidates.h"
#include "search/search_steps.h"
#include "search/tt.h"

namespace kestrelon {

namespace {

constexpr int LOST_SCORE = -WIN_SCORE;
constexpr int NO_MOVE_SCORE = -WIN_SCORE - 1; // below any loss: the start of every maximum

// A move costs the classic search's fraction of a ply by the width of its
// node (baseReduction: 0.1 for a forced reply, 1.0 for 60 candidates), so
// forced lines are followed far beyond the nominal depth.

// Late-move reductions: none for the first LMR_FIRST_RANK moves of a node
// or below LMR_MIN_DEPTH plies; then LMR_BASE + ln(depth) ln(rank) /
// LMR_DIVISOR plies, one less in a principal-variation node, at most down
// to a leaf.
constexpr int LMR_FIRST_RANK = 3;
constexpr double LMR_MIN_DEPTH = 1.0;
constexpr double LMR_BASE = 0.25;
constexpr double LMR_DIVISOR = 2.25;

// A quiet move whose candidate score is below the node's best score over
// WEAK_SCORE_RATIO is reduced by WEAK_MOVE_REDUCTION plies more.
constexpr int WEAK_SCORE_RATIO = 8;
constexpr double WEAK_MOVE_REDUCTION = 1.0;

// A move that makes a three, or takes the point where the opponent would
// make one, keeps this share of a quiet move's late-move reduction.
constexpr double THREE_REDUCTION_SHARE = 0.5;

// A move that makes an open three costs this share of its node's move cost:
// like a forced reply, the threat it starts is followed further than a quiet
// line (and the answers to it are few, so they cost little themselves).
constexpr double THREE_COST_SHARE = 0.6;

// The threat search inside the tree: at nodes with at least this many
// plies left, to the reach of vcfSearch's depth argument (four levels of
// fours); a win it finds is counted as the longest such a win can be: three
// fours with their blocks, an open four, its block and the five.
constexpr double THREAT_PROBE_DEPTH = 3.0;
constexpr int THREAT_PROBE_REACH = 4;
constexpr int THREAT_WIN_PLIES = 9;

// Futility pruning of quiet moves with at most FUTILITY_DEPTH plies left.
constexpr double FUTILITY_DEPTH = 1.0;
constexpr int FUTILITY_MARGIN = 30;

// Reverse futility: outside a principal line, with at most
// REVERSE_FUTILITY_DEPTH plies left, where the opponent has neither a five
// to make nor a three to open into a four, a position whose own evaluation
// exceeds beta by REVERSE_FUTILITY_MARGIN for each ply left (rounded up) is
// taken to hold beta, as a null move would be, without a search.
constexpr double REVERSE_FUTILITY_DEPTH = 2.0;
constexpr int REVERSE_FUTILITY_MARGIN = 30;

// Move-count pruning: with at most MOVE_COUNT_DEPTH plies left outside a
// principal line, a node that already has a move that does not lose stops
// trying quiet moves after this many, by whole plies left.
constexpr double MOVE_COUNT_DEPTH = 3.0;
// Indexed by the plies left rounded up.
constexpr int moveCountLimit[4] = {6, 6, 12, 22};

// Aspiration windows from this iteration on: the window is the last value
// plus or minus ASPIRATION_DELTA, widened fourfold on each failure, then
// opened fully.
constexpr int ASPIRATION_FROM_ITERATION = 3;
constexpr int ASPIRATION_DELTA = 30;
constexpr int ASPIRATION_TRIES = 3;

// The null move: a node outside a principal line, with at least
// NULL_MOVE_MIN_DEPTH plies left, where the opponent has neither a five to
// make nor a three to open into a four, lets the opponent move twice,
// NULL_MOVE_REDUCTION plies shallower. If passing still holds beta, a move
// will too: a stone hardly ever hurts its owner (only under renju, where a
// black stone can make a point forbidden to black), so the pass is taken as
// a lower bound. Where the opponent has a threat, the pass would only show
// the threat, so none is tried.
constexpr double NULL_MOVE_MIN_DEPTH = 2.0;
constexpr double NULL_MOVE_REDUCTION = 3.0;

// A move that makes no four leaves its mover no five before the mover's
// third move from its node on (the opponent's stones never make the mover a
// four): its value is at most a win this many plies from the node.
constexpr int NO_FOUR_WIN_PLIES = 4;

// The table holds this search's depths in quarter plies: its moves cost
// fractions of a ply (a forced reply a tenth), and in whole plies an entry
// searched 2.1 plies deep would answer a probe that needs 2.9. The entry's
// depth field holds up to MAX_TABLE_DEPTH.
constexpr int TABLE_DEPTH_STEPS = 4;
constexpr int MAX_TABLE_DEPTH = 255;
static_assert(MAX_TABLE_DEPTH == std::numeric_limits<decltype(TranspositionEntry::depth)>::max());

// Proven results stored as exact are good at any depth.
constexpr int PROVEN_DEPTH_BONUS = 10 * TABLE_DEPTH_STEPS;
static_assert(PROVEN_DEPTH_BONUS < MAX_TABLE_DEPTH);

// A decided leaf whose fours do not settle it within the snapshot stack, or
// where the evaluation sees a win its fours alone do not play out: the win
// is counted as a four-three's (five plies from the side to move), the loss
// as the soonest one (the opponent's five after one reply).
constexpr int LEAF_WIN_PLIES = 5;
constexpr int LEAF_LOSS_PLIES = 2;

// The low bits of a candidate's key that the move-order memory fills: the
// candidate score stays the first key, the memory breaks its ties (the
// ply's killers, then the answer that last refuted the opponent's move, then
// the history).
constexpr int ORDER_BITS = 6;
constexpr int ORDER_SLOTS = 1 << ORDER_BITS;
constexpr int KILLER_RANK[KILLERS_PER_PLY] = {ORDER_SLOTS - 1, ORDER_SLOTS - 2};
constexpr int COUNTER_MOVE_RANK = ORDER_SLOTS - 3;
constexpr int HISTORY_RANK_TOP = ORDER_SLOTS - 4;
constexpr int32_t HISTORY_CEILING = int32_t(1) << 28;
// Every ordinary key is its candidate score less the offset, and a score is
// below 2^21, so shifting it keeps every key below the hash move's.
static_assert((int64_t(1) << (21 + ORDER_BITS)) < ORDINARY_KEY_OFFSET);

PrunedSearchState& state() {
    return worker().pruned;
}

// The most a node at this ply, or a move from it that makes no four, can be
// worth where its mover has no four to make (see NO_FOUR_WIN_PLIES).
int noFourWinBound(int ply) {
    return WIN_SCORE - NO_FOUR_WIN_PLIES - ply;
}

bool isProven(int value) {
    return value >= PROVEN_SCORE || value <= -PROVEN_SCORE;
}

// The table holds a proven value counted from the node that stored it, so
// that the same position reached at another ply reads its own distance.
int valueToTable(int value, int ply) {
    if (value >= PROVEN_SCORE) return value + ply;
    if (value <= -PROVEN_SCORE) return value - ply;
    return value;
}
int valueFromTable(int value, int ply) {
    if (value >= PROVEN_SCORE) return value - ply;
    if (value <= -PROVEN_SCORE) return value + ply;
    return value;
}

int entryPriority(double depth) {
    return int(10 * engine.moveCount + std::max(0.0, depth));
}

int tableDepth(double depth) {
    return std::clamp(int(depth * TABLE_DEPTH_STEPS), 0, MAX_TABLE_DEPTH);
}

void store(int value, int move, int bound, double depth) {
    int stored = tableDepth(depth);
    if (bound == BOUND_EXACT && isProven(value))
        stored = std::min(stored + PROVEN_DEPTH_BONUS, MAX_TABLE_DEPTH);
    storeEntry(valueToTable(value, worker().searchPly), move, bound, stored, entryPriority(depth));
}

// Ply p's line becomes its move followed by the child's line.
void extendLine(int ply, int move) {
    PrincipalLine& line = state().lines[ply];
    const PrincipalLine& child = state().lines[ply + 1];
    line.moves[0] = int16_t(move);
    const int tail = std::min(child.length, PRINCIPAL_LINE_CAPACITY - 1);
    std::memcpy(line.moves + 1, child.moves, sizeof(int16_t) * std::size_t(tail));
    line.length = tail + 1;
}

int historyRank(int32_t history) {
    return std::min(HISTORY_RANK_TOP, int(std::bit_width(uint32_t(history))) * 2);
}

// The move the node at this ply answers: the opponent's last move, or -1 at
// the root and after a pass.
int answeredMove(int ply) {
    return ply > 0 ? state().moveAt[ply - 1] : -1;
}

// Breaks the ties of the candidate scores by the move-order memory: the
// ply's killers first, then the counter move, then the moves with the most
// history.
void orderByMemory(NodeMoves& node, int ply, int side) {
    const PrunedSearchState& memory = state();
    const int32_t* history = memory.history[sideIndex(side)];
    // The two killers differ (rememberCutoff), so at most one is the move.
    static_assert(KILLERS_PER_PLY == 2);
    const int killer0 = memory.killers[ply][0], killer1 = memory.killers[ply][1];
    const int answered = answeredMove(ply);
    const int counter = answered >= 0 ? memory.counterMoves[sideIndex(side)][answered] : -1;
    for (int j = 0; j < node.count; ++j) {
        if (node.keys[j] == HASH_MOVE_KEY) continue;
        const int move = node.moves[j];
        const int rank = move == killer0   ? KILLER_RANK[0]
                         : move == killer1 ? KILLER_RANK[1]
                         : move == counter ? COUNTER_MOVE_RANK
                                           : historyRank(history[move]);
        const int score = node.keys[j] + ORDINARY_KEY_OFFSET;
        node.keys[j] = score * ORDER_SLOTS + rank - ORDINARY_KEY_OFFSET;
    }
    node.groupNext = -1;
}

void rememberCutoff(int ply, int side, int move, double depth) {
    PrunedSearchState& memory = state();
    int16_t* killers = memory.killers[ply];
    if (killers[0] != move) {
        killers[1] = killers[0];
        killers[0] = int16_t(move);
    }
    const int answered = answeredMove(ply);
    if (answered >= 0) memory.counterMoves[sideIndex(side)][answered] = int16_t(move);
    int32_t& history = memory.history[sideIndex(side)][move];
    const int plies = std::max(1, int(depth));
    history = std::min(HISTORY_CEILING, history + plies * plies);
}

bool isKiller(int ply, int move) {
    const int16_t* killers = state().killers[ply];
    return killers[0] == move || killers[1] == move;
}

// What a move is charged: only a root move, by its edge and crowding. The
// classic search also charges a move that makes a four or a three a few
// points (search/alphabeta.cpp), for the potential it spends; this search
// follows fours and threes far past its nominal depth, so a line of them
// would pay the charge at every step and forcing play would be valued below
// quiet play for its length alone. Without the charge it wins more games
// at 1 s a move than with it.
int movePenalty(int move, bool isRoot) {
    if (!isRoot) return 0;
    const WindowPoint point = windowPointOf(move, worker().windowSide);
    return rootEdgePenalty(point.x, point.y);
}

SearchResult searchNode(double depth, int alpha, int beta, bool isRoot);

// The value for the side to move of passing at the node: the opponent moves,
// at `depth`, in the null window at beta.
int passValue(double depth, int beta) {
    SearchWorker& w = worker();
    ++w.searchPly;
    ++w.windowStones; // the side to move is the stone count's parity
    w.positionHash ^= passKey();
    state().moveAt[w.searchPly - 1] = -1;
    state().afterPass[w.searchPly] = true;
    const SearchResult reply = searchNode(std::max(0.0, depth), -beta, 1 - beta, false);
    state().afterPass[w.searchPly] = false;
    w.positionHash ^= passKey();
    --w.windowStones;
    --w.searchPly;
    return -reply.value;
}

// Under renju the analysis withholds the points black may not play: their
// combination code for black is 0, which no analysed point has otherwise.
bool forbiddenFor(int side, int move) {
    if (!engine.renjuRule || side != BLACK) return false;
    const WindowPoint point = windowPointOf(move, worker().windowSide);
    return worker().analysis.comboCodes[sideIndex(BLACK)][point.x][point.y] == 0;
}

// Whether the root defence filter allows some move the side to move may
// play (the analysis is current for the root).
bool filterLeavesAMove(int side) {
    const int n = worker().windowSide;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (worker().rootAllowed[x][y] && worker().windowBoard[x][y] == EMPTY &&
                !forbiddenFor(side, windowIndex(x, y, n)))
                return true;
    return false;
}

// A move's value for its mover is the child's value negated, less the
// move's penalty; a proven value is a count of plies and is not charged, and
// a charged value stays below the proven range. So the move's value exceeds
// a bound a exactly when the negated child value exceeds childBound(a): the
// child's window is the mover's, shifted where the charge applies.
int chargedValue(int value, int pen) {
    if (isProven(value)) return value;
    return std::clamp(value - pen, 1 - PROVEN_SCORE, PROVEN_SCORE - 1);
}
int childBound(int bound, int pen) {
    if (isProven(bound)) return bound;
    return std::min(bound + pen, PROVEN_SCORE - 1);
}

// The value of the move just made for the side that made it, searched in the
// window (alpha, beta) of the mover.
int childValue(double depth, int alpha, int beta, int pen) {
    const SearchResult child =
        searchNode(depth, -childBound(beta, pen), -childBound(alpha, pen), false);
    return chargedValue(-child.value, pen);
}

// What the root answers when the search is cut short while it searches the
// move at list position i (as the classic search answers). Under a narrowed
// window no move may have risen above alpha yet: the last iteration's
// answer stands then.
SearchResult abortedRootResult(int i, int best, int bestMove, int move) {
    if (i == 0) return worker().bestResult;
    if (best > -PROVEN_SCORE)
        return bestMove >= 0 ? SearchResult{int16_t(best), int16_t(bestMove)} : worker().bestResult;
    return {int16_t(LOST_SCORE), int16_t(move)};
}

// The evaluation of the node's position for the side to move, the analysis
// left as it was (the evaluation may change what it looked into).
int staticValue(int side, int ply) {
    checkpointAnalysis(ply + 1);
    const int value = int(-evaluate(-side));
    rollbackAnalysis(ply + 1);
    return value;
}

// The analysis of the node's own position, after its checkpoint: the leaf's
// verdict when the evaluation does not call the position decided.
struct LeafVerdict {
    bool settled; // the value is the node's answer
    int value;    // the evaluation's value, or the estimate of a decided position
};

LeafVerdict evaluateLeaf(int side) {
    const int ply = worker().searchPly;
    const int raw = int(-evaluate(-side));
    if (isProven(raw) && ply < SNAPSHOT_PLIES)
        updateAnalysis(); // the evaluation may leave the analysis of a position it looked into
    if (raw >= PROVEN_SCORE) return {ply >= SNAPSHOT_PLIES, WIN_SCORE + 1 - LEAF_WIN_PLIES - ply};
    if (raw <= -PROVEN_SCORE) return {ply >= SNAPSHOT_PLIES, ply + LEAF_LOSS_PLIES - 1 - WIN_SCORE};
    return {true, raw};
}

struct NodeFrame {
    double depth;
    int alpha;
    int beta;
    int entryAlpha;
    int entryBeta;
    bool isRoot;
    bool pvNode;
    bool tactical; // a decided leaf, played on along its fours and forced replies
    bool forced;   // a single reply is forced
    int side;
    int ply;
    int estimate;   // a tactical node's value when no four settles it
    int tableMove;  // the move the table (or, at the root, the last iteration) gave, or -1
    bool evaluated; // ownValue holds the position's own evaluation
    int ownValue;
};

// The node's own evaluation (staticValue), taken once: reverse futility and
// futility may both ask for it, and nothing between them changes the
// position.
int nodeStaticValue(NodeFrame& f) {
    if (!f.evaluated) {
        f.ownValue = staticValue(f.side, f.ply);
        f.evaluated = true;
    }
    return f.ownValue;
}

// What a move of the loop makes or stops, with the mover's own level. A
// threat makes a four or a five, or takes the point where the opponent would
// make an open four or a five. A three makes a three, or takes the point
// where the opponent would make a three or a plain four: such a four only
// forces one reply, so taking its point first is no more urgent than
// stopping a three.
struct MoveKind {
    int level;
    bool threat;
    bool three;
};

MoveKind moveKind(const NodeMoves& node, int move, int side) {
    const int level = node.moverLevel[move];
    const WindowPoint at = windowPointOf(move, worker().windowSide);
    const int opponentLevel = worker().analysis.threatLevels[sideIndex(-side)][at.x][at.y];
    return {level, level >= LEVEL_FOUR || opponentLevel >= LEVEL_OPEN_FOUR,
            level >= LEVEL_THREE || opponentLevel >= LEVEL_THREE};
}

// Move-count pruning's test (see MOVE_COUNT_DEPTH), after quietTried quiet
// moves.
bool quietCountReached(const NodeFrame& f, int quietTried, int best) {
    return !f.isRoot && !f.pvNode && f.depth <= MOVE_COUNT_DEPTH && best > -PROVEN_SCORE &&
           quietTried > moveCountLimit[std::clamp(int(std::ceil(f.depth)), 0, 3)];
}

// Whether the node searches no more quiet moves that neither make nor stop a
// three: a decided leaf searches only its fours, a futile node only its
// threats and threes, and so does a node whose count of quiet moves is
// reached. Each of these stays so for the rest of the loop (the count and
// the best value only grow).
bool quietMovesClosed(const NodeFrame& f, bool futile, int quietTried, int best) {
    return (f.tactical && !f.forced) || futile || quietCountReached(f, quietTried, best);
}

// Whether the loop searches a move of this kind once the quiet moves are closed.
bool survives(const MoveKind& kind, const NodeFrame& f) {
    if (f.tactical && !f.forced) return kind.level >= LEVEL_FOUR;
    return kind.threat || kind.three || f.forced;
}

// The moves after list position i (not yet chosen) that survive.
int survivorsAfter(const NodeMoves& node, int i, const NodeFrame& f) {
    int count = 0;
    for (int j = i + 1; j < node.count; ++j)
        count += survives(moveKind(node, node.moves[j], f.side), f);
    return count;
}

#ifndef NDEBUG
// The plain form of the move loop's early end: each move not yet chosen is
// one that the loop's own rules, as it applies them move by move, would pass
// over (the count of quiet moves only grows on the way).
bool restIsPassedOver(const NodeMoves& node, int i, const NodeFrame& f, bool futile, int quietTried,
                      int best) {
    for (int j = i + 1; j < node.count; ++j) {
        const MoveKind kind = moveKind(node, node.moves[j], f.side);
        if (f.tactical && !f.forced && kind.level < LEVEL_FOUR) continue;
        const bool quiet = !kind.threat && !f.forced;
        if (quiet && !kind.three && futile) continue;
        if (quiet && !kind.three && quietCountReached(f, quietTried + 1, best)) continue;
        return false;
    }
    return true;
}
#endif

// The move loop of an interior (or tactical) node; returns its result and
// stores it.
SearchResult searchMoves(NodeMoves& node, NodeFrame& f) {
    const int width = std::min(node.count, SEARCH_CANDIDATE_CAP);
    const int k = f.isRoot ? multiBestMode() : 0;
    // A decided leaf's other moves are worth what the evaluation said; a
    // forced reply is searched instead, and only its line counts.
    int best = f.tactical && !f.forced ? f.estimate : NO_MOVE_SCORE;
    int bestMove = -1;
    int alpha = std::max(f.alpha, best);
    const double moveCost = baseReduction(width);
    int quietTried = 0;
    bool first = true;
    // Futility: one move from the leaves, a quiet move hardly ever raises
    // the value above the evaluation of the position itself (by more than
    // FUTILITY_MARGIN in measured positions); when even that stays at or
    // below alpha, only the moves that make or stop a threat are searched.
    bool futile = false;
    if (!f.isRoot && !f.pvNode && !f.tactical && !f.forced && f.depth > 0 &&
        f.depth <= FUTILITY_DEPTH) {
        const int value = nodeStaticValue(f);
        if (!isProven(value) && value + FUTILITY_MARGIN <= alpha) {
            futile = true;
            best = std::max(best, value + FUTILITY_MARGIN);
        }
    }
    int topScore = 0;
    for (int j = 0; j < node.count; ++j) topScore = std::max(topScore, node.score[node.moves[j]]);

    const int parity = worker().windowStones % 2;
    int next = width > 0 ? selectCandidate(node, 0) : -1;
    // The first move's table bucket starts loading now: the child probes it
    // right after the move, and the choice of the second move runs meanwhile.
    if (next >= 0) prefetchBucket(worker().positionHash ^ stoneKey(next, parity));
    // Once the quiet moves are closed (see quietMovesClosed), the moves
    // still worth a search among those not yet chosen; -1 while open.
    int survivorsAhead = -1;
    bool more = width > 0;
    for (int i = 0; more && i < width && alpha < f.beta; ++i) {
        const int move = next;
        const MoveKind kind = moveKind(node, move, f.side);
        if (survivorsAhead < 0 && quietMovesClosed(f, futile, quietTried, best))
            survivorsAhead = survivorsAfter(node, i, f);
        else if (survivorsAhead > 0 && survives(kind, f))
            --survivorsAhead;
        // The next move is chosen before this one is searched (on the same
        // board, so the same choice), and its table bucket fetched while
        // this move's subtree runs: a probe that waits for memory costs as
        // much as a good part of an evaluation. Once no move left would be
        // searched, none is chosen and this one is the last.
        more = i + 1 < width && survivorsAhead != 0;
        assert(more || i + 1 >= width || restIsPassedOver(node, i, f, futile, quietTried, best));
        if (more) next = selectCandidate(node, i + 1);
        const auto [level, threat, three] = kind;
        // Once a win as soon as a move without a four can reach is in hand,
        // such a move cannot raise alpha: its value is at most that bound,
        // which then stays an upper bound of the node should it fail low.
        if (!f.isRoot && level < LEVEL_FOUR && alpha >= noFourWinBound(f.ply)) {
            best = std::max(best, noFourWinBound(f.ply));
            continue;
        }
        if (f.tactical && !f.forced && level < LEVEL_FOUR) continue;
        const bool quiet = !threat && !f.forced;
        if (quiet && !three && futile) continue;
        if (quiet) {
            ++quietTried;
            // Enough quiet moves near the leaves once one of them holds.
            if (!three && quietCountReached(f, quietTried, best)) continue;
        }

        // Only ahead of a move that is searched: the moves pruned in a row
        // would fetch a burst of buckets the search never reads.
        if (more) prefetchBucket(worker().positionHash ^ stoneKey(next, parity));
        tellRoot(f.isRoot, RootEvent::Searching, move);
        state().moveAt[f.ply] = int16_t(move);
        makeMove(move, f.side);
        const int pen = movePenalty(move, f.isRoot);
        const double cost = level == LEVEL_THREE ? moveCost * THREE_COST_SHARE : moveCost;
        const double newDepth = f.tactical ? 0.0 : f.depth - cost;
        double reduction = 0;
        if (quiet && !first && k == 0 && !isKiller(f.ply, move)) {
            reduction = lateMoveReduction(f.depth, i) - (f.pvNode ? 1.0 : 0.0);
            if (three) reduction *= THREE_REDUCTION_SHARE;
            if (f.depth >= LMR_MIN_DEPTH && node.score[move] * WEAK_SCORE_RATIO < topScore)
                reduction += WEAK_MOVE_REDUCTION;
        }
        reduction = std::clamp(reduction, 0.0, std::max(0.0, newDepth));

        int score;
        if (first) {
            score = childValue(newDepth, alpha, f.beta, pen);
        } else {
            score = childValue(newDepth - reduction, alpha, alpha + 1, pen);
            if (score > alpha && reduction > 0 && !aborted())
                score = childValue(newDepth, alpha, alpha + 1, pen);
            if (score > alpha && score < f.beta && f.beta - alpha > 1 && !aborted())
                score = childValue(newDepth, alpha, f.beta, pen);
        }
        unmakeMove(move);
        first = false;

        if (aborted())
            return f.isRoot ? abortedRootResult(i, best, bestMove, move)
                            : SearchResult{int16_t(LOST_SCORE), -1};
        tellRoot(f.isRoot, score <= -PROVEN_SCORE ? RootEvent::Lost : RootEvent::Done, move);

        if (k > 0) {
            // The K-best mode as the classic root keeps it: every root move
            // gets a value against the K-th best, and there is no cut-off.
            updateRootBest(k, move, score);
            if (score > best) {
                tellRoot(f.isRoot, RootEvent::NewBest, move);
                best = score;
                bestMove = move;
                extendLine(f.ply, move);
            }
            if (score > alpha) alpha = std::max(alpha, worker().rootBestList[k - 1].value);
            if (worker().rootBestList[k - 1].value >= PROVEN_SCORE) break;
            continue;
        }
        if (score > best) best = score;
        if (score > alpha) {
            tellRoot(f.isRoot, RootEvent::NewBest, move);
            bestMove = move;
            alpha = score;
            if (f.pvNode) extendLine(f.ply, move);
        }
        if (alpha >= f.beta && quiet) rememberCutoff(f.ply, f.side, move, f.depth);
    }

    if (best == NO_MOVE_SCORE) best = 0; // no cell worth a move for either side
    const int bound = best >= f.entryBeta   ? BOUND_LOWER
                      : best > f.entryAlpha ? BOUND_EXACT
                                            : BOUND_UPPER;
    // A node that fails low has no best move of its own: it keeps the move
    // the table gave it, so that the next visit (the next iteration, mostly)
    // still tries that move first rather than none.
    store(best, bound == BOUND_UPPER ? f.tableMove : bestMove, bound, f.depth);
    rollbackAnalysis(f.ply);
    return {int16_t(best), int16_t(bestMove)};
}

// The win flag of the candidate scan: a five on the table's move, or an open
// four the opponent cannot answer with a five.
int winFlagValue(int move, int side, int ply) {
    if (move < 0) return WIN_SCORE - 2 - ply;
    const WindowPoint point = windowPointOf(move, worker().windowSide);
    const bool five =
        worker().analysis.threatLevels[sideIndex(side)][point.x][point.y] == LEVEL_FIVE;
    return five ? WIN_SCORE - ply : WIN_SCORE - 2 - ply;
}

// Whether the node may try the null move (see NULL_MOVE_MIN_DEPTH).
bool passAllowed(const NodeFrame& f, const CandidateVerdicts& verdicts, int beta) {
    return !f.isRoot && !f.pvNode && !f.tactical && !f.forced && f.depth >= NULL_MOVE_MIN_DEPTH &&
           !isProven(beta) && verdicts.opponentMax < LEVEL_OPEN_FOUR && !state().afterPass[f.ply];
}

// Whether the node may end by reverse futility (see REVERSE_FUTILITY_DEPTH).
bool reverseFutilityAllowed(const NodeFrame& f, const CandidateVerdicts& verdicts, int beta) {
    return !f.isRoot && !f.pvNode && !f.tactical && !f.forced &&
           f.depth <= REVERSE_FUTILITY_DEPTH && !isProven(beta) &&
           verdicts.opponentMax < LEVEL_OPEN_FOUR;
}

SearchResult searchNode(double depth, int alpha, int beta, bool isRoot) {
    const int ply = worker().searchPly;
    state().lines[ply].length = 0;
    if (!enterNode()) return {0, -1};

    NodeFrame f{};
    f.depth = depth;
    f.isRoot = isRoot;
    f.pvNode = beta - alpha > 1;
    f.side = worker().windowStones % 2 == 0 ? BLACK : WHITE;
    f.ply = ply;
    if (!isRoot) {
        // No line from here ends sooner than a five on the next move, nor
        // loses sooner than the opponent's five after it.
        alpha = std::max(alpha, ply - WIN_SCORE);
        beta = std::min(beta, WIN_SCORE - ply);
        if (alpha >= beta) return {int16_t(alpha), -1};
    }
    f.entryAlpha = alpha;
    f.entryBeta = beta;

    // The root tries the last iteration's answer first when the table has
    // lost its entry: in the K-best mode the first move may be the only
    // one searched once the list holds K wins.
    int hashMove = isRoot ? worker().bestResult.move : -1;
    TranspositionEntry entry;
    if (findEntry(entry)) {
        if (entry.move >= 0) hashMove = entry.move;
        if (!isRoot && !f.pvNode && int(entry.depth) >= tableDepth(depth)) {
            const int value = valueFromTable(entry.value, ply);
            if (entry.bound == BOUND_EXACT || (entry.bound == BOUND_LOWER && value >= beta) ||
                (entry.bound == BOUND_UPPER && value <= alpha))
                return {int16_t(value), entry.bound == BOUND_EXACT ? entry.move : int16_t(-1)};
        }
    }

    checkpointAnalysis(ply);
    updateAnalysis();
    if (depth <= 0 || ply >= SNAPSHOT_PLIES) {
        const LeafVerdict leaf = evaluateLeaf(f.side);
        if (leaf.settled) {
            rollbackAnalysis(ply);
            if (!stopSeen()) store(leaf.value, -1, BOUND_EXACT, 0);
            return {int16_t(leaf.value), -1};
        }
        f.tactical = true;
        f.estimate = leaf.value;
    }

    // The root keeps to the defence filter's moves, unless it left none that
    // the side to move may play: then every move loses to the opponent's
    // fours, and the search chooses among all the legal ones instead of
    // answering with a forbidden point or none.
    const bool rootFilter = isRoot && filterLeavesAMove(f.side);
    NodeMoves node;
    const CandidateVerdicts verdicts = generateCandidates(node, hashMove, rootFilter);
    if (verdicts.immediateFive >= 0) {
        const int value = WIN_SCORE - ply;
        store(value, verdicts.immediateFive, BOUND_EXACT, depth);
        rollbackAnalysis(ply);
        return {int16_t(value), int16_t(verdicts.immediateFive)};
    }
    if (verdicts.winFlag) {
        const int j = greatestKeyEntry(node);
        const int move = j >= 0 ? node.moves[j] : -1;
        const int value = winFlagValue(move, f.side, ply);
        store(value, move, BOUND_EXACT, depth);
        rollbackAnalysis(ply);
        return {int16_t(value), int16_t(move)};
    }
    // Without a four to make, the mover wins no sooner than NO_FOUR_WIN_PLIES.
    if (!isRoot && verdicts.moverMax < LEVEL_FOUR) {
        beta = std::min(beta, noFourWinBound(ply));
        if (alpha >= beta) {
            rollbackAnalysis(ply);
            return {int16_t(beta), -1};
        }
    }
    f.tableMove = hashMove;
    f.forced = verdicts.forcedCount > 0 && node.count > 0;
    if (f.forced) keepGreatestOnly(node);
    // Far enough from the leaves, a win by fours is worth looking for: it
    // ends the node at once.
    if (!isRoot && !f.tactical && !f.forced && depth >= THREAT_PROBE_DEPTH && state().threatProbe &&
        state().threatProbe(f.side, THREAT_PROBE_REACH)) {
        const int value = WIN_SCORE + 1 - THREAT_WIN_PLIES - ply;
        if (!aborted()) store(value, -1, BOUND_EXACT, depth);
        rollbackAnalysis(ply);
        return {int16_t(value), -1};
    }

    if (reverseFutilityAllowed(f, verdicts, beta)) {
        const int value = nodeStaticValue(f);
        if (!isProven(value) && value - REVERSE_FUTILITY_MARGIN * std::ceil(depth) >= beta) {
            rollbackAnalysis(ply);
            return {int16_t(value), -1};
        }
    }
    if (passAllowed(f, verdicts, beta)) {
        const int value = passValue(depth - NULL_MOVE_REDUCTION, beta);
        if (aborted()) {
            rollbackAnalysis(ply);
            return {int16_t(LOST_SCORE), -1};
        }
        if (value >= beta) {
            // A win the pass seems to prove is the opponent's blunder after
            // it, not a win of the node: only beta is sure.
            const int bound = isProven(value) ? beta : value;
            store(bound, -1, BOUND_LOWER, depth);
            rollbackAnalysis(ply);
            return {int16_t(bound), -1};
        }
    }

    SearchResult decided;
    if (rootFilter && rootFilterDecides(decided)) return decided;
    if (!f.forced && node.count > 1) orderByMemory(node, ply, f.side);
    f.alpha = alpha;
    f.beta = beta;
    return searchMoves(node, f);
}

// The move-order memory of a new search: the killers and the counter moves
// belong to the last position, and the history is halved so that the new
// position soon speaks.
void freshMemory() {
    PrunedSearchState& memory = state();
    for (auto& ply : memory.killers)
        for (int16_t& killer : ply) killer = -1;
    for (auto& side : memory.history)
        for (int32_t& h : side) h /= 2;
    for (auto& side : memory.counterMoves)
        for (int16_t& move : side) move = -1;
}

SearchResult searchRoot(double depth, int alpha, int beta) {
    return searchNode(depth, alpha, beta, true);
}

} // namespace

double lateMoveReduction(double depth, int rank) {
    if (rank < LMR_FIRST_RANK || depth < LMR_MIN_DEPTH) return 0.0;
    return LMR_BASE + std::log(depth) * std::log(double(rank)) / LMR_DIVISOR;
}

SearchResult prunedSearchIteration(int iteration, SearchResult previous, ThreatWinProbe probe) {
    state().threatProbe = probe;
    // A new search (the helpers of a parallel search may skip iteration 0).
    if (worker().nodeCount == 0) freshMemory();
    const double depth = double(iteration + 1);
    SearchResult result;
    const bool narrow = iteration >= ASPIRATION_FROM_ITERATION && multiBestMode() == 0 &&
                        previous.move >= 0 && !isProven(previous.value);
    if (!narrow) {
        result = searchRoot(depth, -WIN_SCORE, WIN_SCORE);
    } else {
        int delta = ASPIRATION_DELTA;
        int alpha = std::max(-WIN_SCORE, previous.value - delta);
        int beta = std::min(WIN_SCORE, previous.value + delta);
        for (int attempt = 0;; ++attempt) {
            result = searchRoot(depth, alpha, beta);
            if (aborted()) break;
            if (result.value > alpha && result.value < beta) break;
            // A root move that failed high is better than the last answer:
            // it stands should the wider search be cut short at its first move.
            if (result.value >= beta && result.move >= 0) worker().bestResult = result;
            if (attempt + 1 >= ASPIRATION_TRIES) {
                alpha = -WIN_SCORE;
                beta = WIN_SCORE;
            } else {
                delta *= 4;
                if (result.value <= alpha) alpha = std::max(-WIN_SCORE, result.value - delta);
                if (result.value >= beta) beta = std::min(WIN_SCORE, result.value + delta);
            }
        }
    }
    PrunedSearchState& memory = state();
    if (result.move >= 0) {
        if (memory.lines[0].length > 0 && memory.lines[0].moves[0] == result.move)
            memory.rootLine = memory.lines[0];
        else
            memory.rootLine = PrincipalLine{1, {result.move}};
    }
    return result;
}

const PrincipalLine& prunedPrincipalLine() {
    return state().rootLine;
}

} // namespace kestrelon
