// The commands board programs send beside the manager's: YXBOARD, YXNBEST,
// YXSHOWINFO, YXHASHCLEAR, the opening-book commands, INFO show_detail and
// max_depth, and the UNKNOWN answer, through the real binary on pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

// Drives an engine process from each test, sending command lines and checking the lines that come
// back. The fixture confirms the start and consumes the greeting; tests then read fixed replies
// one by one and gather a search's output with linesUpToAnswer. The gathered lines pass through
// parsePoint, nodesReport and pvBlocks, which turn text into values to compare. Replies are
// matched by order alone, so a test has to read them in the order it caused them, and reach the
// move answer before it sends commands that a running search would drop. expectNothingPending
// closes a step by showing that no further line was written.
constexpr milliseconds REPLY_TIMEOUT{10000};
// Searches here are bounded by their node or depth limit or a turn limit of
// at most a second; this leaves room for a loaded machine.
constexpr milliseconds ANSWER_TIMEOUT{60000};

const std::string READY = "MESSAGE Kestrelon 5.1.2 is ready.";
// The most threads thread_num takes: the machine's hardware threads, at most 64.
const std::string MAX_THREADS_LINE =
    "MESSAGE INFO MAX_THREAD_NUM " +
    std::to_string(std::clamp(int(std::thread::hardware_concurrency()), 1, 64));
const std::string ABOUT = "name=\"Kestrelon\", version=\"5.1.2\", author=\"Kestrelon developers\", "
                          "country=\"-\", email=\"-\", www=\"-\"";

// Ordered by x, then y, so that points can be kept in a std::set; equality also serves the
// comparisons of std::optional<Point>.
struct Point {
    int x, y;
    bool operator<(const Point& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const Point& o) const = default;
};

// "x,y" with two whole numbers on a 15 x 15 board, nothing else.
std::optional<Point> parsePoint(const std::string& text) {
    int x, y;
    // Catches a character after the second number. "7,7" converts two fields and passes, "7,7,1"
    // converts three and is refused, and "OK" converts none.
    char rest;
    if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &rest) != 2) return std::nullopt;
    // Coordinates count from 0, so 14 is the largest taken. The tests that use this start a game
    // of size 15.
    if (x < 0 || x >= 15 || y < 0 || y >= 15) return std::nullopt;
    return Point{x, y};
}

// GoogleTest builds a new fixture object for each test, so no game, setting or hash content passes
// from one TEST_F to another. Within a test they do carry over from command to command.
class BoardProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(process.started());
        // The greeting has to be taken off the stream here, or it would be read as the reply to
        // the test's first command.
        ASSERT_EQ(process.readLine(REPLY_TIMEOUT), READY);
    }

    // A failed ASSERT returns from this helper alone: the remaining lines are not sent, but the
    // calling test goes on to its next statement.
    void sendAll(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) ASSERT_TRUE(process.send(line));
    }

    // Everything sent so far has been read, and has written only what the
    // test already read: the ABOUT line is the very next one.
    void expectNothingPending() {
        // ABOUT has a known one-line reply, so silence is proven without waiting for a timeout: a
        // stray earlier line would be read in its place and fail the comparison.
        ASSERT_TRUE(process.send("ABOUT"));
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), ABOUT) << process.transcript();
    }

    // Every line up to and including the move answer (the first line that is
    // neither a MESSAGE nor an INFO line).
    std::vector<std::string> linesUpToAnswer() {
        std::vector<std::string> lines;
        // The loop also ends when readLine gives no line, so the result may be empty or lack an
        // answer. Callers therefore check it before relying on lines.back().
        while (std::optional<std::string> line = process.readLine(ANSWER_TIMEOUT)) {
            // Stored before the test for the end, so the answer itself is the last element. An OK,
            // ERROR or UNKNOWN line ends the loop in the same way, and parsePoint then refuses it.
            lines.push_back(*line);
            if (line->rfind("MESSAGE ", 0) != 0 && line->rfind("INFO ", 0) != 0) break;
        }
        return lines;
    }

    EngineProcess process;
};

