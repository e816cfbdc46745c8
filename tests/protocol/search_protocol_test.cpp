// Move requests as a manager sees them: the report lines of the search, the
// forced-win and defence paths, the K-best list, stopping, node limits and
// the cut window, through the real binary on pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr milliseconds REPLY_TIMEOUT{20000};

bool startsWith(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

class SearchProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine.started());
        ASSERT_EQ(engine.readLine(REPLY_TIMEOUT), "MESSAGE Kestrelon 5.1.2 is ready.");
    }

    void send(const std::string& line) { ASSERT_TRUE(engine.send(line)) << line; }

    void start(int size) {
        send("START " + std::to_string(size));
        ASSERT_EQ(engine.readLine(REPLY_TIMEOUT), "OK") << engine.transcript();
    }

    // BOARD with own (f = 1) and opponent (f = 2) stones.
    void board(const std::vector<std::string>& own, const std::vector<std::string>& opponent) {
        send("BOARD");
        for (const std::string& stone : own) send(stone + ",1");
        for (const std::string& stone : opponent) send(stone + ",2");
        send("DONE");
    }

    // Every line up to and including the move answer.
    std::vector<std::string> linesUntilMove() {
        std::vector<std::string> lines;
        for (;;) {
            std::optional<std::string> line = engine.readLine(REPLY_TIMEOUT);
            if (!line) {
                ADD_FAILURE() << "no answer\n" << engine.transcript();
                return lines;
            }
            lines.push_back(*line);
            if (!startsWith(*line, "MESSAGE") && !startsWith(*line, "KVLBESTRESULT")) return lines;
        }
    }

    std::string expectedTimeLine() {
        std::vector<std::string> lines = linesUntilMove();
        return lines.empty() ? "" : lines.front();
    }

    EngineProcess engine;
};

TEST_F(SearchProtocol, ExpectedTimeFollowsTheSettings) {
    start(15);
    struct Step {
        const char* info; // nullptr: start-up settings
        const char* line;
    };
    const Step steps[] = {
        {nullptr, "MESSAGE Expected time=1999900ms"},
        {"INFO timeout_turn 5000", "MESSAGE Expected time=4900ms"},
        {"INFO timeout_match 0", "MESSAGE Expected time=4900ms"},
        {"INFO timeout_turn 30000000", "MESSAGE Expected time=6666566ms"},
        {"INFO time_left 60000", "MESSAGE Expected time=3900ms"},
        {"INFO time_left 1400", "MESSAGE Expected time=-7ms"},
        {"INFO timeout_turn 0", "MESSAGE Expected time=-7ms"},
        {"INFO time_left 30000000", "MESSAGE Expected time=100ms"},
    };
    // A node limit keeps the long budgets short; the Expected time line does
    // not depend on it.
    send("INFO max_node 2000");
    int x = 0;
    for (const Step& step : steps) {
        if (step.info) send(step.info);
        send("TURN " + std::to_string(x) + ",0");
        EXPECT_EQ(expectedTimeLine(), step.line) << engine.transcript();
        x += 2;
    }
}

TEST_F(SearchProtocol, OwnFivePointIsPlayedAtOnce) {
    start(15);
    board({"3,7", "4,7", "5,7", "6,7"}, {"3,8", "4,8", "5,8", "9,9"});
    std::vector<std::string> lines = linesUntilMove();
    ASSERT_EQ(lines.size(), 3u) << engine.transcript();
    EXPECT_TRUE(startsWith(lines[0], "MESSAGE Expected time="));
    EXPECT_EQ(lines[1], "MESSAGE Here it is!");
    EXPECT_TRUE(lines[2] == "7,7" || lines[2] == "2,7") << lines[2];
}

TEST_F(SearchProtocol, OpenFourOfTheOpponentIsBlockedAtOneEnd) {
    start(15);
    send("INFO timeout_turn 2000");
    // The opponent's open four on row 7 (4..7): no move refutes it.
    board({"0,0", "0,2", "14,14"}, {"4,7", "5,7", "6,7", "7,7"});
    std::vector<std::string> lines = linesUntilMove();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MESSAGE Er..."), lines.end())
        << engine.transcript();
    EXPECT_TRUE(lines.back() == "3,7" || lines.back() == "8,7") << engine.transcript();
}

TEST_F(SearchProtocol, SingleFivePointOfTheOpponentIsBlockedAfterOneIteration) {
    start(15);
    send("INFO timeout_turn 5000");
    board({"4,8", "5,9", "12,12"}, {"3,7", "4,7", "5,7", "6,7"});
    std::vector<std::string> lines = linesUntilMove();
    const auto iterationLines = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return startsWith(l, "MESSAGE  1;");
    });
    EXPECT_EQ(iterationLines, 1) << engine.transcript();
    EXPECT_TRUE(lines.back() == "2,7" || lines.back() == "7,7") << engine.transcript();
}

