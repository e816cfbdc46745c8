// The vector helpers against their meaning, cell by cell. The vector forms
// narrow 32-bit lanes to bytes with saturating packs, so the inputs include
// the values where a careless narrowing goes wrong: those that saturate,
// those whose low byte or low half is 1 or 0, and the extremes.
#include "core/simd.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

namespace kestrelon::test {
namespace {

constexpr int32_t AWKWARD[] = {
    0,         1,     -1,      2,       -2,          127,        128,      -128,   -129,  255,
    256,       257,   0x101,   0x10001, 32767,       32768,      -32768,   -32769, 65536, 65537,
    0x1000000, 0x100, INT_MAX, INT_MIN, INT_MIN + 1, 0x7F7F7F7F, -0x10000, 1024};

// Rows of 20 cells drawn from the awkward values and from board values, with
// runs of equal cells, so that both equal and differing neighbours occur.
struct Rows {
    int32_t a[20];
    int32_t b[20];
};

Rows drawRows(std::mt19937& random) {
    Rows rows{};
    std::uniform_int_distribution<int> pick(0, int(std::size(AWKWARD)) - 1);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int i = 0; i < 20; ++i) {
        rows.a[i] = coin(random) == 0 ? AWKWARD[pick(random)] : coin(random) - 2;
        // b equals a in about half the cells, and differs by one bit in some.
        switch (coin(random)) {
        case 0:
        case 1:
            rows.b[i] = rows.a[i];
            break;
        case 2:
            rows.b[i] = rows.a[i] ^ int32_t(1u << (random() % 32));
            break;
        default:
            rows.b[i] = AWKWARD[pick(random)];
        }
    }
    return rows;
}

TEST(VectorHelpers, EqualBitsMarkExactlyTheEqualCells) {
    std::mt19937 random(17);
    for (int round = 0; round < 2000; ++round) {
        const Rows rows = drawRows(random);
        uint32_t expected16 = 0, expected4 = 0;
        for (int i = 0; i < 16; ++i) expected16 |= uint32_t(rows.a[i] == rows.b[i]) << i;
        for (int i = 0; i < 4; ++i) expected4 |= uint32_t(rows.a[16 + i] == rows.b[16 + i]) << i;
        ASSERT_EQ(equalBits16(rows.a, rows.b), expected16) << "round " << round;
        ASSERT_EQ(equalBits4(rows.a + 16, rows.b + 16), expected4) << "round " << round;
    }
}

TEST(VectorHelpers, SignedCellsFindOnesAndNegativesOfEveryValue) {
    // Each awkward value in every position of a row of otherwise empty cells,
    // then among random neighbours.
    for (int32_t value : AWKWARD)
        for (int at = 0; at < 16; ++at) {
            int32_t cells[16] = {};
            cells[at] = value;
            const SignedCells found = signedCells16(cells);
            EXPECT_EQ(found.ones, value == 1 ? 1u << at : 0u) << value << " at " << at;
            EXPECT_EQ(found.negatives, value < 0 ? 1u << at : 0u) << value << " at " << at;
            if (at < 4) {
                const SignedCells short4 = signedCells4(cells);
                EXPECT_EQ(short4.ones, value == 1 ? 1u << at : 0u) << value << " at " << at;
                EXPECT_EQ(short4.negatives, value < 0 ? 1u << at : 0u) << value << " at " << at;
            }
        }
    std::mt19937 random(29);
    for (int round = 0; round < 2000; ++round) {
        const Rows rows = drawRows(random);
        uint32_t ones = 0, negatives = 0;
        for (int i = 0; i < 16; ++i) {
            ones |= uint32_t(rows.a[i] == 1) << i;
            negatives |= uint32_t(rows.a[i] < 0) << i;
        }
        const SignedCells found = signedCells16(rows.a);
        ASSERT_EQ(found.ones, ones) << "round " << round;
        ASSERT_EQ(found.negatives, negatives) << "round " << round;
    }
}

TEST(VectorHelpers, LanesCompareCombineAndMaskAsScalars) {
    std::mt19937 random(41);
    for (int round = 0; round < 2000; ++round) {
        const Rows rows = drawRows(random);
        const Int4 a = loadInt4(rows.a + round % 16), b = loadInt4(rows.b + round % 16);
        const int32_t* pa = rows.a + round % 16;
        const int32_t* pb = rows.b + round % 16;
        uint32_t equal = 0, greater = 0, signs = 0;
        for (int i = 0; i < 4; ++i) {
            equal |= uint32_t(pa[i] == pb[i]) << i;
            greater |= uint32_t(pa[i] > pb[i]) << i;
            signs |= uint32_t(pa[i] < 0) << i;
        }
        ASSERT_EQ(laneMask(a == b), equal) << "round " << round;
        ASSERT_EQ(laneMask(a > b), greater) << "round " << round;
        ASSERT_EQ(laneMask(a), signs) << "round " << round;

        const Int4 top = maxInt4(a, b), both = a & b, either = a | b;
        int32_t stored[4];
        storeInt4(stored, top);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(top[i], pa[i] > pb[i] ? pa[i] : pb[i]) << "round " << round;
            ASSERT_EQ(stored[i], top[i]);
            ASSERT_EQ(both[i], pa[i] & pb[i]);
            ASSERT_EQ(either[i], pa[i] | pb[i]);
        }
    }
}

TEST(VectorHelpers, LanesAreBuiltInOrder) {
    const Int4 built = makeInt4(4, -3, INT_MIN, INT_MAX);
    const Int4 same = splatInt4(-7);
    const int32_t expected[4] = {4, -3, INT_MIN, INT_MAX};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(built[i], expected[i]);
        EXPECT_EQ(same[i], -7);
    }
    EXPECT_EQ(laneMask(built == loadInt4(expected)), 0xFu);
}

} // namespace
} // namespace kestrelon::test
