/*
 * Runs the alpha-beta search on small drawn or random positions and checks the value, move, node
 * count, stop flags and table entry it leaves behind. Everything lives in the shared engine and
 * worker() state, so a test first calls setUpRoot, then overrides fields such as searchPly,
 * nodeCount or maxNode, and only then searches; a second setUpRoot within a test starts over.
 * Expected root results come from a second path: rootMoveOrder lists the moves as the search takes
 * them, and rootLeafValue plays one by hand and scores its child as a leaf. The last test checks
 * that board, hash and ply come back unchanged after finished and stopped searches alike.
 */
#include "search/alphabeta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "search/candidates.h"
#include "search/tt.h"
#include "support/board_text.h"
#include "support/random_stones.h"
#include "support/search_setup.h"

namespace kestrelon {
namespace {

using test::Rule;

// The preparation comes last because it works on the rule, stones and fresh game set before it. k
// is handed to prepareRootSearch; the multi-best test passes 3 to have three root moves ranked.
void setUpRoot(const std::vector<std::string>& rows, Rule rule = Rule::Free, int k = 0) {
    test::setRule(rule);
    test::setWindow(rows);
    test::freshGame();
    test::prepareRootSearch(k);
}

// Depth is a double because reductions take off fractions of a ply. Tests pass 0.05 for a node
// whose children are all leaves: the smallest base reduction is 0.1, so a child gets at most
// -0.05.
SearchResult search(double depth, int alpha, int beta, bool isRoot, int lateCount = 0) {
    return alphaBeta(SEARCH_CANDIDATE_CAP, depth, alpha, beta, isRoot, lateCount);
}

// The root's candidates in the order the move loop takes them (a fresh table,
// so there is no hash move).
std::vector<int> rootMoveOrder() {
    NodeMoves node;
    generateCandidates(node, -1, true);
    std::vector<int> order;
    // Each call swaps the chosen entry into place i, so i has to rise from 0 without gaps. Entries
    // past the sixtieth are left out.
    for (int i = 0; i < std::min(node.count, 60); ++i) order.push_back(selectCandidate(node, i));
    return order;
}

// The value of a root move whose child is a leaf, seen from the root: the
// negated leaf value less the move's penalties.
int rootLeafValue(int move) {
    const int n = worker().windowSide, x = move % n, y = move / n;
    // An even stone count means black is to move.
    const int mover = worker().windowStones % 2 == 0 ? BLACK : WHITE;
    const int level = worker().analysis.threatLevels[sideIndex(mover)][x][y];
    // Making a four costs 3 and making a three costs 2; other levels, an open four or a five among
    // them, cost nothing here.
    int pen = level == LEVEL_FOUR ? 3 : level == LEVEL_THREE ? 2 : 0;
    // The key depends on the parity of the stone count, so it is taken before the count goes up.
    // The undo lowers the count first and then XORs, which gives the same key and cancels this
    // one.
    worker().positionHash ^= stoneKey(move, worker().windowStones % 2);
    worker().windowBoard[x][y] = mover;
    ++worker().windowStones;
    ++worker().searchPly;
    // The edge penalty expects the move to be on the board already, so this call has to stand
    // between placing the stone and removing it.
    pen += rootEdgePenalty(x, y);
    // A depth below zero makes the child a leaf, and the full window keeps its value from being
    // cut off.
    const SearchResult child = search(-1.0, -20000, 20000, false);
    --worker().searchPly;
    --worker().windowStones;
    worker().windowBoard[x][y] = EMPTY;
    worker().positionHash ^= stoneKey(move, worker().windowStones % 2);
    return -child.value - pen;
}

// ---------------------------------------------------------------------------

TEST(Reduction, BaseGrowsWithTheLogarithmOfTheWidth) {
    // With 60 as the reference the expected curve is 0.1 + 0.9 * ln(width) / ln(60): 0.1 for one
    // move, about 0.61 for ten and 1.0 for sixty.
    worker().widthReference = 60;
    EXPECT_EQ(baseReduction(1), 1 - 0.9); // 0.09999999999999998, not 0.1
    EXPECT_EQ(baseReduction(60), 1.0);
    // Compared with a tolerance of a few units in the last place, since the two sides may round
    // differently.
    EXPECT_DOUBLE_EQ(baseReduction(10), 0.1 + 0.9 * std::log(10.0) / std::log(60.0));
    // The reduction is not capped at one ply: a width of 120 gives about 1.15.
    EXPECT_GT(baseReduction(120), 1.0);
}

TEST(Reduction, LateMoveCounterShedsWholePlies) {
    struct Step {
        int carried, extra;
    };
    // Each row is the state after move i, with the carried count fed into the next step. The rows
    // fit a counter that adds the move index and trades 15 points for one ply: 10 + 5 = 15 leaves
    // 0 and one extra ply, and 13 + 8 = 21 leaves 6 and one extra ply.
    const Step expected[] = {{0, 0}, {1, 0}, {3, 0},  {6, 0}, {10, 0},
                             {0, 1}, {6, 0}, {13, 0}, {6, 1}};
    int u = 0;
    for (int i = 0; i < 9; ++i) {
        LateMoveStep step = advanceLateCount(u, i);
        EXPECT_EQ(step.carried, expected[i].carried) << "move " << i;
        EXPECT_EQ(step.extra, expected[i].extra) << "move " << i;
        u = step.carried;
    }
    // A counter carried in from the parent starts the sequence further on.
    EXPECT_EQ(advanceLateCount(14, 1).carried, 0);
    EXPECT_EQ(advanceLateCount(14, 1).extra, 1);
}

// ---------------------------------------------------------------------------

TEST(AlphaBeta, StopAlreadyRequestedAbortsAtTheRoot) {
    setUpRoot(test::quietPosition());
    // The request stands before the search begins, so the root has to notice it on entry.
    engine.stopRequest.store(STOP_ASKED, std::memory_order_relaxed);
    SearchResult result = search(3.0, -20000, 20000, true);
    EXPECT_EQ(result.value, 0);
    EXPECT_EQ(result.move, -1);
    EXPECT_TRUE(worker().searchAborted.load());
    // The stop is checked before the node is counted, so an aborted call adds nothing.
    EXPECT_EQ(worker().nodeCount, 0);
    // Every later call returns at once while the abort stands.
    engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
    // The request is withdrawn by now, so searchAborted alone must turn this call away.
    result = search(3.0, -20000, 20000, true);
    EXPECT_EQ(result.move, -1);
    EXPECT_EQ(worker().nodeCount, 0);
}

TEST(AlphaBeta, NodeLimitRequestsTheStopOnce) {
    setUpRoot(test::quietPosition());
    engine.maxNode = 5;
    // The count already equals the limit, so the root call itself trips it and no child is needed.
    worker().nodeCount = 5;
    SearchResult result = search(2.0, -20000, 20000, true);
    EXPECT_EQ(result.move, -1);
    EXPECT_EQ(engine.stopRequest.load(), STOP_ASKED);
    EXPECT_EQ(worker().nodeLimitHit, 1);
    EXPECT_TRUE(worker().searchAborted.load());

    // The timer's end mark is never lowered back to a request.
    setUpRoot(test::quietPosition());
    engine.maxNode = 5;
    worker().nodeCount = 5;
    engine.stopRequest.store(STOP_TIMER_ENDED, std::memory_order_relaxed);
    search(2.0, -20000, 20000, true);
    EXPECT_EQ(engine.stopRequest.load(), STOP_TIMER_ENDED);
    // The limit is still recorded in nodeLimitHit although stopRequest keeps the stronger mark.
    EXPECT_EQ(worker().nodeLimitHit, 1);
}

TEST(AlphaBeta, StopDuringTheFirstRootMoveKeepsThePreviousResult) {
    setUpRoot(test::quietPosition());
    // Recognisable values that no search produced: if they come back, the result was taken from
    // bestResult and not from a half-searched move.
    worker().bestResult = {123, 45};
    engine.maxNode = 1; // the first child sees the limit
    SearchResult result = search(0.05, -20000, 20000, true);
    EXPECT_EQ(result.value, 123);
    EXPECT_EQ(result.move, 45);
    EXPECT_TRUE(worker().searchAborted.load());
}

TEST(AlphaBeta, StopDuringALaterRootMoveGivesTheBestSoFar) {
    setUpRoot(test::quietPosition());
    const std::vector<int> order = rootMoveOrder();
    ASSERT_GE(order.size(), 2u);
    engine.maxNode = 2; // root and first child; the second child stops
    SearchResult result = search(0.05, -20000, 20000, true);
    EXPECT_TRUE(worker().searchAborted.load());
    EXPECT_EQ(result.move, order[0]);
    // Both flags have to be cleared before rootLeafValue searches again; while the abort stands,
    // its child call would return at once without a score.
    worker().searchAborted.store(false);
    engine.stopRequest.store(STOP_NONE);
    EXPECT_EQ(result.value, rootLeafValue(order[0]));
}

TEST(AlphaBeta, LeafTurnsProvenScoresIntoDistanceFromTheRoot) {
    // Black to move holds a five point: the side that just moved loses.
    const std::vector<std::string> fivePoint = {
        "...............", "...............", "...............", "...............",
        "..........O....", "...............", "...............", "...XXXX........",
        "...............", "......O........", "...............", "...O.....O.....",
        "...............", "...............", "...............",
    };
    setUpRoot(fivePoint);
    // A ply other than zero makes the distance visible: a win found here is worth 20000 - 3 =
    // 19997 to the side to move.
    worker().searchPly = 3;
    SearchResult result = search(0.0, -20000, 20000, false);
    EXPECT_EQ(result.value, 19997);
    EXPECT_EQ(result.move, -1);
    const std::optional<TranspositionEntry> entry = test::tableEntry(worker().positionHash);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->value, 19997);
    EXPECT_EQ(entry->bound, BOUND_EXACT);
    // A leaf is stored with depth 0, so the priority is ten times the move count with nothing
    // added for depth.
    EXPECT_EQ(entry->depth, 0);
    EXPECT_EQ(entry->priority, 10 * engine.moveCount);
    EXPECT_EQ(entry->move, -1);

