// Time limits at the ends of the 64-bit range, as a confused or hostile
// manager may send them. A limit at or below zero leaves no time: the move
// must come at once. The budget once wrapped round below the most negative
// value, and a search meant to take no time ran without end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/engine_state.h"
#include "reliability/game_board.h"
#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds REPLY_TIMEOUT{10000};

struct LimitCase {
    int64_t timeLeft;
    int64_t timeoutTurn;
    int64_t base15;
    int64_t base7;
};

TEST(TimeBudget, NeverWrapsRoundAtTheEndsOfTheRange) {
    const LimitCase cases[] = {
        {30000000, INT64_MIN, INT64_MIN, INT64_MIN},
        {30000000, INT64_MIN + 99, INT64_MIN, INT64_MIN},
        {30000000, INT64_MIN + 101, INT64_MIN + 1, INT64_MIN + 1},
        {INT64_MIN, INT64_MAX, INT64_MIN / 15 - 100, INT64_MIN / 7 - 100},
        {INT64_MAX, INT64_MAX, INT64_MAX / 15 - 100, INT64_MAX / 7 - 100},
    };
    for (const LimitCase& c : cases) {
        engine.timeLeft = c.timeLeft;
        engine.timeoutTurn = c.timeoutTurn;
        EXPECT_EQ(base15(), c.base15) << c.timeLeft << " " << c.timeoutTurn;
        EXPECT_EQ(base7(), c.base7) << c.timeLeft << " " << c.timeoutTurn;
    }
    engine.timeLeft = engine.timeoutTurn = 30000000;
}

struct ProtocolLimits {
    const char* timeoutTurn;
    const char* timeLimitKey;
    const char* timeLimit;
};

constexpr ProtocolLimits PROTOCOL_LIMITS[] = {
    {"-9223372036854775808", "time_left", "30000000"},
    {"-9223372036854775709", "time_left", "30000000"},
    {"-1", "time_left", "30000000"},
    {"9223372036854775807", "time_left", "-9223372036854775808"},
    {"9223372036854775807", "timeout_match", "-9223372036854775808"},
    {"9223372036854775807", "time_left", "0"},
};

// One process takes every case in turn, each a move request in an open game
// that a budget wrapped round to centuries would never finish. Both searches
// take their share of the budget in their own way, so each is run (under the
// sanitizers an overflow in either share fails the test).
class ExtremeLimits : public ::testing::TestWithParam<const char*> {};

TEST_P(ExtremeLimits, LeaveNoTimeAndTheMoveComesAtOnce) {
    EngineProcess process;
    ASSERT_TRUE(process.started());
    ASSERT_TRUE(process.readLine(REPLY_TIMEOUT).has_value());
    ASSERT_TRUE(process.send("START 15"));
    ASSERT_EQ(readAnswer(process, REPLY_TIMEOUT), "OK");
    ASSERT_TRUE(process.send(std::string("INFO search_mode ") + GetParam()));
    GameBoard board(15);
    std::mt19937 random(7);
    for (const ProtocolLimits& limits : PROTOCOL_LIMITS) {
        SCOPED_TRACE(std::string(limits.timeoutTurn) + " " + limits.timeLimitKey + " " +
                     limits.timeLimit);
        ASSERT_TRUE(process.send(std::string("INFO timeout_turn ") + limits.timeoutTurn));
        ASSERT_TRUE(
            process.send(std::string("INFO ") + limits.timeLimitKey + " " + limits.timeLimit));
        const Point opponent = *board.randomMove(random);
        board.play(opponent);
        ASSERT_TRUE(process.send("TURN " + moveText(opponent)));

        long long expected = 1;
        for (;;) {
            const std::optional<std::string> line = process.readLine(REPLY_TIMEOUT);
            ASSERT_TRUE(line.has_value()) << "no answer\n" << transcriptTail(process);
            if (std::sscanf(line->c_str(), "MESSAGE Expected time=%lldms", &expected) == 1)
                continue;
            if (line->rfind("MESSAGE ", 0) == 0) continue;
            const std::optional<Point> move = parseMove(*line);
            ASSERT_TRUE(move && board.isFree(*move)) << *line << "\n" << transcriptTail(process);
            board.play(*move);
            break;
        }
        EXPECT_LE(expected, 0) << transcriptTail(process);
    }
    ASSERT_TRUE(process.send("END"));
    const std::optional<ExitStatus> status = process.waitExit(REPLY_TIMEOUT);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 0);
}

INSTANTIATE_TEST_SUITE_P(BothSearches, ExtremeLimits, ::testing::Values("0", "1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == '0' ? "Classic" : "Selective");
                         });

} // namespace
} // namespace kestrelon::test
