// The line shapes read from stone masks against the padded-line scans they
// stand for, on random lines of every length and rule.
#include "threat/vcf_lines.h"

#include <gtest/gtest.h>

#include <random>

#include "core/engine_state.h"
#include "eval/rules.h"
#include "support/board_text.h"
#include "threat/vcf.h"

namespace kestrelon {
namespace {

using test::Rule;

// One line held in two forms that must agree: cell p stands at line.cell[p + 2] and as bit p of a
// mask. A cell off the board has no bit in stones or empty, which is how the masks tell it from an
// empty one.
struct RandomLine {
    PaddedLine line;
    uint32_t stones[2] = {0, 0}; // black, white
    uint32_t empty = 0;
};

// A line of n cells: a stretch of OFF_BOARD at either end now and then (the
// ends of a diagonal), the rest black, white or empty, mostly one colour so
// that fours come up often.
RandomLine randomLine(std::mt19937& rng, int n) {
    RandomLine r;
    // lo is 0 to 3 and hi is n - 1 down to n - 4. With n = 5 the two can cross (lo 3, hi 1); the
    // line then has no cell on the board and all its masks are 0.
    const int lo = rng() % 4 == 0 ? int(rng() % 4) : 0;
    const int hi = rng() % 4 == 0 ? n - 1 - int(rng() % 4) : n - 1;
    const int mostly = rng() % 2 ? BLACK : WHITE;
    // The whole array is filled, not just n cells, so that the padding on both sides of the line
    // reads as off the board.
    for (int k = 0; k < PADDED_LINE_SIZE; ++k) r.line.cell[k] = OFF_BOARD;
    for (int p = 0; p < n; ++p) {
        int v = OFF_BOARD;
        if (p >= lo && p <= hi) {
            const unsigned roll = rng() % 10;
            // Of ten rolls, 0 to 4 give the main colour, 5 and 6 the other and 7 to 9 an empty
            // cell. The negation relies on BLACK and WHITE being opposite numbers.
            v = roll < 5 ? mostly : roll < 7 ? -mostly : EMPTY;
        }
        r.line.cell[p + 2] = v;
        if (v == BLACK || v == WHITE) r.stones[sideIndex(v)] |= 1u << p;
        if (v == EMPTY) r.empty |= 1u << p;
    }
    return r;
}

TEST(VcfLines, FivePointsFromMasksMatchTheLineScan) {
    std::mt19937 rng(7);
    int found = 0;
    for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju}) {
        test::setRule(rule);
        for (int round = 0; round < 20000; ++round) {
            // Lengths run from 5, the shortest line that can hold a five, to 20.
            const int n = 5 + int(rng() % 16);
            worker().windowSide = n;
            const RandomLine r = randomLine(rng, n);
            for (int p = 0; p < n; ++p) {
                const int v = r.line.cell[p + 2];
                if (v != BLACK && v != WHITE) continue;
                // Exactly five binds both colours under the exact rule but only black under renju,
                // so the flag depends on the stone's colour as well as on the rule.
                const bool strict = engine.exactFiveRule || (engine.renjuRule && v == BLACK);
                const int expected = lineFivePoints(r.line, p, n, ruleInForce());
                // The results are compared whole, so agreeing only on whether there is a five
                // point is not enough.
                ASSERT_EQ(maskLineFivePoints(r.stones[sideIndex(v)], r.empty, p, strict), expected)
                    << "n " << n << " position " << p;
                found += expected != 0;
            }
        }
    }
    // Two functions that both returned 0 throughout would agree on every line; this floor makes
    // sure real fours were compared.
    EXPECT_GT(found, 10000);
}