// The cases share one engine and their order matters: YXBOARD gives an error before START 15 and
// is silent after it. The start 15 inside the yxdeletedatabaseone block expects no OK, since lines
// up to done belong to the block and are not run as commands.
TEST_F(BoardProgram, CommandsAnswerExactly) {
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> replies;
    } cases[] = {
        {{"YXSHOWINFO"}, {MAX_THREADS_LINE, "MESSAGE INFO MAX_HASH_SIZE 18"}},
        {{"yxshowinfo"}, {MAX_THREADS_LINE, "MESSAGE INFO MAX_HASH_SIZE 18"}},
        {{"YXHASHCLEAR"}, {}},
        {{"YXSTOP"}, {}},
        {{"YXBOARD", "7,7,1", "DONE"}, {"ERROR No game started."}},
        {{"START 15"}, {"OK"}},
        {{"YXBOARD", "7,7,1", "8,8,2", "DONE"}, {}},
        {{"yxboard", "done"}, {}},
        {{"YXBOARD", "7,7,1", "7,7,2", "DONE"}, {"ERROR Board error."}},
        {{"yxquerydatabaseallt", "7,7", "6,6", "done"}, {}},
        {{"yxquerydatabaseall", "done"}, {}},
        {{"YXSETDATABASE 3", "7,7", "DONE"}, {}},
        {{"yxdeletedatabaseone", "7,7", "start 15", "done"}, {}},
        {{"INFO max_depth 5", "INFO show_detail 0", "INFO hash_size 1024", "INFO max_memory 0"},
         {}},
        {{"INFO thread_num 4", "INFO time_increment 0", "INFO caution_factor 1", "INFO pondering 0",
          "INFO vcthread 0", "INFO nbestsym 0", "INFO usedatabase 1"},
         {}},
    };
    for (const auto& c : cases) {
        sendAll(c.lines);
        // With an empty reply list this loop does nothing, and the check below alone shows that
        // the command was silent.
        for (const std::string& reply : c.replies)
            EXPECT_EQ(process.readLine(REPLY_TIMEOUT), reply) << c.lines.front();
        expectNothingPending();
    }
}

