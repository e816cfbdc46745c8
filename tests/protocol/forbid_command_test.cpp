// YXSHOWFORBID: black's forbidden points on the game record, as one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "protocol/loop.h"
#include "support/engine_process.h"
#include "support/renju_cases.h"
#include "text_files.h"

namespace kestrelon {
namespace {

using test::CapturedOutput;

enum class Rule { Free = 0, Exact = 1, Renju = 4 };

// Starts a game of the rows' size and plays their stones into the record,
// black at the even positions and white at the odd ones, as alternate play
// would leave them. The rows must hold as many black stones as white ones,
// or one more.
void playRows(const std::vector<std::string>& rows, Rule rule) {
    std::vector<int> black, white;
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x) {
            if (rows[y][x] == 'X') black.push_back(moveCode(x, y));
            if (rows[y][x] == 'O') white.push_back(moveCode(x, y));
        }
    ASSERT_TRUE(black.size() == white.size() || black.size() == white.size() + 1)
        << black.size() << " black, " << white.size() << " white";
    engine.thinking.store(0);
    CapturedOutput ignored;
    ASSERT_EQ(dispatchLine(("START " + std::to_string(rows.size())).c_str(), nullptr),
              LoopStep::Continue);
    ASSERT_EQ(dispatchLine(("INFO rule " + std::to_string(int(rule))).c_str(), nullptr),
              LoopStep::Continue);
    engine.moveCount = 0;
    for (std::size_t i = 0; i < black.size(); ++i) {
        engine.gameMoves[engine.moveCount++] = black[i];
        if (i < white.size()) engine.gameMoves[engine.moveCount++] = white[i];
    }
}

std::string forbidLine() {
    CapturedOutput output;
    EXPECT_EQ(dispatchLine("YXSHOWFORBID", nullptr), LoopStep::Continue);
    return output.text();
}

// Four black stones round an empty centre: the centre makes two threes.
const std::vector<std::string> CROSS_AT_7_7 = {
    "O..............", "...............", "...............", "...............", "...............",
    "...............", ".......X.......", "......X.X......", ".......X.......", "...............",
    "...............", "...............", "...............", "...............", "O.............O",
};

struct ForbidCase {
    const char* name;
    Rule rule;
    std::vector<std::string> rows;
    const char* answer;
};

const ForbidCase FORBID_CASES[] = {
    {"double three, white to move", Rule::Renju, CROSS_AT_7_7, "FORBID 0707.\n"},
    {"the same, black to move",
     Rule::Renju,
     {"O..............", "...............", "...............", "...............", "...............",
      "...............", ".......X.......", "......X.X......", ".......X.......", "...............",
      "...............", "...............", "...............", "...............",
      "O............OO"},
     "FORBID 0707.\n"},
    {"free-style forbids nothing", Rule::Free, CROSS_AT_7_7, "FORBID .\n"},
    {"exact five forbids nothing", Rule::Exact, CROSS_AT_7_7, "FORBID .\n"},
    {"empty board", Rule::Renju, std::vector<std::string>(15, std::string(15, '.')), "FORBID .\n"},
    // Two crosses: the upper right one's centre comes first although its
    // column is the larger, as the board is read row by row.
    {"two points in board order",
     Rule::Renju,
     {"OO.............", "...............", "..........X....", ".........X.X...", "..........X....",
      "...............", "...............", "...............", "...X...........", "..X.X..........",
      "...X...........", "...............", "............OOO", "..............O",
      "..............O"},
     "FORBID 10030309.\n"},
    // Six in a row at (6,2); two fours, in a row and a column, at (11,11).
    {"overline, double four",
     Rule::Renju,
     {"...............", "...............", "...XXX.XX......", "...............", "...............",
      "...............", "...............", "...............", "...........X...", "...........X...",
      "...........X...", "........XXX....", "...............", "OOOOO..........",
      "OOOOO.........."},
     "FORBID 06021111.\n"},
    // Coordinates past 15 on the largest board.
    {"20 x 20, far corner",
     Rule::Renju,
     {"OO..................", "O...................", "....................",
      "....................", "....................", "....................",
      "....................", "....................", "....................",
      "....................", "....................", "....................",
      "....................", "....................", "................X...",
      "...............X.X..", "................X...", "....................",
      "....................", "...................."},
     "FORBID 1615.\n"},
};

TEST(ForbidCommand, AnswersEveryForbiddenPointInBoardOrder) {
    for (const ForbidCase& c : FORBID_CASES) {
        playRows(c.rows, c.rule);
        EXPECT_EQ(forbidLine(), c.answer) << c.name;
    }
}

TEST(ForbidCommand, WithoutAGameThereIsNoPoint) {
    engine.thinking.store(0);
    engine.boardSize = 0;
    engine.moveCount = 0;
    engine.renjuRule = 1;
    EXPECT_EQ(forbidLine(), "FORBID .\n");
}

TEST(ForbidCommand, LeavesTheRecordAndTheSearchWindowAsTheyWere) {
    playRows(CROSS_AT_7_7, Rule::Renju);
    // A window as a search on a cut board would leave it.
    worker().windowSide = 9;
    worker().windowStones = 3;
    for (int x = 0; x < MAX_SIDE; ++x)
        for (int y = 0; y < MAX_SIDE; ++y) worker().windowBoard[x][y] = (x * 7 + y) % 3 - 1;
    int board[MAX_SIDE][MAX_SIDE];
    std::memcpy(board, worker().windowBoard, sizeof board);
    const std::vector<int> record(engine.gameMoves, engine.gameMoves + engine.moveCount);

    EXPECT_EQ(forbidLine(), "FORBID 0707.\n");
    EXPECT_EQ(worker().windowSide, 9);
    EXPECT_EQ(worker().windowStones, 3);
    EXPECT_EQ(std::memcmp(board, worker().windowBoard, sizeof board), 0);
    EXPECT_EQ(std::vector<int>(engine.gameMoves, engine.gameMoves + engine.moveCount), record);
}

// Another solver's cases. Their positions have more black stones than
// alternate play leaves, so white stones are added where no black stone is
// within five points in any direction: too far to touch any black line.
std::vector<std::string> withWhiteFillers(std::vector<std::string> rows) {
    const int n = int(rows.size());
    int black = 0, white = 0;
    for (const std::string& row : rows)
        for (char c : row) black += c == 'X', white += c == 'O';
    auto farFromBlack = [&](int x, int y) {
        for (int v = 0; v < n; ++v)
            for (int u = 0; u < n; ++u)
                if (rows[v][u] == 'X' && std::abs(u - x) <= 5 && std::abs(v - y) <= 5) return false;
        return true;
    };
    for (int y = 0; y < n && white < black - 1; ++y)
        for (int x = 0; x < n && white < black - 1; ++x)
            if (rows[y][x] == '.' && farFromBlack(x, y)) rows[y][x] = 'O', ++white;
    return rows;
}

bool listsPoint(const std::string& answer, int x, int y) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%02d%02d", x, y);
    for (std::size_t at = 7; at + 4 <= answer.size(); at += 4)
        if (answer.compare(at, 4, digits) == 0) return true;
    return false;
}

