// The transposition table gets all its pages before the first move request:
// helper threads start on them at process start and the first START waits
// for the rest, so that no search waits for the system to zero pages on its
// first writes. A search writes only a few buckets of it; residency of the
// whole table can come only from the helpers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "reliability/game_board.h"
#include "support/child_process_info.h"
#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds REPLY_TIMEOUT{10000};
// The populating thread takes well under a second here; a loaded machine may
// take many.
constexpr milliseconds RESIDENT_TIMEOUT{60000};
constexpr long TABLE_KIB = 256 * 1024;

// An engine that has answered START, and its process id, by which its
// resident memory is read.
struct StartedEngine {
    std::unique_ptr<EngineProcess> engine;
    pid_t pid = -1;
};

void startEngine(StartedEngine& started) {
    const std::vector<pid_t> before = childProcesses();
    started.engine = std::make_unique<EngineProcess>();
    ASSERT_TRUE(started.engine->started());
    const std::optional<pid_t> child = newChild(before);
    ASSERT_TRUE(child.has_value()) << "cannot tell which child is the engine";
    started.pid = *child;
    ASSERT_TRUE(started.engine->send("START 15"));
    ASSERT_EQ(readAnswer(*started.engine, REPLY_TIMEOUT), "OK") << transcriptTail(*started.engine);
}

TEST(TablePages, TheWholeTableIsResidentWhenStartIsAnswered) {
    StartedEngine started;
    ASSERT_NO_FATAL_FAILURE(startEngine(started));
    // No waiting: the OK comes only once every page is in place.
    EXPECT_GE(residentKiB(started.pid).value_or(0), TABLE_KIB)
        << "the table's pages were not all given";
}

TEST(TablePages, TheWholeTableBecomesResidentAfterTheFirstTinySearch) {
    // A 50-node search writes at most a few dozen buckets: only the
    // background thread can make 256 MiB resident. (An opening move on the
    // empty board would be answered without a search.)
    StartedEngine started;
    ASSERT_NO_FATAL_FAILURE(startEngine(started));
    EngineProcess& engine = *started.engine;
    const pid_t pid = started.pid;
    ASSERT_TRUE(engine.send("INFO max_node 50"));
    ASSERT_TRUE(engine.send("TURN 7,7"));
    ASSERT_TRUE(readAnswer(engine, REPLY_TIMEOUT).has_value()) << transcriptTail(engine);

    long resident = 0;
    const auto deadline = std::chrono::steady_clock::now() + RESIDENT_TIMEOUT;
    while (std::chrono::steady_clock::now() < deadline) {
        resident = residentKiB(pid).value_or(0);
        if (resident >= TABLE_KIB) break;
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_GE(resident, TABLE_KIB) << "the table's pages did not arrive";
}

} // namespace
} // namespace kestrelon::test