// The reply repeats the first word in the case it was sent, without leading blanks or a trailing
// carriage return: "foo bar 1" gives "UNKNOWN foo". START15 shows that a command has to match as a
// whole word, not as a prefix.
TEST_F(BoardProgram, UnknownCommandsAreAnsweredBlankLinesAreNot) {
    const struct {
        const char* line;
        const char* reply; // nullptr: nothing
    } cases[] = {
        {"FOO", "UNKNOWN FOO"},
        {"foo bar 1", "UNKNOWN foo"},
        {"TURNS 7,7", "UNKNOWN TURNS"},
        {"START15", "UNKNOWN START15"},
        {"  ENDGAME\r", "UNKNOWN ENDGAME"},
        {"ABOUTS", "UNKNOWN ABOUTS"},
        {"DONE", "UNKNOWN DONE"},
        {"7,7,1", "UNKNOWN 7,7,1"},
        {"yxswap2step2", "UNKNOWN yxswap2step2"},
        // Not a database command: DATABASE alone, or without the YX.
        {"DATABASE", "UNKNOWN DATABASE"},
        {"QUERYDATABASE", "UNKNOWN QUERYDATABASE"},
        {"", nullptr},
        {"   ", nullptr},
        {"\t \r", nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(process.send(c.line));
        // For a null reply nothing is read here, so an unwanted UNKNOWN line would turn up in
        // place of the ABOUT line.
        if (c.reply) {
            EXPECT_EQ(process.readLine(REPLY_TIMEOUT), c.reply) << '"' << c.line << '"';
        }
        expectNothingPending();
    }
}

TEST_F(BoardProgram, LinesReadWhileThinkingAreDroppedWithoutAnAnswer) {
    // A turn limit of a minute: only the YXSTOP ends the search.
    sendAll({"START 15", "INFO timeout_turn 60000", "TURN 7,7", "FOO", "yxquerydatabaseallt", "7,7",
             "done", "YXSHOWINFO", "YXSTOP"});
    // The whole batch was sent before this first read, so the lines after TURN reach the engine
    // without waiting for its move.
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    const std::vector<std::string> lines = linesUpToAnswer();
    ASSERT_FALSE(lines.empty());
    // An "UNKNOWN FOO" line would end linesUpToAnswer early and fail here, being neither a MESSAGE
    // nor a point.
    for (const std::string& line : lines)
        EXPECT_TRUE(line.rfind("MESSAGE ", 0) == 0 || parsePoint(line)) << line;
    EXPECT_TRUE(parsePoint(lines.back())) << process.transcript();
    expectNothingPending();
}

TEST_F(BoardProgram, YxboardSetsTheRecordForTheCommandsAfterIt) {
    // As a board sends an analysis: START empties the record, YXBOARD fills it.
    sendAll({"START 15", "INFO timeout_turn 300", "TURN 3,3"});
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    // The first game's answer is awaited before more is sent, because lines that arrive during a
    // search are dropped.
    ASSERT_FALSE(linesUpToAnswer().empty());
    sendAll({"start 15", "yxboard", "7,7,1", "6,6,2", "8,6,1", "6,8,2", "done"});
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    // Filling the record must not start a search: START's OK is the one line this batch writes.
    expectNothingPending();
    // The stones are in the record: TURN refuses them, takes a free point.
    for (const char* line : {"TURN 7,7", "TURN 6,6", "turn 8,6", "TURN 6,8"}) {
        ASSERT_TRUE(process.send(line));
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "ERROR Move error.") << line;
    }
    // 3,3 belonged to the game before START.
    ASSERT_TRUE(process.send("TURN 3,3"));
    const std::vector<std::string> lines = linesUpToAnswer();
    ASSERT_FALSE(lines.empty());
    const std::optional<Point> answer = parsePoint(lines.back());
    ASSERT_TRUE(answer) << process.transcript();
    // The four stones from YXBOARD and the 3,3 just played; the engine's answer has to avoid them
    // all.
    const std::set<Point> taken = {{7, 7}, {6, 6}, {8, 6}, {6, 8}, {3, 3}};
    EXPECT_FALSE(taken.count(*answer)) << lines.back();
    // Five stones were given and one answered: TAKEBACK six times empties it.
    for (int i = 0; i < 6; ++i) {
        // A refused TURN must leave no trace in the record. Had one been added, six takebacks
        // would not empty it and the seventh would still be answered OK.
        ASSERT_TRUE(process.send("TAKEBACK"));
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK") << i;
    }
    ASSERT_TRUE(process.send("TAKEBACK"));
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "ERROR Takeback error.");
}

TEST_F(BoardProgram, YxboardStonesDecideTheForbiddenPoints) {
    // Black (the first player: as many own stones as the opponent's) has two
    // open twos crossing at 7,7: a double three there, under rule 2 as under 4.
    sendAll({"START 15", "INFO rule 2", "YXBOARD", "5,7,1", "6,7,1", "7,5,1", "7,6,1", "0,0,2",
             "0,2,2", "0,4,2", "14,14,2", "DONE", "YXSHOWFORBID", "INFO rule 0", "YXSHOWFORBID",
             "INFO rule 4", "YXSHOWFORBID"});
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    // The point is written as two digits for each coordinate, with a full stop closing the list.
    // The opponent's stones stand far from both lines, so 5,7 6,7 7,7 and 7,5 7,6 7,7 are open at
    // both ends.
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "FORBID 0707.");
    // Rule 0 has no forbidden points, so the list is empty. The board is not sent again between
    // the queries, which shows that the stones outlast a change of rule and that each query uses
    // the rule then in force.
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "FORBID .");
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "FORBID 0707.");
    expectNothingPending();
}

