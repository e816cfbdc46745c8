// One engine process plays game after game, as it would through a whole
// tournament: new games by START or RESTART under the three rules on boards
// of 15 and 20, tiny turn and node limits, random legal opponent moves, now
// and then a takeback or the whole position sent by BOARD. Every answer must
// be a free point, the process must live through it all and end cleanly, and
// its resident memory must not creep from game to game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "reliability/game_board.h"
#include "support/child_process_info.h"
#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

constexpr int GAMES = 200;
// A stuck engine fails the test; no sound answer takes this long here.
constexpr milliseconds REPLY_TIMEOUT{10000};
constexpr long MEMORY_GROWTH_LIMIT_KIB = 10 * 1024;
// The table's mapping is at least this large (it may be split where the
// large-page advice begins), and the whole process stays under this.
constexpr long TABLE_KIB = 250 * 1024;
constexpr long TOURNAMENT_LIMIT_KIB = 300 * 1024;
// Under a sanitizer the resident size also holds shadow memory and the
// quarantine of freed blocks, which grow with use by design; there the
// leak check at exit (LeakSanitizer) takes the place of the bound.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool MEMORY_BOUND_HOLDS = false;
#else
constexpr bool MEMORY_BOUND_HOLDS = true;
#endif
// The engine moves of one game are capped so that a drawn-out game on the
// large board cannot dominate the run.
constexpr int ENGINE_MOVES_PER_GAME = 40;

constexpr int RULES[] = {0, 1, 4}; // free-style, exact five, renju
// A limit of 1 ms leaves the search no budget at all: the engine must still
// answer, from its fallback chooser. The others end by the node limit or the
// clock, whichever comes first.
constexpr int TURN_LIMITS_MS[] = {1, 120, 150, 250};
constexpr int NODE_LIMITS[] = {150, 400, 1000};
constexpr int BOARD_PERCENT = 8;    // a move request sent as a whole position
constexpr int TAKEBACK_PERCENT = 7; // the last two moves taken back

