// Two engine processes play each other under each rule at a small turn limit,
// each with the search its setup names (the classic or the selective one),
// refereed here: every answer must be a free point on the board, and under
// renju black must not play a forbidden point unless white threatened a win by
// fours that the point was the only defence to.
#include <gtest/gtest.h>

#include <string>

#include "core/engine_state.h"
#include "core/line_board.h"
#include "eval/rules.h"
#include "support/engine_process.h"
#include "threat/vcf.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds REPLY_TIMEOUT{20000};

struct GameSetup {
    const char* name;
    int boardSize;
    int rule;          // the INFO rule value
    int threads = 1;   // INFO thread_num
    int blackMode = 0; // the INFO search_mode values of the two engines
    int whiteMode = 0;
};

void PrintTo(const GameSetup& setup, std::ostream* os) {
    *os << setup.name;
}

class Referee {
  public:
    Referee(int size, int rule) : size_(size) {
        engine.exactFiveRule = rule == 1;
        engine.renjuRule = rule == 4;
        engine.computeVcf = 1;
        worker().windowSide = size;
        worker().windowStones = 0;
        for (auto& column : worker().windowBoard)
            for (int& cell : column) cell = EMPTY;
    }

    bool isFree(int x, int y) const {
        return x >= 0 && y >= 0 && x < size_ && y < size_ && worker().windowBoard[x][y] == EMPTY;
    }

    int toMove() const { return worker().windowStones % 2 == 0 ? BLACK : WHITE; }

    // Under renju: is (x, y) forbidden to black, and did white threaten a win
    // by fours before it (the one case where the engine may have to play it)?
    bool forbiddenWithoutExcuse(int x, int y) {
        if (!engine.renjuRule || toMove() != BLACK) return false;
        LineBoard lines;
        buildLineBoard(lines);
        if (forbiddenKind(lines, x, y, worker().windowSide, ruleInForce()) == FORBID_NONE)
            return false;
        engine.stopRequest.store(STOP_NONE);
        worker().searchAborted.store(false);
        return !vcfSearch(true, WHITE, 7).isWin();
    }

    // Plays the move; true when it completes a five under the rule in force.
    bool play(int x, int y) {
        worker().windowBoard[x][y] = toMove();
        ++worker().windowStones;
        LineBoard lines;
        buildLineBoard(lines);
        return hasFive(lines, x, y, worker().windowSide, ruleInForce());
    }

    bool full() const { return worker().windowStones == size_ * size_; }

  private:
    int size_;
};

void startEngine(EngineProcess& process, const GameSetup& setup, int searchMode) {
    ASSERT_TRUE(process.started());
    ASSERT_TRUE(process.readLine(REPLY_TIMEOUT).has_value());
    ASSERT_TRUE(process.send("START " + std::to_string(setup.boardSize)));
    ASSERT_EQ(process.readLine(REPLY_TIMEOUT), "OK");
    for (std::string info :
         {"INFO rule " + std::to_string(setup.rule), std::string("INFO timeout_turn 300"),
          std::string("INFO timeout_match 100000000"),
          "INFO thread_num " + std::to_string(setup.threads),
          "INFO search_mode " + std::to_string(searchMode)})
        ASSERT_TRUE(process.send(info));
}

class WholeGame : public ::testing::TestWithParam<GameSetup> {};

TEST_P(WholeGame, EveryAnswerIsLegalUntilTheGameEnds) {
    const GameSetup setup = GetParam();
    EngineProcess black, white;
    startEngine(black, setup, setup.blackMode);
    startEngine(white, setup, setup.whiteMode);
    Referee referee(setup.boardSize, setup.rule);

    ASSERT_TRUE(black.send("BEGIN"));
    EngineProcess* mover = &black;
    EngineProcess* other = &white;
    for (int ply = 0; ply < setup.boardSize * setup.boardSize; ++ply) {
        std::optional<std::string> answer = mover->readReply(REPLY_TIMEOUT);
        ASSERT_TRUE(answer.has_value()) << "ply " << ply << "\n" << mover->transcript();
        int x = -1, y = -1;
        ASSERT_EQ(std::sscanf(answer->c_str(), "%d,%d", &x, &y), 2) << *answer;
        ASSERT_TRUE(referee.isFree(x, y)) << "ply " << ply << ": " << *answer << "\n"
                                          << mover->transcript();
        ASSERT_FALSE(referee.forbiddenWithoutExcuse(x, y))
            << "black played a forbidden point " << *answer << " at ply " << ply;
        if (referee.play(x, y) || referee.full()) return;
        ASSERT_TRUE(other->send("TURN " + std::to_string(x) + "," + std::to_string(y)));
        std::swap(mover, other);
    }
    FAIL() << "the board filled without the game ending";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WholeGame,
    ::testing::Values(GameSetup{"free15", 15, 0}, GameSetup{"exact15", 15, 1},
                      GameSetup{"renju15", 15, 4}, GameSetup{"free20", 20, 0},
                      GameSetup{"free15FourThreads", 15, 0, 4},
                      GameSetup{"renju15FourThreads", 15, 4, 4},
                      GameSetup{"free15_selective", 15, 0, 1, 1, 1},
                      GameSetup{"exact15_selective_black", 15, 1, 1, 1, 0},
                      GameSetup{"renju15_selective_black", 15, 4, 1, 1, 0},
                      GameSetup{"renju15_selective_white", 15, 4, 1, 0, 1},
                      GameSetup{"renju15_selective_four_threads", 15, 4, 4, 1, 1}),
    [](const ::testing::TestParamInfo<GameSetup>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrelon::test