    // White, who just moved, has two five points; black can block only one.
    const std::vector<std::string> doubleFive = {
        "...............", "...............", "...............", "...............",
        "..........X....", "...............", "...............", "....OOOO.......",
        "...............", "......X........", "...............", "...X.....X.....",
        "...............", "...............", "...............",
    };
    setUpRoot(doubleFive);
    worker().searchPly = 3;
    // A negative depth is a leaf just like zero. The sign is turned this time because the side to
    // move is the one that loses: -(20000 - 3).
    result = search(-0.5, -20000, 20000, false);
    EXPECT_EQ(result.value, -19997);
}

TEST(AlphaBeta, DeepestPlyIsScoredAsALeafWhateverItsDepth) {
    setUpRoot(test::quietPosition());
    // At this ply the search may go no deeper, so the seven plies asked for are ignored: one node
    // is counted and the entry is stored with depth 0, not 7.
    worker().searchPly = SNAPSHOT_PLIES;
    const SearchResult leaf = search(7.0, -20000, 20000, false);
    EXPECT_EQ(worker().nodeCount, 1);
    EXPECT_EQ(leaf.move, -1);
    const std::optional<TranspositionEntry> entry = test::tableEntry(worker().positionHash);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->depth, 0);

    // The same position and ply with depth 0 gives the reference value. The setup is repeated so
    // that the entry just stored cannot answer for it.
    setUpRoot(test::quietPosition());
    worker().searchPly = SNAPSHOT_PLIES;
    EXPECT_EQ(search(0.0, -20000, 20000, false).value, leaf.value);
}

