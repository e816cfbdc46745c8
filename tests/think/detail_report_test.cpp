#include "think/detail_report.h"

#include <gtest/gtest.h>

#include <string>

#include "core/engine_state.h"
#include "search/tt.h"

namespace kestrelon {
namespace {

TEST(DetailReport, EvalWritesProvenValuesAsPliesToTheFive) {
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {20000, "+M1"}, {19998, "+M3"},     {15000, "+M5001"},  {14999, "14999"}, {0, "0"},
        {-35, "-35"},   {-14999, "-14999"}, {-15000, "-M5001"}, {-19999, "-M2"},
    };
    for (const auto& c : cases) {
        char text[24];
        evalText(c.value, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

TEST(DetailReport, WinRateIsEvenAtZeroSymmetricRisingAndCertainWhenProven) {
    EXPECT_DOUBLE_EQ(winRate(0), 0.5);
    EXPECT_EQ(winRate(PROVEN_SCORE), 1.0);
    EXPECT_EQ(winRate(WIN_SCORE), 1.0);
    EXPECT_EQ(winRate(-PROVEN_SCORE), 0.0);
    double previous = 0.0;
    for (int v = -300; v <= 300; v += 7) {
        const double w = winRate(v);
        EXPECT_GT(w, previous) << v;
        EXPECT_NEAR(w + winRate(-v), 1.0, 1e-12) << v;
        previous = w;
    }
    EXPECT_GT(winRate(int(WINRATE_SCALE)), 0.7);
    EXPECT_LT(winRate(int(WINRATE_SCALE)), 0.75);
}

// The principal line is read back from the table: the entries stored for the
// positions after each move of the line.
class PrincipalLine : public ::testing::Test {
  protected:
    void SetUp() override {
        initHashing();
        worker().windowSide = 15;
        worker().windowX0 = worker().windowY0 = 0;
        for (auto& column : worker().windowBoard)
            for (int& cell : column) cell = EMPTY;
        worker().windowBoard[7][7] = BLACK;
        worker().windowStones = 1;
        worker().positionHash = windowHash();
        engine.stopRequest.store(STOP_NONE);
    }

    // Stores `next` as the table's move for the position after `moves`.
    void storeAfter(std::initializer_list<int> moves, int next) {
        uint64_t hash = windowHash();
        int stones = worker().windowStones;
        for (int move : moves) hash ^= stoneKey(move, stones++ % 2);
        const uint64_t saved = worker().positionHash;
        worker().positionHash = hash;
        storeEntry(5, next, BOUND_EXACT, 3, 30);
        worker().positionHash = saved;
    }

    std::vector<int> lineOf(int rootMove, int capacity = 32) {
        int line[32];
        const int length = principalLine(rootMove, line, capacity);
        return std::vector<int>(line, line + length);
    }
};

constexpr int A = 8 * 15 + 8, B = 6 * 15 + 6, C = 9 * 15 + 5, STONE = 7 * 15 + 7;

TEST_F(PrincipalLine, FollowsTheStoredMoves) {
    storeAfter({A}, B);
    storeAfter({A, B}, C);
    EXPECT_EQ(lineOf(A), (std::vector<int>{A, B, C}));
    EXPECT_EQ(lineOf(A, 2), (std::vector<int>{A, B}));
    EXPECT_EQ(lineOf(B), (std::vector<int>{B})); // nothing stored after B alone
}

TEST_F(PrincipalLine, StopsAtAnOccupiedPointARepeatOrNoMove) {
    const struct {
        int third; // the table's move after A, B
        std::vector<int> expected;
    } cases[] = {
        {STONE, {A, B}},   // a stone of the window
        {A, {A, B}},       // a point of the line itself
        {-1, {A, B}},      // an entry without a move
        {15 * 15, {A, B}}, // off the window
    };
    for (const auto& c : cases) {
        SetUp();
        storeAfter({A}, B);
        storeAfter({A, B}, c.third);
        EXPECT_EQ(lineOf(A), c.expected) << c.third;
    }
}

} // namespace
} // namespace kestrelon