class Soak : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::vector<pid_t> before = childProcesses();
        engine_.emplace();
        ASSERT_TRUE(engine_->started());
        pid_ = newChild(before);
        ASSERT_TRUE(pid_.has_value()) << "cannot tell which child is the engine";
        ASSERT_TRUE(engine_->readLine(REPLY_TIMEOUT).has_value());
    }

    EngineProcess& engine() { return *engine_; }

    void send(const std::string& line) {
        ASSERT_TRUE(engine().send(line)) << "the engine stopped reading at: " << line << "\n"
                                         << transcriptTail(engine());
    }

    void expectReply(const std::string& line, const std::string& reply) {
        send(line);
        ASSERT_EQ(readAnswer(engine(), REPLY_TIMEOUT), reply) << "after " << line << "\n"
                                                              << transcriptTail(engine());
    }

    template <std::size_t N>
    int pick(const int (&values)[N]) {
        return values[random_() % N];
    }

    // START when the board size changes (and now and then anyway), RESTART
    // otherwise; then this game's settings.
    void newGame(int game) {
        const int size = (game / 3) % 2 == 0 ? 15 : 20;
        if (size != size_ || game % 5 == 0)
            expectReply("START " + std::to_string(size), "OK");
        else
            expectReply("RESTART", "OK");
        size_ = size;
        // START clears the exact-five rule: the rule is sent after it, as
        // managers do.
        send("INFO rule " + std::to_string(RULES[game % 3]));
        send("INFO timeout_turn " + std::to_string(pick(TURN_LIMITS_MS)));
        send("INFO max_node " + std::to_string(pick(NODE_LIMITS)));
        send("INFO static " + std::to_string(random_() % 2));
        send(std::string("KVLBEST ") + (random_() % 10 == 0 ? "3" : "0"));
    }

    // The whole position as BOARD lists it: the engine's stones are 1.
    void sendBoard(const GameBoard& board, bool engineFirst) {
        send("BOARD");
        for (int i = 0; i < board.stones(); ++i) {
            const bool own = (i % 2 == 0) == engineFirst;
            send(moveText(board.moves()[i]) + (own ? ",1" : ",2"));
        }
        send("DONE");
    }

    // Reads the engine's answer and plays it; over when it makes five.
    void takeAnswer(GameBoard& board, const std::string& request, bool& over) {
        const std::optional<std::string> line = readAnswer(engine(), REPLY_TIMEOUT);
        ASSERT_TRUE(line.has_value()) << "no answer to " << request << "\n"
                                      << transcriptTail(engine());
        const std::optional<Point> move = parseMove(*line);
        ASSERT_TRUE(move && board.isFree(*move))
            << "answer " << *line << " to " << request << " is not a free point\n"
            << transcriptTail(engine());
        over = board.play(*move);
    }

    void playGame(int game) {
        GameBoard board(size_);
        const bool engineFirst = (game / 6) % 2 == 0;
        bool over = false;
        if (engineFirst) {
            send("BEGIN");
            takeAnswer(board, "BEGIN", over);
        }
        for (int engineMoves = 0; !over && engineMoves < ENGINE_MOVES_PER_GAME; ++engineMoves) {
            if (::testing::Test::HasFatalFailure()) return;
            const std::optional<Point> reply = board.replyMove(random_);
            if (!reply) return;
            if (board.play(*reply) || board.full()) return;
            std::string request = "TURN " + moveText(*reply);
            if (int(random_() % 100) < BOARD_PERCENT) {
                request = "BOARD";
                sendBoard(board, engineFirst);
            } else {
                send(request);
            }
            takeAnswer(board, request, over);
            if (!over && board.stones() >= 4 && int(random_() % 100) < TAKEBACK_PERCENT) {
                expectReply("TAKEBACK", "OK");
                expectReply("TAKEBACK", "OK");
                board.takeBack();
                board.takeBack();
            }
        }
    }

    ResidentSplit residentNow() {
        const std::optional<ResidentSplit> split = residentOutsideLargestMapping(*pid_);
        EXPECT_TRUE(split.has_value()) << "no smaps for the engine";
        return split.value_or(ResidentSplit{0, 0});
    }

    std::optional<EngineProcess> engine_;
    std::optional<pid_t> pid_;
    std::mt19937 random_{20261220};
    int size_ = 0;
};

TEST_F(Soak, TwoHundredGamesInOneProcess) {
    // The transposition table becomes resident page by page as the games fill
    // it (a new game does not zero it, but once in 64 games), so growth is
    // measured outside the table's mapping; the whole must stay below the
    // memory a tournament allows.
    ResidentSplit afterFirst{}, afterSecond{};
    long largestTotal = 0;
    for (int game = 0; game < GAMES; ++game) {
        newGame(game);
        playGame(game);
        ASSERT_FALSE(HasFatalFailure()) << "in game " << game;
        if (game == 0) afterFirst = residentNow();
        if (game == 1) afterSecond = residentNow();
        if (const std::optional<long> total = residentKiB(*pid_))
            largestTotal = std::max(largestTotal, *total);
    }
    const ResidentSplit afterLast = residentNow();
    std::printf("engine resident KiB outside its %ld KiB table mapping: %ld after the first "
                "game, %ld after the second, %ld after game %d; largest VmRSS %ld KiB\n",
                afterLast.largestMappingKiB, afterFirst.outsideLargestKiB,
                afterSecond.outsideLargestKiB, afterLast.outsideLargestKiB, GAMES, largestTotal);
    EXPECT_GE(afterLast.largestMappingKiB, TABLE_KIB);
    if (MEMORY_BOUND_HOLDS) {
        EXPECT_LE(afterLast.outsideLargestKiB - afterSecond.outsideLargestKiB,
                  MEMORY_GROWTH_LIMIT_KIB);
        EXPECT_LT(largestTotal, TOURNAMENT_LIMIT_KIB);
    }

    send("END");
    const std::optional<ExitStatus> status = engine().waitExit(REPLY_TIMEOUT);
    ASSERT_TRUE(status.has_value()) << "the engine did not exit on END";
    EXPECT_TRUE(status->exited && status->code == 0)
        << "exit " << status->code << ", signal " << status->signal;
}

} // namespace
} // namespace kestrelon::test
