#include "think/balance.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrelon {
namespace {

TEST(Balance, TheValueClosestToTheBiasWinsAndTheFirstOfEqualOnes) {
    // Values as the K-best list holds them, best first.
    const std::vector<ValuedPoint> list = {{1, 1, 120}, {2, 2, 35},   {3, 3, 10},
                                           {4, 4, -10}, {5, 5, -400}, {6, 6, -19000}};
    const struct {
        int bias;
        int expected;
    } cases[] = {
        {0, 2},      // 10 and -10 are as close: the first, the higher value
        {-8, 3},     // -10 is closer than 10
        {30, 1},     // 35
        {20000, 0},  // beyond every value: the best
        {-20000, 5}, // below every value: the worst
        {-300, 4},   // -400 (100 away) beats -10 (290 away)
        {78, 0},     // 120 is 42 away, 35 is 43
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bias);
        EXPECT_EQ(closestToBias(list.data(), int(list.size()), c.bias), c.expected);
    }
    const ValuedPoint one[] = {{7, 7, 500}};
    EXPECT_EQ(closestToBias(one, 1, 0), 0);
}

} // namespace
} // namespace kestrelon