TEST(AlphaBeta, ImmediateFiveWinsAtTheFirstFiveCell) {
    const std::vector<std::string> openFour = {
        "...............", "...............", "...............", "...............",
        "..........O....", "...............", "...............", "...XXXX........",
        "...............", "......O........", "...............", "...O.....O.....",
        "...............", "...............", "...............",
    };
    setUpRoot(openFour);
    worker().searchPly = 2;
    SearchResult result = search(1.5, -20000, 20000, false);
    // Ply 2 gives 20000 - 2. Both (2, 7) and (7, 7) complete the five, and the scan in window
    // order meets (2, 7) first, which is cell 7 * 15 + 2 = 107.
    EXPECT_EQ(result.value, 19998);
    EXPECT_EQ(result.move, 7 * 15 + 2);
    const std::optional<TranspositionEntry> entry = test::tableEntry(worker().positionHash);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->bound, BOUND_EXACT);
    // The stored depth drops the fraction, 1.5 becoming 1, while the priority adds the full 1.5 to
    // the move count term before it is truncated.
    EXPECT_EQ(entry->depth, 1);
    EXPECT_EQ(entry->priority, int(10 * engine.moveCount + 1.5));
    EXPECT_EQ(entry->move, 7 * 15 + 2);
}

TEST(AlphaBeta, UnansweredOpenFourWinsWithoutAStore) {
    // Black to move makes an open four at either end of its open three.
    const std::vector<std::string> openThree = {
        "...............", "...............", "...............", "...............",
        "..........O....", "...............", "...............", "....XXX........",
        "...............", "......O........", "...............", ".........O.....",
        "...............", "...............", "...............",
    };
    setUpRoot(openThree);
    worker().searchPly = 1;
    SearchResult result = search(3.0, -20000, 20000, false);
    // This win is returned as a flat 20000 even at ply 1, unlike a five, whose value shrinks with
    // the distance from the root.
    EXPECT_EQ(result.value, 20000);
    // Both ends make an open four; (7, 7) also lies on white's diagonal
    // through (10, 4), which adds to its key.
    EXPECT_EQ(result.move, 7 * 15 + 7);
    EXPECT_FALSE(test::tableEntry(worker().positionHash).has_value());
    // The verdict comes from the candidate scan alone, without visiting a child.
    EXPECT_EQ(worker().nodeCount, 1);
}