// The figures of the Nodes report line.
struct NodesReport {
    long long nodes = -1;
    int depth = -1;
};
// Returns the first line that fits, or nothing when none does. The report is made anew for each
// line, so a partial match leaves no figures behind.
std::optional<NodesReport> nodesReport(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        NodesReport report;
        int selective, ms;
        long long speed;
        // A count of 5 means the match ran through to the last number. The time, speed and second
        // depth figure are read just to get there; "depth=3-7" is kept as depth 3.
        if (std::sscanf(line.c_str(), "MESSAGE Nodes=%lld, Time=%dms, speed=%lld, depth=%d-%d",
                        &report.nodes, &ms, &speed, &report.depth, &selective) == 5)
            return report;
    }
    return std::nullopt;
}

TEST_F(BoardProgram, NegativeNodeLimitSearches) {
    // No positive limit on nodes is set, so the 400 ms turn limit is what ends this search. The
    // single stone is the opponent's, which leaves the engine to move at BEGIN.
    sendAll({"START 15", "INFO timeout_turn 400", "INFO max_node -1", "YXBOARD", "7,7,2", "DONE",
             "BEGIN"});
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    const std::vector<std::string> lines = linesUpToAnswer();
    const std::optional<NodesReport> report = nodesReport(lines);
    ASSERT_TRUE(report) << process.transcript();
    // A limit of -1 taken literally would stop the search almost at once, and the count would stay
    // far below this.
    EXPECT_GT(report->nodes, 1000) << process.transcript();
    for (const std::string& line : lines) EXPECT_NE(line, "MESSAGE Er...");
    // Searched beyond the first iteration, to a free point.
    EXPECT_GE(report->depth, 2) << process.transcript();
    // The report was found among these lines, so the list is not empty and back() is valid.
    const std::optional<Point> answer = parsePoint(lines.back());
    ASSERT_TRUE(answer) << process.transcript();
    EXPECT_NE(*answer, (Point{7, 7}));
}

// One INFO PV block, as read from the lines.
struct PvBlock {
    int rank = -1, count = -1, depth = -1, seldepth = -1;
    long long nodes = -1, totalNodes = -1, totalTime = -1, speed = -1;
    std::string eval;
    double winrate = -1;
    std::vector<Point> line;
};

// The blocks among the lines, in order; a block out of shape fails the test.
std::vector<PvBlock> pvBlocks(const std::vector<std::string>& lines) {
    std::vector<PvBlock> blocks;
    const char* const keys[] = {"PV",        "NUMPV", "DEPTH", "SELDEPTH", "NODES",   "TOTALNODES",
                                "TOTALTIME", "SPEED", "EVAL",  "WINRATE",  "BESTLINE"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("INFO PV ", 0) != 0) continue;
        // A block takes twelve lines: the eleven keys in fixed order and the closing DONE. EXPECT
        // does not stop the function, so the break below is what keeps the indexing inside the
        // vector.
        EXPECT_LE(i + 12, lines.size()) << "a cut block";
        if (i + 12 > lines.size()) break;
        PvBlock block;
        std::string value[11];
        for (int k = 0; k < 11; ++k) {
            const std::string prefix = std::string("INFO ") + keys[k] + " ";
            EXPECT_EQ(lines[i + k].rfind(prefix, 0), 0u) << lines[i + k] << ", not " << prefix;
            // The min keeps substr from throwing when a line is shorter than its prefix: "INFO
            // EVAL" has 9 characters against a prefix of 10, and gives an empty value.
            value[k] = lines[i + k].substr(std::min(prefix.size(), lines[i + k].size()));
        }
        EXPECT_EQ(lines[i + 11], "INFO PV DONE");
        block.rank = std::atoi(value[0].c_str());
        block.count = std::atoi(value[1].c_str());
        block.depth = std::atoi(value[2].c_str());
        block.seldepth = std::atoi(value[3].c_str());
        block.nodes = std::atoll(value[4].c_str());
        block.totalNodes = std::atoll(value[5].c_str());
        block.totalTime = std::atoll(value[6].c_str());
        block.speed = std::atoll(value[7].c_str());
        block.eval = value[8];
        block.winrate = std::atof(value[9].c_str());
        std::istringstream moves(value[10]);
        for (std::string move; moves >> move;) {
            const std::optional<Point> point = parsePoint(move);
            EXPECT_TRUE(point) << value[10];
            if (point) block.line.push_back(*point);
        }
        blocks.push_back(block);
        i += 11;
    }
    return blocks;
}

