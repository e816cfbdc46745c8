// The selective search (INFO search_mode 1) as a manager sees it, through the
// real binary on pipes: every other mode value is the classic search line
// for line, the selective one answers legal moves under every rule with its
// principal line, keeps the node limit and YXSTOP, and announces a forced
// win with its exact length in plies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/engine_state.h"
#include "core/line_board.h"
#include "eval/rules.h"
#include "support/engine_process.h"
#include "support/renju_cases.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds REPLY_TIMEOUT{20000};

bool startsWith(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

struct Stone {
    int x;
    int y;
    bool own; // the side to move's
};

// Stones in alternate order, black first: "x,y x,y ...".
std::vector<Stone> alternate(const std::string& moves) {
    std::vector<Stone> stones;
    std::istringstream in(moves);
    std::string word;
    while (in >> word) {
        int x = 0, y = 0;
        std::sscanf(word.c_str(), "%d,%d", &x, &y);
        stones.push_back({x, y, false});
    }
    const bool blackToMove = stones.size() % 2 == 0;
    for (std::size_t i = 0; i < stones.size(); ++i) stones[i].own = (i % 2 == 0) == blackToMove;
    return stones;
}

class Engine {
  public:
    Engine() {
        EXPECT_TRUE(process_.started());
        EXPECT_EQ(process_.readLine(REPLY_TIMEOUT), "MESSAGE Kestrelon 5.1.2 is ready.");
    }
    void send(const std::string& line) { EXPECT_TRUE(process_.send(line)) << line; }
    void start(int size) {
        send("START " + std::to_string(size));
        EXPECT_EQ(process_.readLine(REPLY_TIMEOUT), "OK") << process_.transcript();
    }
    void board(const std::vector<Stone>& stones) {
        send("BOARD");
        for (const Stone& s : stones)
            send(std::to_string(s.x) + "," + std::to_string(s.y) + (s.own ? ",1" : ",2"));
        send("DONE");
    }
    // Every line up to and including the move answer.
    std::vector<std::string> linesUntilMove() { return linesThrough(endsMoveRequest); }
    // Every line up to and including the move answer, the board programs'
    // INFO reports among them.
    std::vector<std::string> linesUntilAnswer() {
        return linesThrough([](const std::string& line) {
            return !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
        });
    }
    std::vector<std::string> linesThrough(const std::function<bool(const std::string&)>& isLast) {
        const LinesRead read = process_.readLinesThrough(isLast, REPLY_TIMEOUT);
        if (!read.complete) ADD_FAILURE() << "no answer\n" << process_.transcript();
        return read.lines;
    }
    std::string transcript() const { return process_.transcript(); }

  private:
    EngineProcess process_;
};

// The lines of a search with the clock readings blanked.
std::vector<std::string> withoutTimes(std::vector<std::string> lines) {
    const std::regex iterationTime("---------- +[0-9]+$");
    const std::regex reportTimes("Time=[0-9]+ms, speed=[0-9]+");
    for (std::string& line : lines) {
        line = std::regex_replace(line, iterationTime, "---------- T");
        line = std::regex_replace(line, reportTimes, "Time=T, speed=S");
    }
    return lines;
}

const char* const QUIET_OPENING = "7,7 6,8 7,9 7,6 6,9 8,9";
const char* const RENJU_OPENING = "7,7 8,6 9,7 8,8 8,5 8,7 8,9 7,6";

// A game on 15x15 under the rule, each search ended by a node limit alone,
// after the mode line if there is one.
void startNodeLimited(Engine& engine, const char* modeLine, int rule) {
    if (modeLine) engine.send(modeLine);
    engine.send("INFO rule " + std::to_string(rule));
    engine.send("INFO max_node 30000");
    engine.start(15);
}

std::vector<std::string> nodeLimitedSearch(const char* modeLine, int rule, const char* moves) {
    Engine engine;
    startNodeLimited(engine, modeLine, rule);
    engine.board(alternate(moves));
    return withoutTimes(engine.linesUntilMove());
}

// Every value but 1 leaves the classic search: the same lines as an engine
// never told a mode, under a node limit so that the clock cannot change them.
TEST(SelectiveSearch, EveryOtherModeValueIsTheClassicSearch) {
    struct Case {
        int rule;
        const char* moves;
    };
    for (const Case& c : {Case{0, QUIET_OPENING}, Case{4, RENJU_OPENING}}) {
        const std::vector<std::string> classic = nodeLimitedSearch(nullptr, c.rule, c.moves);
        ASSERT_GT(classic.size(), 3u);
        for (const char* mode : {"INFO search_mode 0", "INFO search_mode 2", "INFO search_mode -1",
                                 "INFO search_mode 4294967297"})
            EXPECT_EQ(nodeLimitedSearch(mode, c.rule, c.moves), classic) << mode;
        const std::vector<std::string> selective =
            nodeLimitedSearch("INFO search_mode 1", c.rule, c.moves);
        EXPECT_NE(selective, classic);
        // A later INFO search_mode 0 switches the classic search back on.
        Engine engine;
        engine.send("INFO search_mode 1");
        startNodeLimited(engine, "INFO search_mode 0", c.rule);
        engine.board(alternate(c.moves));
        EXPECT_EQ(withoutTimes(engine.linesUntilMove()), classic);
    }
}

// The two searches read their table entries' depths in different units, so
// the selective search's entries must not reach a classic search of the same
// game: after the switch it writes what a fresh engine writes.
TEST(SelectiveSearch, ASwitchToTheClassicSearchLeavesNoSelectiveEntryInTheTable) {
    const std::vector<std::string> classic = nodeLimitedSearch(nullptr, 0, QUIET_OPENING);
    Engine engine;
    startNodeLimited(engine, "INFO search_mode 1", 0);
    engine.board(alternate(QUIET_OPENING));
    ASSERT_NE(withoutTimes(engine.linesUntilMove()), classic);
    engine.send("INFO search_mode 0");
    engine.board(alternate(QUIET_OPENING));
    EXPECT_EQ(withoutTimes(engine.linesUntilMove()), classic);
}

// What a selective search wrote: its iteration lines with their principal
// lines, the report and the answer.
struct SearchLines {
    std::vector<std::string> iterationMoves; // "x,y" of each iteration line
    std::vector<int> iterationValues;
    std::vector<std::string> lineFirstMoves; // the first move of each principal line
    long long nodes = -1;
    int evaluation = 0;
    std::string answer;
};

SearchLines parse(const std::vector<std::string>& lines) {
    SearchLines s;
    for (const std::string& line : lines) {
        int iteration, x, y, value;
        long long nodes;
        if (std::sscanf(line.c_str(), "MESSAGE %d;(%d,%d) %d", &iteration, &x, &y, &value) == 4) {
            s.iterationMoves.push_back(std::to_string(x) + "," + std::to_string(y));
            s.iterationValues.push_back(value);
        } else if (startsWith(line, "MESSAGE pv ")) {
            std::istringstream in(line.substr(11));
            std::string first;
            in >> first;
            s.lineFirstMoves.push_back(first);
        } else if (std::sscanf(line.c_str(), "MESSAGE Nodes=%lld,", &nodes) == 1) {
            s.nodes = nodes;
            const auto at = line.find("Evaluation=");
            if (at != std::string::npos) s.evaluation = std::stoi(line.substr(at + 11));
        } else if (!startsWith(line, "MESSAGE")) {
            s.answer = line;
        }
    }
    return s;
}

struct RuledPosition {
    const char* name;
    int rule;
    int size;
    const char* moves;
};

void PrintTo(const RuledPosition& p, std::ostream* os) {
    *os << p.name;
}

// Black's forbidden points on a position, by the engine's own rules.
bool forbiddenForBlack(int size, const std::vector<Stone>& stones, bool blackToMove, int x, int y) {
    for (auto& column : worker().windowBoard)
        for (int& cell : column) cell = EMPTY;
    worker().windowSide = size;
    for (const Stone& s : stones)
        worker().windowBoard[s.x][s.y] = s.own == blackToMove ? BLACK : WHITE;
    LineBoard lines;
    buildLineBoard(lines);
    return forbiddenKind(lines, x, y, size, GameRule{false, true}) != FORBID_NONE;
}

class SelectiveAnswers : public ::testing::TestWithParam<RuledPosition> {};

// Each answer is a free point, never a forbidden one for black under renju,
// and the first move of the last principal line written.
TEST_P(SelectiveAnswers, AreLegalAndFollowThePrincipalLine) {
    const RuledPosition p = GetParam();
    Engine engine;
    engine.send("INFO search_mode 1");
    engine.send("INFO rule " + std::to_string(p.rule));
    engine.send("INFO timeout_turn 300");
    engine.send("INFO timeout_match 100000000");
    engine.start(p.size);
    const std::vector<Stone> stones = alternate(p.moves);
    engine.board(stones);
    const SearchLines s = parse(engine.linesUntilMove());
    int x = -1, y = -1;
    ASSERT_EQ(std::sscanf(s.answer.c_str(), "%d,%d", &x, &y), 2) << engine.transcript();
    ASSERT_TRUE(x >= 0 && y >= 0 && x < p.size && y < p.size) << s.answer;
    for (const Stone& st : stones) ASSERT_FALSE(st.x == x && st.y == y) << s.answer;
    const bool blackToMove = stones.size() % 2 == 0;
    if (p.rule == 4 && blackToMove) {
        EXPECT_FALSE(forbiddenForBlack(p.size, stones, true, x, y)) << s.answer;
    }
    ASSERT_FALSE(s.iterationMoves.empty()) << engine.transcript();
    ASSERT_EQ(s.lineFirstMoves.size(), s.iterationMoves.size()) << engine.transcript();
    for (std::size_t i = 0; i < s.iterationMoves.size(); ++i)
        EXPECT_EQ(s.lineFirstMoves[i], s.iterationMoves[i]) << engine.transcript();
    EXPECT_EQ(s.lineFirstMoves.back(), s.answer) << engine.transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SelectiveAnswers,
    ::testing::Values(
        RuledPosition{"free_opening", 0, 15, QUIET_OPENING},
        RuledPosition{"free_middle_game", 0, 15,
                      "7,7 6,8 7,9 7,6 6,9 8,9 8,8 6,6 6,10 9,7 7,10 8,6 5,6 7,5"},
        RuledPosition{"exact_middle_game", 1, 15,
                      "7,7 8,6 7,5 7,4 7,8 9,6 7,6 7,9 8,5 6,7 8,8 6,5 6,6 9,9 5,7 4,8 9,8 6,8 "
                      "8,9 5,8 5,6 7,10 8,11 8,10 9,10 7,11"},
        RuledPosition{"renju_black_to_move", 4, 15, RENJU_OPENING},
        // Black to move beside points that would be a double three.
        RuledPosition{"renju_black_among_fouls", 4, 15, "7,7 0,0 9,7 0,14 7,9 14,0 9,9 14,14"},
        // White wins by fours whatever black does, and the one point the
        // defence filter leaves black is a double three: black must play
        // elsewhere, not there (a game of the classic search lost by that foul).
        RuledPosition{"renju_only_defence_forbidden", 4, 15,
                      "8,6 6,6 7,8 7,5 5,7 6,5 8,5 8,7 7,6 5,8 6,7 4,7 3,6 5,5 4,4 4,6 3,5 4,8 "
                      "4,5 5,6 3,8 3,7 6,4 4,10 4,9 2,8 1,9 1,7 9,4 10,3 3,9 0,7"},
        RuledPosition{"renju_white_to_move", 4, 15,
                      "7,7 8,6 9,7 8,8 8,5 8,7 8,9 7,6 9,6 9,8 6,5 5,6 10,9 5,5 10,7"},
        RuledPosition{"free_board_of_20", 0, 20,
                      "10,10 11,9 12,10 9,10 11,11 9,9 12,9 9,12 9,11 12,11 10,12 9,13"}),
    [](const ::testing::TestParamInfo<RuledPosition>& info) {
        return std::string(info.param.name);
    });

// The board programs' detail reports name the selective search's own line:
// every INFO BESTLINE is the principal line written after the iteration line.
TEST(SelectiveSearch, DetailReportsCarryItsPrincipalLine) {
    Engine engine;
    engine.send("INFO search_mode 1");
    engine.send("INFO show_detail 1");
    engine.send("INFO timeout_turn 500");
    engine.send("INFO timeout_match 100000000");
    engine.start(15);
    engine.board(alternate("7,7 6,8 7,9 7,6 6,9 8,9 8,8 6,6 6,10 9,7 7,10 8,6 5,6 7,5"));
    std::string lastLine;
    int compared = 0;
    for (const std::string& line : engine.linesUntilAnswer()) {
        if (startsWith(line, "MESSAGE pv ")) lastLine = line.substr(11);
        if (startsWith(line, "INFO BESTLINE ")) {
            EXPECT_EQ(line.substr(14), lastLine) << engine.transcript();
            ++compared;
        }
    }
    EXPECT_GT(compared, 2) << engine.transcript();
}

// The node limit ends the selective search where it ends the classic one:
// the report counts exactly the limit.
TEST(SelectiveSearch, KeepsTheNodeLimitExactly) {
    for (int limit : {1, 777, 20000}) {
        Engine engine;
        engine.send("INFO search_mode 1");
        engine.send("INFO max_node " + std::to_string(limit));
        engine.start(15);
        engine.board(alternate(QUIET_OPENING));
        const SearchLines s = parse(engine.linesUntilMove());
        EXPECT_EQ(s.nodes, limit) << engine.transcript();
        int x, y;
        EXPECT_EQ(std::sscanf(s.answer.c_str(), "%d,%d", &x, &y), 2) << engine.transcript();
    }
}

// YXSTOP ends a search that would otherwise run for half an hour; the answer
// is the move of the deepest iteration line.
TEST(SelectiveSearch, StopsOnRequestWithTheBestMoveSoFar) {
    Engine engine;
    engine.send("INFO search_mode 1");
    engine.start(15);
    engine.board(alternate("7,7 6,8 7,9 7,6 6,9 8,9 8,8 6,6 6,10 9,7 7,10 8,6 5,6 7,5"));
    std::this_thread::sleep_for(milliseconds(400));
    engine.send("YXSTOP");
    const SearchLines s = parse(engine.linesUntilMove());
    ASSERT_FALSE(s.iterationMoves.empty()) << engine.transcript();
    EXPECT_EQ(s.answer, s.iterationMoves.back()) << engine.transcript();
}

// Renju problems with known shortest wins by fours (tests/data), the threat
// search switched off so that the selective search must find the win.
using ShortestWin = test::VcfCase;

std::vector<ShortestWin> loadShortestWins() {
    return test::readVcfCases(KESTRELON_DATA_DIR "/renju/quintet-vcf.txt");
}

// The stones of a problem for BOARD, or nothing when its stone counts do not
// make the attacker the side to move.
std::optional<std::vector<Stone>> problemStones(const ShortestWin& w) {
    std::vector<Stone> black, white;
    for (int y = 0; y < int(w.rows.size()); ++y)
        for (int x = 0; x < int(w.rows[y].size()); ++x) {
            if (w.rows[y][x] == 'X') black.push_back({x, y, w.attacker == 'X'});
            if (w.rows[y][x] == 'O') white.push_back({x, y, w.attacker == 'O'});
        }
    const bool blackToMove = black.size() == white.size();
    if (!blackToMove && black.size() != white.size() + 1) return std::nullopt;
    if (blackToMove != (w.attacker == 'X')) return std::nullopt;
    std::vector<Stone> stones;
    for (std::size_t i = 0; i < black.size(); ++i) {
        stones.push_back(black[i]);
        if (i < white.size()) stones.push_back(white[i]);
    }
    return stones;
}

// A win whose unstoppable threat comes with the attacker's m-th move ends
// with the five on its (m + 1)-th: 2m + 1 plies, announced as 20000 + 1 - plies.
// No iteration line may announce a shorter win than the shortest one, also
// the later ones, whose values come back through the table from other
// plies; the wins of up to five fours are found at their shortest.
TEST(SelectiveSearch, AnnouncesForcedWinsWithTheirShortestLength) {
    constexpr int EXACT_UP_TO = 5;
    int checked = 0;
    for (const ShortestWin& w : loadShortestWins()) {
        if (w.shortest == 0) continue;
        const std::optional<std::vector<Stone>> stones = problemStones(w);
        if (!stones) continue;
        ++checked;
        const int shortest = WIN_SCORE + 1 - (2 * w.shortest + 1);
        for (int k : {0, 2}) {
            Engine engine;
            engine.send("INFO search_mode 1");
            engine.send("INFO compute_vcf 0");
            engine.send("INFO rule 4");
            engine.send("INFO timeout_turn 3000");
            engine.send("INFO timeout_match 100000000");
            engine.send("KVLBEST " + std::to_string(k));
            engine.start(15);
            engine.board(*stones);
            const SearchLines s = parse(engine.linesUntilMove());
            int wins = 0;
            for (int value : s.iterationValues) {
                EXPECT_GT(value, -PROVEN_SCORE) << w.id << " K " << k << "\n"
                                                << engine.transcript();
                if (value < PROVEN_SCORE) continue;
                ++wins;
                EXPECT_LE(value, shortest) << w.id << " K " << k << "\n" << engine.transcript();
            }
            EXPECT_GE(wins, 1) << w.id << "\n" << engine.transcript();
            EXPECT_GE(s.evaluation, PROVEN_SCORE) << w.id << " K " << k;
            if (w.shortest <= EXACT_UP_TO) {
                EXPECT_EQ(s.evaluation, shortest) << w.id << " K " << k << "\n"
                                                  << engine.transcript();
                EXPECT_NE(
                    std::find(w.winningFirstMoves.begin(), w.winningFirstMoves.end(), s.answer),
                    w.winningFirstMoves.end())
                    << w.id << " answered " << s.answer;
            }
        }
    }
    EXPECT_EQ(checked, 3);
}

// The selective search's own threat search before the iterations reaches a
// dozen fours, the classic one's five: the problem whose shortest win takes
// twelve is answered by the threat search in mode 1 only, with a winning
// first move, and found by the iterations in mode 0.
TEST(SelectiveSearch, ItsRootThreatSearchAnswersAWinOfTwelveFours) {
    int checked = 0;
    for (const ShortestWin& w : loadShortestWins()) {
        if (w.shortest != 12) continue;
        const std::optional<std::vector<Stone>> stones = problemStones(w);
        ASSERT_TRUE(stones) << w.id;
        ++checked;
        for (int mode : {0, 1}) {
            Engine engine;
            engine.send("INFO search_mode " + std::to_string(mode));
            engine.send("INFO rule 4");
            engine.send("INFO timeout_turn 3000");
            engine.send("INFO timeout_match 100000000");
            engine.start(15);
            engine.board(*stones);
            const std::vector<std::string> lines = engine.linesUntilMove();
            const bool atOnce =
                std::find(lines.begin(), lines.end(), "MESSAGE Here it is!") != lines.end();
            EXPECT_EQ(atOnce, mode == 1) << w.id << " mode " << mode << "\n" << engine.transcript();
            const SearchLines s = parse(lines);
            EXPECT_NE(std::find(w.winningFirstMoves.begin(), w.winningFirstMoves.end(), s.answer),
                      w.winningFirstMoves.end())
                << w.id << " mode " << mode << " answered " << s.answer;
        }
    }
    EXPECT_EQ(checked, 1);
}

// White to move against two double fours of black's, far apart, and nothing
// else on the board: whichever white blocks, black plays the other, white
// stops one of its fours and black makes five with the other. Every white
// move loses in three plies, announced as 3 - 20000. A double four is a level-four
// point, not an open four, so it is exactly the case where a node's bound on
// its mover's soonest win must not be the bound of a mover with no four: it
// would announce the loss two plies later.
TEST(SelectiveSearch, AnnouncesALossToTwoDoubleFoursAtItsLength) {
    std::vector<Stone> stones;
    // Black: each double four is a closed three on a row and one on a column
    // that cross at (4,7) and (10,7); white's stones close them and stand
    // apart elsewhere.
    for (const auto& [x, y] : {std::pair{1, 7},
                               {2, 7},
                               {3, 7},
                               {4, 8},
                               {4, 9},
                               {4, 10},
                               {11, 7},
                               {12, 7},
                               {13, 7},
                               {10, 8},
                               {10, 9},
                               {10, 10}})
        stones.push_back({x, y, false});
    for (const auto& [x, y] : {std::pair{0, 7},
                               {4, 11},
                               {14, 7},
                               {10, 11},
                               {0, 0},
                               {7, 0},
                               {14, 0},
                               {0, 14},
                               {7, 14},
                               {14, 14},
                               {7, 3}})
        stones.push_back({x, y, true});
    Engine engine;
    engine.send("INFO search_mode 1");
    engine.send("INFO compute_vcf 0");
    engine.send("INFO rule 0");
    engine.send("INFO timeout_turn 3000");
    engine.send("INFO timeout_match 100000000");
    engine.start(15);
    engine.board(stones);
    const SearchLines s = parse(engine.linesUntilMove());
    EXPECT_EQ(s.evaluation, 3 - WIN_SCORE) << engine.transcript();
}

} // namespace
} // namespace kestrelon::test