TEST(AlphaBeta, OpponentFourLeavesTheBlockAsTheOnlyMove) {
    const std::vector<std::string> whiteFour = {
        "...............", "...............", "...............", "...............",
        "..........X....", "...............", "...............", "...OOOOX.......",
        "...............", "......X........", "...............", "...X...........",
        "...............", "...............", "...............",
    };
    // Black's stone at (7, 7) closes the right end of the four, so (2, 7) is white's only five
    // cell and black has to take it.
    setUpRoot(whiteFour);
    worker().searchPly = 1;
    SearchResult result = search(1.0, -20000, 20000, false);
    EXPECT_EQ(result.move, 7 * 15 + 2);
    // One candidate costs a tenth of a ply, so the line runs on well below.
    EXPECT_GT(worker().selectiveDepth, 2);
}

TEST(AlphaBeta, RootWithOneOrNoAllowedMove) {
    setUpRoot(test::quietPosition());
    for (auto& column : worker().rootAllowed) std::fill(std::begin(column), std::end(column), 0);
    // Indexed by column and then row, so this is move 6 * 15 + 9 = 99. The cell marks and
    // rootAllowedCount are separate fields and have to be set to agree.
    worker().rootAllowed[9][6] = 1;
    worker().rootAllowedCount = 1;
    worker().bestResult = {37, -1};
    SearchResult result = search(1.0, -20000, 20000, true);
    // With a single allowed move nothing is searched: the value is carried over from bestResult,
    // the move comes from the allowed set, and searchAborted is raised although nobody asked for a
    // stop.
    EXPECT_EQ(result.value, 37);
    EXPECT_EQ(result.move, 6 * 15 + 9);
    EXPECT_TRUE(worker().searchAborted.load());

    setUpRoot(test::quietPosition());
    for (auto& column : worker().rootAllowed) std::fill(std::begin(column), std::end(column), 0);
    worker().rootAllowedCount = 0;
    result = search(1.0, -20000, 20000, true);
    // With no allowed move the root reports the lowest value and no move.
    EXPECT_EQ(result.value, -20000);
    EXPECT_EQ(result.move, -1);
    EXPECT_TRUE(worker().searchAborted.load());
}

TEST(AlphaBeta, ExactEntryEndsTheRootAtOnce) {
    setUpRoot(test::quietPosition());
    // The entry belongs to the position now on the board, so it has to be stored after setUpRoot
    // has put the stones there and renewed the table.
    storeEntry(-77, 5 * 15 + 5, BOUND_EXACT, 4, 10);
    SearchResult result = search(3.0, -20000, 20000, true);
    EXPECT_EQ(result.value, -77);
    EXPECT_EQ(result.move, 5 * 15 + 5);
    // The root is counted before the table answers, hence one node and not zero.
    EXPECT_EQ(worker().nodeCount, 1);
}

TEST(AlphaBeta, FailHighStoresALowerBoundWithTheBestValue) {
    setUpRoot(test::quietPosition());
    worker().searchPly = 1;
    const uint64_t hash = worker().positionHash;
    // Beta lies so low that an ordinary leaf value exceeds it, so the first move already fails
    // high.
    SearchResult result = search(0.05, -20000, -19000, false);
    EXPECT_GT(result.value, -19000);
    EXPECT_NE(result.move, -1);
    const std::optional<TranspositionEntry> entry = test::tableEntry(hash);
    ASSERT_TRUE(entry.has_value());
    // The remaining moves were never tried, so the true value may be higher still: the stored
    // value is only a lower bound.
    EXPECT_EQ(entry->bound, BOUND_LOWER);
    EXPECT_EQ(entry->value, result.value);
    EXPECT_EQ(entry->move, result.move);
    EXPECT_EQ(worker().nodeCount, 2); // the first move cut off
}

