#include "protocol/loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

#include "core/engine_state.h"
#include "core/random.h"
#include "text_files.h"

namespace kestrelon {
namespace {

using test::CapturedOutput;
using test::LinesFile;

// Everything a command could change while the engine thinks.
auto observable() {
    return std::make_tuple(std::vector<int>(engine.gameMoves, engine.gameMoves + engine.moveCount),
                           engine.boardSize, engine.timeoutTurn, engine.multiBestCount,
                           engine.exactFiveRule, engine.renjuRule);
}

// Pretends a think thread is running, and ends the pretence on every path.
class WhileThinking : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.boardSize = 15;
        engine.moveCount = 0;
        engine.gameMoves[engine.moveCount++] = 147;
        engine.stopRequest.store(STOP_NONE);
        engine.thinking.store(1);
    }
    void TearDown() override {
        engine.thinking.store(0);
        engine.stopRequest.store(STOP_NONE);
    }
};

TEST_F(WhileThinking, EveryLineButYxstopIsDropped) {
    CapturedOutput output;
    LinesFile input("7,7,1\nDONE\n");
    const auto before = observable();
    for (const char* line :
         {"TURN 7,8", "START 20", "RESTART", "TAKEBACK", "BEGIN", "BOARD", "INFO timeout_turn 5",
          "KVLBEST 3", "ABOUT", "END", "end", "RECTSTART 9,9", "YXSHOWFORBID"})
        EXPECT_EQ(dispatchLine(line, input.get()), LoopStep::Continue) << line;
    EXPECT_EQ(observable(), before);
    EXPECT_EQ(output.text(), "");
    EXPECT_EQ(input.rest(), "7,7,1\nDONE\n"); // BOARD read none of its list
    EXPECT_EQ(engine.stopRequest.load(), STOP_NONE);
}

TEST_F(WhileThinking, YxstopAsksTheSearchToStop) {
    CapturedOutput output;
    dispatchLine("  yxstop\r", nullptr);
    EXPECT_EQ(engine.stopRequest.load(), STOP_ASKED);
    EXPECT_EQ(output.text(), "");
}

TEST_F(WhileThinking, YxstopNeverLowersTheTimersEnd) {
    // The search entry waits for the timer's 2; turning it back into a 1
    // would leave that wait without end.
    engine.stopRequest.store(STOP_TIMER_ENDED);
    dispatchLine("YXSTOP", nullptr);
    EXPECT_EQ(engine.stopRequest.load(), STOP_TIMER_ENDED);
}

TEST(CommandLoop, YxstopWhileIdleIsNoCommand) {
    engine.thinking.store(0);
    engine.stopRequest.store(STOP_NONE);
    CapturedOutput output;
    EXPECT_EQ(dispatchLine("YXSTOP", nullptr), LoopStep::Continue);
    EXPECT_EQ(engine.stopRequest.load(), STOP_NONE);
    EXPECT_EQ(output.text(), "");
}

TEST(CommandLoop, EndMatchesOnlyTheWholeWord) {
    engine.thinking.store(0);
    for (const char* line : {"END", "end", " End \r", "END now"})
        EXPECT_EQ(dispatchLine(line, nullptr), LoopStep::Exit) << line;
    for (const char* line : {"ENDS", "ENDGAME", "", "  ", "\r", "X END"})
        EXPECT_EQ(dispatchLine(line, nullptr), LoopStep::Continue) << line;
}

TEST(CommandLoop, EndOfInputInsideABoardListEndsTheLoop) {
    engine.thinking.store(0);
    engine.boardSize = 15;
    LinesFile input("7,7,1\n");
    EXPECT_EQ(dispatchLine("BOARD", input.get()), LoopStep::Exit);
}

TEST(CommandLoop, SeedsItsGeneratorAndAnnouncesItself) {
    engine.thinking.store(0);
    CapturedOutput output;
    LinesFile input("about\nEND\nABOUT\n");
    EXPECT_EQ(runCommandLoop(input.get()), 0);
    EXPECT_EQ(output.text(),
              "MESSAGE Kestrelon 5.1.2 is ready.\n"
              "name=\"Kestrelon\", version=\"5.1.2\", author=\"Kestrelon developers\", "
              "country=\"-\", email=\"-\", www=\"-\"\n");
    EXPECT_EQ(input.rest(), "ABOUT\n");
    // Nothing in that input drew from the generator: the next draw is the
    // first one after the seed.
    EXPECT_EQ(randomDraw(), 26698);
}

TEST(CommandLoop, EndOfInputEndsTheLoopWithStatusZero) {
    engine.thinking.store(0);
    CapturedOutput output;
    LinesFile input("ABOUT");
    EXPECT_EQ(runCommandLoop(input.get()), 0);
    EXPECT_NE(output.text().find("www=\"-\"\n"), std::string::npos);
}

// An answer being written when END (or the end of the input) is read: the
// loop waits for the line before the process may end, whichever way it ends.
TEST(CommandLoop, DoesNotEndWhileAnAnswerLineIsBeingWritten) {
    for (const char* text : {"END\n", ""}) {
        engine.thinking.store(0);
        engine.answerInFlight.store(true);
        CapturedOutput output;
        LinesFile input(text);
        std::atomic<bool> ended{false};
        std::thread loop([&] {
            runCommandLoop(input.get());
            ended.store(true);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(ended.load()) << "input \"" << text << "\"";
        engine.answerInFlight.store(false);
        loop.join();
        EXPECT_TRUE(ended.load());
    }
}

} // namespace
} // namespace kestrelon