TEST(ForbidCommand, AgreesWithAnotherSolversCases) {
    const std::vector<test::RenjuCase> cases =
        test::readRenjuCases(KESTRELON_DATA_DIR "/renju/quintet-forbidden.txt");
    ASSERT_EQ(cases.size(), 21u);
    int used = 0;
    for (const test::RenjuCase& c : cases) {
        const std::vector<std::string> rows = withWhiteFillers(c.rows);
        int black = 0, white = 0;
        for (const std::string& row : rows)
            for (char ch : row) black += ch == 'X', white += ch == 'O';
        if (white < black - 1) continue; // no room far enough from black
        ++used;
        playRows(rows, Rule::Renju);
        const std::string answer = forbidLine();
        ASSERT_EQ(answer.compare(0, 7, "FORBID "), 0) << c.id << ": " << answer;
        ASSERT_EQ(answer.substr(answer.size() - 2), ".\n") << c.id << ": " << answer;
        EXPECT_EQ((answer.size() - 9) % 4, 0u) << c.id << ": " << answer;
        for (const test::RenjuVerdict& v : c.forbidden)
            EXPECT_TRUE(listsPoint(answer, v.x, v.y)) << c.id << " " << v.x << "," << v.y;
        for (const test::RenjuVerdict& v : c.allowed)
            EXPECT_FALSE(listsPoint(answer, v.x, v.y)) << c.id << " " << v.x << "," << v.y;
    }
    // All but the complete map, whose 27 black stones leave no room.
    EXPECT_EQ(used, 20);
}

// Through the binary: a board program sets up the position with BOARD, takes
// back the engine's answer, and asks.
TEST(ForbidCommand, AnsweredByTheEngineBetweenMoves) {
    using namespace std::chrono_literals;
    test::EngineProcess process;
    ASSERT_TRUE(process.started());
    ASSERT_EQ(process.readLine(20000ms), "MESSAGE Kestrelon 5.1.2 is ready.");
    for (const char* line : {"START 15", "INFO rule 4"}) ASSERT_TRUE(process.send(line));
    ASSERT_EQ(process.readLine(20000ms), "OK");
    ASSERT_TRUE(process.send("yxshowforbid"));
    EXPECT_EQ(process.readLine(20000ms), "FORBID .");
    for (const char* line : {"INFO timeout_turn 200", "BOARD", "7,6,2", "6,7,2", "8,7,2", "7,8,2",
                             "0,0,1", "14,0,1", "0,14,1", "DONE"})
        ASSERT_TRUE(process.send(line));
    const std::optional<std::string> move = process.readReply(20000ms);
    ASSERT_TRUE(move.has_value()) << process.transcript();
    ASSERT_TRUE(process.send("TAKEBACK"));
    ASSERT_EQ(process.readReply(20000ms), "OK");
    ASSERT_TRUE(process.send("YXSHOWFORBID"));
    EXPECT_EQ(process.readReply(20000ms), "FORBID 0707.") << process.transcript();
}

} // namespace
} // namespace kestrelon
