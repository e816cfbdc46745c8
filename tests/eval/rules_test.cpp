/*
 * Checks the line scans and the board-level rule queries for fives, overlines, fours, threes and
 * forbidden points. Hand-written lines go through probedLine into a scan, random lines are
 * compared with slow definitions written here, and drawn boards go through setWindow and
 * buildLineBoard before a point is queried. The engine's own rule and window side are shared
 * global state, which many tests set to wrong values on purpose just before the call. The order is
 * therefore fixed: set the window, read its side, build the line board, and only then disturb the
 * settings. Board queries must also leave the LineBoard byte for byte as they found it.
 */
#include "eval/rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "support/board_text.h"
#include "support/line_text.h"

namespace kestrelon {
namespace {

using test::Rule;

const char* ruleName(Rule rule) {
    return rule == Rule::Free ? "free" : rule == Rule::Exact ? "exact" : "renju";
}

// Sets the engine's rule and window side to others than those a call is given
// (a rule that judges black or white differently, a side that cuts the lines
// short or runs past them), so that a function still reading the engine's
// settings gives itself away.
void setOtherSettings(Rule rule, int n) {
    // A renju case runs with the engine on free-style, and a free or exact case runs with it on
    // renju. Nothing is restored afterwards, so a test that needs the true side must read
    // windowSide before this call.
    test::setRule(rule == Rule::Renju ? Rule::Free : Rule::Renju);
    worker().windowSide = n == MAX_SIDE ? 5 : MAX_SIDE;
}

// The scans that judge black's renju shapes whatever the rule, in the shape of
// the others.
int fourCountScan(const PaddedLine& line, int k, int n, GameRule) {
    // The rule argument is dropped because lineFourCount takes none. The wrapper only gives it the
    // signature that expectScan accepts.
    return lineFourCount(line, k, n);
}
// Has the signature expectPoints wants; the rule a case names has no influence on the result.
int threePointsScan(const PaddedLine& line, int k, int n, GameRule) {
    return lineThreePoints(line, k, n);
}

// In the drawings a lower-case letter is the stone at the probed cell, '-' is an empty probed cell
// and '#' is a cell off the window. The letters X and O are black and white.
struct FlagCase {
    Rule rule;
    const char* line;
    int expected;
};

// Runs one scan returning a flag (as 0 or 1) or a count over a table of lines.
template <typename Result>
void expectScan(Result (*scan)(const PaddedLine&, int, int, GameRule),
                const std::vector<FlagCase>& cases) {
    // Result is deduced from the function pointer, so scans with different return types share this
    // loop. The cast to int lets one expected column hold both flags and counts.
    for (const FlagCase& c : cases) {
        const test::ProbedLine probed = test::probedLine(c.line);
        // The side comes from the drawing and is passed explicitly, while the engine is told
        // another one. A scan that used the engine's side would stop too early or run on past the
        // drawn cells.
        setOtherSettings(c.rule, probed.n);
        EXPECT_EQ(int(scan(probed.line, probed.k, probed.n, test::gameRule(c.rule))), c.expected)
            << ruleName(c.rule) << " " << c.line;
    }
}

// The text keeps the order of the points, so "5,0" and "0,5" are different results, and an empty
// string means that no point was reported.
struct PointCase {
    Rule rule;
    const char* line;
    const char* points; // as written by pointCodeText
};

void expectPoints(int (*scan)(const PaddedLine&, int, int, GameRule),
                  const std::vector<PointCase>& cases) {
    // Comparing text rather than the packed code makes a failure readable as cell positions and
    // still checks which point comes first.
    for (const PointCase& c : cases) {
        const test::ProbedLine probed = test::probedLine(c.line);
        setOtherSettings(c.rule, probed.n);
        EXPECT_EQ(
            test::pointCodeText(scan(probed.line, probed.k, probed.n, test::gameRule(c.rule))),
            c.points)
            << ruleName(c.rule) << " " << c.line;
    }
}

// The run through k decides. "..XXxXXX.." is a run of six: a win under free, no win under exact,
// and no win for black under renju, while the same shape in white wins under renju. In "XXXXX.x"
// the five stones end at cell 4 and k is cell 6, so the result is 0.
TEST(LineScans, Five) {
    expectScan(
        lineHasFive,
        {
            {Rule::Free, "xXXXX", 1}, // a line of five cells: one window
            {Rule::Exact, "xXXXX", 1},      {Rule::Renju, "xXXXX", 1},
            {Rule::Free, "XX-XX", 0}, // an empty probe
            {Rule::Free, "..-..", 0},       {Rule::Free, "..XXxXX..", 1},
            {Rule::Exact, "..XXxXX..", 1},  {Rule::Free, "..XXxXXX..", 1},
            {Rule::Exact, "..XXxXXX..", 0}, {Rule::Renju, "..XXxXXX..", 0},
            {Rule::Renju, "..OOoOOO..", 1}, // white may win with six
            {Rule::Exact, "..OOoOOO..", 0}, {Rule::Free, "XXXxXXX", 1},
            {Rule::Exact, "XXXxXXX", 0},    {Rule::Exact, "OXXxXXO", 1},
            {Rule::Renju, "OXXxXXO", 1},    {Rule::Free, ".xXXX.X", 0},
            {Rule::Exact, "#xXXXX#", 1}, // off-window cells are not own
            {Rule::Exact, "oOOOOX", 1},     {Rule::Free, "XXXXX.x", 0}, // a five that misses k
            {Rule::Free, "XXXX.x", 0},
        });
}

// Six or more in a row through k count only for black under renju. The same "XXXxXX" gives 0 under
// free and exact, because there the scan has no overline to report. "XXXXXX.x" gives 0 as well,
// since the row of six does not reach k.
TEST(LineScans, Overline) {
    expectScan(lineHasOverline, {
                                    {Rule::Renju, "XXXxXX", 1},
                                    {Rule::Exact, "XXXxXX", 0},
                                    {Rule::Free, "XXXxXX", 0},
                                    {Rule::Renju, "XXXxX.", 0},
                                    {Rule::Renju, "OOOoOO", 0}, // only black has overlines
                                    {Rule::Renju, "XXXXXXx", 1},
                                    {Rule::Renju, "xXXXXX", 1},
                                    {Rule::Renju, "#xXXXXX#", 1},
                                    {Rule::Renju, "XXXXXX.x", 0},
                                    {Rule::Renju, "XXXX.xX", 0},
                                    {Rule::Renju, "XXX-XX", 0},
                                });
}

// Counts the distinct fours through the stone at k. In "X.xXX.X" filling cell 1 gives cells 0 to 4
// and filling cell 5 gives cells 2 to 6, two exact fives, so the count is 2. In "X.XxX.XX" filling
// cell 5 joins cells 2 to 7 into six, which leaves only the left four.
TEST(LineScans, FourCount) {
    // Fours are counted under the exact-five condition whatever the rule.
    const Rule r = Rule::Renju;
    // For ".xXXX." both ends complete a five, but they use the same four stones, so the expected
    // count is 1 and not 2.
    expectScan(fourCountScan, {
                                  {r, ".xXXX.", 1}, // an open four is one four
                                  {r, "xXXX.", 1},
                                  {r, "OxXXX.", 1},
                                  {r, "OxXXXO", 0},
                                  {r, "#.xXXX#", 1},
                                  {r, "X.xXXX", 0}, // both completions make six
                                  {r, "xXXX.X", 0},
                                  {r, "XX.XxX.X", 1}, // the left completion makes six
                                  {r, "..xXX..", 0},
                                  {r, "-XXXX", 0}, // an empty probe
                                  {r, "....-....", 0},
                                  {r, "oOOO.", 0},
                                  // Two fours in one line sharing the stones around k.
                                  {r, "X.xXX.X", 2},
                                  {r, "X.XxX.X", 2},
                                  {r, "X.XXx.X", 2},
                                  {r, "x.XXX.X", 1},
                                  {r, "X.XXX.x", 1},
                                  {r, "X.XxX.XX", 1},
                                  {r, "XX.xX.XX", 2},
                                  {r, "XX.Xx.XX", 2},
                                  {r, "Xx.XX.XX", 1},
                                  {r, "XX.XX.xX", 1},
                                  {r, "XX.xX.XXX", 1},
                                  {r, "XXX.x.XXX", 2},
                                  {r, "XXx.X.XXX", 1},
                                  {r, "XXX.X.xXX", 1},
                                  {r, "XXX.x.XXXX", 1},
                                  {r, "..XXX.x.XXX..", 2},
                              });
}

// The result holds at most two cells that win through k, and it need not name all of them. In the
// free line "X.XxXX.X" both cell 1 and cell 6 make a row of six, yet only 1 is expected. The exact
// line "X.xXXX." gives 6, because cell 1 would join cells 0 to 5 into six while cell 6 makes cells
// 2 to 6 a five.
TEST(LineScans, FivePoints) {
    expectPoints(lineFivePoints,
                 {
                     // Open four: (right, left) when any five wins, (left, right) otherwise.
                     {Rule::Free, ".xXXX.", "5,0"},
                     {Rule::Exact, ".xXXX.", "0,5"},
                     {Rule::Renju, ".xXXX.", "0,5"},
                     {Rule::Renju, ".oOOO.", "5,0"},
                     {Rule::Exact, ".oOOO.", "0,5"},
                     // Completions that make six.
                     {Rule::Free, "X.xXXX", "1"},
                     {Rule::Exact, "X.xXXX", ""},
                     {Rule::Free, "xXXX.X", "4"},
                     {Rule::Exact, "xXXX.X", ""},
                     {Rule::Free, ".xXXX.X", "5,0"},
                     {Rule::Exact, ".xXXX.X", "0"},
                     {Rule::Exact, "..xXXX.X", "1"},
                     {Rule::Free, "X.xXXX.", "1"},
                     {Rule::Exact, "X.xXXX.", "6"},
                     // The first window decides even when a later one holds another point.
                     {Rule::Free, "X.XxXX.X", "1"},
                     // Two fours in one line.
                     {Rule::Free, "X.XxX.X", "5,1"},
                     {Rule::Exact, "X.XxX.X", "5,1"},
                     {Rule::Free, "x.XXX.X", "1"},
                     {Rule::Free, "X.XxX.XX", "5,1"},
                     {Rule::Exact, "X.XxX.XX", "1"},
                     {Rule::Renju, "X.XxX.XX", "1"},
                     {Rule::Renju, "O.OoO.OO", "5,1"},
                     {Rule::Free, "XX.xX.XX", "5,2"},
                     {Rule::Free, "Xx.XX.XX", "2"},
                     {Rule::Exact, "XX.xX.XXX", "2"},
                     {Rule::Free, "XXX.x.XXX", "5,3"},
                     {Rule::Free, "XXx.X.XXX", "3"},
                     {Rule::Free, "XXX.x.XXXX", "5,3"},
                     {Rule::Exact, "XXX.x.XXXX", "3"},
                     // Edges, blocks and non-fours.
                     {Rule::Free, "xXXX.", "4"},
                     {Rule::Free, "XX.xX", "2"},
                     {Rule::Free, "OxXXX.O", "5"},
                     {Rule::Free, ".xXXX#", "0"},
                     {Rule::Free, "XX-XX", ""},
                     {Rule::Free, ".....-.....", ""},
                     {Rule::Free, "..xXX..", ""},
                     {Rule::Free, "XXxXX", ""},
                 });
}

// A point is reported when a black stone there makes four in a row that can become exactly five at
// both ends. In "..xXX.." cell 5 gives stones 2 to 5 with ends 1 and 6, and cell 1 gives stones 1
// to 4 with ends 0 and 5. In "...xXX..X" cell 6 fails, because filling cell 7 would then join the
// stone at 8 and make six, so only cell 2 remains.
TEST(LineScans, ThreePoints) {
    const Rule r = Rule::Renju;
    // An open or blocked four is no three, so a line that already has four in a row through k
    // gives an empty string. White stones and an empty probe give an empty string too.
    expectPoints(threePointsScan,
                 {
                     {r, "..xXX..", "5,1"}, {r, "#..xXX..#", "6,2"},
                     {r, ".xXX..", "4"},    {r, "..xXX.", "1"},
                     {r, "...xXX..X", "2"}, {r, ".xXX.", ""}, // N = 5: no room for a straight four
                     {r, "O.xXX.O", ""},    {r, "X..xXX..X", ""},
                     {r, "...xXX.X", ""},   {r, "..xXX.X", ""},
                     {r, "..X.xX..", "3"},  {r, ".X.xX..", "2"},
                     {r, "..XX.x..", "4"},  {r, "X.X.xX..", ""},
                     {r, ".X.xX.X", ""},    {r, "x.XX..", ""},
                     {r, "..xXXX..", ""}, // a four, not a three
                     {r, "-.XXX..", ""},    {r, "...-...", ""},
                     {r, "..X-XX..", ""},   {r, "..oOO..", ""},
                 });
}

// ---------------------------------------------------------------------------
// Random lines against definitions written directly from the game's rules.

uint32_t nextRandom(uint32_t& state) {
    // The multiplication wraps modulo 2 to the power 32, which is well defined for unsigned
    // values. A fixed starting state therefore gives the same lines on each run, and a failure can
    // be repeated.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped before
    // callers take a remainder.
    return state >> 8;
}

// k is a position from 0 to n - 1; its stone is stored at line.cell[k + 2], behind the two pad
// cells.
struct RandomLine {
    PaddedLine line;
    int k;
};

// A black-heavy random line of side n with a stone of colour v at k.
RandomLine randomLine(uint32_t& seed, int n, int v) {
    RandomLine r;
    for (int& c : r.line.cell) c = OFF_BOARD;
    for (int p = 0; p < n; ++p) {
        // Out of 20 values, 0 to 8 give the probe's colour, 9 and 10 the other colour, 11 to 18 an
        // empty cell and 19 a cell off the board. The heavy share of own stones makes fours and
        // threes common enough to test, and the off-board cells imitate lines cut short. Writing
        // -v for the opponent needs BLACK and WHITE to be negatives of each other.
        const uint32_t d = nextRandom(seed) % 20;
        const int own = d < 9 ? v : d < 11 ? -v : d < 19 ? EMPTY : OFF_BOARD;
        r.line.cell[p + 2] = own;
    }
    // The stone at k is written last, over whatever was drawn there, so the probe is never empty
    // or off the board. The helpers below depend on that.
    r.k = int(nextRandom(seed) % uint32_t(n));
    r.line.cell[r.k + 2] = v;
    return r;
}

// Positions outside 0 to n - 1 are answered without touching the array. That lets callers look one
// or two steps past the end of a run with no range check of their own.
int cellAt(const PaddedLine& line, int p, int n) {
    return p < 0 || p >= n ? OFF_BOARD : line.cell[p + 2];
}

// Length of the unbroken run of k's colour through k.
int runThrough(const PaddedLine& line, int k, int n) {
    // A stone must stand at k. Both loops end at the latest at the window edge, because OFF_BOARD
    // differs from either colour; if k itself were off the board they would not stop.
    const int v = cellAt(line, k, n);
    int left = k, right = k;
    while (cellAt(line, left - 1, n) == v) --left;
    while (cellAt(line, right + 1, n) == v) ++right;
    return right - left + 1;
}

// Exact five binds both colours, renju binds only black. A run of six therefore wins for either
// side under free and for white under renju, and in no other case.
bool winsWithRun(int length, int v, GameRule rule) {
    const bool strict = rule.exactFive || (rule.renju && v == BLACK);
    return strict ? length == 5 : length >= 5;
}

// Does a stone of k's colour at the empty cell p win through k?
bool completesFive(PaddedLine line, int k, int p, int n, GameRule rule) {
    // The line is taken by value, so the trial stone goes into a copy and the caller can try the
    // next cell on the same line.
    const int v = cellAt(line, k, n);
    line.cell[p + 2] = v;
    int left = k, right = k;
    while (cellAt(line, left - 1, n) == v) --left;
    while (cellAt(line, right + 1, n) == v) ++right;
    // The new stone must lie in the run through k. With stones on cells 0 to 4, k = 0 and p = 6,
    // the run is already five long, but p adds nothing to it and is refused.
    return p >= left && p <= right && winsWithRun(right - left + 1, v, rule);
}

// Does black at the empty cell p make four in a row through k whose two ends
// both give exactly five?
bool makesStraightFour(PaddedLine line, int k, int p, int n) {
    // Works on its own copy of the line, like completesFive, so trying one cell leaves the others
    // as they were.
    line.cell[p + 2] = BLACK;
    int left = k, right = k;
    while (cellAt(line, left - 1, n) == BLACK) --left;
    while (cellAt(line, right + 1, n) == BLACK) ++right;
    // A difference of 3 between the ends means exactly four stones. Longer and shorter runs are
    // refused, and so is a run that the new stone does not belong to.
    if (right - left != 3 || p < left || p > right) return false;
    // Both ends must be empty, and the cell behind each end must not be black, or filling that end
    // would make six or more. With stones on cells 3 to 6 and another on 8, filling 7 gives cells
    // 3 to 8, so this is not a straight four.
    return cellAt(line, left - 1, n) == EMPTY && cellAt(line, right + 1, n) == EMPTY &&
           cellAt(line, left - 2, n) != BLACK && cellAt(line, right + 2, n) != BLACK;
}

// Code 0 stands for no point at all. A single point at cell 0, as in the exact line ".xXXX.X",
// must therefore be packed into a code that is not 0.
std::vector<int> codePoints(int code) {
    if (code == 0) return {};
    if (codeHasTwoPoints(code)) return {firstCodePoint(code), secondCodePoint(code)};
    return {firstCodePoint(code)};
}

// Draws a random line in the notation of the tables above, with the probe in lower case, so a
// failing line can be copied into a table as a new case.
std::string lineText(const PaddedLine& line, int k, int n) {
    std::string s;
    for (int p = 0; p < n; ++p) {
        const int c = line.cell[p + 2];
        char ch = c == BLACK ? 'X' : c == WHITE ? 'O' : c == EMPTY ? '.' : '#';
        // Shifting to lower case works only for letters, which holds because the random lines have
        // a stone at k.
        if (p == k) ch = char(ch - 'A' + 'a');
        s += ch;
    }
    return s;
}

// Compares the scans with the plain run-length definitions under the three rules. The seed runs on
// from one rule to the next, so each rule gets different lines.
TEST(LineScans, RandomLinesAgreeWithTheRulesOfFivesAndOverlines) {
    uint32_t seed = 12345;
    for (Rule named : {Rule::Free, Rule::Exact, Rule::Renju}) {
        const GameRule rule = test::gameRule(named);
        for (int i = 0; i < 20000; ++i) {
            // Sides from 5 to 20 are drawn, so lines that hold only a single window of five come
            // up as well as long ones.
            const int n = 5 + int(nextRandom(seed) % 16);
            // About one line in three is probed with a white stone, which is needed to see that
            // renju treats the two colours differently.
            const int v = nextRandom(seed) % 3 == 0 ? WHITE : BLACK;
            const RandomLine r = randomLine(seed, n, v);
            const int run = runThrough(r.line, r.k, n);
            const std::string text = lineText(r.line, r.k, n) + " " + ruleName(named);
            ASSERT_EQ(lineHasFive(r.line, r.k, n, rule), winsWithRun(run, v, rule)) << text;
            // A black run of six or more under renju is the only overline, so the other rules and
            // white must give false however long the run is.
            ASSERT_EQ(lineHasOverline(r.line, r.k, n, rule), rule.renju && v == BLACK && run >= 6)
                << text;

            // Every reported five point completes a win through k, and there
            // is a report exactly when such a point exists (fours only matter
            // while k is not already in a winning row).
            if (winsWithRun(run, v, rule)) continue;
            // Brute force over the empty cells tells whether a winning point exists. Only its
            // existence is compared, because lineFivePoints may leave out some of the points when
            // there are several.
            bool anyPoint = false;
            for (int p = 0; p < n; ++p)
                if (cellAt(r.line, p, n) == EMPTY && completesFive(r.line, r.k, p, n, rule))
                    anyPoint = true;
            const std::vector<int> points = codePoints(lineFivePoints(r.line, r.k, n, rule));
            ASSERT_EQ(!points.empty(), anyPoint) << text;
            for (int p : points) {
                // A reported position must be an empty cell of the line itself, so a point in the
                // padding or on a stone fails here before it is tried.
                ASSERT_TRUE(p >= 0 && p < n && cellAt(r.line, p, n) == EMPTY) << text;
                ASSERT_TRUE(completesFive(r.line, r.k, p, n, rule)) << text << " point " << p;
            }
        }
    }
}

TEST(LineScans, RandomLinesAgreeWithTheRulesOfFoursAndThrees) {
    // Both scans in this test judge black under the exact-five condition. The renju rule gives
    // completesFive the same condition, and the lines are drawn with a black probe only.
    const GameRule renju = test::gameRule(Rule::Renju);
    uint32_t seed = 777;
    int doubleFours = 0, straightPairs = 0; // the sample must reach the rare shapes
    for (int i = 0; i < 200000; ++i) {
        const int n = 5 + int(nextRandom(seed) % 16);
        const RandomLine r = randomLine(seed, n, BLACK);
        const std::string text = lineText(r.line, r.k, n);

        // Exact-five points through k; a pair five cells apart with the same
        // four stones between them is one (open) four.
        std::vector<int> fivePoints;
        // If k already stands in a five, extending that row makes at least six and a stone
        // elsewhere misses the run, so no point is collected. The expected count is then 0, with
        // no need to skip such lines.
        for (int p = 0; p < n; ++p)
            if (cellAt(r.line, p, n) == EMPTY && completesFive(r.line, r.k, p, n, renju))
                fivePoints.push_back(p);
        int fours = int(fivePoints.size());
        // In ".XXXX." the points 0 and 5 are five apart and become one four. In "X.XXX.X" the
        // points 1 and 5 are four apart, use different stones and stay two fours.
        if (fours == 2 && fivePoints[1] - fivePoints[0] == 5) fours = 1;
        // Checks the definition used here rather than the scan: a stone can have at most one
        // completing gap on each side of it.
        ASSERT_LE(fours, 2) << text;
        ASSERT_EQ(lineFourCount(r.line, r.k, n), fours) << text;
        if (fours == 2) ++doubleFours;

        // Straight-four points: reported ones are genuine, and some are
        // reported exactly when one exists.
        bool anyStraight = false;
        for (int p = 0; p < n; ++p)
            if (cellAt(r.line, p, n) == EMPTY && makesStraightFour(r.line, r.k, p, n))
                anyStraight = true;
        // As with the five points, the scan must report something exactly when a straight-four
        // point exists, and what it reports must be genuine. It is not required to list both
        // points of a three that has two.
        const std::vector<int> points = codePoints(lineThreePoints(r.line, r.k, n));
        ASSERT_EQ(!points.empty(), anyStraight) << text;
        if (points.size() == 2) ++straightPairs;
        for (int p : points)
            ASSERT_TRUE(cellAt(r.line, p, n) == EMPTY && makesStraightFour(r.line, r.k, p, n))
                << text << " point " << p;
    }
    // These minimums keep the test meaningful. If the weights in randomLine or the seed change so
    // that double fours or two-point threes hardly occur, the comparisons above would still pass
    // but prove little.
    EXPECT_GT(doubleFours, 300);
    EXPECT_GT(straightPairs, 200);
}

// ---------------------------------------------------------------------------
// Padded lines cut from a line board.

TEST(CopyLine, EveryViewThroughEveryPointMatchesTheWindow) {
    // Covers the shortest line that can hold a five, a middle size and a side of 20, where the
    // padding starts at a different cell each time.
    for (int n : {5, 7, 20}) {
        worker().windowSide = n;
        // Fills the window with a different number for each cell instead of stones. A swap of x
        // and y then shows: (2, 3) holds 44 while (3, 2) holds 63.
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) worker().windowBoard[x][y] = 1 + x * 20 + y;
        LineBoard board{};
        buildLineBoard(board);
        for (int view = 0; view < VIEW_COUNT; ++view)
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y) {
                    PaddedLine line;
                    // The return value is the position of (x, y) along the copied line, and the
                    // cell itself sits two places further on, behind the left padding.
                    const int k = copyLineThrough(board, view, x, y, n, line);
                    ASSERT_EQ(line.cell[k + 2], 1 + x * 20 + y) << view << " " << x << " " << y;
                    // Two off-board cells are required on each side, for n = 5 these are cells 0,
                    // 1, 7 and 8. Scans can then look two steps past a line's end.
                    EXPECT_EQ(line.cell[0], OFF_BOARD);
                    EXPECT_EQ(line.cell[1], OFF_BOARD);
                    EXPECT_EQ(line.cell[n + 2], OFF_BOARD);
                    EXPECT_EQ(line.cell[n + 3], OFF_BOARD);
                    for (int p = 0; p < n; ++p) {
                        // Many diagonals have fewer than n cells, yet p still runs from 0 to n -
                        // 1. Positions that pointOnLine places outside the window must hold
                        // OFF_BOARD in the copied line.
                        const WindowPoint q = pointOnLine(view, x, y, p, n);
                        const bool inside = q.x >= 0 && q.x < n && q.y >= 0 && q.y < n;
                        ASSERT_EQ(line.cell[p + 2], inside ? 1 + q.x * 20 + q.y : OFF_BOARD)
                            << view << " " << x << " " << y << " " << p;
                    }
                }
    }
}

