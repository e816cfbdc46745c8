/*
 * Runs INFO and KVLBEST lines, and the setting function behind the rule key, against the one
 * global engine state and reads the fields back. Most tests walk a table: put the fields into a
 * known state, apply one line, compare. Nothing restores the engine afterwards, so each test first
 * sets the fields it relies on and must not count on what an earlier one left. Three of the tables
 * also capture the output, because these commands must change state without writing a reply.
 */
#include "protocol/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

#include "core/engine_state.h"
#include "protocol/loop.h"
#include "text_files.h"

namespace kestrelon {
namespace {

using test::CapturedOutput;

// Every setting INFO or KVLBEST may write, to see that nothing else moved.
auto settings() {
    // make_tuple copies the values, so a snapshot taken before a command stays as it was while the
    // command writes to the engine. A tuple of references would compare the engine with itself and
    // always match.
    return std::make_tuple(engine.timeLeft, engine.timeoutTurn, engine.staticWindow,
                           engine.computeVcf, engine.maxNode, engine.exactFiveRule,
                           engine.renjuRule, engine.multiBestCount, engine.boardSize,
                           engine.maxDepth, engine.showDetail, engine.hashSizeBytes,
                           engine.maxMemoryBytes, engine.tableBucketMask);
}

// The values differ from every result the table of accepted INFO lines expects, so a command that
// wrote nothing cannot pass there. The hash and memory fields are not reset.
void setDistinctSettings() {
    engine.timeLeft = 1111;
    engine.timeoutTurn = 2222;
    engine.staticWindow = 7;
    engine.computeVcf = 8;
    engine.maxNode = 9999;
    engine.exactFiveRule = 1;
    engine.renjuRule = 1;
    engine.multiBestCount = 5;
    engine.boardSize = 15;
    engine.maxDepth = 33;
    engine.showDetail = 1;
}

TEST(InfoCommand, WritesEachKeyWithItsSubstitutes) {
    const struct {
        const char* line;
        // A lambda without captures converts to this pointer only if it returns exactly int64_t,
        // hence the casts on the narrower fields.
        int64_t (*read)();
        // Static keeps the signed remainder by 2: -3 gives -1, 4 gives 0, and 2^64 is first held
        // at INT64_MAX, which is odd, so 1. Compute_vcf keeps the low 32 bits: 4294967297 is 2^32
        // + 1 and gives 1.
        int64_t expected;
    } cases[] = {
        {"INFO timeout_turn 5000", [] { return engine.timeoutTurn; }, 5000},
        {"INFO timeout_turn 0", [] { return engine.timeoutTurn; }, 200},
        {"INFO timeout_turn -5", [] { return engine.timeoutTurn; }, -5},
        {"INFO timeout_match 180000", [] { return engine.timeLeft; }, 180000},
        {"INFO timeout_match 0", [] { return engine.timeLeft; }, 99999999},
        {"INFO time_left 60000", [] { return engine.timeLeft; }, 60000},
        {"INFO time_left 0", [] { return engine.timeLeft; }, 0},
        {"INFO static -3", [] { return int64_t(engine.staticWindow); }, -1},
        {"INFO static 3", [] { return int64_t(engine.staticWindow); }, 1},
        {"INFO static 4", [] { return int64_t(engine.staticWindow); }, 0},
        {"INFO max_node 123456789012", [] { return engine.maxNode; }, 123456789012},
        {"INFO max_node 0", [] { return engine.maxNode; }, 0},
        {"INFO compute_vcf 0", [] { return int64_t(engine.computeVcf); }, 0},
        {"INFO compute_vcf 4294967297", [] { return int64_t(engine.computeVcf); }, 1},
        {"INFO compute_vcf 4294967295", [] { return int64_t(engine.computeVcf); }, -1},
        {"INFO    time_left \t 42\r", [] { return engine.timeLeft; }, 42},
        // At the ends of the 64-bit range and beyond them: held at the end.
        {"INFO time_left 9223372036854775807", [] { return engine.timeLeft; }, INT64_MAX},
        {"INFO time_left 9223372036854775808", [] { return engine.timeLeft; }, INT64_MAX},
        {"INFO max_node 99999999999999999999999", [] { return engine.maxNode; }, INT64_MAX},
        {"INFO time_left -9223372036854775808", [] { return engine.timeLeft; }, INT64_MIN},
        {"INFO timeout_turn -9223372036854775809", [] { return engine.timeoutTurn; }, INT64_MIN},
        {"INFO time_left -18446744073709551616", [] { return engine.timeLeft; }, INT64_MIN},
        {"INFO static 18446744073709551616", [] { return int64_t(engine.staticWindow); }, 1},
        {"INFO max_node +77", [] { return engine.maxNode; }, 77},
        // Below 0 is no limit too, as board programs send it.
        {"INFO max_node -1", [] { return engine.maxNode; }, 0},
        {"INFO max_node -9223372036854775808", [] { return engine.maxNode; }, 0},
        {"INFO max_depth 12", [] { return engine.maxDepth; }, 12},
        {"INFO max_depth -1", [] { return engine.maxDepth; }, 0},
        {"INFO show_detail 0", [] { return int64_t(engine.showDetail); }, 0},
    };
    CapturedOutput output;
    for (const auto& c : cases) {
        // Reset for each case: two neighbouring max_node lines both expect 0, and the second would
        // pass on the first one's result.
        setDistinctSettings();
        infoCommand(c.line);
        EXPECT_EQ(c.read(), c.expected) << c.line;
    }
    EXPECT_EQ(output.text(), "");
}

TEST(InfoCommand, ShowDetailTakesAnyNonzeroValueAsOn) {
    for (const char* line : {"INFO show_detail 3", "INFO show_detail -2", "INFO show_detail 1"}) {
        // Starting from 0 shows that the line wrote the 1; -2 must be stored as 1, not as itself.
        engine.showDetail = 0;
        infoCommand(line);
        EXPECT_EQ(engine.showDetail, 1) << line;
    }
}

TEST(InfoCommand, TimeoutMatchAndTimeLeftShareOneField) {
    setDistinctSettings();
    infoCommand("INFO timeout_match 0");
    // The line before stored the substitute 99999999 for 0; the later line wins whichever key it
    // uses.
    infoCommand("INFO time_left 1400");
    EXPECT_EQ(engine.timeLeft, 1400);
    infoCommand("INFO timeout_match 600000");
    EXPECT_EQ(engine.timeLeft, 600000);
}

// Bit 1 is exact five; bit 4, and bit 2 as the Yixin boards send it, renju;
// both at once change nothing.
TEST(InfoCommand, RuleLooksOnlyAtTheExactFiveAndRenjuBits) {
    // The starting flags matter when both rules are asked for: 3 is 1 + 2 and keeps whatever was
    // set, as do 5, 7 and -1, which has all bits set. Higher bits are ignored, so 8 clears both
    // flags and 9 acts as 1.
    const struct {
        int64_t value;
        int exactBefore, renjuBefore;
        int exactAfter, renjuAfter;
    } cases[] = {
        {0, 1, 1, 0, 0},  {1, 0, 1, 1, 0},  {4, 1, 0, 0, 1}, {2, 1, 0, 0, 1}, {2, 0, 0, 0, 1},
        {6, 1, 0, 0, 1},  {3, 0, 0, 0, 0},  {3, 1, 0, 1, 0}, {8, 1, 1, 0, 0}, {9, 0, 1, 1, 0},
        {5, 1, 0, 1, 0},  {5, 0, 1, 0, 1},  {5, 0, 0, 0, 0}, {7, 1, 0, 1, 0}, {-1, 0, 1, 0, 1},
        {12, 1, 0, 0, 1}, {10, 1, 0, 0, 1},
    };
    for (const auto& c : cases) {
        engine.exactFiveRule = c.exactBefore;
        engine.renjuRule = c.renjuBefore;
        applySetting("rule", c.value);
        EXPECT_EQ(engine.exactFiveRule, c.exactAfter) << "rule " << c.value;
        EXPECT_EQ(engine.renjuRule, c.renjuAfter) << "rule " << c.value;
    }
}

TEST(InfoCommand, IgnoredKeysAndUnreadableValuesChangeNothing) {
    // A number must be readable to its end: 12ms is not taken as 12, nor 0x10 as 0. Keys must
    // match whole, so neither timeout nor timeout_turnx reaches timeout_turn.
    const char* lines[] = {
        "INFO max_memory 8e7",
        "INFO hash_size 1.5",
        "INFO time_increment 0",
        "INFO caution_factor 1",
        "INFO pondering 1",
        "INFO vcthread 1",
        "INFO nbestsym 1",
        "INFO usedatabase 1",
        "INFO game_type 1",
        "INFO evaluate 1",
        "INFO folder /tmp/games",
        "INFO folder 3",
        "INFO TIMEOUT_TURN 5",
        "INFO timeout_turnx 5",
        "INFO timeout 5",
        "INFO timeout_turn",
        "INFO timeout_turn abc",
        "INFO rule x1",
        "INFO static -",
        "INFO timeout_turn 5000.5",
        "INFO timeout_turn 1e3",
        "INFO max_node 0x10",
        "INFO max_node 12ms",
        "INFO time_left --5",
        "INFO",
        "INFO 5",
    };
    CapturedOutput output;
    for (const char* line : lines) {
        setDistinctSettings();
        // Compared with a snapshot, not constants, since some fields in it keep whatever value
        // they had.
        const auto before = settings();
        infoCommand(line);
        EXPECT_EQ(settings(), before) << line;
    }
    EXPECT_EQ(output.text(), "");
}

TEST(InfoCommand, WordMatchesInAnyCaseButKeysOnlyAsWritten) {
    setDistinctSettings();
    // Goes through the dispatcher, which has to recognise the command word before the key is
    // looked at.
    EXPECT_EQ(dispatchLine("info timeout_turn 5000", nullptr), LoopStep::Continue);
    EXPECT_EQ(engine.timeoutTurn, 5000);
    // A different number from the first line, so a key matched in any case would show as 7000.
    dispatchLine("Info Timeout_turn 7000", nullptr);
    EXPECT_EQ(engine.timeoutTurn, 5000);
}

TEST(KvlbestCommand, StoresTheCountWithinTheListCapacity) {
    // Counts are held to 0 through 400 before they are narrowed to int: 4294967299 is 2^32 + 3 and
    // gives 400, where narrowing first would give 3.
    const struct {
        const char* line;
        int expected;
    } cases[] = {
        {"KVLBEST 3", 3},
        {"KVLBEST 0", 0},
        {"KVLBEST -1", 0},
        {"KVLBEST 400", 400},
        {"KVLBEST 401", 400},
        {"KVLBEST 2147483647", 400},
        {"KVLBEST", 5},
        {"KVLBEST x", 5},
        {"KVLBEST 12\r", 12},
        {"KVLBEST 4294967299", 400},
        {"KVLBEST -99999999999999999999", 0},
        {"KVLBEST 3.5", 5},
        {"KVLBEST 2e2", 5},
    };
    CapturedOutput output;
    for (const auto& c : cases) {
        // No readable line in the table yields 5, so a 5 afterwards means the count was left
        // alone.
        engine.multiBestCount = 5;
        kvlbestCommand(c.line);
        EXPECT_EQ(engine.multiBestCount, c.expected) << c.line;
    }
    EXPECT_EQ(output.text(), "");
}

} // namespace
} // namespace kestrelon
