#include "eval/patterns.h"

#include <gtest/gtest.h>

#include <string>

#include "support/board_text.h"

namespace kestrelon {
namespace {

using test::Rule;

int situationBase(int u, int w) {
    return (1 << u) * ((1 << w) + 62);
}

// A padded line from a drawing of the N cells ('X' black, 'O' white, '.' empty);
// every cell beyond the N drawn ones is OFF_BOARD.
PaddedLine paddedLine(const std::string& cells) {
    PaddedLine line;
    for (int& c : line.cell) c = OFF_BOARD;
    for (size_t p = 0; p < cells.size(); ++p)
        line.cell[p + 2] = cells[p] == 'X' ? BLACK : cells[p] == 'O' ? WHITE : EMPTY;
    return line;
}

int lineCodeOf(Rule rule, const std::string& cells, int k) {
    return lineCodeAt(paddedLine(cells), k, test::gameRule(rule));
}

int code(int cls, int subCount) {
    return cls * 65536 + subCount;
}

TEST(PatternTable, ClassCountsOfBothSubTables) {
    // Index 0 .. 12 the classes 0 .. 9, 10 with sub-count 1, 10 with sub-count 2;
    // then 11, 12, 13.
    constexpr int expected[2][15] = {
        {49, 9, 30, 126, 127, 92, 42, 653, 479, 139, 996, 190, 396, 641, 0},
        {524, 9, 51, 240, 156, 64, 16, 848, 288, 48, 888, 68, 128, 320, 321},
    };
    for (int t = 0; t < 2; ++t) {
        int counts[15] = {};
        for (int i = 0; i < PATTERN_SUBTABLE_SIZE; ++i) {
            const uint8_t b = patternEntry(PATTERN_INDEX_BASE + t * PATTERN_SUBTABLE_SIZE + i);
            const int cls = b >> 4;
            const int sub = b & 0xF;
            if (cls == CLASS_FOUR) {
                ASSERT_TRUE(sub == 1 || sub == 2) << "index " << i;
                ++counts[sub == 1 ? 10 : 11];
            } else {
                ASSERT_EQ(sub, cls == CLASS_DEAD ? 0 : 1) << "index " << i;
                ++counts[cls <= 9 ? cls : cls + 1];
            }
        }
        for (int c = 0; c < 15; ++c) EXPECT_EQ(counts[c], expected[t][c]) << "table " << t;
    }
}

TEST(PatternTable, TellingEntries) {
    struct Entry {
        const char* situation;
        int u, w, marks, index;
        uint8_t free, exact;
    };
    const Entry entries[] = {
        {".....X.....", 5, 5, 0, 3008, 0x21, 0x21},  {".....Xxxx..", 5, 5, 28, 3036, 0xB1, 0xB1},
        {".....Xxxxx.", 5, 5, 30, 3038, 0xC1, 0xC1}, {"....xXxxxx.", 5, 5, 62, 3070, 0xC1, 0xD1},
        {".....Xxxx|", 5, 3, 7, 2247, 0xA1, 0xA1},   {"...x.Xxx.x.", 5, 5, 90, 3098, 0xA2, 0xA2},
        {".....Xxx...", 5, 5, 24, 3032, 0x91, 0x91}, {".....X.xx..", 5, 5, 12, 3020, 0x81, 0x81},
    };
    for (const Entry& e : entries) {
        ASSERT_EQ(situationBase(e.u, e.w) + e.marks, e.index) << e.situation;
        EXPECT_EQ(patternEntry(e.index), e.free) << e.situation;
        EXPECT_EQ(patternEntry(e.index + PATTERN_SUBTABLE_SIZE), e.exact) << e.situation;
    }
}

TEST(PatternTable, SubTablesCoverEveryIndexOnce) {
    int owner[PATTERN_SUBTABLE_SIZE + PATTERN_INDEX_BASE] = {};
    for (int u = 0; u <= 5; ++u)
        for (int w = 0; w <= 5; ++w)
            for (int marks = 0; marks < (1 << (u + w)); ++marks)
                ++owner[situationBase(u, w) + marks];
    for (int i = PATTERN_INDEX_BASE; i < PATTERN_INDEX_BASE + PATTERN_SUBTABLE_SIZE; ++i)
        EXPECT_EQ(owner[i], 1) << i;
}

TEST(PatternTable, MirrorSymmetric) {
    for (int t = 0; t < 2; ++t)
        for (int u = 0; u <= 5; ++u)
            for (int w = 0; w <= 5; ++w)
                for (int marks = 0; marks < (1 << (u + w)); ++marks) {
                    int mirrored = 0;
                    for (int b = 0; b < u + w; ++b)
                        mirrored |= ((marks >> b) & 1) << (u + w - 1 - b);
                    const int offset = t * PATTERN_SUBTABLE_SIZE;
                    ASSERT_EQ(patternEntry(offset + situationBase(u, w) + marks),
                              patternEntry(offset + situationBase(w, u) + mirrored))
                        << "t " << t << " u " << u << " w " << w << " marks " << marks;
                }
}

TEST(PatternTable, ExactTableOnlyOneOpensTowardAnOverline) {
    // |..X...xx: in the free table six counts as five, so the point already
    // holds a blocked two; in the exact table six is useless, the rule would give
    // a blocked one, and the addition lifts it to an open one.
    EXPECT_EQ(patternEntry(situationBase(2, 5) + 0b0000011), 0x31);
    EXPECT_EQ(patternEntry(PATTERN_SUBTABLE_SIZE + situationBase(2, 5) + 0b0000011), 0x21);
}

TEST(LineCodeAt, SubTableFollowsSideAndRule) {
    // Six in a row: a five in the free table, an overline in the exact one.
    struct Case {
        Rule rule;
        const char* line;
        int cls;
    };
    const Case cases[] = {
        {Rule::Free, ".XXXXXX.", CLASS_FIVE},      {Rule::Free, ".OOOOOO.", CLASS_FIVE},
        {Rule::Exact, ".XXXXXX.", CLASS_OVERLINE}, {Rule::Exact, ".OOOOOO.", CLASS_OVERLINE},
        {Rule::Renju, ".XXXXXX.", CLASS_OVERLINE}, {Rule::Renju, ".OOOOOO.", CLASS_FIVE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lineCodeOf(c.rule, c.line, 3), code(c.cls, 1))
            << c.line << " rule " << int(c.rule);
    }
}

TEST(LineCodeAt, FiveAndSixInBothTables) {
    EXPECT_EQ(lineCodeOf(Rule::Free, "OXXXXXO", 1), code(CLASS_FIVE, 1));
    EXPECT_EQ(lineCodeOf(Rule::Free, "XXXXXX", 5), code(CLASS_FIVE, 1));
    EXPECT_EQ(lineCodeOf(Rule::Free, "..XXXXXXX..", 4), code(CLASS_FIVE, 1));
    EXPECT_EQ(lineCodeOf(Rule::Exact, "OXXXXXO", 1), code(CLASS_FIVE, 1));
    EXPECT_EQ(lineCodeOf(Rule::Exact, "XXXXXX", 5), code(CLASS_OVERLINE, 1));
    EXPECT_EQ(lineCodeOf(Rule::Exact, "..XXXXXXX..", 4), code(CLASS_OVERLINE, 1));
}

TEST(LineCodeAt, SpanShorterThanFiveIsDead) {
    EXPECT_EQ(lineCodeOf(Rule::Free, "OXXXO", 2), 0);  // blocked both sides
    EXPECT_EQ(lineCodeOf(Rule::Free, "XXX.", 0), 0);   // window edge: a line of four cells
    EXPECT_EQ(lineCodeOf(Rule::Free, "O.X..O", 2), 0); // four cells between white stones
    EXPECT_EQ(lineCodeOf(Rule::Free, "O.X...O", 2), code(CLASS_ONE_BLOCKED, 1)); // five: alive
    EXPECT_EQ(lineCodeOf(Rule::Exact, "XO.OOX", 3), 0);
}

TEST(LineCodeAt, EmptyOrOffBoardCellHasNoCode) {
    PaddedLine line = paddedLine("..XX..");
    EXPECT_EQ(lineCodeAt(line, 1, test::gameRule(Rule::Free)), 0);
    EXPECT_EQ(lineCodeAt(line, -1, test::gameRule(Rule::Free)), 0);
    EXPECT_EQ(lineCodeAt(line, 6, test::gameRule(Rule::Free)), 0);
}

TEST(LineCodeAt, GappedThreeBetweenOwnStones) {
    // x.XXX.x: both gaps make five; in the exact table an own stone just beyond
    // an outer stone turns that gap's five into an overline.
    EXPECT_EQ(lineCodeOf(Rule::Free, "X.XXX.X", 3), code(CLASS_FOUR, 2));
    EXPECT_EQ(lineCodeOf(Rule::Free, "XX.XXX.X", 4), code(CLASS_FOUR, 2));
    EXPECT_EQ(lineCodeOf(Rule::Free, "XX.XXX.XX", 4), code(CLASS_FOUR, 2));
    EXPECT_EQ(lineCodeOf(Rule::Exact, "X.XXX.X", 3), code(CLASS_FOUR, 2));
    EXPECT_EQ(lineCodeOf(Rule::Exact, "XX.XXX.X", 4), code(CLASS_FOUR, 1));
    EXPECT_EQ(lineCodeOf(Rule::Exact, "XX.XXX.XX", 4), 0);
}

TEST(LineCodeAt, CellsBeyondTheFifthAreNotRead) {
    for (const char* line : {".....XXXX..X", ".....XXXX..O", "X.....XXXX.."}) {
        const int k = line[0] == 'X' ? 6 : 5;
        EXPECT_EQ(lineCodeOf(Rule::Exact, line, k), code(CLASS_OPEN_FOUR, 1)) << line;
    }
}

TEST(LineCodeAt, MatchesTheIndexEncoding) {
    // O..X.X[X]X.X..O, point at 6, both scans run their full five cells.
    // L holds k-1 in its lowest bit (cells 5,4,3,2,1 = 1,0,1,0,0: 0b00101) and R
    // holds k+1 in its highest (cells 7..11 = 1,0,1,0,0: 0b10100).
    const int index = situationBase(5, 5) + (0b00101 << 5 | 0b10100);
    const int expected = (patternEntry(index) >> 4) * 65536 + (patternEntry(index) & 0xF);
    EXPECT_EQ(lineCodeOf(Rule::Free, "O..X.XXX.X..O", 6), expected);
    EXPECT_EQ(expected, code(CLASS_FOUR, 2));
    const int exact = index + PATTERN_SUBTABLE_SIZE;
    EXPECT_EQ(lineCodeOf(Rule::Exact, "O..X.XXX.X..O", 6),
              (patternEntry(exact) >> 4) * 65536 + (patternEntry(exact) & 0xF));
}

TEST(ComboIndex, FollowsTheTriangleFormula) {
    EXPECT_EQ(comboIndex[0][0], 1);
    EXPECT_EQ(comboIndex[1][0], 2);
    EXPECT_EQ(comboIndex[1][1], 3);
    EXPECT_EQ(comboIndex[2][0], 4);
    EXPECT_EQ(comboIndex[12][11], 90);
    EXPECT_EQ(comboIndex[12][12], 91);
    for (int i = 0; i < 13; ++i)
        for (int j = 0; j < 13; ++j)
            EXPECT_EQ(comboIndex[i][j], j <= i ? i * (i + 1) / 2 + j + 1 : 0);
}

} // namespace
} // namespace kestrelon
