// Real games between two engine processes at the limits a tournament sets:
// a turn limit of 300 ms, and again with a small match clock whose remainder
// the manager sends before every move. An answer later than the turn limit,
// or one that runs the match clock out, loses the game on the spot, so each
// is asserted for every move. The manager's clock runs from the moment the
// request is written until the answer line is read.
//
// tools/reliability_figures.py prints the figures (largest and 99th-percentile
// time to answer) for the same kind of games.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <random>
#include <string>

#include "reliability/game_board.h"
#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int MOVES = 200;
constexpr int TURN_LIMIT_MS = 300;
// Small enough to bind from the first move (a fifteenth of it is below the
// turn limit) and to run down to where no time is left for a search.
constexpr int MATCH_LIMIT_MS = 3000;
// A broken limit shows as a missing answer long before this.
constexpr milliseconds REPLY_TIMEOUT{10000};
constexpr int RULES[] = {0, 1, 4};
// The engine keeps 100 ms of the limit in reserve, and a release build must
// answer within the limit itself. A sanitizer build runs many times slower,
// and beside other sanitizer tests on a loaded machine its threads wait for
// a core for hundreds of milliseconds (418 ms against 300 seen once, where
// the engine's own clock said 104 ms); that says nothing about the engine a
// manager runs (tools/answer_times.py gives the figures for that). Its
// answers are allowed one more limit: a search that ignored the limit would
// still run for minutes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int SLOW_BUILD_ALLOWANCE_MS = TURN_LIMIT_MS;
#else
constexpr int SLOW_BUILD_ALLOWANCE_MS = 0;
#endif

struct Limits {
    bool matchClock; // time_left before every move
};

void PrintTo(const Limits& limits, std::ostream* os) {
    *os << (limits.matchClock ? "match clock" : "turn limit");
}

class TimeDiscipline : public ::testing::TestWithParam<Limits> {
  protected:
    void SetUp() override {
        for (EngineProcess& process : players_) {
            ASSERT_TRUE(process.started());
            ASSERT_TRUE(process.readLine(REPLY_TIMEOUT).has_value());
        }
    }

    static void send(EngineProcess& process, const std::string& line) {
        ASSERT_TRUE(process.send(line)) << line << "\n" << transcriptTail(process);
    }

    void newGame(int game) {
        const int size = (game / 3) % 2 == 0 ? 15 : 20;
        board_.emplace(size);
        for (EngineProcess& process : players_) {
            send(process, "START " + std::to_string(size));
            ASSERT_EQ(readAnswer(process, REPLY_TIMEOUT), "OK") << transcriptTail(process);
            send(process, "INFO rule " + std::to_string(RULES[game % 3]));
            send(process, "INFO timeout_turn " + std::to_string(TURN_LIMIT_MS));
            send(process, "INFO timeout_match " +
                              std::to_string(GetParam().matchClock ? MATCH_LIMIT_MS : 100000000));
        }
        used_ = {0, 0};
    }

    // Opening moves by the test, so that the games differ: the first two
    // stones at random near the centre. Each engine learns them by BOARD.
    void openGame() {
        std::uniform_int_distribution<int> near(-2, 2);
        const int centre = board_->size() / 2;
        for (int i = 0; i < 2; ++i) {
            Point p;
            do p = Point{centre + near(random_), centre + near(random_)};
            while (!board_->isFree(p));
            board_->play(p);
        }
        seen_ = {false, false};
    }

    // The engine's first request of a game is the whole position so far; the
    // clock starts with its DONE line.
    void sendBoardBody(EngineProcess& process, int side) {
        send(process, "BOARD");
        for (int i = 0; i < board_->stones(); ++i)
            send(process, moveText(board_->moves()[i]) + (i % 2 == side ? ",1" : ",2"));
    }

    // One answer from the side to move, timed; over when the game has ended.
    void playMove(int game, bool& over) {
        const int side = board_->stones() % 2;
        EngineProcess& mover = players_[side];
        if (GetParam().matchClock)
            send(mover, "INFO time_left " + std::to_string(MATCH_LIMIT_MS - used_[side]));
        std::string request = "TURN " + moveText(board_->moves().back());
        if (!seen_[side]) {
            sendBoardBody(mover, side);
            request = "DONE";
            seen_[side] = true;
        }
        send(mover, request);
        const auto asked = Clock::now();
        const std::optional<std::string> line = readAnswer(mover, REPLY_TIMEOUT);
        const auto taken = std::chrono::duration_cast<milliseconds>(Clock::now() - asked).count();
        ASSERT_TRUE(line.has_value()) << "no answer in game " << game << "\n"
                                      << transcriptTail(mover);
        const std::optional<Point> move = parseMove(*line);
        ASSERT_TRUE(move && board_->isFree(*move)) << *line << "\n" << transcriptTail(mover);
        used_[side] += int(taken);
        ++moves_;
        EXPECT_LE(taken, TURN_LIMIT_MS + SLOW_BUILD_ALLOWANCE_MS)
            << "game " << game << ", move " << board_->stones() + 1 << "\n"
            << transcriptTail(mover);
        if (GetParam().matchClock) {
            EXPECT_LE(used_[side], MATCH_LIMIT_MS)
                << "game " << game << ": the match clock ran out";
        }
        over = board_->play(*move) || board_->full();
    }

    std::array<EngineProcess, 2> players_; // black, white
    std::optional<GameBoard> board_;
    std::array<int, 2> used_{};  // match time spent by black, by white
    std::array<bool, 2> seen_{}; // has had its BOARD in this game
    std::mt19937 random_{300};
    int moves_ = 0;
};

TEST_P(TimeDiscipline, NoAnswerComesAfterTheLimit) {
    for (int game = 0; moves_ < MOVES; ++game) {
        newGame(game);
        ASSERT_FALSE(HasFatalFailure());
        openGame();
        bool over = false;
        while (!over) {
            playMove(game, over);
            ASSERT_FALSE(HasFatalFailure()) << "in game " << game;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, TimeDiscipline, ::testing::Values(Limits{false}, Limits{true}),
                         [](const auto& info) {
                             return info.param.matchClock ? "MatchClock" : "TurnLimit";
                         });

} // namespace
} // namespace kestrelon::test