// A proven value is +M<plies> or -M<plies>, any other a whole number.
std::optional<int> ordinaryEval(const std::string& eval) {
    // "+M7" gives nothing, while "-35" gives -35 and "+12" gives 12. Callers compare two values
    // only when both are ordinary.
    if (eval.size() > 2 && (eval[0] == '+' || eval[0] == '-') && eval[1] == 'M') return {};
    return std::atoi(eval.c_str());
}

// An opening with no threat, so that every root move may be searched.
const std::vector<std::string> MIDDLE_GAME = {"yxboard", "7,7,1", "6,6,2",
                                              "8,6,1",   "6,8,2", "done"};
// The same points as in MIDDLE_GAME, without their owners; the two have to be changed together.
const std::set<Point> MIDDLE_GAME_STONES = {{7, 7}, {6, 6}, {8, 6}, {6, 8}};

TEST_F(BoardProgram, NbestReportsBlocksOfTheBestMovesAndAnswersTheBest) {
    // The depth limit ends the search after iteration 4, never a cut one.
    sendAll({"START 15", "INFO timeout_turn 30000", "INFO max_depth 4"});
    sendAll(MIDDLE_GAME);
    ASSERT_TRUE(process.send("YXNBEST 3"));
    // This OK is START's; the INFO and yxboard lines sent after it write nothing.
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    const std::vector<std::string> lines = linesUpToAnswer();
    for (const std::string& line : lines) EXPECT_NE(line.rfind("KVLBESTRESULT", 0), 0u) << line;
    const std::vector<PvBlock> blocks = pvBlocks(lines);
    ASSERT_FALSE(blocks.empty()) << process.transcript();

    // Sets of blocks, one per iteration, ranks 0 .. count - 1, best first.
    int lastDepthSeen = 0;
    for (std::size_t i = 0; i < blocks.size();) {
        const int count = blocks[i].count;
        // These three checks also protect the loop. A count of 0 would never advance i, and one
        // larger than the blocks left would index past the end.
        ASSERT_GE(count, 1);
        ASSERT_LE(count, 3);
        ASSERT_LE(i + count, blocks.size());
        std::set<Point> moves;
        for (int r = 0; r < count; ++r) {
            const PvBlock& block = blocks[i + r];
            EXPECT_EQ(block.rank, r);
            EXPECT_EQ(block.count, count);
            EXPECT_GE(block.depth, 1);
            EXPECT_LE(block.depth, 4);
            EXPECT_GE(block.seldepth, 1);
            EXPECT_GE(block.totalNodes, block.nodes);
            EXPECT_GE(block.winrate, 0.0);
            EXPECT_LE(block.winrate, 1.0);
            ASSERT_FALSE(block.line.empty());
            EXPECT_FALSE(MIDDLE_GAME_STONES.count(block.line[0]));
            moves.insert(block.line[0]);
            // No point twice in a line, none on a stone.
            std::set<Point> seen;
            for (const Point& p : block.line) {
                EXPECT_FALSE(MIDDLE_GAME_STONES.count(p));
                EXPECT_TRUE(seen.insert(p).second);
            }
            if (r > 0) {
                // A proven value has no number to compare, so a pair containing one is ordered by
                // the win rate check alone.
                const std::optional<int> above = ordinaryEval(blocks[i + r - 1].eval);
                const std::optional<int> here = ordinaryEval(block.eval);
                if (above && here) {
                    EXPECT_GE(*above, *here);
                }
                EXPECT_GE(blocks[i + r - 1].winrate, block.winrate);
            }
        }
        // The set holds the first move of each rank, so it is smaller than count if two ranks
        // begin with the same move.
        EXPECT_EQ(moves.size(), std::size_t(count)) << "a move listed twice";
        lastDepthSeen = std::max(lastDepthSeen, blocks[i].depth);
        i += count;
    }
    EXPECT_EQ(lastDepthSeen, 4);
    EXPECT_EQ(blocks.back().count, 3) << "more than three root moves exist";
    // The answer is the best move of the last set.
    const std::optional<Point> answer = parsePoint(lines.back());
    ASSERT_TRUE(answer) << process.transcript();
    // Steps back from the end by the size of the last set to reach its rank 0: with four sets of
    // three, 12 - 3 = index 9.
    const PvBlock& best = blocks[blocks.size() - blocks.back().count];
    EXPECT_EQ(*answer, best.line[0]) << process.transcript();
    // The answer is in the record, as every move answer is.
    ASSERT_TRUE(process.send("TURN " + lines.back()));
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "ERROR Move error.");
}

