// The parallel search in this process: the thread count INFO thread_num sets,
// and searches of several threads that a stop, the node limit or the budget
// ends. Under ThreadSanitizer these show any field two threads share without
// an order between their accesses.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/engine_state.h"
#include "core/platform.h"
#include "protocol/text_files.h"
#include "search/tt.h"
#include "support/search_setup.h"
#include "think/helper_search.h"
#include "think/helper_threads.h"
#include "think/think.h"

namespace kestrelon {
namespace {

using test::CapturedOutput;

// A quiet opening of eight stones in the middle of a 15 x 15 board: no side
// has a forced win, so a search runs until it is stopped or its budget ends.
const int QUIET_MOVES[][2] = {{7, 7}, {8, 8}, {9, 8}, {7, 9}, {6, 9}, {9, 6}, {8, 5}, {6, 6}};

void setQuietRecord() {
    engine.boardSize = 15;
    engine.exactFiveRule = 0;
    engine.renjuRule = 0;
    engine.moveCount = 0;
    for (const auto& m : QUIET_MOVES) engine.gameMoves[engine.moveCount++] = moveCode(m[0], m[1]);
}

bool recordHoldsOnce(int code) {
    return std::count(engine.gameMoves, engine.gameMoves + engine.moveCount, code) == 1;
}

class ParallelSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        test::freshGame();
        setQuietRecord();
        engine.maxNode = 0;
        engine.multiBestCount = 0;
        engine.timeoutTurn = 30000;
        engine.timeLeft = 1000000;
    }
    void TearDown() override {
        setSearchThreads(1);
        engine.maxNode = 0;
        engine.stopRequest.store(STOP_NONE);
    }

    // One move request's work on a thread of its own, as the think thread
    // does it; the answer joins the record.
    void think(const std::function<void()>& whileThinking) {
        const int before = engine.moveCount;
        engine.stopRequest.store(STOP_NONE);
        engine.thinking.store(1);
        std::thread thinker(thinkThread);
        whileThinking();
        thinker.join();
        ASSERT_EQ(engine.moveCount, before + 1) << output.text();
        const int answer = engine.gameMoves[before];
        EXPECT_LT(moveCodeX(answer), 15);
        EXPECT_LT(moveCodeY(answer), 15);
        EXPECT_TRUE(recordHoldsOnce(answer)) << "answered an occupied point";
    }

    // The Nodes= figure of the last report.
    int64_t reportedNodes() {
        const std::string text = output.text();
        const std::size_t at = text.rfind("MESSAGE Nodes=");
        if (at == std::string::npos) return -1;
        return std::stoll(text.substr(at + 14));
    }

    CapturedOutput output;
};

TEST_F(ParallelSearch, ThreadCountIsHeldToTheMachineAndToOneAtLeast) {
    const int most = std::min(hardwareThreads(), MAX_SEARCH_THREADS);
    EXPECT_EQ(maxSearchThreads(), most);
    EXPECT_GE(MAX_SEARCH_THREADS, 64);
    struct Case {
        int64_t requested;
        int expected;
    };
    const Case cases[] = {
        {1, 1},
        {0, 1},
        {-5, 1},
        {INT64_MIN, 1},
        {2, std::min(2, most)},
        {4, std::min(4, most)},
        {most, most},
        {int64_t(most) + 1, most},
        {INT64_MAX, most},
        {1, 1}, // back to one after many: the helpers stay parked, unused
    };
    for (const Case& c : cases) {
        setSearchThreads(c.requested);
        EXPECT_EQ(engine.searchThreads, c.expected) << "requested " << c.requested;
    }
}

TEST_F(ParallelSearch, AStopEndsEveryThreadAndTheReportCountsTheirNodes) {
    setSearchThreads(4);
    if (engine.searchThreads < 2) GTEST_SKIP() << "one hardware thread";
    think([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::lock_guard<std::mutex> lock(engine.stateMutex);
        requestStop();
    });
    // The helpers searched, and the report adds their nodes to the main
    // thread's own.
    EXPECT_GT(helperNodes(), 0);
    EXPECT_EQ(reportedNodes(), worker().nodeCount + helperNodes()) << output.text();
}

TEST_F(ParallelSearch, TheBudgetEndsEveryThread) {
    setSearchThreads(4);
    engine.timeoutTurn = 300;
    const auto start = std::chrono::steady_clock::now();
    think([] {});
    // Generous: the budget is 200 ms; a helper that missed the stop would
    // keep the answer back until its last iteration.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_NE(output.text().find("MESSAGE Nodes="), std::string::npos);
}

// max_node counts the nodes of every thread: the search ends near the limit
// in all, not near the limit in each.
TEST_F(ParallelSearch, TheNodeLimitCountsEveryThread) {
    constexpr int64_t LIMIT = 40000;
    for (int threads : {1, 4}) {
        setSearchThreads(threads);
        engine.maxNode = LIMIT;
        setQuietRecord();
        test::freshGame();
        think([] {});
        const int64_t nodes = reportedNodes();
        EXPECT_GE(nodes, LIMIT) << threads << " threads";
        // A thread adds its count in batches of 1024, and counts nothing once
        // it has seen the stop; the rest is the few nodes in flight.
        EXPECT_LE(nodes, LIMIT + engine.searchThreads * 1100) << threads << " threads";
    }
}

TEST_F(ParallelSearch, HelpersSpreadOverTheDepths) {
    // Every depth is searched by some of the first helpers, and no helper
    // leaves out every depth; the first two take turns.
    for (int moveCount : {0, 1, 37}) {
        for (int iteration = 0; iteration < 24; ++iteration) {
            EXPECT_NE(helperSkipsIteration(0, iteration, moveCount),
                      helperSkipsIteration(1, iteration, moveCount));
        }
        for (int helper = 0; helper < MAX_SEARCH_THREADS - 1; ++helper) {
            int searched = 0;
            for (int iteration = 0; iteration < 24; ++iteration)
                searched += !helperSkipsIteration(helper, iteration, moveCount);
            EXPECT_GE(searched, 8) << "helper " << helper;
        }
    }
}

} // namespace
} // namespace kestrelon
