#include "search/alphabeta.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "eval/analysis_undo.h"
#include "eval/evaluate.h"
#include "search/candidates.h"
#include "search/search_steps.h"
#include "search/tt.h"

namespace kestrelon {

namespace {

constexpr int LATE_MOVE_MODULUS = 15;
constexpr double REDUCTION_SLOPE = 0.9;
// Moves that only make a four or a three are charged a little, so that
// quiet moves of the same value are preferred to spending a threat.
constexpr double LEVEL_FOUR_PENALTY = 3.0;
constexpr double LEVEL_THREE_PENALTY = 2.0;
// Proven results stored as exact are good at any depth.
constexpr int PROVEN_DEPTH_BONUS = 10;
constexpr int LOST_SCORE = -WIN_SCORE;
constexpr int NO_MOVE_SCORE = -WIN_SCORE - 1; // below any loss

int entryPriority(double depth) {
    return int(10 * engine.moveCount + depth);
}

// Each ply keeps a checkpoint of the analysis so that the parent continues
// with its own analysis after the child took its move back.
void saveAnalysis() {
    checkpointAnalysis(worker().searchPly);
}
void restoreAnalysis() {
    rollbackAnalysis(worker().searchPly);
}

// Proven scores are counted from the root, so that a quicker win scores more.
int provenFromRoot(int score) {
    if (score >= PROVEN_SCORE) return WIN_SCORE - worker().searchPly;
    if (score <= -PROVEN_SCORE) return worker().searchPly - WIN_SCORE;
    return score;
}

SearchResult scoreLeaf(int side) {
    saveAnalysis();
    updateAnalysis();
    const int score = provenFromRoot(int(-evaluate(-side)));
    restoreAnalysis();
    storeEntry(score, -1, BOUND_EXACT, 0, 10 * engine.moveCount);
    return {int16_t(score), -1};
}

} // namespace

namespace {

// Nodes a thread of a search of several counts before it adds them to the
// shared count: the node limit may be passed by up to this many per thread.
constexpr int64_t NODE_BATCH = 1024;

// Whether the search has counted max_node nodes. One thread compares its own
// count, node by node. Several add their counts into the shared total in
// batches, and each compares the total when it adds.
bool nodeLimitReached() {
    SearchWorker& w = worker();
    if (engine.searchThreads <= 1) return w.nodeCount >= engine.maxNode;
    const int64_t unflushed = w.nodeCount - w.nodesFlushed;
    if (unflushed < NODE_BATCH) return false;
    w.nodesFlushed = w.nodeCount;
    return engine.sharedNodes.fetch_add(unflushed, std::memory_order_relaxed) + unflushed >=
           engine.maxNode;
}

} // namespace

bool enterNode() {
    if (engine.maxNode > 0 && !worker().nodeLimitHit && nodeLimitReached()) {
        requestStop();
        worker().nodeLimitHit = 1;
    }
    if (stopSeen()) {
        markAborted();
        return false;
    }
    if (aborted()) return false;
    ++worker().nodeCount;
    return true;
}

// Root moves only, and only when a request asked for live reports.
void tellRoot(bool isRoot, RootEvent event, int move) {
    if (isRoot && worker().rootEventSink) worker().rootEventSink(event, move);
}

// K of the K-best mode; 0 is the ordinary mode.
int multiBestMode() {
    return rootListLength();
}

// Keeps the list sorted by value, highest first: the move's entry (or a free
// one, or the last one when the score beats it) is overwritten and bubbled into place.
void updateRootBest(int k, int move, int score) {
    RootBestEntry* list = worker().rootBestList;
    int i = 0;
    while (i < k && list[i].move != move && list[i].move != -1) ++i;
    if (i == k) {
        if (score <= list[k - 1].value) return;
        i = k - 1;
    }
    const int delta = score - list[i].value;
    list[i] = {move, score, worker().iteration};
    if (delta > 0)
        for (; i > 0 && list[i].value > list[i - 1].value; --i) std::swap(list[i], list[i - 1]);
    else if (delta < 0)
        for (; i <= k - 2 && list[i].value < list[i + 1].value; ++i)
            std::swap(list[i], list[i + 1]);
}

namespace {

// The one cell the root defence filter left, or -1.
int onlyAllowedRootMove() {
    const int n = worker().windowSide;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (worker().rootAllowed[x][y]) return windowIndex(x, y, n);
    return -1;
}

} // namespace

bool rootFilterDecides(SearchResult& answer) {
    if (worker().rootAllowedCount > 1) return false;
    markAborted();
    const int move = worker().rootAllowedCount == 1 ? onlyAllowedRootMove() : -1;
    assert((worker().rootAllowedCount <= 0 || move >= 0) &&
           "rootAllowedCount is 1 but no root cell is allowed");
    answer = move < 0 ? SearchResult{int16_t(LOST_SCORE), -1}
                      : SearchResult{worker().bestResult.value, int16_t(move)};
    return true;
}

namespace {

int movePenalty(const NodeMoves& node, int move, bool isRoot) {
    const int level = node.moverLevel[move];
    int pen = level == LEVEL_FOUR    ? int(LEVEL_FOUR_PENALTY)
              : level == LEVEL_THREE ? int(LEVEL_THREE_PENALTY)
                                     : 0;
    if (isRoot) {
        const WindowPoint point = windowPointOf(move, worker().windowSide);
        pen += rootEdgePenalty(point.x, point.y);
    }
    return pen;
}

// The value of the move just made, for the side that made it, from a child
// search in the window (alpha, beta) shifted by the move's penalty.
int childValue(int cap, double depth, int alpha, int beta, int pen, int lateCount) {
    const SearchResult child =
        alphaBeta(cap, depth, -(beta + pen), -(alpha + pen), false, lateCount);
    return -child.value - pen;
}

struct MoveSearch {
    int cap;       // the children's candidate cap
    double depth;  // this node's remaining depth
    int lateCount; // the counter handed to the child
    int pen;
};

// Searches the move just made: a null window once a principal move exists,
// widening when it lands inside the window, and without the late-move
// reduction when a reduced move looks better than the best so far.
int searchMove(const MoveSearch& move, double reduction, int extra, int alpha, int beta,
               bool pvFound, int best) {
    for (;;) {
        const double childDepth = move.depth - reduction;
        int score;
        bool recheck;
        if (!pvFound) {
            score = childValue(move.cap, childDepth, alpha, beta, move.pen, move.lateCount);
            recheck = score < PROVEN_SCORE && score > alpha;
        } else {
            score = childValue(move.cap, childDepth, alpha, alpha + 1, move.pen, move.lateCount);
            if (score <= alpha)
                recheck = false;
            else if (score >= beta)
                recheck = score < PROVEN_SCORE;
            else {
                score = childValue(move.cap, childDepth, alpha, beta, move.pen, move.lateCount);
                recheck = score < PROVEN_SCORE && score > alpha;
            }
        }
        if (!recheck || score <= best || extra == 0 || aborted()) return score;
        reduction -= extra;
        extra = 0;
    }
}

// What the root answers when the search is cut short while it searches the
// move at list position i.
SearchResult abortedRootResult(int i, int best, int bestMove, int move) {
    if (i == 0) return worker().bestResult;
    if (best > -PROVEN_SCORE) return {int16_t(best), int16_t(bestMove)};
    return {int16_t(LOST_SCORE), int16_t(move)}; // not refuted, unlike the others
}

// The move loop and the end of an interior node.
SearchResult searchMoves(NodeMoves& node, int candidateCap, double depth, int alpha, int beta,
                         bool isRoot, int lateCount, int entryAlpha, int entryBeta) {
    const int side = node.mover;
    const int width = std::min(node.count, candidateCap);
    const int k = isRoot ? multiBestMode() : 0;
    int best = NO_MOVE_SCORE, bestMove = -1, bound = BOUND_UPPER;

    if (width > 0) {
        const double base = baseReduction(width);
        int childCap = candidateCap;
        if (worker().widthDenominator != 1)
            childCap =
                std::min(candidateCap * worker().widthNumerator / worker().widthDenominator + 1,
                         candidateCap);
        bool pvFound = false;
        int u = lateCount;
        const int parity = worker().windowStones % 2;
        int next = selectCandidate(node, 0);
        for (int i = 0; i < width; ++i) {
            // The next move is chosen before this one is searched (on the
            // same board, so the same choice), and its table bucket fetched
            // while this move's subtree runs.
            const int move = next;
            if (i + 1 < width) {
                next = selectCandidate(node, i + 1);
                prefetchBucket(worker().positionHash ^ stoneKey(next, parity));
            }
            tellRoot(isRoot, RootEvent::Searching, move);
            makeMove(move, side);
            const LateMoveStep late = advanceLateCount(u, i);
            u = late.carried;
            const MoveSearch search{childCap, depth, u, movePenalty(node, move, isRoot)};
            const int score =
                searchMove(search, base + late.extra, late.extra, alpha, beta, pvFound, best);
            unmakeMove(move);

            if (aborted())
                return isRoot ? abortedRootResult(i, best, bestMove, move)
                              : SearchResult{int16_t(LOST_SCORE), -1};
            tellRoot(isRoot, score <= -PROVEN_SCORE ? RootEvent::Lost : RootEvent::Done, move);
            if (k == 0) {
                if (score > best) best = score;
                if (score > alpha) {
                    tellRoot(isRoot, RootEvent::NewBest, move);
                    bestMove = move;
                    bound = BOUND_EXACT;
                    alpha = score;
                    pvFound = true;
                }
                if (score >= PROVEN_SCORE) break;
                if (alpha >= beta) {
                    bound = BOUND_LOWER;
                    break;
                }
            } else {
                updateRootBest(k, move, score);
                if (score > best) {
                    tellRoot(isRoot, RootEvent::NewBest, move);
                    best = score;
                    bestMove = move;
                    bound = BOUND_EXACT;
                }
                // Later moves need only beat the K-th best to enter the list.
                if (score > alpha) {
                    pvFound = true;
                    alpha = std::max(alpha, worker().rootBestList[k - 1].value);
                }
                if (worker().rootBestList[k - 1].value >= PROVEN_SCORE) break;
            }
        }
    }

    int bonus = 0;
    if ((best >= PROVEN_SCORE && best > entryAlpha) ||
        (best <= -PROVEN_SCORE && best < entryBeta)) {
        bound = BOUND_EXACT;
        bonus = PROVEN_DEPTH_BONUS;
    }
    storeEntry(best, bestMove, bound, int(depth + bonus), entryPriority(depth));
    restoreAnalysis();
    return {int16_t(best), int16_t(bestMove)};
}

SearchResult searchNode(int candidateCap, double depth, int alpha, int beta, bool isRoot,
                        int lateCount) {
    if (!enterNode()) return {0, -1};

    const int side = worker().windowStones % 2 == 0 ? BLACK : WHITE;
    const int entryAlpha = alpha, entryBeta = beta;
    const ProbeOutcome probe = probeTable(int(depth), alpha, beta, isRoot);
    if (probe.cutoff) return probe.result;

    // The snapshot stack ends at SNAPSHOT_PLIES: a line that long is scored
    // where it stands, whatever depth it has left.
    if (depth <= 0 || worker().searchPly >= SNAPSHOT_PLIES) return scoreLeaf(side);

    saveAnalysis();
    updateAnalysis();
    NodeMoves node;
    const CandidateVerdicts verdicts = generateCandidates(node, probe.hashMove, isRoot);
    if (verdicts.immediateFive >= 0) {
        const int score = WIN_SCORE - worker().searchPly;
        storeEntry(score, verdicts.immediateFive, BOUND_EXACT, int(depth), entryPriority(depth));
        return {int16_t(score), int16_t(verdicts.immediateFive)};
    }
    if (verdicts.winFlag) {
        restoreAnalysis();
        const int entry = greatestKeyEntry(node);
        return {int16_t(WIN_SCORE), int16_t(entry >= 0 ? node.moves[entry] : -1)};
    }
    if (verdicts.forcedCount > 0 && node.count > 0) keepGreatestOnly(node);

    SearchResult decided;
    if (isRoot && rootFilterDecides(decided)) return decided;
    return searchMoves(node, candidateCap, depth, alpha, beta, isRoot, lateCount, entryAlpha,
                       entryBeta);
}

} // namespace

double baseReduction(int width) {
    return std::max(0.0, 1 - REDUCTION_SLOPE +
                             REDUCTION_SLOPE * std::log(width) / std::log(worker().widthReference));
}

LateMoveStep advanceLateCount(int lateCount, int i) {
    const int u = lateCount + i;
    return {u % LATE_MOVE_MODULUS, u / LATE_MOVE_MODULUS};
}

SearchResult alphaBeta(int candidateCap, double depth, int alpha, int beta, bool isRoot,
                       int lateCount) {
    return searchNode(candidateCap, depth, alpha, beta, isRoot, lateCount);
}

} // namespace kestrelon
