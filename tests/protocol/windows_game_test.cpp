// One whole game between the native engine and the Windows build, run under
// wine, as a manager would hold it: each engine hears the other's moves by
// TURN. Both engines must answer every request with an empty point, and both
// records must hold every stone of the game. Needs the Windows engine's
// command line in KESTRELON_WINDOWS_ENGINE (.ci/windows-tests sets it), for
// example "/usr/lib/wine/wine64 /path/pbrain-kestrelon.exe".
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

constexpr const char* WINDOWS_ENGINE_VARIABLE = "KESTRELON_WINDOWS_ENGINE";
constexpr int SIZE = 15;
// The turn limit each engine is given; its searches end well within it.
constexpr int TURN_LIMIT_MS = 300;
// Generous: wine may be slow to start a thread on a loaded machine.
constexpr milliseconds ANSWER_TIMEOUT{20000};
constexpr milliseconds REPLY_TIMEOUT{10000};

const std::string READY = "MESSAGE Kestrelon 5.1.2 is ready.";

struct Point {
    int x = -1;
    int y = -1;
};

// "x,y" with both numbers on the board; nothing otherwise.
std::optional<Point> parseMove(const std::string& line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto number = [](const std::string& text) {
        if (text.empty() || text.size() > 2 ||
            text.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(text);
    };
    const Point p{number(line.substr(0, comma)), number(line.substr(comma + 1))};
    if (p.x < 0 || p.x >= SIZE || p.y < 0 || p.y >= SIZE) return std::nullopt;
    return p;
}

std::string moveText(Point p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// The game as the manager keeps it; 0 empty, else the player 1 or 2.
class Game {
  public:
    bool empty(Point p) const { return cells_[p.x][p.y] == 0; }
    void play(Point p, int player) {
        cells_[p.x][p.y] = player;
        moves_.push_back(p);
    }
    const std::vector<Point>& moves() const { return moves_; }
    bool full() const { return int(moves_.size()) == SIZE * SIZE; }

    // Free-style: five or more in a row through p.
    bool wins(Point p) const {
        constexpr int DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        const int player = cells_[p.x][p.y];
        for (const auto& d : DIRECTIONS) {
            int run = 1;
            for (int sign : {1, -1})
                for (int x = p.x + sign * d[0], y = p.y + sign * d[1];
                     x >= 0 && x < SIZE && y >= 0 && y < SIZE && cells_[x][y] == player;
                     x += sign * d[0], y += sign * d[1])
                    ++run;
            if (run >= 5) return true;
        }
        return false;
    }

  private:
    std::array<std::array<int, SIZE>, SIZE> cells_{};
    std::vector<Point> moves_;
};

struct Player {
    const char* name;
    EngineProcess& process;
};

void startGame(Player player) {
    ASSERT_TRUE(player.process.started()) << player.name;
    ASSERT_EQ(player.process.readLine(REPLY_TIMEOUT), READY) << player.name;
    ASSERT_TRUE(player.process.send("START " + std::to_string(SIZE)));
    ASSERT_EQ(player.process.readLine(REPLY_TIMEOUT), "OK") << player.name;
    ASSERT_TRUE(player.process.send("INFO timeout_match 0"));
    ASSERT_TRUE(player.process.send("INFO timeout_turn " + std::to_string(TURN_LIMIT_MS)));
}

// The player's answer to the move request just sent: an empty point.
std::optional<Point> awaitMove(Player player, const Game& game) {
    const std::optional<std::string> line = player.process.readReply(ANSWER_TIMEOUT);
    if (!line) {
        ADD_FAILURE() << player.name << " gave no answer\n" << player.process.transcript();
        return std::nullopt;
    }
    const std::optional<Point> move = parseMove(*line);
    if (!move || !game.empty(*move)) {
        ADD_FAILURE() << player.name << " answered \"" << *line << "\", no empty point\n"
                      << player.process.transcript();
        return std::nullopt;
    }
    return move;
}

// Every stone of the game that the player has played or heard is in its
// record: a TURN on it is refused as a move on an occupied point.
void expectRecordHolds(Player player, const std::vector<Point>& stones) {
    for (Point p : stones) {
        ASSERT_TRUE(player.process.send("TURN " + moveText(p)));
        EXPECT_EQ(player.process.readLine(REPLY_TIMEOUT), "ERROR Move error.")
            << player.name << " at " << moveText(p) << "\n"
            << player.process.transcript();
    }
}

void expectCleanEnd(Player player) {
    ASSERT_TRUE(player.process.send("END"));
    const std::optional<ExitStatus> status = player.process.waitExit(REPLY_TIMEOUT);
    ASSERT_TRUE(status.has_value()) << player.name << " still running";
    EXPECT_TRUE(status->exited && status->code == 0)
        << player.name << " exit " << status->code << " signal " << status->signal;
}

TEST(WindowsEngine, PlaysAWholeGameAgainstTheNativeEngine) {
    const char* command = std::getenv(WINDOWS_ENGINE_VARIABLE);
    const std::vector<std::string> words = splitCommand(command ? command : "");
    if (words.empty()) GTEST_SKIP() << WINDOWS_ENGINE_VARIABLE << " is not set";

    EngineProcess windowsProcess(words, lineEndOf(words));
    EngineProcess nativeProcess({KESTRELON_BINARY}, LineEnd::Lf);
    // The Windows build moves first, from the empty board.
    const Player players[2] = {{"windows", windowsProcess}, {"native", nativeProcess}};
    for (const Player& player : players) ASSERT_NO_FATAL_FAILURE(startGame(player));

    Game game;
    ASSERT_TRUE(players[0].process.send("BEGIN"));
    for (int turn = 0;; ++turn) {
        const int mover = turn % 2;
        const std::optional<Point> move = awaitMove(players[mover], game);
        if (!move) return;
        game.play(*move, mover + 1);
        if (game.wins(*move) || game.full()) break;
        ASSERT_TRUE(players[1 - mover].process.send("TURN " + moveText(*move)));
    }

    // The last mover knows every stone; the other has not heard the last one.
    std::vector<Point> heard = game.moves();
    const int lastMover = int(heard.size() - 1) % 2;
    expectRecordHolds(players[lastMover], heard);
    heard.pop_back();
    expectRecordHolds(players[1 - lastMover], heard);
    for (const Player& player : players) expectCleanEnd(player);
}

} // namespace
} // namespace kestrelon::test
