// INFO thread_num through the engine binary: which helper threads a search
// uses, and searches of four threads ended by YXSTOP, the turn limit, the
// node limit and the end of the input. The helpers are told apart by their
// CPU time in /proc, so this suite runs on Linux only.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds REPLY_TIMEOUT{20000};

// A quiet opening: no forced win for either side, so the search runs to its
// budget or its stop. Black's stones first; the engine moves for black.
const char* const OWN_STONES[] = {"7,7", "9,8", "6,9", "8,5"};
const char* const OPPONENT_STONES[] = {"8,8", "7,9", "9,6", "6,6"};

// Clock ticks (user and system) each thread of the process has run, by id.
std::map<int, long long> threadTicks(pid_t pid) {
    std::map<int, long long> ticks;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The fields after the command name, which is in parentheses and may hold blanks.
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long long utime = 0, stime = 0;
        // Fields 3 .. 13 come before utime (14) and stime (15).
        for (int i = 3; i <= 13; ++i) fields >> field;
        fields >> utime >> stime;
        ticks[std::stoi(entry.path().filename().string())] = utime + stime;
    }
    return ticks;
}

// The ticks once no thread's count moves between two looks 50 ms apart (at
// most 2 s): a helper told to stop is counted finished before it is back in
// its wait, and the few instructions it runs on the way (many more under a
// sanitizer) may still be charged a tick after the answer.
std::map<int, long long> settledThreadTicks(pid_t pid) {
    std::map<int, long long> last = threadTicks(pid);
    for (int look = 0; look < 40; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::map<int, long long> now = threadTicks(pid);
        if (now == last) break;
        last = std::move(now);
    }
    return last;
}

class ParallelProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine.started());
        ASSERT_TRUE(engine.readLine(REPLY_TIMEOUT).has_value());
        send("START 15");
        ASSERT_EQ(engine.readLine(REPLY_TIMEOUT), "OK") << engine.transcript();
        send("INFO timeout_match 100000000");
    }

    void send(const std::string& line) { ASSERT_TRUE(engine.send(line)) << line; }

    void quietBoard() {
        send("BOARD");
        for (int i = 0; i < 4; ++i) {
            send(std::string(OWN_STONES[i]) + ",1");
            send(std::string(OPPONENT_STONES[i]) + ",2");
        }
        send("DONE");
    }

    // The answer to the request just sent: a free point of the board, and
    // the Nodes= figure of the report before it.
    struct Answer {
        std::string move;
        long long nodes = -1;
    };
    Answer awaitAnswer() {
        Answer answer;
        for (;;) {
            const std::optional<std::string> line = engine.readLine(REPLY_TIMEOUT);
            if (!line) {
                ADD_FAILURE() << "no answer\n" << engine.transcript();
                return answer;
            }
            if (line->rfind("MESSAGE Nodes=", 0) == 0) answer.nodes = std::stoll(line->substr(14));
            if (line->rfind("MESSAGE", 0) == 0) continue;
            answer.move = *line;
            break;
        }
        int x = -1, y = -1;
        EXPECT_EQ(std::sscanf(answer.move.c_str(), "%d,%d", &x, &y), 2) << answer.move;
        EXPECT_TRUE(x >= 0 && x < 15 && y >= 0 && y < 15) << answer.move;
        const std::string point = std::to_string(x) + "," + std::to_string(y);
        for (const char* stone : OWN_STONES) EXPECT_NE(point, stone);
        for (const char* stone : OPPONENT_STONES) EXPECT_NE(point, stone);
        return answer;
    }

    EngineProcess engine;
};

int hardwareThreadsHere() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

TEST_F(ParallelProtocol, EachThreadNumValueSearchesWithItsHeldCount) {
    send("INFO timeout_turn 1000");
    quietBoard();
    awaitAnswer();
    // Every thread of the one-thread engine, parked or not; the helpers are
    // the threads that appear after.
    std::set<int> oneThreadEngine;
    for (const auto& [id, ticks] : threadTicks(engine.pid())) oneThreadEngine.insert(id);

    const int most = std::min(hardwareThreadsHere(), 64);
    struct Case {
        const char* value; // the rest of the INFO line
        int threads;       // the threads the next search uses
    };
    const Case cases[] = {
        {"3", std::min(3, most)},
        {"", 1}, // missing
        {"2", std::min(2, most)},
        {"abc", 1}, // not a number
        {"0", 1},
        {"4", std::min(4, most)},
        {"-7", 1},
        {"1", 1},
        {"100000", most},
        {"99999999999999999999999", most}, // beyond 64 bits: held at the top
        {"1", 1},
    };
    int started = 1;
    for (const Case& c : cases) {
        send(std::string("INFO thread_num ") + c.value);
        started = std::max(started, c.threads);
        const std::map<int, long long> before = settledThreadTicks(engine.pid());
        quietBoard();
        awaitAnswer();
        const std::map<int, long long> after = threadTicks(engine.pid());
        int helpers = 0, searched = 0;
        for (const auto& [id, ticks] : after) {
            if (oneThreadEngine.count(id)) continue;
            ++helpers;
            const auto was = before.find(id);
            if (ticks > (was == before.end() ? 0 : was->second)) ++searched;
        }
        // Helpers are started once and stay parked.
        EXPECT_EQ(helpers, started - 1) << "thread_num " << c.value;
        EXPECT_EQ(searched, c.threads - 1) << "thread_num " << c.value;
    }
}

TEST_F(ParallelProtocol, StopsLimitsAndTheEndOfInputEndEveryThread) {
    send("INFO thread_num 4");

    // YXSTOP in the middle of a search with no limit in sight.
    send("INFO timeout_turn 100000");
    quietBoard();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    send("YXSTOP");
    awaitAnswer();
    // Exactly one answer: nothing but MESSAGE lines follow.
    ASSERT_FALSE(engine.readReply(milliseconds(500)).has_value()) << engine.transcript();

    // The turn limit.
    send("INFO timeout_turn 300");
    quietBoard();
    awaitAnswer();

    // The node limit counts the nodes of all four threads: each adds its
    // count in batches of 1024 and stops counting once it sees the stop.
    constexpr long long LIMIT = 30000;
    send("INFO timeout_turn 100000");
    send("INFO max_node " + std::to_string(LIMIT));
    quietBoard();
    const Answer limited = awaitAnswer();
    EXPECT_GE(limited.nodes, LIMIT) << engine.transcript();
    EXPECT_LE(limited.nodes, LIMIT + 4 * 1100) << engine.transcript();
    send("INFO max_node 0");

    // The end of the input in the middle of a search: the answer, then a
    // clean exit.
    quietBoard();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine.closeInput();
    awaitAnswer();
    const std::optional<ExitStatus> status = engine.waitExit(REPLY_TIMEOUT);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 0)
        << "exit " << status->code << " signal " << status->signal;
}

} // namespace
} // namespace kestrelon::test