// ---------------------------------------------------------------------------
// Point operations on boards.

struct Probe {
    // The coordinates stay at -1 when a drawing has no marked point. Callers use them as indices
    // without a test, so each drawing must mark one.
    int x = -1;
    int y = -1;
};

// Sets the window from rows like setWindow, where a lower-case 'x' or 'o' is a
// stone at the probed point and '*' an empty probed point.
Probe setProbedWindow(std::vector<std::string> rows) {
    Probe probe;
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x) {
            // A reference, because the marker is replaced in place and setWindow below must see
            // only 'X', 'O' and '.'. If a drawing had several markers, the last one in row order
            // would be the probe.
            char& c = rows[y][x];
            if (c != 'x' && c != 'o' && c != '*') continue;
            probe = {x, y};
            c = c == 'x' ? 'X' : c == 'o' ? 'O' : '.';
        }
    test::setWindow(rows);
    return probe;
}

// An empty window of side n with pattern drawn from (x0, y0) in steps (dx, dy);
// pattern characters as in setProbedWindow.
Probe setPatternWindow(int n, int x0, int y0, int dx, int dy, const std::string& pattern) {
    std::vector<std::string> rows(n, std::string(n, '.'));
    // There is no bounds check, so the start, the step and the pattern length must keep the whole
    // pattern inside the window.
    for (int i = 0; i < int(pattern.size()); ++i) rows[y0 + i * dy][x0 + i * dx] = pattern[i];
    return setProbedWindow(rows);
}

