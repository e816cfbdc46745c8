// YXSEARCHDEFEND, YXBALANCEONE, YXBALANCETWO and SWAP2BOARD through the real
// binary: the shape of every reply, the legality of every point it names, the
// record each leaves, and the manager's BOARD afterwards.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/engine_process.h"
#include "support/forced_foul.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds REPLY_TIMEOUT{20000};
constexpr milliseconds QUIET_WINDOW{300};

using Point = std::pair<int, int>;

std::vector<Point> pointsOf(const std::string& reply) {
    std::vector<Point> points;
    for (const RecordPoint& p : recordPoints(reply)) points.push_back({p.x, p.y});
    return points;
}

// Exactly count words "x,y" of digits, separated by single blanks.
bool isMoves(const std::string& reply, int count) {
    int words = 0;
    std::size_t start = 0;
    while (start <= reply.size()) {
        std::size_t end = reply.find(' ', start);
        if (end == std::string::npos) end = reply.size();
        const std::string word = reply.substr(start, end - start);
        const std::size_t comma = word.find(',');
        if (comma == std::string::npos || comma == 0 || comma + 1 == word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (i != comma && (word[i] < '0' || word[i] > '9')) return false;
        ++words;
        start = end + 1;
    }
    return words == count;
}

std::string pointText(const Point& p) {
    return std::to_string(p.first) + "," + std::to_string(p.second);
}

class SearchCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine.started());
        ASSERT_EQ(engine.readLine(REPLY_TIMEOUT), "MESSAGE Kestrelon 5.1.2 is ready.");
    }

    void send(const std::string& line) { ASSERT_TRUE(engine.send(line)) << line; }

    std::string reply() {
        const std::optional<std::string> line = engine.readReply(REPLY_TIMEOUT);
        EXPECT_TRUE(line) << engine.transcript();
        return line.value_or("");
    }

    void start(int size, int rule, int turnMs = 300) {
        send("START " + std::to_string(size));
        ASSERT_EQ(reply(), "OK");
        send("INFO rule " + std::to_string(rule));
        send("INFO timeout_turn " + std::to_string(turnMs));
        send("INFO timeout_match 1000000");
    }

    // The record set to the stones (play order, black first) without an
    // answer left in it: BOARD, its answer, and TAKEBACK.
    void setRecord(const std::vector<Point>& stones) {
        const bool blackToMove = stones.size() % 2 == 0;
        send("BOARD");
        for (std::size_t i = 0; i < stones.size(); ++i)
            send(pointText(stones[i]) + ((i % 2 == 0) == blackToMove ? ",1" : ",2"));
        send("DONE");
        ASSERT_TRUE(isMoves(reply(), 1)) << engine.transcript();
        send("TAKEBACK");
        ASSERT_EQ(reply(), "OK");
        record = stones;
    }

    // The record holds exactly `count` stones: as many TAKEBACKs succeed.
    void expectRecordLength(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            send("TAKEBACK");
            ASSERT_EQ(reply(), "OK") << "record shorter than " << count;
        }
        send("TAKEBACK");
        EXPECT_EQ(reply(), "ERROR Takeback error.") << "record longer than " << count;
    }

    // Black's forbidden points on the record, as YXSHOWFORBID names them.
    std::set<Point> forbidden() {
        send("YXSHOWFORBID");
        const std::string line = reply();
        std::set<Point> points;
        for (std::size_t i = 7; i + 4 <= line.size() && line[i] != '.'; i += 4)
            points.insert({std::stoi(line.substr(i, 2)), std::stoi(line.substr(i + 2, 2))});
        return points;
    }

    EngineProcess engine;
    std::vector<Point> record;
};

// Every named point on the board, free in the record and not named twice.
void expectFreePoints(const std::vector<Point>& points, const std::vector<Point>& record,
                      int size) {
    std::set<Point> used(record.begin(), record.end());
    for (const Point& p : points) {
        EXPECT_TRUE(p.first >= 0 && p.first < size && p.second >= 0 && p.second < size)
            << pointText(p);
        EXPECT_TRUE(used.insert(p).second) << pointText(p) << " is taken";
    }
}

// A row of stones: (x0 + k, y) for each character of text, X black, O white.
std::vector<Point> rowStones(const std::string& text, int x0, int y, char colour) {
    std::vector<Point> points;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (text[k] == colour) points.push_back({x0 + int(k), y});
    return points;
}

// Black and white stones interleaved in play order.
std::vector<Point> interleave(const std::vector<Point>& black, const std::vector<Point>& white) {
    std::vector<Point> order;
    for (std::size_t i = 0; i < std::max(black.size(), white.size()); ++i) {
        if (i < black.size()) order.push_back(black[i]);
        if (i < white.size()) order.push_back(white[i]);
    }
    return order;
}

