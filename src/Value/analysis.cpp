#include "Value/analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "Value/analysis_undo.h"
#include "Value/patterns.h"
#include "Value/rules.h"
#include "core/engine_state.h"

namespace kestrelon {

namespace {

// Which views of which points need a new line code in this update: bit d of
// views[x][y] for view d, and per row x the points y that hold any bit.
struct ViewMarks {
    uint8_t views[MAX_SIDE][MAX_SIDE];
    uint32_t rows[MAX_SIDE];
};

constexpr uint8_t ALL_VIEWS = 0xF;

void clearMarks(ViewMarks& marks, int n) {
    std::memset(marks.views, 0, sizeof marks.views);
    for (int x = 0; x < n; ++x) marks.rows[x] = 0;
}

void markViews(ViewMarks& marks, int x, int y, uint8_t views) {
    marks.views[x][y] |= views;
    marks.rows[x] |= 1u << y;
}

struct WalkDirection {
    int dx;
    int dy;
    int view;
};

constexpr WalkDirection WALK_DIRECTIONS[8] = {
    {0, 1, 0}, {0, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 1, 3}, {-1, -1, 3}, {-1, 1, 2}, {1, -1, 2},
};

// Cells a walk from coordinate c can take with step d before it leaves 0 .. n-1.
int roomAlong(int c, int d, int n) {
    return d > 0 ? n - 1 - c : d < 0 ? c : MAX_SIDE;
}

// A changed cell can alter the code of a point only when the point's scan can
// reach it: past empty cells and stones of the point's own colour. So beyond
// the first stone met only that stone's colour lets the change through.
void markWalk(ViewMarks& marks, int x, int y, WalkDirection dir, int reach, int n) {
    const int steps = std::min({reach, roomAlong(x, dir.dx, n), roomAlong(y, dir.dy, n)});
    const uint8_t bit = uint8_t(1 << dir.view);
    int blocker = EMPTY;
    for (int step = 0; step < steps; ++step) {
        x += dir.dx;
        y += dir.dy;
        const int v = engine.windowBoard[x][y];
        if (v != EMPTY) {
            if (blocker == EMPTY)
                blocker = v;
            else if (v != blocker)
                return;
        }
        markViews(marks, x, y, bit);
    }
}

void markChanges(ViewMarks& marks, int n) {
    const AnalysisState& analysis = engine.analysis;
    const int reach = analysisReach();
    for (int x = 0; x < n; ++x) {
        int rowDiffers = 0;
        for (int y = 0; y < n; ++y)
            rowDiffers |= analysis.cachedBoard[x][y] ^ engine.windowBoard[x][y];
        if (rowDiffers == 0) continue;
        for (int y = 0; y < n; ++y) {
            if (analysis.cachedBoard[x][y] == engine.windowBoard[x][y]) continue;
            journalCell(x, y); // step 4 copies the row into the cached board
            markViews(marks, x, y, ALL_VIEWS);
            for (const WalkDirection& dir : WALK_DIRECTIONS) markWalk(marks, x, y, dir, reach, n);
        }
    }
}

// Whether a black point is a double three can hinge on stones beyond any walk
// (a straight-four point that is itself forbidden), so last update's double
// threes are always looked at again.
void markPreviousDoubleThrees(ViewMarks& marks, int n) {
    if (engine.doubleThreeList.capacity() < MAX_CELLS) engine.doubleThreeList.reserve(MAX_CELLS);
    if (engine.previousDoubleThreeList.capacity() < MAX_CELLS)
        engine.previousDoubleThreeList.reserve(MAX_CELLS);
    engine.previousDoubleThreeList.swap(engine.doubleThreeList);
    engine.doubleThreeList.clear();
    for (int code : engine.previousDoubleThreeList) {
        const int x = moveCodeX(code);
        const int y = moveCodeY(code);
        // The list may come from an earlier, larger window.
        if (x < n && y < n) markViews(marks, x, y, ALL_VIEWS);
    }
}

// Step of the flat window-board index (x * 20 + y) per line position, by view.
constexpr int POSITION_STRIDE[VIEW_COUNT] = {1, MAX_SIDE, 1 - MAX_SIDE, -1 - MAX_SIDE};
constexpr int MAX_SCAN = 5; // cells lineCodeAt reads on each side of the point

// The cells a scan from (x, y) along one view can read, as bit masks: bit i of
// a right mask is the cell i + 1 positions after the point, bit i of a left
// mask the cell i + 1 before it; `past` marks the positions beyond the window.
// The point itself is the probe and is not read.
struct ScanCells {
    uint32_t blackRight, whiteRight, pastRight;
    uint32_t blackLeft, whiteLeft, pastLeft;
    uint32_t blackRightReversed, whiteRightReversed; // cell i + 1 at bit 4 - i
};

// The stones of the view lines one update looks at, read from the window board
// once per line (the board does not change during an update): bit p of a
// forward mask is position p, bit REVERSED_TOP - p of a reversed mask the same.
constexpr int LINES_PER_VIEW = 2 * MAX_SIDE;
constexpr int REVERSED_TOP = MAX_SIDE + MAX_SCAN - 1;

struct LineMasks {
    uint64_t built[VIEW_COUNT];
    uint32_t black[VIEW_COUNT][LINES_PER_VIEW];
    uint32_t white[VIEW_COUNT][LINES_PER_VIEW];
    uint32_t blackReversed[VIEW_COUNT][LINES_PER_VIEW];
    uint32_t whiteReversed[VIEW_COUNT][LINES_PER_VIEW];
};

// Where (x, y) lies on its view line: the line, the point's position k, and
// the positions lo .. hi of the line that lie inside the window.
struct LineSpan {
    int line, k, lo, hi;
};

LineSpan spanOf(int view, int x, int y, int n) {
    switch (view) {
    case 0:
        return {x, y, 0, n - 1};
    case 1:
        return {y, x, 0, n - 1};
    case 2:
        return {x + y, y, std::max(x + y - (n - 1), 0), std::min(x + y, n - 1)};
    default:
        return {x - y + n, n - 1 - y, std::max(x - y, 0), std::min(x - y + n - 1, n - 1)};
    }
}

void buildLine(LineMasks& masks, int view, int x, int y, const LineSpan& span) {
    const int stride = POSITION_STRIDE[view];
    const int* cell = &engine.windowBoard[0][0] + x * MAX_SIDE + y + (span.lo - span.k) * stride;
    uint32_t black = 0, white = 0, blackReversed = 0, whiteReversed = 0;
    for (int p = span.lo; p <= span.hi; ++p, cell += stride) {
        const uint32_t b = *cell == BLACK, w = *cell == WHITE;
        black |= b << p;
        white |= w << p;
        blackReversed |= b << (REVERSED_TOP - p);
        whiteReversed |= w << (REVERSED_TOP - p);
    }
    masks.black[view][span.line] = black;
    masks.white[view][span.line] = white;
    masks.blackReversed[view][span.line] = blackReversed;
    masks.whiteReversed[view][span.line] = whiteReversed;
    masks.built[view] |= uint64_t(1) << span.line;
}

ScanCells readScanCells(LineMasks& masks, int view, int x, int y, int n) {
    const LineSpan span = spanOf(view, x, y, n);
    if (!(masks.built[view] >> span.line & 1)) buildLine(masks, view, x, y, span);
    const int k = span.k;
    const uint32_t black = masks.black[view][span.line], white = masks.white[view][span.line];
    const uint32_t blackReversed = masks.blackReversed[view][span.line];
    const uint32_t whiteReversed = masks.whiteReversed[view][span.line];
    ScanCells c;
    c.blackRight = black >> (k + 1);
    c.whiteRight = white >> (k + 1);
    c.pastRight = ~0u << (span.hi - k);
    c.blackLeft = blackReversed >> (REVERSED_TOP + 1 - k);
    c.whiteLeft = whiteReversed >> (REVERSED_TOP + 1 - k);
    c.pastLeft = ~0u << (k - span.lo);
    c.blackRightReversed = blackReversed >> (REVERSED_TOP - MAX_SCAN - k) & 0x1F;
    c.whiteRightReversed = whiteReversed >> (REVERSED_TOP - MAX_SCAN - k) & 0x1F;
    return c;
}

// First table entry (minus the table's index base) of each scan extent pair.
constexpr std::array<std::array<int, MAX_SCAN + 1>, MAX_SCAN + 1> SITUATION_OFFSET = [] {
    std::array<std::array<int, MAX_SCAN + 1>, MAX_SCAN + 1> t{};
    for (int u = 0; u <= MAX_SCAN; ++u)
        for (int w = 0; w <= MAX_SCAN; ++w)
            t[u][w] = patternSituationBase(u, w) - PATTERN_INDEX_BASE;
    return t;
}();

// lineCodeAt for a stone of one side at the point: each scan runs over empty
// cells and own stones and stops at the other colour, the window edge or after
// five cells; the own stones it passed are the marks of the table index.
int scanLineCode(uint32_t ownRightReversed, uint32_t stopRight, uint32_t ownLeft, uint32_t stopLeft,
                 int table) {
    const int w = std::countr_zero(stopRight | 1u << MAX_SCAN);
    const int u = std::countr_zero(stopLeft | 1u << MAX_SCAN);
    const uint32_t right = ownRightReversed >> (MAX_SCAN - w);
    const uint32_t left = ownLeft & ((1u << u) - 1);
    const uint8_t b = patternBytes[table + SITUATION_OFFSET[u][w] + int(left << w) + int(right)];
    return (b >> 4) << 16 | (b & 0xF);
}

// Both sides' lineCodes of the empty point (x, y) in one view, as
// analysePointLine defines them.
void analyseView(LineMasks& masks, int x, int y, int view, int n, int blackTable, int whiteTable) {
    const ScanCells c = readScanCells(masks, view, x, y, n);
    auto& lineCodes = engine.analysis.lineCodes;
    lineCodes[0][x][y][view] = scanLineCode(c.blackRightReversed, c.whiteRight | c.pastRight,
                                            c.blackLeft, c.whiteLeft | c.pastLeft, blackTable);
    lineCodes[1][x][y][view] = scanLineCode(c.whiteRightReversed, c.blackRight | c.pastRight,
                                            c.whiteLeft, c.blackLeft | c.pastLeft, whiteTable);
}

// Table offsets of the two sides under the rules in force: the exact table
// wherever only an exact five wins.
int blackTableOffset() {
    return engine.exactFiveRule || engine.renjuRule ? PATTERN_SUBTABLE_SIZE : 0;
}
int whiteTableOffset() {
    return engine.exactFiveRule ? PATTERN_SUBTABLE_SIZE : 0;
}

// What one line adds to a point's summary, by the entry byte (class << 4 |
// sub-count) of its lineCode: its combining value (bits 0-3) and the level it
// raises the point to (bits 4-7); and, for the renju tests, the threes, fours,
// fives and overlines it counts (a byte each).
constexpr int entryByteOf(int code) {
    return lineCodeClass(code) << 4 | lineCodeCount(code);
}

constexpr int levelOfClass(int cls) {
    switch (cls) {
    case CLASS_THREE:
    case CLASS_THREE_STRAIGHT:
        return LEVEL_THREE;
    case CLASS_FOUR:
        return LEVEL_FOUR;
    case CLASS_OPEN_FOUR:
        return LEVEL_OPEN_FOUR;
    case CLASS_FIVE:
        return LEVEL_FIVE;
    default:
        return LEVEL_NONE;
    }
}

constexpr std::array<uint8_t, 256> VALUE_AND_LEVEL = [] {
    std::array<uint8_t, 256> t{};
    for (int cls = 0; cls < 16; ++cls)
        for (int count = 0; count < 16; ++count) {
            // A line with two five points (a double four by itself) enters the
            // combination as a three; an overline enters as nothing.
            const int value = cls == CLASS_FOUR && count >= 2 ? CLASS_THREE : cls % 13;
            t[cls << 4 | count] = uint8_t(value | levelOfClass(cls) << 4);
        }
    return t;
}();

constexpr uint32_t THREES = 1, FOURS = 1 << 8, FIVES = 1 << 16, OVERLINES = 1 << 24;

constexpr std::array<uint32_t, 256> LINE_COUNTS = [] {
    std::array<uint32_t, 256> t{};
    for (int cls = 0; cls < 16; ++cls)
        for (int count = 0; count < 16; ++count) {
            uint32_t& c = t[cls << 4 | count];
            switch (cls) {
            case CLASS_THREE:
            case CLASS_THREE_STRAIGHT:
                c = THREES;
                break;
            case CLASS_FOUR:
                c = FOURS * uint32_t(count);
                break;
            case CLASS_OPEN_FOUR:
                c = FOURS;
                break;
            case CLASS_FIVE:
                c = FIVES;
                break;
            case CLASS_OVERLINE:
                c = OVERLINES;
                break;
            default:
                c = 0;
                break;
            }
        }
    return t;
}();

struct ComboLevel {
    int combo;
    int level;
};

// The combination code of the two largest combining values (a repeated value
// counting twice) and the strongest level of a point's four lines.
ComboLevel comboAndLevel(const int (&codes)[VIEW_COUNT]) {
    const int a = VALUE_AND_LEVEL[entryByteOf(codes[0])];
    const int b = VALUE_AND_LEVEL[entryByteOf(codes[1])];
    const int c = VALUE_AND_LEVEL[entryByteOf(codes[2])];
    const int d = VALUE_AND_LEVEL[entryByteOf(codes[3])];
    const int va = a & 0xF, vb = b & 0xF, vc = c & 0xF, vd = d & 0xF;
    const int highAB = std::max(va, vb), lowAB = std::min(va, vb);
    const int highCD = std::max(vc, vd), lowCD = std::min(vc, vd);
    const int first = std::max(highAB, highCD);
    const int second = std::max(std::min(highAB, highCD), std::max(lowAB, lowCD));
    return {comboIndex[first][second], std::max(std::max(a, b), std::max(c, d)) >> 4};
}

struct LineCounts {
    int threes, fours, fives, overlines;
};

LineCounts lineCounts(const int (&codes)[VIEW_COUNT]) {
    const uint32_t sum = LINE_COUNTS[entryByteOf(codes[0])] + LINE_COUNTS[entryByteOf(codes[1])] +
                         LINE_COUNTS[entryByteOf(codes[2])] + LINE_COUNTS[entryByteOf(codes[3])];
    return {int(sum & 0xFF), int(sum >> 8 & 0xFF), int(sum >> 16 & 0xFF), int(sum >> 24)};
}

void storeSide(int side, int x, int y, ComboLevel s) {
    engine.analysis.comboCodes[side][x][y] = s.combo;
    engine.analysis.threatLevels[side][x][y] = s.level;
}

// The window board as a line board, built the first time an update needs one
// for a forbidden-move test. The window board does not change during an
// update, and forbiddenKind takes back every stone it tries, so one build
// serves every test of the update.
struct LazyLineBoard {
    bool built = false;
    LineBoard board;

