#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/engine_state.h"
#include "core/output.h"
#include "think/think.h"

namespace kestrelon {
namespace {

// What the answer's writer saw of the engine while the line went out.
struct SeenWhileWriting {
    bool answerInFlight = false;
    int thinking = -1;
    std::string text;
};

ssize_t recordWrite(void* cookie, const char* bytes, size_t size) {
    SeenWhileWriting& seen = *static_cast<SeenWhileWriting*>(cookie);
    seen.answerInFlight = engine.answerInFlight.load();
    seen.thinking = engine.thinking.load();
    seen.text.append(bytes, size);
    return ssize_t(size);
}

// The engine is idle (so the manager's next command is taken) before the line
// is out, but marked as writing it until it is, so the process is not ended
// in between.
TEST(AnswerMove, TheLineGoesOutWhileIdleAndMarkedInFlight) {
    SeenWhileWriting seen;
    cookie_io_functions_t functions{};
    functions.write = recordWrite;
    std::FILE* recorder = fopencookie(&seen, "w", functions);
    ASSERT_NE(recorder, nullptr);
    std::FILE* saved = outputStream;
    outputStream = recorder;

    engine.boardSize = 15;
    engine.moveCount = 0;
    engine.thinking.store(1);
    answerMove(7, 8);

    outputStream = saved;
    std::fclose(recorder);
    EXPECT_EQ(seen.text, "7,8\n");
    EXPECT_TRUE(seen.answerInFlight);
    EXPECT_EQ(seen.thinking, 0);
    EXPECT_FALSE(engine.answerInFlight.load());
    ASSERT_EQ(engine.moveCount, 1);
    EXPECT_EQ(engine.gameMoves[0], moveCode(7, 8));
    engine.moveCount = 0;
}

} // namespace
} // namespace kestrelon