TEST_F(SearchCommands, DefendAnswersAMoveThatStopsTheThreat) {
    struct Case {
        const char* name;
        std::vector<Point> black, white; // black to move
        std::set<Point> stops;
    };
    const Case cases[] = {
        // White's closed four in row 7: only (9, 7) stops it.
        {"a four", {{4, 7}, {7, 10}, {10, 12}, {2, 2}}, rowStones("OOOO", 5, 7, 'O'), {{9, 7}}},
        // White's open three in row 7: only its two ends stop it.
        {"an open three",
         {{7, 10}, {10, 12}, {2, 2}},
         rowStones("OOO", 6, 7, 'O'),
         {{5, 7}, {9, 7}}},
        // The split three: its gap or its two ends.
        {"a split three",
         {{7, 10}, {10, 12}, {2, 2}},
         rowStones("OO.O", 6, 7, 'O'),
         {{5, 7}, {8, 7}, {10, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(15, 0);
        setRecord(interleave(c.black, c.white));
        send("YXSEARCHDEFEND");
        const std::string answer = reply();
        ASSERT_TRUE(isMoves(answer, 1)) << answer;
        EXPECT_TRUE(c.stops.count(pointsOf(answer)[0])) << answer << "\n" << engine.transcript();
        // The answer is a move of the game, as any move request's.
        expectRecordLength(record.size() + 1);
    }
}

TEST_F(SearchCommands, DefendWithoutAThreatSearchesAsAMoveRequest) {
    start(15, 0);
    setRecord({{7, 7}, {8, 8}, {6, 8}, {9, 9}});
    send("YXSEARCHDEFEND");
    const std::string answer = reply();
    ASSERT_TRUE(isMoves(answer, 1)) << answer;
    expectFreePoints(pointsOf(answer), record, 15);
}

TEST_F(SearchCommands, BalanceRepliesWithFreePointsAndKeepsTheRecord) {
    const struct {
        const char* command;
        int moves;
    } commands[] = {{"YXBALANCEONE 0", 1},
                    {"YXBALANCETWO 0", 2},
                    {"yxbalanceone -300", 1},
                    {"YXBALANCETWO 250", 2},
                    {"YXBALANCEONE", 1}};
    for (int rule : {0, 4})
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(c.command) + " rule " + std::to_string(rule));
            start(15, rule);
            setRecord({{7, 7}, {6, 6}, {6, 8}, {8, 6}});
            send(c.command);
            const std::string answer = reply();
            ASSERT_TRUE(isMoves(answer, c.moves)) << answer;
            expectFreePoints(pointsOf(answer), record, 15);
            expectRecordLength(record.size());
        }
}

TEST_F(SearchCommands, AfterYxnbestTheRepliesHoldNoMoveLists) {
    // YXNBEST's list belongs to its own request: the next requests write no
    // INFO PV blocks and no KVLBESTRESULT line before their reply.
    start(15, 0);
    setRecord({{7, 7}, {6, 6}, {6, 8}, {8, 6}});
    const std::pair<const char*, int> commands[] = {
        {"YXBALANCEONE 0", 1}, {"YXBALANCETWO 0", 2}, {"YXSEARCHDEFEND", 1}};
    for (const auto& [command, moves] : commands) {
        SCOPED_TRACE(command);
        send("YXNBEST 3");
        std::string line;
        do line = reply();
        while (line.rfind("INFO", 0) == 0);
        ASSERT_TRUE(isMoves(line, 1)) << line;
        send("TAKEBACK");
        ASSERT_EQ(reply(), "OK");
        send(command);
        const std::string answer = reply();
        EXPECT_TRUE(isMoves(answer, moves)) << answer;
        if (moves == 1 && std::string(command) == "YXSEARCHDEFEND") {
            send("TAKEBACK");
            ASSERT_EQ(reply(), "OK");
        }
    }
}

TEST_F(SearchCommands, BalanceNeverNamesAForbiddenPointForBlack) {
    // Renju, black to move: (7, 5) would give black six in a row.
    start(15, 4);
    std::vector<Point> stones;
    for (const RecordPoint& p : recordPoints("4,8 0,12 5,7 14,14 6,6 14,12 8,4 12,14 9,3 0,14"))
        stones.push_back({p.x, p.y});
    setRecord(stones);
    const std::set<Point> blackForbidden = forbidden();
    ASSERT_TRUE(blackForbidden.count({7, 5}));
    for (const char* command : {"YXBALANCEONE 0", "YXBALANCETWO 0", "YXBALANCEONE 5000"}) {
        SCOPED_TRACE(command);
        send(command);
        const std::string answer = reply();
        ASSERT_FALSE(pointsOf(answer).empty()) << answer;
        EXPECT_FALSE(blackForbidden.count(pointsOf(answer)[0])) << answer;
        expectFreePoints(pointsOf(answer), record, 15);
    }
}

TEST_F(SearchCommands, AStopEndsEveryRemainingSearch) {
    // A minute a move: only the stop can bring the answer within the reply
    // timeout, and the answer must still have all its moves.
    start(15, 0);
    setRecord({{7, 7}, {6, 6}, {6, 8}, {8, 6}});
    send("INFO timeout_turn 60000");
    const std::pair<const char*, int> commands[] = {{"YXBALANCETWO 0", 2}, {"YXBALANCEONE 0", 1}};
    for (const auto& [command, moves] : commands) {
        send(command);
        std::this_thread::sleep_for(QUIET_WINDOW);
        send("YXSTOP");
        const std::string answer = reply();
        EXPECT_TRUE(isMoves(answer, moves)) << answer;
    }
    send("SWAP2BOARD");
    send("DONE");
    std::this_thread::sleep_for(QUIET_WINDOW);
    send("YXSTOP");
    EXPECT_TRUE(isMoves(reply(), 3)) << engine.transcript();
}

TEST_F(SearchCommands, RequestsWithoutAGameOrRoomAreRefused) {
    for (const char* command : {"YXSEARCHDEFEND", "YXBALANCEONE 0", "YXBALANCETWO 0"}) {
        send(command);
        EXPECT_EQ(reply(), "ERROR No game started.");
    }
    send("SWAP2BOARD");
    send("DONE");
    EXPECT_EQ(reply(), "ERROR No game started.");
}

// A Swap2 answer on `stones` stones: the points it places, or nothing for
// SWAP; false when the answer has no shape the stage allows.
bool swap2Placed(const std::string& answer, std::size_t stones, std::vector<Point>& placed) {
    placed.clear();
    if (answer == "SWAP") return stones != 0;
    const bool fits = stones == 0   ? isMoves(answer, 3)
                      : stones == 3 ? isMoves(answer, 1) || isMoves(answer, 2)
                                    : isMoves(answer, 1);
    if (fits) placed = pointsOf(answer);
    return fits;
}

TEST_F(SearchCommands, Swap2RepliesInTheShapeOfEachStageAndBoardFollows) {
    const std::vector<std::vector<Point>> openings = {
        {},
        {{7, 7}, {8, 8}, {6, 8}},
        {{7, 7}, {7, 8}, {7, 6}},
        {{7, 7}, {8, 8}, {6, 8}, {9, 9}, {5, 9}},
        {{7, 7}, {10, 10}, {8, 7}, {11, 12}, {9, 7}},
    };
    for (int rule : {0, 1, 4})
        for (const std::vector<Point>& opening : openings) {
            SCOPED_TRACE("rule " + std::to_string(rule) + ", " + std::to_string(opening.size()) +
                         " stones");
            start(15, rule);
            send("SWAP2BOARD");
            for (const Point& p : opening) send(pointText(p));
            send("DONE");
            const std::string answer = reply();
            std::vector<Point> placed;
            ASSERT_TRUE(swap2Placed(answer, opening.size(), placed)) << answer;
            expectFreePoints(placed, opening, 15);
            // The record is the position the answer leaves.
            std::vector<Point> position = opening;
            position.insert(position.end(), placed.begin(), placed.end());
            expectRecordLength(position.size());
            // The manager goes on with BOARD, whoever took which side.
            setRecord(position);
        }
}

TEST_F(SearchCommands, Swap2RefusesListsNoOpeningHas) {
    const std::vector<std::vector<std::string>> lists = {
        {"7,7"},
        {"7,7", "8,8"},
        {"7,7", "8,8", "6,8", "9,9"},
        {"7,7", "8,8", "6,8", "9,9", "5,9", "4,4"},
        {"7,7", "7,7", "6,8"},
        {"7,7", "8,8", "15,3"},
        {"7,7", "8,8", "x,y"},
    };
    start(15, 0);
    for (const auto& list : lists) {
        send("SWAP2BOARD");
        for (const std::string& line : list) send(line);
        send("DONE");
        EXPECT_EQ(reply(), "ERROR Board error.") << list.size() << " lines";
    }
    expectRecordLength(0);
    // Blank lines and CR LF endings inside the list are nothing.
    send("SWAP2BOARD");
    for (const char* line : {"7,7\r", "", "8,8\r", "  6,8", "done\r"}) send(line);
    std::vector<Point> placed;
    const std::string answer = reply();
    EXPECT_TRUE(swap2Placed(answer, 3, placed)) << answer;
}

} // namespace
} // namespace kestrelon::test