// KVLBEST 2 is set first, then YXNBEST 3 runs with its own count. The BEGIN afterwards has to use
// 2 again, so the 3 must not have replaced the stored setting.
TEST_F(BoardProgram, NbestLeavesTheKBestSettingOfTheOtherRequests) {
    sendAll({"START 15", "INFO timeout_turn 30000", "INFO max_depth 2", "KVLBEST 2"});
    sendAll(MIDDLE_GAME);
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    const auto listLines = [](const std::vector<std::string>& lines) {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind("KVLBESTRESULT ", 0) == 0) found.push_back(line);
        return found;
    };
    ASSERT_TRUE(process.send("YXNBEST 3"));
    std::vector<std::string> lines = linesUpToAnswer();
    EXPECT_TRUE(listLines(lines).empty()) << process.transcript();
    const std::vector<PvBlock> blocks = pvBlocks(lines);
    ASSERT_FALSE(blocks.empty()) << process.transcript();
    EXPECT_EQ(blocks.back().count, 3);
    // Takes the engine's answer back off the board, so that BEGIN searches the same four-stone
    // position.
    ASSERT_TRUE(process.send("TAKEBACK"));
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    ASSERT_TRUE(process.send("BEGIN"));
    lines = linesUpToAnswer();
    const std::vector<std::string> found = listLines(lines);
    // A list line is neither a MESSAGE nor an INFO line, so linesUpToAnswer ends on it.
    ASSERT_EQ(found.size(), 1u) << process.transcript();
    // Two entries, and no INFO block: show_detail is off.
    EXPECT_EQ(std::count(found[0].begin(), found[0].end(), ';'), 2) << found[0];
    EXPECT_TRUE(pvBlocks(lines).empty());
}

TEST_F(BoardProgram, MaxDepthEndsTheDeepeningAtThatIteration) {
    // Both depths run in one engine, so the second round also shows that a new max_depth replaces
    // the earlier one.
    for (int depth : {1, 3}) {
        sendAll({"START 15", "INFO timeout_turn 30000", "INFO max_depth " + std::to_string(depth)});
        sendAll(MIDDLE_GAME);
        ASSERT_TRUE(process.send("BEGIN"));
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
        const std::vector<std::string> lines = linesUpToAnswer();
        const std::optional<NodesReport> report = nodesReport(lines);
        ASSERT_TRUE(report) << process.transcript();
        EXPECT_EQ(report->depth, depth) << process.transcript();
        int iterationLines = 0;
        for (const std::string& line : lines) {
            int iteration;
            // Lines such as "MESSAGE Nodes=" or "MESSAGE Expected time=" have no number after
            // MESSAGE, convert nothing and are not counted.
            if (std::sscanf(line.c_str(), "MESSAGE %d;(", &iteration) == 1) {
                ++iterationLines;
                EXPECT_LE(iteration, depth) << line;
            }
        }
        EXPECT_GE(iterationLines, 1);
        ASSERT_TRUE(parsePoint(lines.back()));
        ASSERT_TRUE(process.send("TAKEBACK"));
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    }
}

