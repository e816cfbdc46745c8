// The analysis checkpoints must behave exactly like copying the whole block
// at the checkpoint and copying it back at the rollback, also when deeper
// plies never roll back and when the journal overflows into full copies.
#include "eval/analysis_undo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "search/alphabeta.h"
#include "support/board_text.h"
#include "support/random_stones.h"
#include "support/search_setup.h"

namespace kestrelon {
namespace {

using test::Rule;

bool sameAnalysis(const AnalysisState& a, const AnalysisState& b) {
    return std::memcmp(&a, &b, sizeof(AnalysisState)) == 0;
}

void randomStones(std::mt19937& rng, int n, int stones) {
    test::placeRandomStones(rng, n, stones, 0, n - 1);
}

// An empty cell picked at random, with the stone of side placed on it.
int placeRandom(std::mt19937& rng, int n, int side) {
    std::uniform_int_distribution<int> cell(0, n * n - 1);
    for (;;) {
        const int q = cell(rng);
        if (worker().windowBoard[q % n][q / n] != EMPTY) continue;
        worker().windowBoard[q % n][q / n] = side;
        return q;
    }
}

struct JournalLimitGuard {
    explicit JournalLimitGuard(int limit) { setAnalysisJournalLimit(limit); }
    ~JournalLimitGuard() { setAnalysisJournalLimit(0); }
};

// A ply tree walked at random: each ply checkpoints, places a stone, updates;
// some children roll back and some (an immediate five, a stop) do not. Every
// rollback must give back the block as it was at its checkpoint.
void walkPlies(std::mt19937& rng, int n, int ply, int depth) {
    checkpointAnalysis(ply);
    const AnalysisState copy = worker().analysis;
    updateAnalysis();
    for (int child = 0; child < 3 && ply < depth; ++child) {
        const int q = placeRandom(rng, n, (ply + child) % 2 ? WHITE : BLACK);
        if (rng() % 4 == 0) {
            checkpointAnalysis(ply + 1);
            updateAnalysis(); // and never rolled back
        } else {
            walkPlies(rng, n, ply + 1, depth);
        }
        worker().windowBoard[q % n][q / n] = EMPTY;
    }
    rollbackAnalysis(ply);
    ASSERT_TRUE(sameAnalysis(copy, worker().analysis)) << "ply " << ply;
}

TEST(AnalysisUndo, RollbackEqualsTheCopyAtTheCheckpoint) {
    const Rule rules[] = {Rule::Free, Rule::Exact, Rule::Renju};
    const int limits[] = {0, 1, 7, 40};
    std::mt19937 rng(77);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        JournalLimitGuard guard(limits[round % 4]);
        test::setRule(rules[round % 3]);
        const int n = round % 2 ? 15 : 9;
        randomStones(rng, n, 4 + int(rng() % 20));
        invalidateAnalysis();
        updateAnalysis();
        walkPlies(rng, n, 0, 4);
    }
}

uint64_t tableDigest() {
    uint64_t h = 1469598103934665603ull;
    for (const TranspositionBucket& bucket : engine.transpositionTable)
        for (const StoredEntry& stored : bucket.entry) {
            const TranspositionEntry e = readEntry(stored);
            if (e.bound == BOUND_EMPTY) continue;
            h = (h ^ e.key) * 1099511628211ull;
            h = (h ^ uint64_t(uint16_t(e.value)) ^ uint64_t(e.bound) << 16 ^
                 uint64_t(e.depth) << 24 ^ uint64_t(e.priority) << 32 ^
                 uint64_t(uint16_t(e.move)) << 48) *
                1099511628211ull;
        }
    return h;
}

struct SearchTrace {
    SearchResult result;
    int64_t nodes;
    int selectiveDepth;
    uint64_t table;
};

SearchTrace searchWithLimit(const std::vector<std::string>& rows, Rule rule, int limit) {
    JournalLimitGuard guard(limit);
    test::setRule(rule);
    test::setWindow(rows);
    test::freshGame();
    test::prepareRootSearch();
    SearchResult result;
    for (int depth = 1; depth <= 4; ++depth) {
        worker().iteration = depth - 1;
        result = alphaBeta(SEARCH_CANDIDATE_CAP, depth, -WIN_SCORE, WIN_SCORE, true, 0);
        worker().bestResult = result;
    }
    return {result, worker().nodeCount, worker().selectiveDepth, tableDigest()};
}

// A journal so small that it overflows at almost every node changes nothing
// the search computes.
TEST(AnalysisUndo, OverflowingJournalSearchesTheSameTree) {
    const std::vector<std::string> rows = {
        "...............", "...............", "...............", "...............",
        ".....O.........", "......X.O......", ".....XOX.......", "......XO.......",
        ".....O..X......", "...............", "...............", "...............",
        "...............", "...............", "...............",
    };
    for (Rule rule : {Rule::Free, Rule::Renju}) {
        const SearchTrace normal = searchWithLimit(rows, rule, 0);
        const AnalysisState after = worker().analysis;
        const SearchTrace tiny = searchWithLimit(rows, rule, 5);
        EXPECT_EQ(tiny.result.value, normal.result.value);
        EXPECT_EQ(tiny.result.move, normal.result.move);
        EXPECT_EQ(tiny.nodes, normal.nodes);
        EXPECT_EQ(tiny.selectiveDepth, normal.selectiveDepth);
        EXPECT_EQ(tiny.table, normal.table);
        EXPECT_TRUE(sameAnalysis(after, worker().analysis));
        EXPECT_GT(normal.nodes, 1000);
    }
}

} // namespace
} // namespace kestrelon
