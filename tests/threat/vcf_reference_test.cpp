// The threat search against a plain transcription of it: the same deepening,
// memo and node step written the slow and obvious way (whole-window scans on a
// line board of its own, the neighbour offsets tried one by one, an ordered
// map for the memo). On many random positions both must answer the same code
// and end with the same memo entries, which pins the search node for node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_state.h"
#include "support/board_text.h"
#include "support/threat_setup.h"
#include "threat/vcf.h"
#include "threat/vcf_lines.h"
#include "threat/vcf_positions.h"

namespace kestrelon {
namespace {

using test::Rule;

struct Reference {
    LineBoard lines;
    std::u16string moves;
    std::map<std::u16string, int32_t> memo;
    int complete = 0;
    int stones = 0; // trial stones on the board, back to 0 whenever a node returns
};

Reference ref;

constexpr int NEIGHBOURS[16][2] = {{-2, -2}, {-1, -1}, {2, 2},  {1, 1}, {-2, 2}, {-1, 1},
                                   {2, -2},  {1, -1},  {2, 0},  {1, 0}, {0, 2},  {0, 1},
                                   {-2, 0},  {-1, 0},  {0, -2}, {0, -1}};

int refSearch(int isRoot, int side, int depth);

void put(int x, int y, int v) {
    setLineStone(ref.lines, x, y, v, worker().windowSide);
    ref.stones += v == EMPTY ? -1 : 1;
}

bool qualifies(int x, int y, int side) {
    const int n = worker().windowSide;
    if (ref.lines.cell[x][y] != EMPTY) return false;
    for (const auto& d : NEIGHBOURS) {
        const int nx = x + d[0], ny = y + d[1];
        if (nx >= 0 && nx < n && ny >= 0 && ny < n && ref.lines.cell[nx][ny] == side) return true;
    }
    return false;
}

// With the attacker's stone at (x, y): the four, its forced block and the
// search one level deeper.
bool refFourWins(int side, int f, int x, int y) {
    const int n = worker().windowSide;
    const int q = fivePointsThrough(ref.lines, x, y);
    if (q == 0 || forbiddenKind(ref.lines, x, y, n, ruleInForce()) != 0) return false;
    const int block = q & 0xFFFF;
    put(block % n, block / n, -side);
    bool win = forbiddenKind(ref.lines, block % n, block / n, n, ruleInForce()) != 0;
    if (!win) {
        ref.moves.push_back(char16_t(y * n + x + n));
        ref.moves.push_back(char16_t(block + n));
        win = refSearch(0, side, f - 1) < n * n;
        ref.moves.resize(ref.moves.size() - 2);
    }
    put(block % n, block / n, EMPTY);
    return win;
}

bool refOpenFour(int x, int y) {
    return makesOpenFour(ref.lines, x, y) &&
           forbiddenKind(ref.lines, x, y, worker().windowSide, ruleInForce()) == 0;
}

int refNode(int side, int f) {
    const int n = worker().windowSide;
    const int e = fivePoints(ref.lines, side);
    if (e != 0) return e & 0xFFFF;
    const int g = fivePoints(ref.lines, -side);
    if (g >= FIVE_POINT_SEVERAL) return -1;
    if (g != 0) {
        const int p = g & 0xFFFF, x = p % n, y = p / n;
        put(x, y, side);
        const bool win = refOpenFour(x, y) || refFourWins(side, f, x, y);
        put(x, y, EMPTY);
        return win ? p : -1;
    }
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (!qualifies(x, y, side)) continue;
            put(x, y, side);
            const bool win = refOpenFour(x, y);
            put(x, y, EMPTY);
            if (win) return y * n + x;
        }
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            if (!qualifies(x, y, side)) continue;
            put(x, y, side);
            const bool win = refFourWins(side, f, x, y);
            put(x, y, EMPTY);
            if (win) return y * n + x;
        }
    return -1;
}

std::u16string refKey(const std::u16string& s) {
    std::u16string key = s;
    for (std::size_t parity = 0; parity < 2; ++parity) {
        std::vector<char16_t> units;
        for (std::size_t i = parity; i < key.size(); i += 2) units.push_back(key[i]);
        std::sort(units.begin(), units.end());
        for (std::size_t i = parity, j = 0; i < key.size(); i += 2, ++j) key[i] = units[j];
    }
    return key;
}