TEST_F(BoardProgram, ShowDetailWritesBlocksAndRealtimeLinesOfFreePoints) {
    sendAll({"START 15", "INFO timeout_turn 30000", "INFO max_depth 3", "INFO show_detail 1"});
    sendAll(MIDDLE_GAME);
    ASSERT_TRUE(process.send("BEGIN"));
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    const std::vector<std::string> lines = linesUpToAnswer();
    const std::vector<PvBlock> blocks = pvBlocks(lines);
    // With max_depth 3 and a single best line, iterations 1, 2 and 3 write one block each, all of
    // rank 0 and count 1.
    ASSERT_EQ(blocks.size(), 3u) << "one block per iteration\n" << process.transcript();
    for (const PvBlock& block : blocks) {
        EXPECT_EQ(block.rank, 0);
        EXPECT_EQ(block.count, 1);
    }
    int refreshes = 0, searching = 0, best = 0;
    // Holds the root move being searched: POS sets it, DONE for the same point clears it, and
    // REFRESH and LOSE may come only while it is empty.
    std::optional<Point> open; // a POS not yet DONE
    std::optional<Point> lastBest;
    for (const std::string& line : lines) {
        if (line.rfind("MESSAGE REALTIME ", 0) != 0) continue;
        // 17 is the length of "MESSAGE REALTIME ", so the stream starts at the kind word.
        std::istringstream words(line.substr(17));
        std::string kind, where;
        words >> kind >> where;
        // Handled before the point is parsed, as this kind marks the start of an iteration and
        // needs no coordinates.
        if (kind == "REFRESH") {
            ++refreshes;
            EXPECT_FALSE(open) << "an iteration begun inside a root move";
            continue;
        }
        const std::optional<Point> point = parsePoint(where);
        ASSERT_TRUE(point) << line;
        EXPECT_FALSE(MIDDLE_GAME_STONES.count(*point)) << line;
        if (kind == "POS") {
            EXPECT_FALSE(open) << line;
            open = point;
            ++searching;
        } else if (kind == "DONE") {
            // An empty optional never equals a set one, so a DONE with no POS before it fails here
            // as well as one for another point.
            EXPECT_EQ(open, point) << line;
            open.reset();
        } else if (kind == "LOSE") {
            EXPECT_FALSE(open) << "LOSE follows the move's DONE: " << line;
        } else if (kind == "BEST") {
            EXPECT_NE(lastBest, point) << "the same best named twice in a row";
            // Not cleared by REFRESH, so a new iteration that keeps the same best move must not
            // name it again. That is why one BEST line is enough for the whole search.
            lastBest = point;
            ++best;
        } else {
            ADD_FAILURE() << line;
        }
    }
    EXPECT_EQ(refreshes, 3);
    EXPECT_GE(searching, 3);
    EXPECT_GE(best, 1);
    const std::optional<Point> answer = parsePoint(lines.back());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer, lastBest) << process.transcript();
}

TEST_F(BoardProgram, WithoutShowDetailAMoveWritesNoNewLines) {
    sendAll({"START 15", "INFO timeout_turn 30000", "INFO max_depth 3"});
    sendAll(MIDDLE_GAME);
    ASSERT_TRUE(process.send("BEGIN"));
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    const std::vector<std::string> lines = linesUpToAnswer();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front().rfind("MESSAGE Expected time=", 0), 0u);
    // The first line and the last two, the Nodes report and the move, are checked apart: of six
    // lines, 1 to 3 have to be iteration lines. An INFO or REALTIME line among them converts no
    // number and fails. Writing i + 2 on the left avoids an unsigned subtraction.
    for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
        int iteration;
        EXPECT_EQ(std::sscanf(lines[i].c_str(), "MESSAGE %d;(", &iteration), 1) << lines[i];
    }
    EXPECT_TRUE(nodesReport({lines[lines.size() - 2]})) << process.transcript();
}

} // namespace
} // namespace kestrelon::test
