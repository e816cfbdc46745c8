// A parked thread runs its task exactly once for every time one is handed to
// it, however quickly the tasks come, and each run sees what the hand-over
// published.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/platform.h"

namespace kestrelon::test {
namespace {

using namespace std::chrono_literals;

constexpr auto GENEROUS = 60s;

// Parked threads live for the rest of the process, and their objects with them.
ParkedThread worker;
std::atomic<uint32_t> runs{0};
uint32_t published = 0; // written before each hand-over, read by the task
std::atomic<uint32_t> stale{0};

void countRun() {
    const uint32_t run = runs.load(std::memory_order_relaxed) + 1;
    // The thread runs one task per hand-over in order, so by the n-th run at
    // least n values have been published.
    if (published < run) stale.fetch_add(1, std::memory_order_relaxed);
    runs.store(run, std::memory_order_release);
}

bool waitForRuns(uint32_t count) {
    const auto deadline = std::chrono::steady_clock::now() + GENEROUS;
    while (runs.load(std::memory_order_acquire) < count)
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::sleep_for(1ms);
    return true;
}

TEST(ParkedThread, RunsOncePerTaskHandedWhetherSpacedOrInABurst) {
    ASSERT_TRUE(startParkedThread(worker, countRun, std::size_t(256) << 10));
    EXPECT_TRUE(startParkedThread(worker, countRun, std::size_t(256) << 10)) << "second start";

    // Spaced: the thread is asleep each time.
    uint32_t handed = 0;
    for (int i = 0; i < 50; ++i) {
        published = ++handed;
        handTask(worker);
        ASSERT_TRUE(waitForRuns(handed)) << "task " << handed << " never ran";
    }
    // A burst: hands arrive while the thread is still running earlier ones.
    // The value is written only while no task reads it: before the burst.
    ASSERT_TRUE(waitForRuns(handed));
    published = handed + 1000;
    for (int i = 0; i < 1000; ++i) {
        ++handed;
        handTask(worker);
    }
    ASSERT_TRUE(waitForRuns(handed)) << "tasks of the burst were lost";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(runs.load(), handed) << "a task ran more often than it was handed";
    EXPECT_EQ(stale.load(), 0u) << "a run did not see what was published before it";
}

} // namespace
} // namespace kestrelon::test