struct Direction {
    int dx, dy;
};
// One step for each of the four line directions: down a column, along a row, and the two
// diagonals. The last one walks upwards, which the choice of y0 below has to allow for.
constexpr Direction DIRECTIONS[] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};

// Compares the whole structure, so a trial stone that was taken back in one view but left in
// another is noticed.
bool sameBoard(const LineBoard& a, const LineBoard& b) {
    return std::memcmp(&a, &b, sizeof(LineBoard)) == 0;
}

// The five, overline and fours columns judge the board as it stands, while makes and forbid also
// answer for an empty probe. That is why "XX*XX" has five false and makes true.
struct PatternCase {
    Rule rule;
    const char* pattern;
    bool five, overline;
    int fours;
    bool makes;
    int forbid;
};

// Each pattern in every direction, once in the middle of the window and once
// starting at its edge, so that every view and the edges are crossed.
TEST(PointOperations, PatternsInEveryDirectionAndAtTheEdge) {
    // At an empty probe the trial stone is black, so "OO*OO" makes no five, while "OOOoO" is
    // judged with its white stone. "XX.*X.XX" becomes XX.XX.XX, where cells 2 and 5 each complete
    // an exact five, hence a double four under renju and nothing forbidden under free. Black six
    // in a row is forbidden under renju, wins under free, and does neither under exact.
    const PatternCase cases[] = {
        // rule, pattern, hasFive, hasOverline, fourCount, makesFive, forbiddenKind
        {Rule::Renju, "XXxXX", 1, 0, 0, 1, FORBID_NONE},
        {Rule::Renju, "XX*XX", 0, 0, 0, 1, FORBID_NONE},
        {Rule::Renju, "XXX*XX", 0, 0, 0, 0, FORBID_OVERLINE},
        {Rule::Renju, "XXXxXX", 0, 1, 0, 0, FORBID_OVERLINE},
        {Rule::Free, "XXX*XX", 0, 0, 0, 1, FORBID_NONE},
        {Rule::Exact, "XXX*XX", 0, 0, 0, 0, FORBID_NONE},
        {Rule::Renju, "X.XxX.X", 0, 0, 2, 0, FORBID_DOUBLE_FOUR},
        {Rule::Renju, "X.X*X.X", 0, 0, 0, 0, FORBID_DOUBLE_FOUR},
        {Rule::Renju, "x.XXX.X", 0, 0, 1, 0, FORBID_NONE},
        {Rule::Renju, "XXX.*.XXX", 0, 0, 0, 0, FORBID_DOUBLE_FOUR},
        {Rule::Renju, "XX.*X.XX", 0, 0, 0, 0, FORBID_DOUBLE_FOUR},
        {Rule::Free, "XX.*X.XX", 0, 0, 0, 0, FORBID_NONE},
        {Rule::Renju, "OOOoO", 1, 0, 0, 1, FORBID_NONE}, // a stone in place is tested as it is
        {Rule::Renju, "OO*OO", 0, 0, 0, 0, FORBID_NONE},
    };
    // The longest pattern has nine cells, so a side of 11 leaves a free cell at both ends when it
    // is drawn in the middle.
    const int n = 11;
    for (const PatternCase& c : cases) {
        const GameRule rule = test::gameRule(c.rule);
        const int len = int(std::strlen(c.pattern));
        for (const Direction d : DIRECTIONS)
            for (bool atEdge : {false, true}) {
                // A pattern of five cells starts at (11 - 5) / 2 = 3 in the middle and at 0 on the
                // edge. At 0 its first stone has nothing but padding behind it.
                const int along = atEdge ? 0 : (n - len) / 2;
                const int x0 = d.dx == 0 ? 5 : along;
                // The rising diagonal must start low. Five cells in the middle run from (3, 7) to
                // (7, 3), and on the edge from (0, 10) to (4, 6).
                const int y0 = d.dy == 0 ? 5 : d.dy > 0 ? along : n - 1 - along;
                const Probe p = setPatternWindow(n, x0, y0, d.dx, d.dy, c.pattern);
                LineBoard board{};
                buildLineBoard(board);
                const LineBoard before = board;
                // Comes after buildLineBoard, which is given no side and so depends on the window
                // as it was set up. The queries below get n and the rule as arguments.
                setOtherSettings(c.rule, n);
                const std::string where = std::string(ruleName(c.rule)) + " " + c.pattern + " d " +
                                          std::to_string(d.dx) + "," + std::to_string(d.dy) +
                                          (atEdge ? " edge" : "");
                EXPECT_EQ(hasFive(board, p.x, p.y, n, rule), c.five) << where;
                EXPECT_EQ(hasOverline(board, p.x, p.y, n, rule), c.overline) << where;
                EXPECT_EQ(fourCount(board, p.x, p.y, n), c.fours) << where;
                EXPECT_EQ(makesFive(board, p.x, p.y, n, rule), c.makes) << where;
                // The board is compared before and after forbiddenKind, so a failure shows whether
                // that call or one of the four above it left a change.
                EXPECT_TRUE(sameBoard(board, before)) << where;
                EXPECT_EQ(forbiddenKind(board, p.x, p.y, n, rule), c.forbid) << where;
                EXPECT_TRUE(sameBoard(board, before)) << where;
            }
    }
}

