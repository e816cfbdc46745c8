// The selective search's null move, in this process: the positions after a
// pass are keyed apart from the same stones with the other side to move, and
// every pass is taken back.
#include "search/pruned_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_state.h"
#include "search/candidates.h"
#include "search/tt.h"
#include "support/board_text.h"
#include "support/search_setup.h"

namespace kestrelon {
namespace {

// In the quiet position the root's children are searched with null
// windows, and there, with the opponent holding no threat, the search passes.
class PassedPositions : public ::testing::Test {
  protected:
    void SetUp() override {
        test::setRule(test::Rule::Free);
        test::setWindow(test::quietPosition());
        test::freshGame();
        test::prepareRootSearch();
        rootHash = windowHash();
        stones = worker().windowStones;
    }

    // The root's candidates, each as the key of the position after it and a
    // pass of the opponent (black to move again on the same stones).
    std::vector<uint64_t> passedKeys() const {
        NodeMoves node;
        generateCandidates(node, -1, true);
        std::vector<uint64_t> keys;
        for (int i = 0; i < node.count; ++i)
            keys.push_back(rootHash ^ stoneKey(node.moves[i], 0) ^ passKey());
        return keys;
    }

    uint64_t rootHash = 0;
    int stones = 0;
};

TEST_F(PassedPositions, AreStoredUnderThePassKey) {
    const std::vector<uint64_t> keys = passedKeys();
    ASSERT_GT(keys.size(), 10u);
    SearchResult previous{0, -1};
    for (int iteration = 0; iteration < 6; ++iteration)
        previous = prunedSearchIteration(iteration, previous, nullptr);
    ASSERT_GE(previous.move, 0);
    int stored = 0;
    for (uint64_t key : keys) stored += test::tableEntry(key).has_value();
    // Without the pass key these positions would be stored under the key of
    // the child itself, where the child's own result then overwrites them.
    EXPECT_GT(stored, 0);
}

TEST_F(PassedPositions, EveryPassIsTakenBack) {
    SearchResult previous{0, -1};
    for (int iteration = 0; iteration < 6; ++iteration) {
        previous = prunedSearchIteration(iteration, previous, nullptr);
        EXPECT_EQ(worker().positionHash, rootHash) << "iteration " << iteration;
        EXPECT_EQ(worker().windowStones, stones) << "iteration " << iteration;
        EXPECT_EQ(worker().searchPly, 0) << "iteration " << iteration;
    }
    for (bool passed : worker().pruned.afterPass) EXPECT_FALSE(passed);
}

} // namespace
} // namespace kestrelon