int refSearch(int isRoot, int side, int depth) {
    const int n = worker().windowSide;
    int f = depth;
    if (isRoot) {
        f = depth == 8 ? 5 : std::min(depth, 4);
        if (f <= 0) {
            ref.complete = 0;
            return n * n + 1;
        }
        ref.memo.clear();
        const int r = refSearch(1, side, f - 1);
        if (r < n * n) return r;
        if (ref.complete) return n * n;
        ref.complete = 1;
        ref.moves.clear();
        buildLineBoard(ref.lines);
    } else if (f <= 0) {
        ref.complete = 0;
        return n * n + 1;
    }
    const std::u16string key = refKey(ref.moves);
    const auto found = ref.memo.find(key);
    if (found != ref.memo.end()) {
        if ((found->second & 0xFFFF) <= n * n) return found->second & 0xFFFF;
        if ((found->second >> 16) == f) return n * n + 1;
    }
    const int m = refNode(side, f);
    const int code = m >= 0 ? m : ref.complete ? n * n : n * n + 1;
    ref.memo[key] = int32_t((f << 16) | code);
    return code;
}

std::map<std::u16string, int32_t> engineMemo() {
    std::map<std::u16string, int32_t> memo;
    for (uint32_t i = 0; i < worker().vcfMemo.size(); ++i)
        EXPECT_TRUE(memo.emplace(worker().vcfMemo.key(i), worker().vcfMemo.value(i)).second)
            << "a key stored twice";
    return memo;
}

// Sets the window; true when neither side has a five point on it.
bool withoutFivePoints(const std::vector<std::string>& rows) {
    test::setWindow(rows);
    LineBoard board;
    buildLineBoard(board);
    return fivePoints(board, BLACK) == 0 && fivePoints(board, WHITE) == 0;
}

// A random window with no five point for either side, so that the searches
// have to play fours to find anything: stones drawn over a central square, with
// a density of its own per window so that sparse and crowded positions both
// come up.
void randomWindow(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (;;) {
        const double density = 0.1 + 0.35 * unit(rng);
        const int margin = int(rng() % 3);
        std::vector<std::string> rows(n, std::string(n, '.'));
        for (int y = margin; y < n - margin; ++y)
            for (int x = margin; x < n - margin; ++x)
                if (unit(rng) < density) rows[y][x] = unit(rng) < 0.5 ? 'X' : 'O';
        if (withoutFivePoints(rows)) return;
    }
}

// The crowded middle game with a few points changed at random: deep trees.
void perturbedCrowdedWindow(std::mt19937& rng) {
    for (;;) {
        std::vector<std::string> rows = test::CROWDED_MIDDLE_GAME;
        const int changes = 1 + int(rng() % 8);
        for (int i = 0; i < changes; ++i) rows[rng() % 15][rng() % 15] = ".XO"[rng() % 3];
        if (withoutFivePoints(rows)) return;
    }
}

TEST(VcfReference, RandomPositionsGiveTheSameCodeAndMemo) {
    std::mt19937 rng(20240611);
    const int sides[] = {9, 12, 15, 15, 15, 20};
    const Rule rules[] = {Rule::Free, Rule::Exact, Rule::Renju};
    const int depths[] = {8, 7, 3};
    int wins = 0, total = 0;
    for (int round = 0; round < 400; ++round) {
        const Rule rule = rules[round % 3];
        test::setRule(rule);
        if (round % 4 == 3)
            perturbedCrowdedWindow(rng);
        else
            randomWindow(rng, sides[rng() % 6]);
        engine.computeVcf = 1;
        engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
        worker().searchAborted.store(false, std::memory_order_relaxed);
        const int n = worker().windowSide;
        for (int side : {BLACK, WHITE}) {
            const int depth = depths[rng() % 3];
            const int expected = refSearch(1, side, depth);
            const int stones = worker().windowStones;
            // The reference answers with the memo's codes.
            const int r = vcfSearch(true, side, depth).memoCode(n);
            ASSERT_EQ(r, expected) << "round " << round << " side " << side << " depth " << depth;
            ASSERT_EQ(engineMemo(), ref.memo) << "round " << round << " side " << side;
            ASSERT_EQ(worker().vcfComplete, ref.complete) << "round " << round;
            ASSERT_EQ(worker().windowStones, stones);
            ASSERT_EQ(ref.stones, 0);
            ASSERT_TRUE(worker().vcfMoveString.empty());
            ASSERT_TRUE(test::vcfLinesShowWindow());
            wins += r < n * n;
            ++total;
        }
    }
    // The positions must exercise both outcomes, or the comparison says little.
    EXPECT_GT(wins, total / 10);
    EXPECT_LT(wins, total - total / 10);
}