    LineBoard& get() {
        if (!built) buildLineBoard(board);
        built = true;
        return board;
    }
};

// Under renju black may not play a double four, an overline or a real double
// three (unless the point makes a five); such points are stored as worthless.
void storeBlackUnderRenju(int x, int y, ComboLevel s, LazyLineBoard& lines) {
    const LineCounts counts = lineCounts(engine.analysis.lineCodes[0][x][y]);
    if (counts.fives > 0) {
        storeSide(0, x, y, s);
        return;
    }
    if (counts.fours >= 2 || counts.overlines > 0) {
        storeSide(0, x, y, {0, LEVEL_NONE});
        return;
    }
    storeSide(0, x, y, s);
    if (counts.threes < 2) return;
    engine.doubleThreeList.push_back(moveCode(x, y));
    if (forbiddenKind(lines.get(), x, y) != FORBID_NONE) storeSide(0, x, y, {0, LEVEL_NONE});
}

void summarisePointWith(int x, int y, LazyLineBoard& lines) {
    const ComboLevel black = comboAndLevel(engine.analysis.lineCodes[0][x][y]);
    if (engine.renjuRule)
        storeBlackUnderRenju(x, y, black, lines);
    else
        storeSide(0, x, y, black);
    storeSide(1, x, y, comboAndLevel(engine.analysis.lineCodes[1][x][y]));
}

} // namespace

int analysisReach() {
    return engine.exactFiveRule || engine.renjuRule ? 5 : 4;
}

void invalidateAnalysis() {
    const int n = engine.windowSide;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const int v = engine.windowBoard[x][y];
            engine.analysis.cachedBoard[x][y] = v == EMPTY ? BLACK : v == BLACK ? WHITE : EMPTY;
        }
}