TEST(AlphaBeta, FailLowStoresAnUpperBoundWithoutAMove) {
    setUpRoot(test::quietPosition());
    worker().searchPly = 1;
    const uint64_t hash = worker().positionHash;
    // The whole window lies above what a quiet position scores, so no move can raise alpha.
    SearchResult result = search(0.05, 14000, 14500, false);
    // The best value found is returned as it is, not lifted to alpha, and the same number goes
    // into the table as an upper bound.
    EXPECT_LT(result.value, 14000);
    EXPECT_EQ(result.move, -1);
    const std::optional<TranspositionEntry> entry = test::tableEntry(hash);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->bound, BOUND_UPPER);
    EXPECT_EQ(entry->value, result.value);
    EXPECT_EQ(entry->move, -1);
}

TEST(AlphaBeta, ExactValueMatchesTheBestLeafOfTheRootMoves) {
    setUpRoot(test::quietPosition());
    const std::vector<int> order = rootMoveOrder();
    SearchResult result = search(0.05, -20000, 20000, true);
    // One below the lowest search value, so the first move is taken whatever it scores. The strict
    // comparison below keeps the earlier of two equal moves, so the list must be in search order
    // for the moves to agree.
    int best = -20001, bestMove = -1;
    for (int move : order) {
        int x = rootLeafValue(move);
        if (x > best) best = x, bestMove = move;
    }
    EXPECT_EQ(result.value, best);
    EXPECT_EQ(result.move, bestMove);
    const std::optional<TranspositionEntry> entry = test::tableEntry(worker().positionHash);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->bound, BOUND_EXACT);
}

TEST(AlphaBeta, MultiBestKeepsTheThreeBestRootMovesInOrder) {
    setUpRoot(test::quietPosition(), Rule::Free, 3);
    // The iteration number is stamped on each entry of rootBestList; the test sets it by hand
    // because it calls the search directly.
    worker().iteration = 4;
    const std::vector<int> order = rootMoveOrder();
    ASSERT_GT(order.size(), 5u);
    SearchResult result = search(0.05, -20000, 20000, true);

    std::vector<int> values;
    std::vector<std::pair<int, int>> byMove;
    for (int move : order) {
        int x = rootLeafValue(move);
        values.push_back(x);
        byMove.push_back({move, x});
    }
    // Sorting through reverse iterators puts the greatest value first.
    std::sort(values.rbegin(), values.rend());
    for (int i = 0; i < 3; ++i) {
        const RootBestEntry& entry = worker().rootBestList[i];
        EXPECT_EQ(entry.value, values[i]) << "entry " << i;
        EXPECT_EQ(entry.iteration, 4);
        // The entry's move is looked up by itself and its own leaf value compared, so the check
        // does not depend on which of two equally valued moves the search ranks first.
        auto it = std::find_if(byMove.begin(), byMove.end(),
                               [&](auto& p) { return p.first == entry.move; });
        ASSERT_NE(it, byMove.end());
        EXPECT_EQ(it->second, entry.value);
    }
    // When values tie, one move entered twice would pass the value checks, so neighbouring entries
    // must also differ in their move.
    EXPECT_NE(worker().rootBestList[0].move, worker().rootBestList[1].move);
    EXPECT_NE(worker().rootBestList[1].move, worker().rootBestList[2].move);
    EXPECT_EQ(result.value, values[0]);

    // A new iteration restamps the entries it sets again.
    test::freshGame();
    // setUpRoot is not used here, so the hash is rebuilt by hand from the stones still on the
    // window. The fresh game before it matters as well: the exact entry left by the first search
    // could otherwise end this one at the root.
    worker().positionHash = windowHash();
    worker().iteration = 5;
    search(0.05, -20000, 20000, true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(worker().rootBestList[i].value, values[i]);
        EXPECT_EQ(worker().rootBestList[i].iteration, 5);
    }
}