TEST_F(SearchProtocol, KBestListStaysUntilSwitchedOff) {
    start(15);
    send("INFO max_node 3000");
    send("KVLBEST 3");
    send("TURN 7,7");
    std::vector<std::string> lines = linesUntilMove();
    ASSERT_GE(lines.size(), 3u) << engine.transcript();
    const std::string& best = lines[lines.size() - 3];
    EXPECT_TRUE(startsWith(best, "KVLBESTRESULT ")) << engine.transcript();
    EXPECT_EQ(std::count(best.begin(), best.end(), ';'), 3) << best;
    EXPECT_TRUE(startsWith(lines[lines.size() - 2], "MESSAGE Nodes=")) << engine.transcript();

    send("TURN 9,9");
    lines = linesUntilMove();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return startsWith(l, "KVLBESTRESULT "); }),
              1)
        << engine.transcript();

    send("KVLBEST 0");
    send("TURN 5,5");
    lines = linesUntilMove();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return startsWith(l, "KVLBESTRESULT"); }),
              0)
        << engine.transcript();
}

TEST_F(SearchProtocol, StopAnswersAtOnceAndCommandsWhileThinkingAreDropped) {
    start(15);
    send("TURN 7,7");                                        // start-up budget: about half an hour
    ASSERT_TRUE(engine.readLine(REPLY_TIMEOUT).has_value()); // Expected time
    send("TURN 8,8");                                        // dropped
    send("END");                                             // dropped
    const Clock::time_point asked = Clock::now();
    send("YXSTOP");
    std::optional<std::string> answer = engine.readReply(REPLY_TIMEOUT);
    const auto latency = std::chrono::duration_cast<milliseconds>(Clock::now() - asked);
    ASSERT_TRUE(answer.has_value()) << engine.transcript();
    EXPECT_LT(latency.count(), 2000) << "a stop should answer within milliseconds";
    EXPECT_NE(*answer, "7,7");
    EXPECT_NE(*answer, "8,8");
    // No second answer for the dropped TURN, and the engine is still alive.
    send("ABOUT");
    std::optional<std::string> about = engine.readReply(REPLY_TIMEOUT);
    ASSERT_TRUE(about.has_value());
    EXPECT_TRUE(startsWith(*about, "name=\"Kestrelon\"")) << engine.transcript();
}

TEST_F(SearchProtocol, StopInTheSameWriteAsTheRequestStopsTheSearch) {
    start(20);
    ASSERT_TRUE(engine.sendRaw("TURN 10,10\r\nYXSTOP\r\n"));
    std::optional<std::string> answer = engine.readReply(REPLY_TIMEOUT);
    ASSERT_TRUE(answer.has_value()) << engine.transcript();
    EXPECT_NE(*answer, "10,10");
}

TEST_F(SearchProtocol, NodeLimitMakesTheSearchRepeatable) {
    auto run = [](std::vector<std::string>& lines) {
        EngineProcess engine;
        ASSERT_TRUE(engine.readLine(REPLY_TIMEOUT).has_value());
        for (const char* line : {"START 15", "INFO max_node 20000"}) ASSERT_TRUE(engine.send(line));
        ASSERT_EQ(engine.readLine(REPLY_TIMEOUT), "OK");
        ASSERT_TRUE(engine.send("BOARD"));
        for (const char* stone : {"7,7,2", "8,8,1", "8,6,2", "6,8,1", "9,7,2"})
            ASSERT_TRUE(engine.send(stone));
        ASSERT_TRUE(engine.send("DONE"));
        for (;;) {
            std::optional<std::string> line = engine.readLine(REPLY_TIMEOUT);
            ASSERT_TRUE(line.has_value()) << engine.transcript();
            // Times differ between runs: keep everything but them.
            std::string kept = *line;
            if (startsWith(kept, "MESSAGE Nodes="))
                kept = kept.substr(0, kept.find(", Time="));
            else if (startsWith(kept, "MESSAGE ") && kept.find("----------") != std::string::npos)
                kept = kept.substr(0, kept.find("----------"));
            lines.push_back(kept);
            if (!startsWith(*line, "MESSAGE")) break;
        }
    };
    std::vector<std::string> first, second;
    run(first);
    run(second);
    EXPECT_EQ(first, second);
    EXPECT_GE(first.size(), 3u);
}

TEST_F(SearchProtocol, CutWindowAnswersOnTheBoard) {
    start(20);
    send("INFO static 0");
    send("INFO max_node 5000");
    // Stones in a corner region: the window is cut around them, and the
    // answer must come back in board coordinates, next to them and free.
    board({"16,16", "17,17"}, {"16,17", "17,16"});
    std::vector<std::string> lines = linesUntilMove();
    ASSERT_FALSE(lines.empty());
    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%d,%d", &x, &y), 2) << engine.transcript();
    EXPECT_GE(x, 12);
    EXPECT_GE(y, 12);
    EXPECT_LT(x, 20);
    EXPECT_LT(y, 20);
    for (auto [sx, sy] : {std::pair{16, 16}, {17, 17}, {16, 17}, {17, 16}})
        EXPECT_FALSE(x == sx && y == sy) << lines.back();
}

TEST_F(SearchProtocol, EmptyRecordAnswersTheCentreWithoutMessages) {
    start(15);
    send("BEGIN");
    EXPECT_EQ(engine.readLine(REPLY_TIMEOUT), "7,7");
    start(20);
    send("BEGIN");
    EXPECT_EQ(engine.readLine(REPLY_TIMEOUT), "10,10");
}

} // namespace
} // namespace kestrelon::test