// The masks the node step starts from, against a fresh read of vcfLines.
void expectMasksReadAfresh() {
    const VcfLineMasks kept = worker().vcfMasks;
    readVcfLineMasks();
    const auto same = [](const auto& a, const auto& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    EXPECT_TRUE(same(kept.stones, worker().vcfMasks.stones));
    EXPECT_TRUE(same(kept.inside, worker().vcfMasks.inside));
    EXPECT_TRUE(same(kept.fourStones, worker().vcfMasks.fourStones));
    EXPECT_TRUE(same(kept.fourMakers, worker().vcfMasks.fourMakers));
    EXPECT_TRUE(same(kept.openFourMakers, worker().vcfMasks.openFourMakers));
    EXPECT_TRUE(same(kept.fourStoneLines, worker().vcfMasks.fourStoneLines));
    EXPECT_TRUE(same(kept.fourMakerLines, worker().vcfMasks.fourMakerLines));
    EXPECT_TRUE(same(kept.openFourMakerLines, worker().vcfMasks.openFourMakerLines));
    EXPECT_TRUE(same(kept.strict, worker().vcfMasks.strict));
}

// Entry calls one after another on windows a few points apart, the way the
// root defence filter asks them, with now and then a change of rule, a window
// of another side or a stray write into vcfLines and the masks.
TEST(VcfReference, WindowsAFewPointsApartGiveTheSameCodeAndMemo) {
    std::mt19937 rng(77);
    test::setRule(Rule::Renju);
    perturbedCrowdedWindow(rng);
    for (int step = 0; step < 300; ++step) {
        const int n = worker().windowSide;
        const unsigned roll = rng() % 20;
        if (roll == 0) test::setRule(Rule(rng() % 3));
        if (roll == 1) randomWindow(rng, 9 + int(rng() % 12));
        if (roll == 2) worker().vcfLines.cell[rng() % n][rng() % n] = 77;
        if (roll == 3) worker().vcfMasks.stones[0][rng() % n] ^= 1;
        if (roll > 3) {
            std::vector<std::string> rows = test::windowRows();
            const int changes = 1 + int(rng() % 3);
            for (int i = 0; i < changes; ++i) rows[rng() % n][rng() % n] = ".XO"[rng() % 3];
            if (!withoutFivePoints(rows)) continue;
        }
        engine.computeVcf = 1;
        engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
        worker().searchAborted.store(false, std::memory_order_relaxed);
        const int side = rng() % 2 ? BLACK : WHITE;
        const int depth = rng() % 2 ? 8 : 7;
        const int expected = refSearch(1, side, depth);
        ASSERT_EQ(vcfSearch(true, side, depth).memoCode(worker().windowSide), expected)
            << "step " << step;
        ASSERT_EQ(engineMemo(), ref.memo) << "step " << step;
        ASSERT_TRUE(test::vcfLinesShowWindow()) << "step " << step;
        expectMasksReadAfresh();
    }
}

// The root copy that entry calls keep between them, spoilt behind their
// back: an entry call on the same window trusts it, and after the caches are
// cleared the next one builds the root afresh and answers as the reference.
TEST(VcfReference, ClearedCachesBuildTheRootAfresh) {
    std::mt19937 rng(4242);
    test::setRule(Rule::Free);
    perturbedCrowdedWindow(rng);
    const auto search = [] {
        engine.computeVcf = 1;
        engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
        worker().searchAborted.store(false, std::memory_order_relaxed);
        return vcfSearch(true, BLACK, 8).memoCode(worker().windowSide);
    };
    const int expected = refSearch(1, BLACK, 8);
    ASSERT_EQ(search(), expected);
    ASSERT_TRUE(test::vcfLinesShowWindow());

    // Every empty cell of the copy's columns turned into a white stone.
    const int n = worker().windowSide;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (worker().windowBoard[x][y] == EMPTY) worker().vcfRoot.lines.cell[x][y] = WHITE;
    search();
    ASSERT_FALSE(test::vcfLinesShowWindow()) << "the copy was not used";

    clearSearchCaches();
    EXPECT_EQ(search(), expected);
    EXPECT_EQ(engineMemo(), ref.memo);
    EXPECT_TRUE(test::vcfLinesShowWindow());
}

} // namespace
} // namespace kestrelon