struct BoardCase {
    // Also the key by which RealThreeCountOnHandDrawnBoards finds a board, so names must be unique
    // and be changed in both places.
    const char* name;
    Rule rule;
    std::vector<std::string> rows;
    int expected;
};

// Boards of side 11; the probed point is marked by '*' (empty) or a lower-case stone.
// clang-format off
const std::vector<BoardCase>& boardCases() {
    // The boards pin down which finding wins when several meet at one point. A five clears the
    // point whatever else it makes, and double four and double three are each reported ahead of an
    // overline. They also show when a three is real: at least one of its straight-four points must
    // neither make a five nor be forbidden to black itself. One good point is enough, even if the
    // other one fails.
    static const std::vector<BoardCase> cases = {
        {"double three",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             ".....X.....",
             ".....X.....",
             "...XX*.....",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_DOUBLE_THREE},
        {"double three judged with the black stone in place",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             ".....X.....",
             ".....X.....",
             "...XXx.....",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_DOUBLE_THREE},
        {"double three under free-style",
         Rule::Free,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             ".....X.....",
             ".....X.....",
             "...XX*.....",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        {"double three under exact five",
         Rule::Exact,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             ".....X.....",
             ".....X.....",
             "...XX*.....",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        {"white stone on a double three point",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             ".....X.....",
             ".....X.....",
             "...XXo.....",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        {"white double three shape",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             ".....O.....",
             ".....O.....",
             "...OO*.....",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        {"one three blocked by white",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             ".....X.....",
             ".....X.....",
             "..OXX*.O...",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        // The row X.XX has one straight-four point, (4,5); the column three is real.
        {"split three and column three",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
             "...X.*X....",
             ".....X.....",
             ".....X.....",
             "...........",
             "...........",
             "...........",
         },
         FORBID_DOUBLE_THREE},
        {"straight-four point makes a five",
         Rule::Renju,
         {
             "...........",
             "....X......",
             "....X......",
             "....X......",
             "....X......",
             "...X.*X....",
             ".....X.....",
             ".....X.....",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        {"straight-four point is an overline",
         Rule::Renju,
         {
             "...........",
             "...........",
             "....X......",
             "....X......",
             "....X......",
             "...X.*X....",
             "....XX.....",
             "....XX.....",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        // Both straight-four points of the row three are double fours for black;
        // the column three is real.
        {"straight-four points that are double fours",
         Rule::Renju,
         {
             "...........",
             "..O...O....",
             "..X...X....",
             "..X...X....",
             "..X...X....",
             "...XX*.....",
             ".....X.....",
             ".....X.....",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        // The column three's first straight-four point (5,7) makes a five in
        // row 7; its second point (5,3) still makes it a real three.
        {"first straight-four point makes a five",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             ".....X.....",
             ".....X.....",
             "...XX*.....",
             "......XXXX.",
             "...........",
             "...........",
             "...........",
         },
         FORBID_DOUBLE_THREE},
        {"double four in two lines",
         Rule::Renju,
         {
             "...........",
             ".....O.....",
             ".....X.....",
             ".....X.....",
             ".....X.....",
             ".OXXX*.....",
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_DOUBLE_FOUR},
        {"double four in one line",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
             "..X.X*X.X..",
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_DOUBLE_FOUR},
        {"four and three",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             ".....X.....",
             ".....X.....",
             ".OXXX*.....",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        {"overline",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
             ".XXX*XX....",
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_OVERLINE},
        {"overline of seven",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
             ".XXX*XXX...",
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_OVERLINE},
        {"white stones around the point",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
             ".OOO*OO....",
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        {"double four beats overline",
         Rule::Renju,
         {
             "...........",
             "....O......",
             "....X......",
             "....X......",
             "....X......",
             ".XXX*XX....",
             ".....X.....",
             "......X....",
             ".......X...",
             "........O..",
             "...........",
         },
         FORBID_DOUBLE_FOUR},
        {"double three beats overline",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "....X......",
             "....X......",
             ".XXX*XX....",
             ".....X.....",
             "......X....",
             "...........",
             "...........",
             "...........",
         },
         FORBID_DOUBLE_THREE},
        {"five beats double four",
         Rule::Renju,
         {
             "...........",
             "....O......",
             "....X......",
             "....X......",
             "....X......",
             "XXXX*......",
             ".....X.....",
             "......X....",
             ".......X...",
             "........O..",
             "...........",
         },
         FORBID_NONE},
        {"five beats double three",
         Rule::Renju,
         {
             "...........",
             "...........",
             "...........",
             "....X......",
             "....X......",
             "XXXX*......",
             ".....X.....",
             "......X....",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
        {"five beats overline",
         Rule::Renju,
         {
             "...........",
             "....X......",
             "....X......",
             "....X......",
             "....X......",
             "..XX*XXX...",
             "...........",
             "...........",
             "...........",
             "...........",
             "...........",
         },
         FORBID_NONE},
    };
    // The static vector outlives the call, so callers may keep pointers to its elements.
    return cases;
}
// clang-format on

TEST(ForbiddenKind, HandDrawnBoards) {
    for (const BoardCase& c : boardCases()) {
        const Probe p = setProbedWindow(c.rows);
        // Must be read before setOtherSettings, which replaces the engine's side with a wrong one.
        const int n = worker().windowSide;
        LineBoard board{};
        buildLineBoard(board);
        const LineBoard before = board;
        // With the engine on another rule and side, only the arguments n and rule can lead
        // forbiddenKind to the expected answer.
        setOtherSettings(c.rule, n);
        EXPECT_EQ(forbiddenKind(board, p.x, p.y, n, test::gameRule(c.rule)), c.expected) << c.name;
        EXPECT_TRUE(sameBoard(board, before)) << c.name;
    }
}

// Checks the number behind the double-three verdicts, so that a wrong count is seen even where the
// verdict would still come out right. Boards with a count of 2 are forbidden in the table above.
// Those with 1 are not, since one of their two threes has no usable straight-four point or is
// blocked.
TEST(ForbiddenKind, RealThreeCountOnHandDrawnBoards) {
    struct Case {
        const char* name;
        int threes;
    };
    // The count at the probe (with its stone written) on the boards above.
    const Case cases[] = {
        {"double three", 2},
        {"split three and column three", 2},
        {"straight-four point makes a five", 1},
        {"straight-four point is an overline", 1},
        {"straight-four points that are double fours", 1},
        {"one three blocked by white", 1},
        {"first straight-four point makes a five", 2},
    };
    for (const Case& want : cases) {
        // A name that matches no board leaves the pointer null, and the assertion below then stops
        // the test instead of skipping the case unnoticed.
        const BoardCase* found = nullptr;
        for (const BoardCase& c : boardCases())
            if (std::string(c.name) == want.name) found = &c;
        ASSERT_NE(found, nullptr) << want.name;
        const Probe p = setProbedWindow(found->rows);
        const int n = worker().windowSide;
        // realThreeCount is tested with the stone already in place, while these drawings leave the
        // probe empty. It has to be written before buildLineBoard, because the line board is built
        // from the window.
        worker().windowBoard[p.x][p.y] = BLACK;
        LineBoard board{};
        buildLineBoard(board);
        const LineBoard before = board;
        setOtherSettings(Rule::Renju, n);
        EXPECT_EQ(realThreeCount(board, p.x, p.y, n, test::gameRule(Rule::Renju)), want.threes)
            << want.name;
        EXPECT_TRUE(sameBoard(board, before)) << want.name;
    }
}

// Every empty point of a crowded board, under each rule: the board is left as
// it was, and no point is forbidden unless the rule is renju.
TEST(ForbiddenKind, LeavesTheBoardUnchangedEverywhere) {
    // The stones are packed so that many empty points touch several lines at once. The loops below
    // use a fixed side of 15, which must match these rows.
    const std::vector<std::string> rows = {"...............", "...............", "...X.X.X.......",
                                           "....XXX.O......", "...XX.XX.......", "....XXX........",
                                           "...X.X.X..O....", "......O..X.X...", "...O.....XXX...",
                                           "........X.X.X..", "...........O...", "..XX.XX.XX.....",
                                           "...............", "X.XXX.X........", "..............."};
    for (Rule rule : {Rule::Free, Rule::Exact, Rule::Renju}) {
        test::setWindow(rows);
        LineBoard board{};
        buildLineBoard(board);
        // One board serves all points of a rule, so a leftover trial stone would also change the
        // verdicts that follow.
        const LineBoard before = board;
        int forbidden = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x) {
                if (worker().windowBoard[x][y] != EMPTY) continue;
                if (forbiddenKind(board, x, y, 15, test::gameRule(rule)) != FORBID_NONE)
                    ++forbidden;
                // Compared after each point rather than once at the end, so the message names the
                // point whose query changed the board. The assertion stops there, since later
                // verdicts would rest on a damaged board.
                ASSERT_TRUE(sameBoard(board, before)) << ruleName(rule) << " " << x << "," << y;
            }
        // The lower bound shows that the renju pass really reaches forbidden points. Without it
        // the unchanged-board check could pass on queries that find nothing and return early.
        if (rule == Rule::Renju)
            EXPECT_GT(forbidden, 5);
        else
            EXPECT_EQ(forbidden, 0) << ruleName(rule);
    }
}

} // namespace
} // namespace kestrelon
