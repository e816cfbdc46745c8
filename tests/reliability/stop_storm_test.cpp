// Move requests cut short by YXSTOP after a random delay, hundreds of them in
// one process: the stop may land before the think thread has begun, during
// the threat searches, between iterations or deep inside one. Each request
// must be answered exactly once with a free point, no stop may leave the
// engine hanging, and the engine must go on accepting commands.
//
// The opponent is a second engine process at a tiny turn limit, so that the
// games are real ones, with few positions that are already decided (where the
// engine answers before any stop could reach it).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "reliability/game_board.h"
#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

using Clock = std::chrono::steady_clock;

// Requests whose search the stop really interrupted; those answered before
// the stop was sent do not count.
constexpr int INTERRUPTED_REQUESTS = 500;
constexpr int MAX_STOP_DELAY_MS = 50;
// Without a stop the engine under test would think for half an hour (the
// start-up limits): its answers come from the stops.
constexpr milliseconds REPLY_TIMEOUT{10000};
constexpr int ENGINE_MOVES_PER_GAME = 40;
// The partner thinks about 10 ms or 300 nodes a move: quick, and strong
// enough to keep the games going.
constexpr int SPARRING_TURN_MS = 110;
constexpr int SPARRING_NODES = 300;
constexpr int RULES[] = {0, 1, 4};
constexpr int BOARD_PERCENT = 10;

class StopStorm : public ::testing::Test {
  protected:
    void SetUp() override {
        for (EngineProcess* process : {&engine_, &sparring_}) {
            ASSERT_TRUE(process->started());
            ASSERT_TRUE(process->readLine(REPLY_TIMEOUT).has_value());
        }
    }

    static void send(EngineProcess& process, const std::string& line) {
        ASSERT_TRUE(process.send(line)) << "the engine stopped reading at: " << line << "\n"
                                        << transcriptTail(process);
    }

    void newGame(int game) {
        const int size = game % 2 == 0 ? 15 : 20;
        // Both clear their tables at the same time.
        for (EngineProcess* process : {&engine_, &sparring_})
            send(*process, "START " + std::to_string(size));
        for (EngineProcess* process : {&engine_, &sparring_}) {
            ASSERT_EQ(readAnswer(*process, REPLY_TIMEOUT), "OK") << transcriptTail(*process);
            send(*process, "INFO rule " + std::to_string(RULES[game % 3]));
        }
        send(sparring_, "INFO timeout_turn " + std::to_string(SPARRING_TURN_MS));
        send(sparring_, "INFO max_node " + std::to_string(SPARRING_NODES));
        board_.emplace(size);
    }

    // Reads an answer and plays it on the board; over when it makes five.
    void takeMove(EngineProcess& process, const std::optional<std::string>& line,
                  const std::string& request, bool& over) {
        ASSERT_TRUE(line.has_value()) << "no answer to " << request << "\n"
                                      << transcriptTail(process);
        const std::optional<Point> move = parseMove(*line);
        // A second answer to an earlier request would name a point already
        // taken, so this also holds every request to one answer.
        ASSERT_TRUE(move && board_->isFree(*move))
            << "answer " << *line << " to " << request << " is not a free point\n"
            << transcriptTail(process);
        over = board_->play(*move) || board_->full();
    }

    void sendBoard(bool engineFirst) {
        send(engine_, "BOARD");
        for (int i = 0; i < board_->stones(); ++i) {
            const bool own = (i % 2 == 0) == engineFirst;
            send(engine_, moveText(board_->moves()[i]) + (own ? ",1" : ",2"));
        }
        send(engine_, "DONE");
    }

    // The request is sent: wait, stop it, and take its one answer. A decided
    // position is answered before the delay is over; the stop is sent all the
    // same and must then be ignored.
    void stopAndAnswer(const std::string& request, bool& over) {
        const std::optional<std::string> early = readAnswer(engine_, milliseconds(delay_(random_)));
        send(engine_, "YXSTOP");
        const auto stopped = Clock::now();
        const std::optional<std::string> line = early ? early : readAnswer(engine_, REPLY_TIMEOUT);
        if (!early && line) {
            ++interrupted_;
            latencies_.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - stopped).count());
        }
        ++requests_;
        takeMove(engine_, line, request, over);
        if (HasFatalFailure()) return;
        // Still listening, and nothing else was pending before this reply.
        send(engine_, "ABOUT");
        const std::optional<std::string> about = readAnswer(engine_, REPLY_TIMEOUT);
        ASSERT_TRUE(about && about->rfind("name=\"Kestrelon\"", 0) == 0)
            << "after the answer to " << request << "\n"
            << transcriptTail(engine_);
    }

    // The engine under test gets the sparring partner's moves by TURN, now and
    // then the whole position by BOARD instead.
    void requestEngineMove(bool engineFirst, bool& over) {
        if (board_->stones() == 0) {
            send(engine_, "BEGIN");
            return stopAndAnswer("BEGIN", over);
        }
        const std::string turn = "TURN " + moveText(board_->moves().back());
        if (int(random_() % 100) < BOARD_PERCENT) {
            sendBoard(engineFirst);
            return stopAndAnswer("BOARD", over);
        }
        send(engine_, turn);
        stopAndAnswer(turn, over);
    }

    void requestSparringMove(bool& over) {
        const std::string request =
            board_->stones() == 0 ? "BEGIN" : "TURN " + moveText(board_->moves().back());
        send(sparring_, request);
        takeMove(sparring_, readAnswer(sparring_, REPLY_TIMEOUT), request, over);
    }

    void playGame(int game) {
        const bool engineFirst = (game / 2) % 2 == 0;
        bool over = false;
        if (!engineFirst) requestSparringMove(over);
        for (int moves = 0; !over && moves < ENGINE_MOVES_PER_GAME; ++moves) {
            if (HasFatalFailure() || interrupted_ >= INTERRUPTED_REQUESTS) return;
            requestEngineMove(engineFirst, over);
            if (!over && !HasFatalFailure()) requestSparringMove(over);
        }
    }

    EngineProcess engine_;
    EngineProcess sparring_;
    std::optional<GameBoard> board_;
    std::mt19937 random_{5002026};
    std::uniform_int_distribution<int> delay_{0, MAX_STOP_DELAY_MS};
    std::vector<double> latencies_;
    int requests_ = 0;
    int interrupted_ = 0;
};

TEST_F(StopStorm, EveryStoppedRequestIsAnsweredOnceWithAFreePoint) {
    int games = 0;
    for (; interrupted_ < INTERRUPTED_REQUESTS; ++games) {
        newGame(games);
        playGame(games);
        ASSERT_FALSE(HasFatalFailure()) << "in game " << games << ", request " << requests_;
    }
    EXPECT_TRUE(engine_.quietFor(milliseconds(300))) << transcriptTail(engine_);

    std::sort(latencies_.begin(), latencies_.end());
    std::printf("%d requests in %d games, %d of them interrupted; YXSTOP to answer: median %.1f "
                "ms, max %.1f ms\n",
                requests_, games, interrupted_, latencies_[latencies_.size() / 2],
                latencies_.back());

    send(engine_, "END");
    const std::optional<ExitStatus> status = engine_.waitExit(REPLY_TIMEOUT);
    ASSERT_TRUE(status.has_value()) << "the engine did not exit on END";
    EXPECT_TRUE(status->exited && status->code == 0)
        << "exit " << status->code << ", signal " << status->signal;
}

} // namespace
} // namespace kestrelon::test
