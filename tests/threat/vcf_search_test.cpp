/*
 * Runs the search for wins by consecutive fours on small hand-made windows and checks both the
 * answer and what is left behind. A test sets rule and window, makes an entry call with `true` as
 * first argument, and compares the result with a point, no win or undecided. The window, line
 * board, move string, memo and stop flags live in the shared `engine` and `worker()`, so tests
 * that raise a stop or abort flag lower it again themselves. Other tests plant markers or stale
 * entries first, to tell untouched state from state that was rewritten. The last two tests need no
 * window: they check the result codes and the memo keys by themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/engine_state.h"
#include "support/board_text.h"
#include "support/threat_setup.h"
#include "support/vcf_print.h"
#include "threat/vcf.h"
#include "threat/vcf_positions.h"

namespace kestrelon {
namespace {

using test::Rows;
using test::Rule;

// Expected results: a point, or one of the two that mean no win.
constexpr int NO_WIN = -1;
// Both markers are negative, so neither can be mistaken for a column, which starts at 0.
constexpr int UNDECIDED = -2;

// `x` doubles as the marker: {NO_WIN} or {UNDECIDED} alone is enough, and `y` then stays 0 and is
// not read.
struct Expected {
    int x;
    int y = 0;
};

// The point code depends on the side of the current window, so the window must be set before this
// is called. (6,11) on a 15x15 window gives 11 * 15 + 6 = 171; with another side in force the same
// point would give another code.
VcfResult expectedResult(Expected e) {
    if (e.x == NO_WIN) return VcfResult::noWin();
    if (e.x == UNDECIDED) return VcfResult::undecided();
    return VcfResult::winAt(e.y * worker().windowSide + e.x);
}

struct VcfCase {
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char* name;
    Rule rule;
    Rows rows;
    int attacker;
    // The depth as requested, not the number of iterations: 8 runs five of them.
    int depth;
    Expected expected;
};

// GoogleTest finds this overload by the argument's type and prints the name in a failure in place
// of the raw bytes of the struct.
void PrintTo(const VcfCase& c, std::ostream* os) {
    *os << c.name;
}

// `y` must lie in 0..8 and `row` must hold nine characters; neither is checked here.
Rows nineByNine(int y, const std::string& row) {
    Rows rows(9, ".........");
    rows[y] = row;
    return rows;
}

// 15x15 rows with the given rows replaced.
Rows fifteen(std::initializer_list<std::pair<int, const char*>> replaced) {
    Rows rows(15, "...............");
    // A row number given twice keeps the later text, and the text must be 15 characters long to
    // keep the window square.
    for (const auto& [y, row] : replaced) rows[y] = row;
    return rows;
}

// Black's two broken lines cross at (7,7): there black makes an open four in
// the row and another in the column, a double four.
const Rows CROSSED_FOURS = fifteen({{5, ".......X......."},
                                    {6, ".......X......."},
                                    {7, ".....XX.X......"},
                                    {8, ".......X......."}});
// The same, and white's diagonal four whose only five point is (7,7).
const Rows CROSSED_FOURS_UNDER_THREAT = fifteen({{5, ".......X......."},
                                                 {6, ".......X......."},
                                                 {7, ".....XX.X......"},
                                                 {8, ".......XO......"},
                                                 {9, ".........O....."},
                                                 {10, "..........O...."},
                                                 {11, "...........O..."},
                                                 {12, "............X.."}});

// White's four made at (4,1) can only be blocked at (5,1), where black would
// make six: forbidden. Optionally with a white three at (8,4)-(8,6).
Rows forbiddenBlock(bool withOpenThree) {
    Rows rows(11, "...........");
    rows[0] = ".....X.....";
    rows[1] = "XOOO.......";
    // Black stands at (5,0) and (5,2)-(5,5), so a stone at (5,1) joins rows 0 to 5 into six.
    for (int y = 2; y <= 5; ++y) rows[y][5] = 'X';
    // Closes the lower end of black's column. Were (5,6) empty, black would make exactly five
    // there, and white would have to answer that before playing any four.
    rows[6][5] = 'O';
    if (withOpenThree)
        for (int y = 4; y <= 6; ++y) rows[y][8] = 'O';
    return rows;
}

// The table copies its rows when the program starts, so row constants it uses must be defined
// above it. NO_WIN demands that the search followed its fours to the end; UNDECIDED demands that
// the depth cut it, so the two are not interchangeable. The FourFour pair shows the difference:
// black at (7,7) makes a four in the row and one in the column, with five points (9,7) and (7,9).
// White blocks one, and the other is seen one level deeper, so depth 2 wins and depth 1 is
// undecided.
const VcfCase VCF_CASES[] = {
    {"ClosedFourFivePoint", Rule::Free, nineByNine(4, "..OXXXX.."), BLACK, 8, {7, 4}},
    // An open four already on the board: its first five point as the rule orders them.
    {"OpenFourOnBoardFree", Rule::Free, nineByNine(4, "..XXXX..."), BLACK, 8, {6, 4}},
    {"OpenFourOnBoardExact", Rule::Exact, nineByNine(4, "..XXXX..."), BLACK, 8, {1, 4}},
    {"FivePointOnAntiDiagonal",
     Rule::Free,
     {"......O..", ".....X...", "....X....", "...X.....", "..X......", ".........", ".........",
      ".........", "........."},
     BLACK,
     1,
     {1, 5}},
    {"FivePointOnDiagonal",
     Rule::Free,
     {".........", ".O.......", "..X......", "...X.....", "....X....", ".....X...", ".........",
      ".........", "........."},
     BLACK,
     1,
     {6, 6}},
    {"WhiteFivePoint", Rule::Free, nineByNine(2, ".XOOOO..."), WHITE, 8, {6, 2}},
    {"FourThenOpenFour", Rule::Free, test::LADDER_TWO, BLACK, 2, {8, 3}},
    {"FourThenOpenFourCutAtDepthOne", Rule::Free, test::LADDER_TWO, BLACK, 1, {UNDECIDED}},
    {"FourFour",
     Rule::Free,
     fifteen({{4, ".......O......."},
              {5, ".......X......."},
              {6, ".......X......."},
              {7, "....OXX.X......"},
              {8, ".......X......."}}),
     BLACK,
     2,
     {7, 7}},
    // Its second five point needs one more level.
    {"FourFourNeedsDepthTwo",
     Rule::Free,
     fifteen({{4, ".......O......."},
              {5, ".......X......."},
              {6, ".......X......."},
              {7, "....OXX.X......"},
              {8, ".......X......."}}),
     BLACK,
     1,
     {UNDECIDED}},
    {"WinOfThree", Rule::Free, test::LADDER_THREE, BLACK, 3, {6, 11}},
    {"WinOfFive", Rule::Free, test::LADDER_FIVE, BLACK, 8, {11, 8}},
    {"NoFourAnywhere", Rule::Free, fifteen({{7, "OXXX.O........."}}), BLACK, 8, {NO_WIN}},
    {"EmptyWindow", Rule::Free, fifteen({}), BLACK, 8, {NO_WIN}},
    {"AttackerFourBeatsDefenderOpenFour",
     Rule::Free,
     {".........", "OXXXX....", ".........", ".........", ".........", ".........", ".OOOO....",
      ".........", "........."},
     BLACK,
     8,
     {5, 1}},
    // Taking (5,6), one of the two ends, would even make an open four: too late.
    {"DefenderOpenFour",
     Rule::Free,
     {".........", ".........", ".........", ".....X...", ".....X...", ".....X...", ".OOOO....",
      ".........", "........."},
     BLACK,
     8,
     {NO_WIN}},
    // The attacker's threes elsewhere do not help: the block at (5,6) must be the four.
    {"BlockThatIsNoFour",
     Rule::Free,
     {".........", "OXXX.....", ".........", ".........", ".........", ".........", "XOOOO....",
      ".........", "........."},
     BLACK,
     8,
     {NO_WIN}},
    {"RenjuForbiddenBlockWinsAtOnce", Rule::Renju, forbiddenBlock(false), WHITE, 1, {4, 1}},
    {"OpenFourBeforeAnyFour", Rule::Renju, forbiddenBlock(true), WHITE, 1, {8, 3}},
    {"OpenFourThatIsNoDoubleFourInFree", Rule::Free, CROSSED_FOURS, BLACK, 1, {7, 7}},
    {"RenjuBlackOpenFourThroughDoubleFour", Rule::Renju, CROSSED_FOURS, BLACK, 8, {NO_WIN}},
    {"BlockMakingOpenFourInFree", Rule::Free, CROSSED_FOURS_UNDER_THREAT, BLACK, 1, {7, 7}},
    {"RenjuBlackBlockThroughDoubleFour",
     Rule::Renju,
     CROSSED_FOURS_UNDER_THREAT,
     BLACK,
     8,
     {NO_WIN}},
    // X..XXX.O: (2,4) makes four in a row with both ends empty, but the own
    // stone two beyond the left end turns that completion into six.
    {"ExactSixIsNoOpenFour", Rule::Exact, nineByNine(4, "X..XXX.O."), BLACK, 8, {NO_WIN}},
    {"FreeSixIsAnOpenFour", Rule::Free, nineByNine(4, "X..XXX.O."), BLACK, 1, {2, 4}},
    {"FourAgainstEdgeIsNotOpen", Rule::Free, nineByNine(4, "XXX......"), BLACK, 8, {NO_WIN}},
    {"FourOffEdgeIsOpen", Rule::Free, nineByNine(4, ".XXX....."), BLACK, 1, {4, 4}},
};

class VcfCases : public ::testing::TestWithParam<VcfCase> {};

TEST_P(VcfCases, FindsTheKnownResultAndRestoresTheSearchState) {
    const VcfCase& c = GetParam();
    test::prepareThreatSearch(c.rule, c.rows);
    // Taken after the setup and before the search, so a difference later can come from the search
    // alone.
    const Rows before = test::windowRows();
    const int stones = worker().windowStones;

    const VcfResult r = vcfSearch(true, c.attacker, c.depth);

    EXPECT_EQ(r, expectedResult(c.expected));
    EXPECT_EQ(test::windowRows(), before);
    EXPECT_EQ(worker().windowStones, stones);
    // The move string and the line board are kept apart from the window, so an intact window does
    // not show that trial moves were taken back there too.
    EXPECT_TRUE(worker().vcfMoveString.empty());
    EXPECT_TRUE(test::vcfLinesShowWindow());
    EXPECT_FALSE(worker().searchAborted.load());
}

INSTANTIATE_TEST_SUITE_P(Positions, VcfCases, ::testing::ValuesIn(VCF_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Ladders of exactly three, four and five attacker moves against the depth
// requested: 3 runs three iterations, 4 to 7 four, 8 five.
struct DepthCase {
    int depth;
    // Whether the ladder with three attacker moves is won at this depth; false means the answer
    // must be undecided, not no win. The next two fields do the same for four and five moves.
    bool findsThree;
    bool findsFour;
    bool findsFive;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << "depth " << c.depth;
}

class DepthMapping : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DepthMapping, RunsTheIterationsTheDepthGives) {
    const DepthCase& c = GetParam();
    struct Ladder {
        // Points at the shared constant, so the rows are not copied.
        const Rows* rows;
        bool found;
        Expected first;
    };
    const Ladder ladders[] = {{&test::LADDER_THREE, c.findsThree, {6, 11}},
                              {&test::LADDER_FOUR, c.findsFour, {6, 3}},
                              {&test::LADDER_FIVE, c.findsFive, {11, 8}}};
    for (const Ladder& ladder : ladders) {
        // Sets the window afresh for the next ladder; `expectedResult` below then reads that
        // window's side.
        test::prepareThreatSearch(Rule::Free, *ladder.rows);
        const VcfResult r = vcfSearch(true, BLACK, c.depth);
        // A ladder longer than the iterations allow still has fours left to follow, so claiming no
        // win would be wrong. At depth 7 four iterations run, and the ladder of five must come
        // back undecided.
        EXPECT_EQ(r, expectedResult(ladder.found ? ladder.first : Expected{UNDECIDED}))
            << "depth " << c.depth << ", first move (" << ladder.first.x << "," << ladder.first.y
            << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, DepthMapping,
    ::testing::Values(DepthCase{1, false, false, false}, DepthCase{2, false, false, false},
                      DepthCase{3, true, false, false}, DepthCase{4, true, true, false},
                      DepthCase{5, true, true, false}, DepthCase{6, true, true, false},
                      DepthCase{7, true, true, false}, DepthCase{8, true, true, true}),
    [](const auto& info) { return "Depth" + std::to_string(info.param.depth); });

// Black has a five point at (7,4), so an undecided answer shows that the depth is tested before
// the board is looked at. `vcfComplete` starts at 1 because a 0 left over from before would prove
// nothing.
TEST(VcfSearch, DepthZeroIsUndecidedAndClearsComplete) {
    test::prepareThreatSearch(Rule::Free, nineByNine(4, "..OXXXX.."));
    worker().vcfComplete = 1;
    EXPECT_EQ(vcfSearch(true, BLACK, 0), VcfResult::undecided());
    EXPECT_EQ(worker().vcfComplete, 0);
}

TEST(VcfSearch, CodesForFifteenAndTwenty) {
    test::prepareThreatSearch(Rule::Free, fifteen({}));
    EXPECT_EQ(vcfSearch(true, BLACK, 8), VcfResult::noWin());
    test::prepareThreatSearch(Rule::Free, fifteen({{7, "....OXXX......."}}));
    EXPECT_EQ(vcfSearch(true, BLACK, 1),
              VcfResult::undecided()); // the four (8,7) is cut by the depth

    test::setEmptyWindow(20);
    EXPECT_EQ(vcfSearch(true, WHITE, 8), VcfResult::noWin());
    // The window is the one that has just answered no win, so the switch alone accounts for the
    // change to undecided.
    engine.computeVcf = 0;
    EXPECT_EQ(vcfSearch(true, WHITE, 8), VcfResult::undecided());
}

// Markers in every field the search owns, to see that an early answer leaves
// them alone.
void markThreatState() {
    // A search that rebuilds the line board from the window would overwrite this cell.
    worker().vcfLines.cell[0][0] = 77;
    worker().vcfMoveString = u"ab";
    worker().vcfComplete = 1;
    // Emptied first so that the planted entry is the sole one and the size check can expect
    // exactly 1. It also makes the key new, which is why `inserted` is not looked at.
    worker().vcfMemo.clear();
    bool inserted = false;
    worker().vcfMemo.value(worker().vcfMemo.insert(u"xy", memoHash(u"xy"), inserted)) = 5;
}

void expectThreatStateMarked() {
    EXPECT_EQ(worker().vcfLines.cell[0][0], 77);
    EXPECT_EQ(worker().vcfMoveString, u"ab");
    EXPECT_EQ(worker().vcfComplete, 1);
    // The two ASSERT lines keep a missing entry from being read through an invalid slot. A failed
    // ASSERT leaves just this helper; the calling test goes on.
    ASSERT_EQ(worker().vcfMemo.size(), 1u);
    const uint32_t slot = worker().vcfMemo.find(u"xy", memoHash(u"xy"));
    ASSERT_NE(slot, VcfMemo::NONE);
    EXPECT_EQ(worker().vcfMemo.value(slot), 5);
}

TEST(VcfSearch, SwitchedOffAnswersUndecidedWithoutTouchingState) {
    test::prepareThreatSearch(Rule::Free, nineByNine(4, "..OXXXX.."));
    engine.computeVcf = 0;
    // A stop is pending as well, so that the order of the two early tests shows in `searchAborted`
    // below.
    engine.stopRequest.store(STOP_ASKED);
    markThreatState();
    EXPECT_EQ(vcfSearch(true, BLACK, 8), VcfResult::undecided());
    // A call from inside the search, with `false`, must honour the switch just as an entry call
    // does.
    EXPECT_EQ(vcfSearch(false, BLACK, 3), VcfResult::undecided());
    expectThreatStateMarked();
    // Off comes before the stop test: the stop is not recorded.
    EXPECT_FALSE(worker().searchAborted.load());
    engine.stopRequest.store(STOP_NONE);
    engine.computeVcf = 1;
}

TEST(VcfSearch, StopBeforeTheSearchAbortsIt) {
    for (int stop : {STOP_ASKED, STOP_TIMER_ENDED}) {
        test::prepareThreatSearch(Rule::Free, nineByNine(4, "..OXXXX.."));
        engine.stopRequest.store(stop);
        markThreatState();
        EXPECT_EQ(vcfSearch(true, BLACK, 8), VcfResult::undecided());
        EXPECT_TRUE(worker().searchAborted.load());
        expectThreatStateMarked();
    }
    // Aborted stays aborted after the stop request is gone, until cleared.
    engine.stopRequest.store(STOP_NONE);
    // Black could complete five at once here, so undecided can only come from the abort flag that
    // is still set.
    EXPECT_EQ(vcfSearch(true, BLACK, 8), VcfResult::undecided());
    worker().searchAborted.store(false);
    // With the flag cleared the same window gives its win: (7,4) on side 9 is 4 * 9 + 7 = 43.
    EXPECT_EQ(vcfSearch(true, BLACK, 8), VcfResult::winAt(test::pointCode(7, 4)));
}

TEST(VcfSearch, StopDuringTheSearchTakesBackEveryTrialStone) {
    test::prepareThreatSearch(Rule::Free, test::CROWDED_MIDDLE_GAME);
    const Rows before = test::windowRows();
    const int stones = worker().windowStones;
    std::atomic<bool> started{false};
    // Starts as a win so that the check for no win below fails unless the searcher has stored an
    // answer.
    VcfResult r = VcfResult::winAt(0);
    std::thread searcher([&] {
        started.store(true);
        // Searched again and again until the stop lands inside a search, however
        // the threads are scheduled.
        do r = vcfSearch(true, BLACK, 8);
        while (!worker().searchAborted.load());
    });
    while (!started.load()) std::this_thread::yield();
    // Gives the searcher time to get deep into a tree, where trial stones are on the board when
    // the stop arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    engine.stopRequest.store(STOP_ASKED);
    // The window, the counters and `r` belong to the searcher until it has ended; reading them
    // before the join would be a data race.
    searcher.join();

    EXPECT_TRUE(worker().searchAborted.load());
    EXPECT_FALSE(r.isWin());
    EXPECT_EQ(test::windowRows(), before);
    EXPECT_EQ(worker().windowStones, stones);
    EXPECT_TRUE(worker().vcfMoveString.empty());
    EXPECT_TRUE(test::vcfLinesShowWindow());
    // Every later call answers undecided at once, even after the request is gone.
    engine.stopRequest.store(STOP_NONE);
    EXPECT_EQ(vcfSearch(true, BLACK, 8), VcfResult::undecided());
    // The flag outlasts the stop request, and left set it would make later searches answer
    // undecided.
    worker().searchAborted.store(false);
}

TEST(VcfSearch, EveryEntryCallEmptiesTheMemo) {
    test::prepareThreatSearch(Rule::Free, nineByNine(4, "OXXX.O..."));
    // A stale win for the root key would be returned if it survived.
    bool inserted = false;
    // The empty key is the root, where no move has been played. The value packs the iteration
    // above the low 16 bits and the result code in them: iteration 1, code 3, a win at (3,0).
    worker().vcfMemo.value(worker().vcfMemo.insert(u"", memoHash(u""), inserted)) = (1 << 16) | 3;
    EXPECT_EQ(vcfSearch(true, BLACK, 1), VcfResult::noWin());
    // Black's three is shut in by white at (0,4) and (5,4), so no four can be made and no position
    // below the root is stored.
    EXPECT_LE(worker().vcfMemo.size(), 1u);
}

TEST(VcfSearch, MemoRecordsTheRootResultWithItsDepth) {
    test::prepareThreatSearch(Rule::Free, test::LADDER_THREE);
    ASSERT_EQ(vcfSearch(true, BLACK, 3), VcfResult::winAt(test::pointCode(6, 11)));
    const uint32_t root = worker().vcfMemo.find(u"", memoHash(u""));
    ASSERT_NE(root, VcfMemo::NONE);
    // The root entry is written again by later iterations, so it holds the one that found the win:
    // 3 in the high half and 11 * 15 + 6 = 171 in the low half.
    EXPECT_EQ(worker().vcfMemo.value(root), (3 << 16) | test::pointCode(6, 11));

    test::prepareThreatSearch(Rule::Free, nineByNine(4, "OXXX.O..."));
    ASSERT_EQ(vcfSearch(true, BLACK, 8), VcfResult::noWin());
    ASSERT_NE(worker().vcfMemo.find(u"", memoHash(u"")), VcfMemo::NONE);
    EXPECT_EQ(worker().vcfMemo.value(worker().vcfMemo.find(u"", memoHash(u""))),
              (1 << 16) | 81); // iteration 1 proved it
}

// A code has meaning only together with its side: 225 is no win on side 15, but the point (5,11)
// on side 20. Points take 0 to n * n - 1, no win is n * n and undecided n * n + 1, so side 15 uses
// 224 for its last point, then 225 and 226.
TEST(VcfResult, MemoCodesKeepEveryResultApartForEverySide) {
    for (int n : {5, 9, 15, 20}) {
        const VcfResult results[] = {VcfResult::winAt(0), VcfResult::winAt(n * n - 1),
                                     VcfResult::noWin(), VcfResult::undecided()};
        const int codes[] = {0, n * n - 1, n * n, n * n + 1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(results[i].memoCode(n), codes[i]) << "side " << n << " result " << i;
            EXPECT_EQ(VcfResult::fromMemoCode(codes[i], n), results[i]) << "side " << n;
            // The memo keeps the iteration above the low 16 bits, so a larger code would spill
            // into it.
            EXPECT_LE(codes[i], 0xFFFF);
        }
    }
    EXPECT_NE(VcfResult::noWin(), VcfResult::undecided());
    EXPECT_FALSE(VcfResult::noWin().isWin());
    EXPECT_FALSE(VcfResult::undecided().isWin());
    // Point 0 is a real move, so a win must not be tested by whether its code is nonzero.
    EXPECT_TRUE(VcfResult::winAt(0).isWin());
}

// Attacker moves sit at even indexes and defender blocks at odd ones, and each group is sorted
// within its own places. In `a`, 30 and 25 become 25 and 30 while 12 and 40 stay, giving 25, 12,
// 30, 40. `b` holds the same two pairs in the other order and gets the same key, so move orders
// that reach one position share a memo entry.
TEST(CanonicalKey, SortsAttackerAndDefenderUnitsApart) {
    const std::u16string a = {30, 12, 25, 40};
    const std::u16string b = {25, 40, 30, 12};
    const std::u16string expected = {25, 12, 30, 40};
    EXPECT_EQ(canonicalKey(a), expected);
    EXPECT_EQ(canonicalKey(b), expected);
    EXPECT_EQ(memoHash(canonicalKey(u"")), 0u);
    // An odd length: three attacker units, two defender units.
    EXPECT_EQ(canonicalKey(std::u16string{50, 7, 20, 3, 35}), (std::u16string{20, 3, 35, 7, 50}));
    // Units compare unsigned.
    EXPECT_EQ(canonicalKey(std::u16string{0xFFFF, 1, 2, 0}), (std::u16string{2, 0, 0xFFFF, 1}));
}

} // namespace
} // namespace kestrelon