TEST(AlphaBeta, DeeperSearchIsDeterministic) {
    setUpRoot(test::quietPosition());
    SearchResult first = search(3.0, -20000, 20000, true);
    // Saved now because the second setup starts the count again.
    const int64_t nodes = worker().nodeCount;
    setUpRoot(test::quietPosition());
    SearchResult second = search(3.0, -20000, 20000, true);
    EXPECT_EQ(first.value, second.value);
    EXPECT_EQ(first.move, second.move);
    EXPECT_EQ(worker().nodeCount, nodes);
    EXPECT_NE(first.move, -1);
    // The board is restored after the search, so the chosen cell has to be empty again.
    EXPECT_EQ(worker().windowBoard[first.move % 15][first.move / 15], EMPTY);
}

// ---------------------------------------------------------------------------

struct BoardState {
    // The full array is kept, including the cells outside the window, so a stray write there shows
    // up too.
    int board[MAX_SIDE][MAX_SIDE];
    int stones, ply;
    uint64_t hash;
};

BoardState captureBoard() {
    BoardState s;
    std::memcpy(s.board, worker().windowBoard, sizeof(s.board));
    s.stones = worker().windowStones;
    s.ply = worker().searchPly;
    s.hash = worker().positionHash;
    return s;
}

void randomPosition(std::mt19937& rng, int n, int stones) {
    // The bounds keep the stones around the centre: 1 and 9 for a side of 10, 3 and 11 for a side
    // of 15.
    test::placeRandomStones(rng, n, stones, n / 2 - 4, n / 2 + 4);
}

TEST(AlphaBeta, BoardHashAndPlyAreRestoredOnEveryReturn) {
    std::mt19937 rng(20240601);
    const Rule rules[] = {Rule::Free, Rule::Exact, Rule::Renju};
    int completed = 0;
    // Rule and size repeat with periods 3 and 4, so 36 rounds run each rule three times on the
    // small window and nine times on the large one.
    for (int round = 0; round < 36; ++round) {
        const Rule rule = rules[round % 3];
        const int n = round % 4 == 0 ? 10 : 15;
        randomPosition(rng, n, 3 + int(rng() % 28));
        test::setRule(rule);
        test::freshGame();
        test::prepareRootSearch(round % 5 == 0 ? 2 : 0);
        // A limit between 1 and 4000 nodes stops some searches early and lets others finish, so
        // both ways back are exercised.
        engine.maxNode = 1 + int64_t(rng() % 4000);
        const BoardState before = captureBoard();
        const AnalysisState analysisBefore = worker().analysis;
        const double depth = 1 + int(rng() % 4);
        search(depth, -20000, 20000, true);
        const BoardState after = captureBoard();
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(std::memcmp(before.board, after.board, sizeof(before.board)), 0);
        EXPECT_EQ(after.stones, before.stones);
        EXPECT_EQ(after.ply, 0);
        EXPECT_EQ(after.hash, before.hash);
        // The hash kept up move by move must also equal the one computed from the stones on the
        // board.
        EXPECT_EQ(after.hash, windowHash());
        EXPECT_LE(worker().nodeCount, engine.maxNode);
        // A search that ran to its end hands back the analysis it was given.
        if (!worker().searchAborted.load()) {
            ++completed;
            EXPECT_EQ(std::memcmp(&analysisBefore, &worker().analysis, sizeof(AnalysisState)), 0);
        }

        // An interior node below the root, in a narrow window.
        engine.stopRequest.store(STOP_NONE);
        // Whatever stopped the first search is cleared, and the count returns to zero so that the
        // same limit applies afresh; with the abort left standing, the inner search would return
        // at once and test nothing.
        worker().searchAborted.store(false);
        worker().nodeLimitHit = 0;
        worker().nodeCount = 0;
        worker().searchPly = 5;
        const BoardState inner = captureBoard();
        // The late count runs from 0 to 14, the values that can be carried over before 15 turns
        // into a ply.
        search(depth, -50, 50, false, int(rng() % 15));
        const BoardState innerAfter = captureBoard();
        EXPECT_EQ(std::memcmp(inner.board, innerAfter.board, sizeof(inner.board)), 0);
        EXPECT_EQ(innerAfter.stones, inner.stones);
        EXPECT_EQ(innerAfter.ply, 5);
        EXPECT_EQ(innerAfter.hash, inner.hash);
    }
    // The analysis is compared only after completed searches, so enough of them are needed for
    // that check to mean anything.
    EXPECT_GT(completed, 5); // both kinds of return were seen
}

} // namespace
} // namespace kestrelon