TEST(VcfLines, OpenFourCellsMatchTheOpenFourTest) {
    std::mt19937 rng(11);
    int found = 0;
    for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju}) {
        test::setRule(rule);
        for (int round = 0; round < 20000; ++round) {
            const int n = 5 + int(rng() % 16);
            worker().windowSide = n;
            RandomLine r = randomLine(rng, n);
            for (int v : {BLACK, WHITE}) {
                const bool strict = engine.exactFiveRule || (engine.renjuRule && v == BLACK);
                // The masks are read once per colour, before any trial stone. The trials below
                // change only the padded line, so r.stones and r.empty keep describing the
                // untouched position.
                const uint32_t cells = openFourCells(r.stones[sideIndex(v)], r.empty, strict);
                for (int p = 0; p < n; ++p) {
                    if (r.line.cell[p + 2] != EMPTY) {
                        // An occupied or off-board cell can't take a stone, so its bit must be
                        // clear.
                        ASSERT_EQ(cells >> p & 1, 0u);
                        continue;
                    }
                    r.line.cell[p + 2] = v;
                    const bool expected = isOpenFourAt(r.line, p);
                    // The cell is emptied again before the assertion, or the next p would be
                    // judged with an extra stone on the line.
                    r.line.cell[p + 2] = EMPTY;
                    ASSERT_EQ((cells >> p & 1) != 0, expected) << "n " << n << " position " << p;
                    found += expected;
                }
            }
        }
    }
    EXPECT_GT(found, 1000);
}

// Whether b holds every bit of a, and equals it where the rule lets every
// window of four give a five point (free-style).
void expectCovers(uint32_t b, uint32_t a, bool equal, int line) {
    // In the looser case b may hold extra bits but may not miss one: a = 0110 passes with b =
    // 1110, since a & ~b is 0, and fails with b = 0100.
    if (equal)
        EXPECT_EQ(b, a) << "line " << line;
    else
        EXPECT_EQ(a & ~b, 0u) << "line " << line;
}

// Every line record's masks after a full read, against their definitions on
// the padded lines of vcfLines.
TEST(VcfLines, ShapeMasksOfAWindowMatchTheirDefinitions) {
    std::mt19937 rng(3);
    for (int round = 0; round < 300; ++round) {
        test::setRule(Rule(round % 3));
        const bool free = engine.exactFiveRule == 0 && engine.renjuRule == 0;
        const int n = 5 + int(rng() % 16);
        std::vector<std::string> rows(n, std::string(n, '.'));
        for (auto& row : rows)
            for (char& c : row) c = ".XXOO"[rng() % 5];
        test::setWindow(rows);
        buildLineBoard(worker().vcfLines);
        readVcfLineMasks();
        for (int line = 0; line < LINE_RECORDS; ++line) {
            PaddedLine padded;
            copyLine(worker().vcfLines, line, n, padded);
            // Records past this side's lines hold nothing of the window.
            const int index = line < 40 ? line % 20 : line < 79 ? line - 40 : line - 79;
            // Straight lines come in groups of 20 records and diagonals in groups of 39; a window
            // of side n uses the first n and 2n - 1 of each. For n = 9, record 28 (index 8) is
            // used and 29 is not; record 56 (index 16) is used and 57 is not.
            const bool used = index <= (line < 40 ? n - 1 : 2 * n - 2);
            uint32_t inside = 0;
            for (int p = 0; used && p < n; ++p)
                if (padded.cell[p + 2] != OFF_BOARD) inside |= 1u << p;
            ASSERT_EQ(worker().vcfMasks.inside[line], inside) << "line " << line;
            for (int v : {BLACK, WHITE}) {
                const int i = sideIndex(v);
                uint32_t stones = 0, fiveStones = 0, fiveMakers = 0, openMakers = 0;
                // An unused record has inside == 0, so the loop is skipped and the expected masks
                // stay 0: such records must be empty too.
                for (int p = 0; p < n && inside != 0; ++p) {
                    int& cell = padded.cell[p + 2];
                    if (cell == v) {
                        stones |= 1u << p;
                        if (lineFivePoints(padded, p, n, ruleInForce()) != 0) fiveStones |= 1u << p;
                    } else if (cell == EMPTY) {
                        // The trial stone goes into the local copy through the reference, so the
                        // worker's lines stay as they were read.
                        cell = v;
                        if (lineFivePoints(padded, p, n, ruleInForce()) != 0) fiveMakers |= 1u << p;
                        if (isOpenFourAt(padded, p)) openMakers |= 1u << p;
                        cell = EMPTY;
                    }
                }
                ASSERT_EQ(worker().vcfMasks.stones[i][line], stones) << "line " << line;
                // The check below lets fourStones be wider than its definition outside free-style;
                // even then it may mark only cells that hold a stone of this colour.
                EXPECT_EQ(worker().vcfMasks.fourStones[i][line] & ~stones, 0u) << "line " << line;
                expectCovers(worker().vcfMasks.fourStones[i][line], fiveStones, free, line);
                expectCovers(worker().vcfMasks.fourMakers[i][line], fiveMakers, free, line);
                // Unlike the two masks above, this one must match exactly under every rule.
                EXPECT_EQ(worker().vcfMasks.openFourMakers[i][line], openMakers) << "line " << line;
                // One bit per record over two 64-bit words: record 70 is bit 6 of word 1. The bit
                // must be set exactly when the record's mask is nonzero, so a stale bit fails as
                // well as a missing one.
                const auto marked = [&](const uint64_t(&lines)[2]) {
                    return (lines[line >> 6] >> (line & 63) & 1) != 0;
                };
                EXPECT_EQ(marked(worker().vcfMasks.fourStoneLines[i]),
                          worker().vcfMasks.fourStones[i][line] != 0);
                EXPECT_EQ(marked(worker().vcfMasks.fourMakerLines[i]),
                          worker().vcfMasks.fourMakers[i][line] != 0);
                EXPECT_EQ(marked(worker().vcfMasks.openFourMakerLines[i]),
                          worker().vcfMasks.openFourMakers[i][line] != 0);
            }
        }
    }
}