// The codes are those of lineCodeAt on the padded line of the view with a
// black, then a white stone at (x, y); the point is left empty.
void analysePointLine(int x, int y, int view) {
    LineMasks masks;
    std::fill(std::begin(masks.built), std::end(masks.built), 0);
    analyseView(masks, x, y, view, engine.windowSide, blackTableOffset(), whiteTableOffset());
    engine.windowBoard[x][y] = EMPTY;
}

void summarisePoint(int x, int y) {
    LazyLineBoard lines;
    summarisePointWith(x, y, lines);
}

void updateAnalysis() {
    const int n = engine.windowSide;
    ViewMarks marks;
    clearMarks(marks, n);
    markChanges(marks, n);
    if (engine.renjuRule) markPreviousDoubleThrees(marks, n);

    // A row that changed always holds marks, so the cached board ends equal
    // to the window board.
    AnalysisState& analysis = engine.analysis;
    const int blackTable = blackTableOffset(), whiteTable = whiteTableOffset();
    LineMasks lines;
    std::fill(std::begin(lines.built), std::end(lines.built), 0);
    LazyLineBoard lineBoard;
    for (int x = 0; x < n; ++x) {
        uint32_t row = marks.rows[x];
        if (row == 0) continue;
        std::memcpy(analysis.cachedBoard[x], engine.windowBoard[x], n * sizeof(int));
        for (; row != 0; row &= row - 1) {
            const int y = std::countr_zero(row);
            if (engine.windowBoard[x][y] != EMPTY) continue;
            const uint8_t views = marks.views[x][y];
            journalPoint(x, y);
            for (int d = 0; d < VIEW_COUNT; ++d)
                if (views & (1 << d)) analyseView(lines, x, y, d, n, blackTable, whiteTable);
            summarisePointWith(x, y, lineBoard);
        }
    }
}

} // namespace kestrelon
