// Move requests as a manager sees them: the report lines of the search, the
// forced-win and defence paths, the K-best list, stopping, node limits and
// the cut window, through the real binary on pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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
        const LinesRead read = engine.readLinesThrough(endsMoveRequest, REPLY_TIMEOUT);
        if (!read.complete) ADD_FAILURE() << "no answer\n" << engine.transcript();
        return read.lines;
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

// What one move request reports: the K-best entries (x, y, value, iteration),
// the iteration lines (iteration, x, y, value) and the answer.
struct SearchReport {
    std::vector<std::array<int, 4>> best;
    std::vector<std::array<int, 4>> iterations;
    std::pair<int, int> answer{-1, -1};
};

const std::array<int, 4> PADDING{-1, 0, -20000, 0};

// One fresh engine on a size x size board, the stones ("x,y,f") sent by BOARD,
// searched to a node limit (and no clock) so that the search is repeatable.
SearchReport reportOf(int size, int staticWindow, int k, const std::vector<std::string>& stones) {
    SearchReport report;
    EngineProcess engine;
    EXPECT_TRUE(engine.readLine(REPLY_TIMEOUT).has_value());
    for (const std::string& line :
         {"START " + std::to_string(size), std::string("INFO timeout_turn 100000"),
          std::string("INFO timeout_match 0"), std::string("INFO max_node 20000"),
          "INFO static " + std::to_string(staticWindow), "KVLBEST " + std::to_string(k),
          std::string("BOARD")})
        EXPECT_TRUE(engine.send(line));
    for (const std::string& stone : stones) EXPECT_TRUE(engine.send(stone));
    EXPECT_TRUE(engine.send("DONE"));
    EXPECT_EQ(engine.readLine(REPLY_TIMEOUT), "OK");
    for (;;) {
        std::optional<std::string> line = engine.readLine(REPLY_TIMEOUT);
        if (!line) {
            ADD_FAILURE() << "no answer\n" << engine.transcript();
            return report;
        }
        std::array<int, 4> e{};
        if (startsWith(*line, "KVLBESTRESULT ")) {
            std::istringstream entries(line->substr(14));
            std::string entry;
            while (std::getline(entries, entry, ';')) {
                EXPECT_EQ(std::sscanf(entry.c_str(), "%d,%d,%d,%d", &e[0], &e[1], &e[2], &e[3]), 4)
                    << *line;
                report.best.push_back(e);
            }
        } else if (std::sscanf(line->c_str(), "MESSAGE %d;(%d,%d) %d", &e[0], &e[1], &e[2],
                               &e[3]) == 4) {
            report.iterations.push_back(e);
        } else if (!startsWith(*line, "MESSAGE")) {
            EXPECT_EQ(
                std::sscanf(line->c_str(), "%d,%d", &report.answer.first, &report.answer.second), 2)
                << engine.transcript();
            return report;
        }
    }
}

TEST(SearchReports, KBestListAndIterationLinesNameBoardPointsInACutWindow) {
    // With static 0 the window around these stones is their bounding box
    // (14..17, 14..16) widened by four and clipped to the 20 x 20 board:
    // 10..19 both ways, a 10 x 10 window with its corner at (10, 10).
    const std::vector<std::string> stones = {"15,15,1", "16,16,2", "16,15,1",
                                             "14,15,2", "17,14,1", "15,16,2"};
    constexpr int CORNER = 10;
    // The same stones moved by the corner onto a 10 x 10 board searched
    // whole are the very window the cut one searches: the search is the same
    // node for node, only the names of the points differ by the corner.
    std::vector<std::string> moved;
    for (const std::string& stone : stones) {
        int x, y, f;
        ASSERT_EQ(std::sscanf(stone.c_str(), "%d,%d,%d", &x, &y, &f), 3);
        moved.push_back(std::to_string(x - CORNER) + "," + std::to_string(y - CORNER) + "," +
                        std::to_string(f));
    }
    // More entries than the search has root moves, so the list ends padded.
    constexpr int K = 64;
    const SearchReport cut = reportOf(20, 0, K, stones);
    const SearchReport whole = reportOf(10, 1, K, moved);

    ASSERT_EQ(cut.best.size(), std::size_t(K));
    ASSERT_EQ(whole.best.size(), std::size_t(K));
    ASSERT_GE(std::count(whole.best.begin(), whole.best.end(), PADDING), 1);
    ASSERT_LE(std::count(whole.best.begin(), whole.best.end(), PADDING), K - 3);
    for (int i = 0; i < K; ++i) {
        std::array<int, 4> expected = whole.best[i];
        if (expected != PADDING) {
            expected[0] += CORNER;
            expected[1] += CORNER;
        }
        EXPECT_EQ(cut.best[i], expected) << "entry " << i;
    }
    ASSERT_FALSE(whole.iterations.empty());
    ASSERT_EQ(cut.iterations.size(), whole.iterations.size());
    for (std::size_t i = 0; i < whole.iterations.size(); ++i) {
        std::array<int, 4> expected = whole.iterations[i];
        if (expected[1] >= 0) {
            expected[1] += CORNER;
            expected[2] += CORNER;
        }
        EXPECT_EQ(cut.iterations[i], expected) << "iteration line " << i;
    }
    EXPECT_EQ(cut.answer,
              std::make_pair(whole.answer.first + CORNER, whole.answer.second + CORNER));

    // The same position with static 1 searches the whole 20 x 20 board, a
    // different search: there, as with the cut window, the list leads with
    // the answer and names free points of the board, each once.
    const SearchReport full = reportOf(20, 1, K, stones);
    std::set<std::pair<int, int>> taken;
    for (const std::string& stone : stones) {
        int x, y, f;
        std::sscanf(stone.c_str(), "%d,%d,%d", &x, &y, &f);
        taken.insert({x, y});
    }
    for (const SearchReport* report : {&cut, &full}) {
        ASSERT_FALSE(report->best.empty());
        EXPECT_EQ(std::make_pair(report->best[0][0], report->best[0][1]), report->answer);
        std::set<std::pair<int, int>> named;
        for (const std::array<int, 4>& entry : report->best) {
            if (entry == PADDING) continue;
            const std::pair<int, int> point{entry[0], entry[1]};
            EXPECT_TRUE(point.first >= 0 && point.first < 20 && point.second >= 0 &&
                        point.second < 20)
                << point.first << "," << point.second;
            EXPECT_EQ(taken.count(point), 0u) << point.first << "," << point.second;
            EXPECT_TRUE(named.insert(point).second) << point.first << "," << point.second;
        }
    }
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