// The forbidden-point filter never rules out a point that forbiddenKind
// forbids, and does rule out most of the others.
TEST(VcfLines, OnlyPointsThatMayBeForbiddenAreForbidden) {
    std::mt19937 rng(5);
    test::setRule(Rule::Renju);
    int forbidden = 0, passed = 0, tried = 0;
    for (int round = 0; round < 400; ++round) {
        const int n = 9 + int(rng() % 12);
        std::vector<std::string> rows(n, std::string(n, '.'));
        const unsigned density = 2 + rng() % 4; // one point in density holds a stone
        for (auto& row : rows)
            for (char& c : row)
                if (rng() % density == 0) c = rng() % 3 ? 'X' : 'O';
        test::setWindow(rows);
        buildLineBoard(worker().vcfLines);
        readVcfLineMasks();
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                if (worker().vcfLines.cell[x][y] != EMPTY) continue;
                // The filter is asked while the point is still empty, the position the masks were
                // read from.
                const bool may = mayBeForbidden(x, y);
                setLineStone(worker().vcfLines, x, y, BLACK, n);
                const int kind = forbiddenKind(worker().vcfLines, x, y, n, ruleInForce());
                // The stone is taken back before the next point, so that each one is judged on the
                // same position.
                setLineStone(worker().vcfLines, x, y, EMPTY, n);
                // Only this direction is required: a point may pass the filter and turn out to be
                // allowed. Such points are merely counted.
                if (kind != 0) {
                    ASSERT_TRUE(may) << "(" << x << "," << y << ") kind " << kind;
                }
                forbidden += kind != 0;
                passed += may;
                ++tried;
            }
    }
    EXPECT_GT(forbidden, 500);
    // Without this bound, a filter that let every point through would meet the assertion above.
    EXPECT_LT(passed, tried / 2);
}

} // namespace
} // namespace kestrelon
