// INFO hash_size and INFO max_memory against the engine's resident memory:
// the table in use shrinks and the pages above it go back to the system, so
// that a board program's table setting and a manager's memory limit hold.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reliability/game_board.h"
#include "support/child_process_info.h"
#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds REPLY_TIMEOUT{10000};
constexpr milliseconds ANSWER_TIMEOUT{60000};
constexpr long TABLE_KIB = 256 * 1024;
// What the engine holds besides its table stays well below this (about
// 5 MiB measured).
constexpr long OUTSIDE_TABLE_KIB = 24 * 1024;

class TableMemory : public ::testing::Test {
  protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        // The engine of this build carries the thread sanitizer's runtime,
        // whose own shadow memory counts as resident: the figures say nothing
        // of the table.
        GTEST_SKIP() << "resident memory is the sanitizer's under ThreadSanitizer";
#endif
        const std::vector<pid_t> before = childProcesses();
        engine = std::make_unique<EngineProcess>();
        ASSERT_TRUE(engine->started());
        const std::optional<pid_t> child = newChild(before);
        ASSERT_TRUE(child.has_value()) << "cannot tell which child is the engine";
        pid = *child;
        ASSERT_TRUE(engine->send("START 15"));
        ASSERT_EQ(readAnswer(*engine, REPLY_TIMEOUT), "OK") << transcriptTail(*engine);
    }

    // Sends the line and waits until the engine has read it.
    void apply(const std::string& line) {
        ASSERT_TRUE(engine->send(line));
        ASSERT_TRUE(engine->send("ABOUT"));
        const std::optional<std::string> about = readAnswer(*engine, REPLY_TIMEOUT);
        ASSERT_TRUE(about && about->rfind("name=", 0) == 0) << transcriptTail(*engine);
    }

    long resident() const {
        return residentKiB(pid).value_or(-1);
    }

    // A few searched moves, each writing into the table.
    void playSome() {
        ASSERT_TRUE(engine->send("INFO timeout_turn 300"));
        ASSERT_TRUE(engine->send("START 15"));
        ASSERT_EQ(readAnswer(*engine, REPLY_TIMEOUT), "OK");
        for (const char* move : {"7,7", "5,9", "10,3", "3,11"}) {
            ASSERT_TRUE(engine->send(std::string("TURN ") + move));
            const std::optional<std::string> answer = readAnswer(*engine, ANSWER_TIMEOUT);
            ASSERT_TRUE(answer) << transcriptTail(*engine);
            ASSERT_EQ(answer->rfind("ERROR", 0), std::string::npos) << *answer;
        }
    }

    std::unique_ptr<EngineProcess> engine;
    pid_t pid = -1;
};

TEST_F(TableMemory, ASmallHashSizeGivesThePagesBack) {
    ASSERT_GE(resident(), TABLE_KIB);
    const struct {
        const char* line;
        long tableKiB;
    } sizes[] = {
        {"INFO hash_size 65536", 64 * 1024},
        {"INFO hash_size 16384", 16 * 1024},
        {"INFO hash_size 1024", 1024},
        {"INFO hash_size 1", 1024},
    };
    for (const auto& size : sizes) {
        ASSERT_NO_FATAL_FAILURE(apply(size.line));
        EXPECT_LT(resident(), size.tableKiB + OUTSIDE_TABLE_KIB) << size.line;
        ASSERT_NO_FATAL_FAILURE(playSome());
        EXPECT_LT(resident(), size.tableKiB + OUTSIDE_TABLE_KIB) << size.line << ", after play";
    }
}

TEST_F(TableMemory, AMemoryLimitIsKeptAndALargeOneChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(apply("INFO max_memory 350000000"));
    EXPECT_GE(resident(), TABLE_KIB);
    ASSERT_NO_FATAL_FAILURE(apply("INFO max_memory 100000000"));
    EXPECT_LT(resident(), 100000000 / 1024);
    ASSERT_NO_FATAL_FAILURE(playSome());
    EXPECT_LT(resident(), 100000000 / 1024);
    // YXHASHCLEAR empties the table without taking pages back in.
    ASSERT_NO_FATAL_FAILURE(apply("YXHASHCLEAR"));
    EXPECT_LT(resident(), 100000000 / 1024);
}

} // namespace
} // namespace kestrelon::test
