#include "eval/analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/engine_state.h"
#include "core/simd.h"
#include "eval/analysis_undo.h"
#include "eval/patterns.h"
#include "eval/rules.h"

namespace kestrelon {

namespace {

// The update's working lists are worker().analysisWork. Per point, its state
// byte holds in bits 0-3 the views already given their new lineCode, and the
// flags below. Every point listed (but those an update finishes at once, see
// summariseAtOnce) is empty and has its old entries in the journal.
constexpr uint8_t VIEWS_DONE = 0xF;
constexpr uint8_t ALL_VIEWS_DUE = 1 << 4; // every view needs its new code
constexpr uint8_t LISTED = 1 << 5;

// Lists the empty point (x, y) the first time the update reaches it.
inline __attribute__((always_inline)) uint8_t& listPoint(int x, int y) {
    AnalysisUpdateWork& work = worker().analysisWork;
    uint8_t& state = work.state[x][y];
    if (state & LISTED) return state;
    state = LISTED;
    work.points[work.count++] = {uint8_t(x), uint8_t(y)};
    journalPoint(x, y);
    return state;
}

constexpr int MAX_SCAN = 5; // cells lineCodeAt reads on each side of the point

// Step of the flat window-board index (x * 20 + y) per line position, by view.
constexpr int POSITION_STRIDE[VIEW_COUNT] = {1, MAX_SIDE, 1 - MAX_SIDE, -1 - MAX_SIDE};

// One view line of the window board, read once per update (the board does
// not change during an update). Positions lo .. hi of the line lie inside the
// window.
constexpr int LINES_PER_VIEW = 2 * MAX_SIDE;

struct LineScan {
    // Two bits per cell for positions -5 .. 26, position p at bits 2 (p + 5):
    // a window cell's value & 3 (0 empty, 1 black, 3 white), and CELL_OFF
    // beyond lo .. hi.
    uint64_t cells;
    int lo, hi;
};

struct LineCache {
    uint64_t built[VIEW_COUNT];
    LineScan lines[VIEW_COUNT][LINES_PER_VIEW];

    LineCache() { std::fill(std::begin(built), std::end(built), 0); }
};

// Where (x, y) lies on its view line: the line, the point's position k, and
// the positions lo .. hi of the line inside the window.
struct LineSpan {
    int line, k, lo, hi;
};

template <int VIEW>
LineSpan spanOf(int x, int y, int n) {
    if constexpr (VIEW == 0)
        return {x, y, 0, n - 1};
    else if constexpr (VIEW == 1)
        return {y, x, 0, n - 1};
    else if constexpr (VIEW == 2)
        return {x + y, y, std::max(x + y - (n - 1), 0), std::min(x + y, n - 1)};
    else
        return {x - y + n, n - 1 - y, std::max(x - y, 0), std::min(x - y + n - 1, n - 1)};
}

constexpr uint64_t CELL_OFF = 2;
constexpr uint64_t ALL_CELLS_OFF = CELL_OFF * 0x5555555555555555;

// The line of VIEW through (x, y), from the cache or read now; k is the
// point's position on it. The cells are read as two bits each, value & 3,
// from the far end.
template <int VIEW>
inline __attribute__((always_inline)) const LineScan& lineThroughView(LineCache& cache, int x,
                                                                      int y, int n, int& k) {
    const LineSpan span = spanOf<VIEW>(x, y, n);
    k = span.k;
    LineScan& line = cache.lines[VIEW][span.line];
    if (cache.built[VIEW] >> span.line & 1) return line;
    cache.built[VIEW] |= uint64_t(1) << span.line;
    constexpr int stride = POSITION_STRIDE[VIEW];
    const int* cell = &worker().windowBoard[0][0] + gridOffset(x, y) + (span.hi - span.k) * stride;
    const int count = span.hi - span.lo + 1;
    uint64_t inside = 0; // position p at bits 2 (p - lo)
#pragma GCC unroll 4
    for (int i = 0; i < count; ++i, cell -= stride) inside = inside * 4 + uint64_t(*cell & 3);
    const int shift = 2 * (span.lo + MAX_SCAN);
    const uint64_t insideCells = ((uint64_t(1) << (2 * count)) - 1) << shift;
    line = {inside << shift | (ALL_CELLS_OFF & ~insideCells), span.lo, span.hi};
    return line;
}

const LineScan& lineThrough(LineCache& cache, int view, int x, int y, int n, int& k) {
    switch (view) {
    case 0:
        return lineThroughView<0>(cache, x, y, n, k);
    case 1:
        return lineThroughView<1>(cache, x, y, n, k);
    case 2:
        return lineThroughView<2>(cache, x, y, n, k);
    default:
        return lineThroughView<3>(cache, x, y, n, k);
    }
}

// The scans of lineCodeAt over the five cells on one side of the point, for
// both colours at once, by the 2-bit cells of that side: the scan runs over
// empty cells and own stones and stops at the other colour, the window edge or
// after five cells. Each entry holds the scan code (2^cells - 1 + own marks) of
// black in bits 0-5 and of white in bits 6-11.
constexpr int SCAN_FIELD = 1 << (2 * MAX_SCAN);

// cellAt(field, i): the i-th cell the scan meets; the marks are read as the
// pattern index reads them (the left ones nearest first from the low bit, the
// right ones nearest first from the high bit).
template <typename CellAt, typename Mark>
constexpr int scanCode(int field, int own, CellAt cellAt, Mark mark) {
    int cells = 0, marks = 0;
    for (; cells < MAX_SCAN; ++cells) {
        const int c = cellAt(field, cells);
        if (c != 0 && c != own) break;
        marks = mark(marks, cells, c == own);
    }
    return (1 << cells) - 1 + marks;
}

// The scans are kept as the parts of the pattern-table index they make
// (the left scan code times SCAN_EXTENT_CODES, the right one as it is), black's
// in the low half of an entry and white's in the high half, so that the sum of
// a left and a right entry holds both sides' indices.
constexpr int SCAN_HALF = 16;

template <typename CellAt, typename Mark>
constexpr std::array<uint32_t, SCAN_FIELD> scanTable(CellAt cellAt, Mark mark, int factor) {
    std::array<uint32_t, SCAN_FIELD> t{};
    for (int f = 0; f < SCAN_FIELD; ++f)
        t[f] = uint32_t(scanCode(f, BLACK & 3, cellAt, mark) * factor) |
               uint32_t(scanCode(f, WHITE & 3, cellAt, mark) * factor) << SCAN_HALF;
    return t;
}

// Field bits 8-9 hold the cell next to the point.
constexpr std::array<uint32_t, SCAN_FIELD> LEFT_SCANS =
    scanTable([](int field, int i) { return field >> (2 * (MAX_SCAN - 1 - i)) & 3; },
              [](int marks, int i, bool own) { return marks | int(own) << i; }, SCAN_EXTENT_CODES);

// Field bits 0-1 hold the cell next to the point.
constexpr std::array<uint32_t, SCAN_FIELD> RIGHT_SCANS =
    scanTable([](int field, int i) { return field >> (2 * i) & 3; },
              [](int marks, int, bool own) { return marks * 2 + int(own); }, 1);

static_assert((SCAN_EXTENT_CODES - 1) * (SCAN_EXTENT_CODES + 1) < 1 << SCAN_HALF);

// The lineCode of each entry byte (class << 4 | sub-count).
constexpr std::array<int, 256> CODE_OF_ENTRY = [] {
    std::array<int, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = (b >> 4) << 16 | (b & 0xF);
    return t;
}();

int codeOfEntry(uint8_t b) {
    return CODE_OF_ENTRY[b];
}

// Table offsets of the two sides under the rules in force: the exact table
// wherever only an exact five wins.
struct RuleTables {
    int black, white;
};

RuleTables ruleTables() {
    return {onlyExactFiveWins(BLACK) ? PATTERN_SUBTABLE_SIZE : 0,
            onlyExactFiveWins(WHITE) ? PATTERN_SUBTABLE_SIZE : 0};
}

// Both sides' entry bytes of the point whose left five cells start at bit
// leftShift of a line's cells and whose right five start at rightShift.
struct EntryPair {
    uint8_t black, white;
};

inline __attribute__((always_inline)) EntryPair entriesAt(uint64_t cells, int leftShift,
                                                          int rightShift, RuleTables tables) {
    const uint32_t indices = LEFT_SCANS[cells >> leftShift & (SCAN_FIELD - 1)] +
                             RIGHT_SCANS[cells >> rightShift & (SCAN_FIELD - 1)];
    return {patternBytesByScan[unsigned(tables.black) + (indices & 0xFFFF)],
            patternBytesByScan[unsigned(tables.white) + (indices >> SCAN_HALF)]};
}

// Both sides' lineCodes of the empty point at position k of a line, in view:
// those of lineCodeAt on the padded line with a black, then a white stone at k.
inline __attribute__((always_inline)) void analyseAt(const LineScan& line, int k, int x, int y,
                                                     int view, RuleTables tables) {
    const EntryPair entries = entriesAt(line.cells, 2 * k, 2 * (k + MAX_SCAN + 1), tables);
    auto& lineCodes = worker().analysis.lineCodes;
    lineCodes[0][x][y][view] = codeOfEntry(entries.black);
    lineCodes[1][x][y][view] = codeOfEntry(entries.white);
}

void analyseView(LineCache& cache, int x, int y, int view, int n, RuleTables tables) {
    int k;
    const LineScan& line = lineThrough(cache, view, x, y, n, k);
    analyseAt(line, k, x, y, view, tables);
}

// What an update works with besides its list of points.
struct LazyLineBoard;
void summarisePointWith(int x, int y, LazyLineBoard& lines);

struct UpdateContext {
    int n;
    int reach;
    RuleTables tables;
    LineCache lines;
    LazyLineBoard* lineBoard;
    // Only one cell changed: the four lines through it meet nowhere else, so
    // each walk reaches points no other walk does, and a point not listed by
    // then needs the one view of its walk only. Such a point is summarised at
    // once instead of being listed.
    bool summariseAtOnce;
};

// The walks from a changed cell along one view, in both directions of the
// line. A changed cell can alter the code of a point only when the point's
// scan can reach it: past empty cells and stones of the point's own colour.
// So a walk takes every point up to and including the first stone it meets,
// then only empty points and stones of that stone's colour, and stops before
// the first stone of the other colour or after `reach` points. The masks are
// those of the line's cells, one bit (the low one) per cell; `within` holds
// the positions the walk may take, and the walk goes up the line (AHEAD) or
// down it.
constexpr uint64_t CELL_LOW_BITS = 0x5555555555555555;

template <bool AHEAD>
uint64_t walkedPoints(uint64_t black, uint64_t white, uint64_t within) {
    const uint64_t stones = (black | white) & within;
    if (stones == 0) return within;
    const int first = AHEAD ? std::countr_zero(stones) : 63 - std::countl_zero(stones);
    // Beyond the first stone, the colour that ends the walk.
    const uint64_t beyond = AHEAD ? ~((uint64_t(2) << first) - 1) : (uint64_t(1) << first) - 1;
    const uint64_t enders = (black >> first & 1 ? white : black) & within & beyond;
    if (enders == 0) return within;
    if (AHEAD) return within & ((uint64_t(1) << std::countr_zero(enders)) - 1);
    return within & ~((uint64_t(2) << (63 - std::countl_zero(enders))) - 1);
}

// The cell bits of a walk in the order the walk meets them: up the line from
// the lowest bit, or down it from the highest.
template <bool AHEAD>
int nextWalked(uint64_t& cells) {
    if (AHEAD) {
        const int bit = std::countr_zero(cells);
        cells &= cells - 1;
        return bit;
    }
    const int bit = 63 - std::countl_zero(cells);
    cells ^= uint64_t(1) << bit;
    return bit;
}

// The position of a cell bit on its line.
int positionOfBit(int bit) {
    return (bit >> 1) - MAX_SCAN;
}

// The empty points the walks reach get their new lineCode of this view at
// once, from the line's cells; stones among them need nothing (their row
// holds the changed cell or is unchanged).
template <bool AHEAD>
void analyseWalked(const UpdateContext& ctx, uint64_t empties, int k, int x, int y, int dx, int dy,
                   int view, const LineScan& line) {
    const uint8_t bit = uint8_t(1 << view);
    while (empties != 0) {
        const int position = positionOfBit(nextWalked<AHEAD>(empties));
        const int px = x + (position - k) * dx, py = y + (position - k) * dy;
        uint8_t& state = listPoint(px, py);
        if (state & bit) continue;
        analyseAt(line, position, px, py, view, ctx.tables);
        state |= bit;
    }
}

template <bool RENJU, bool AHEAD>
void refreshAtOnce(const UpdateContext& ctx, uint64_t empties, int k, int point, int pointStep,
                   int view, const LineScan& line);

// The walked points of one direction: summarised at once when only one cell
// changed, else listed. (dx, dy) is one step up the line.
template <bool AHEAD>
inline void refreshWalked(const UpdateContext& ctx, uint64_t empties, int k, int x, int y, int dx,
                          int dy, int view, const LineScan& line) {
    if (empties == 0) return;
    if (!ctx.summariseAtOnce)
        analyseWalked<AHEAD>(ctx, empties, k, x, y, dx, dy, view, line);
    else if (engine.renjuRule)
        refreshAtOnce<true, AHEAD>(ctx, empties, k, gridOffset(x, y), gridOffset(dx, dy), view,
                                   line);
    else
        refreshAtOnce<false, AHEAD>(ctx, empties, k, gridOffset(x, y), gridOffset(dx, dy), view,
                                    line);
}

// The direction on the window of one step forward along a line of each view.
constexpr int FORWARD_DX[VIEW_COUNT] = {0, 1, -1, -1};
constexpr int FORWARD_DY[VIEW_COUNT] = {1, 0, 1, -1};

template <int VIEW>
void walkView(UpdateContext& ctx, int x, int y) {
    int k;
    const LineScan& line = lineThroughView<VIEW>(ctx.lines, x, y, ctx.n, k);
    constexpr int dx = FORWARD_DX[VIEW], dy = FORWARD_DY[VIEW];
    const uint64_t low = line.cells & CELL_LOW_BITS, high = line.cells >> 1 & CELL_LOW_BITS;
    const uint64_t black = low & ~high, white = low & high, empty = CELL_LOW_BITS & ~(low | high);
    const int pointBit = 2 * (k + MAX_SCAN);
    const int ahead = std::min(ctx.reach, line.hi - k);
    if (ahead > 0) {
        const uint64_t within =
            ((uint64_t(1) << (2 * ahead)) - 1) << (pointBit + 2) & CELL_LOW_BITS;
        const uint64_t walked = walkedPoints<true>(black, white, within);
        refreshWalked<true>(ctx, walked & empty, k, x, y, dx, dy, VIEW, line);
    }
    const int behind = std::min(ctx.reach, k - line.lo);
    if (behind > 0) {
        const uint64_t within =
            ((uint64_t(1) << (2 * behind)) - 1) << (pointBit - 2 * behind) & CELL_LOW_BITS;
        const uint64_t walked = walkedPoints<false>(black, white, within);
        refreshWalked<false>(ctx, walked & empty, k, x, y, dx, dy, VIEW, line);
    }
}

// The cells y < n of each row x < n where two grids differ, as bit y of
// cells[x]; the result has bit x for each row with any. A row is compared
// sixteen cells at a time (core/simd.h); cells 16 .. 19 are read only when
// the side is larger than 16.
template <bool WIDE>
uint32_t differingCellsOf(const int (&a)[MAX_SIDE][MAX_SIDE], const int (&b)[MAX_SIDE][MAX_SIDE],
                          int n, uint32_t (&cells)[MAX_SIDE]) {
    static_assert(MAX_SIDE == 20);
    const uint32_t outside = ~((1u << n) - 1);
    uint32_t rows = 0;
    for (int x = 0; x < n; ++x) {
        uint32_t equal = equalBits16(a[x], b[x]) | outside;
        if (WIDE) equal |= equalBits4(a[x] + 16, b[x] + 16) << 16;
        cells[x] = ~equal;
        rows |= uint32_t(cells[x] != 0) << x;
    }
    return rows;
}

uint32_t differingCells(const int (&a)[MAX_SIDE][MAX_SIDE], const int (&b)[MAX_SIDE][MAX_SIDE],
                        int n, uint32_t (&cells)[MAX_SIDE]) {
    return n > 16 ? differingCellsOf<true>(a, b, n, cells)
                  : differingCellsOf<false>(a, b, n, cells);
}

void markChanges(UpdateContext& ctx) {
    const int n = ctx.n;
    uint32_t rowCells[MAX_SIDE];
    const uint32_t changedRows =
        differingCells(worker().analysis.cachedBoard, worker().windowBoard, n, rowCells);
    worker().analysisWork.changedRows = changedRows;
    const uint32_t firstRowCells = changedRows == 0 ? 0 : rowCells[std::countr_zero(changedRows)];
    ctx.summariseAtOnce =
        (changedRows & (changedRows - 1)) == 0 && (firstRowCells & (firstRowCells - 1)) == 0;
    for (uint32_t rows = changedRows; rows != 0; rows &= rows - 1) {
        const int x = std::countr_zero(rows);
        for (uint32_t cells = rowCells[x]; cells != 0; cells &= cells - 1) {
            const int y = std::countr_zero(cells);
            journalCell(x, y); // the cached board gets the row at the end
            if (worker().windowBoard[x][y] == EMPTY) listPoint(x, y) |= ALL_VIEWS_DUE;
            walkView<0>(ctx, x, y);
            walkView<1>(ctx, x, y);
            walkView<2>(ctx, x, y);
            walkView<3>(ctx, x, y);
        }
    }
}

// Whether a black point is a double three can hinge on stones beyond any walk
// (a straight-four point that is itself forbidden), so last update's double
// threes are always looked at again.
void markPreviousDoubleThrees(int n) {
    if (worker().doubleThreeList.capacity() < MAX_CELLS)
        worker().doubleThreeList.reserve(MAX_CELLS);
    if (worker().previousDoubleThreeList.capacity() < MAX_CELLS)
        worker().previousDoubleThreeList.reserve(MAX_CELLS);
    worker().previousDoubleThreeList.swap(worker().doubleThreeList);
    worker().doubleThreeList.clear();
    for (int code : worker().previousDoubleThreeList) {
        const int x = moveCodeX(code);
        const int y = moveCodeY(code);
        // The list may come from an earlier, larger window.
        if (x < n && y < n && worker().windowBoard[x][y] == EMPTY) listPoint(x, y) |= ALL_VIEWS_DUE;
    }
}

// What one line adds to a point's summary, by the entry byte (class << 4 |
// sub-count) of its lineCode: its combining value (bits 0-3) and the level it
// raises the point to (bits 4-7); and, for the renju tests, the threes, fours,
// fives and overlines it counts (a byte each).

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

// The combination code and the level of a point depend on its four lines only
// through each line's (combining value, level) pair, of which there are 14
// kinds, and they can be found by adding one line at a time to a summary of
// the lines so far: (largest value, second largest value, strongest level).
// Only 102 such summaries arise, so the additions are small table lookups
// instead of comparisons with outcomes no predictor could learn.
constexpr int LINE_KINDS = 14;
constexpr int LINE_SUMMARIES = 102;
constexpr int LEVEL_STEPS = 5; // LEVEL_NONE, THREE, FOUR, OPEN_FOUR, FIVE

constexpr int levelStep(int level) {
    return level == LEVEL_NONE ? 0 : level - LEVEL_THREE + 1;
}

struct LineKind {
    int value, level;
};

constexpr LineKind KIND_PAIRS[LINE_KINDS] = {
    {0, 0}, {1, 0}, {2, 0}, {3, 0},  {4, 0}, {5, 0},  {6, 0},
    {7, 0}, {8, 3}, {9, 3}, {10, 4}, {8, 4}, {11, 5}, {12, 6},
};

constexpr int kindOf(int value, int level) {
    for (int k = 0; k < LINE_KINDS; ++k)
        if (KIND_PAIRS[k].value == value && KIND_PAIRS[k].level == level) return k;
    return -1;
}

// By entry byte (class << 4 | sub-count).
constexpr std::array<uint8_t, 256> LINE_KIND = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const int v = VALUE_AND_LEVEL[b];
        t[b] = uint8_t(kindOf(v & 0xF, v >> 4));
    }
    return t;
}();

struct LineSummaryTables {
    uint8_t pair[LINE_KINDS * LINE_KINDS];    // the summary of two lines
    uint8_t add[LINE_SUMMARIES * LINE_KINDS]; // a summary with one line more
    uint8_t combo[LINE_SUMMARIES];            // comboIndex of the two values
    uint8_t level[LINE_SUMMARIES];
};

constexpr LineSummaryTables LINE_SUMMARY = [] {
    // Summary (first, second, level step) numbered first come, first served.
    int id[13 * 13 * LEVEL_STEPS] = {};
    int first[LINE_SUMMARIES] = {}, second[LINE_SUMMARIES] = {}, step[LINE_SUMMARIES] = {};
    for (int& i : id) i = -1;
    int count = 0;
    auto summaryOf = [&](int a, int b, int l) {
        const int key = (a * 13 + b) * LEVEL_STEPS + l;
        if (id[key] < 0) {
            first[count] = a;
            second[count] = b;
            step[count] = l;
            id[key] = count++;
        }
        return id[key];
    };
    auto combine = [](int a, int b, int v, int& hi, int& lo) {
        // Two largest of {a, b, v} where a >= b.
        if (v > a) {
            hi = v;
            lo = a;
        } else {
            hi = a;
            lo = v > b ? v : b;
        }
    };
    LineSummaryTables t{};
    for (int i = 0; i < LINE_KINDS; ++i)
        for (int j = 0; j < LINE_KINDS; ++j) {
            const LineKind a = KIND_PAIRS[i], b = KIND_PAIRS[j];
            const int hi = a.value > b.value ? a.value : b.value;
            const int lo = a.value > b.value ? b.value : a.value;
            const int l = levelStep(a.level > b.level ? a.level : b.level);
            t.pair[i * LINE_KINDS + j] = uint8_t(summaryOf(hi, lo, l));
        }
    for (int s = 0; s < count; ++s) // count grows while new summaries appear
        for (int k = 0; k < LINE_KINDS; ++k) {
            int hi = 0, lo = 0;
            combine(first[s], second[s], KIND_PAIRS[k].value, hi, lo);
            const int kl = levelStep(KIND_PAIRS[k].level);
            t.add[s * LINE_KINDS + k] = uint8_t(summaryOf(hi, lo, step[s] > kl ? step[s] : kl));
        }
    for (int s = 0; s < count; ++s) {
        t.combo[s] = uint8_t(first[s] * (first[s] + 1) / 2 + second[s] + 1);
        t.level[s] = uint8_t(step[s] == 0 ? LEVEL_NONE : LEVEL_THREE - 1 + step[s]);
    }
    return t;
}();

// A lineCode as 6 bits, class * 4 + sub-count, found with one multiplication
// and a shift: the product moves the class (bits 16-19) to bits 28-31 and the
// sub-count, which the pattern table keeps at 0, 1 or 2, to bits 26-27, and
// leaves nothing else in bits 20-31. So the top 6 bits are the key, and the
// top 12 bits are the key times 64, ready to index a pair of keys.
constexpr int LINE_CODE_KEYS = 64;
constexpr uint32_t KEY_MULTIPLIER = (1u << 12) | (1u << 26);

constexpr int lineCodeKey(int code) {
    return int(uint32_t(code) * KEY_MULTIPLIER >> 26);
}

// lineCodeKey(first) * 64 + lineCodeKey(second).
constexpr uint32_t lineCodePairKey(int first, int second) {
    return uint32_t(first) * KEY_MULTIPLIER >> 20 | uint32_t(second) * KEY_MULTIPLIER >> 26;
}

static_assert([] {
    for (int cls = 0; cls < 16; ++cls)
        for (int count = 0; count < 4; ++count) {
            const int code = cls << 16 | count, key = cls << 2 | count;
            if (lineCodeKey(code) != key || lineCodePairKey(code, 0) != uint32_t(key) << 6 ||
                lineCodePairKey(0, code) != uint32_t(key))
                return false;
        }
    return true;
}());

constexpr std::array<uint8_t, LINE_CODE_KEYS> LINE_KIND_BY_KEY = [] {
    std::array<uint8_t, LINE_CODE_KEYS> t{};
    for (int key = 0; key < LINE_CODE_KEYS; ++key) t[key] = LINE_KIND[(key >> 2) << 4 | (key & 3)];
    return t;
}();

constexpr std::array<uint32_t, LINE_CODE_KEYS> LINE_COUNTS_BY_KEY = [] {
    std::array<uint32_t, LINE_CODE_KEYS> t{};
    for (int key = 0; key < LINE_CODE_KEYS; ++key)
        t[key] = LINE_COUNTS[(key >> 2) << 4 | (key & 3)];
    return t;
}();

// The summaries of two lines, by the keys of their codes, and the combination
// code and level of four lines from the summaries of two and two: the same
// summaries as above, met two lines at a time, so that a point takes two
// lookups side by side and one after them instead of a chain of four.
struct PairSummaryTables {
    uint8_t ofKeys[LINE_CODE_KEYS * LINE_CODE_KEYS];
    uint16_t merged[LINE_SUMMARIES * LINE_SUMMARIES]; // combo | level << 8
};

constexpr PairSummaryTables PAIR_SUMMARY = [] {
    PairSummaryTables t{};
    for (int a = 0; a < LINE_CODE_KEYS; ++a)
        for (int b = 0; b < LINE_CODE_KEYS; ++b)
            t.ofKeys[a * LINE_CODE_KEYS + b] =
                LINE_SUMMARY.pair[LINE_KIND_BY_KEY[a] * LINE_KINDS + LINE_KIND_BY_KEY[b]];
    // A summary of two lines is met again by adding to it two lines that
    // summarise the same; so adding a pair of lines (i, j) whose summary is q
    // gives the summary of all four.
    for (int i = 0; i < LINE_KINDS; ++i)
        for (int j = 0; j < LINE_KINDS; ++j) {
            const int q = LINE_SUMMARY.pair[i * LINE_KINDS + j];
            for (int p = 0; p < LINE_SUMMARIES; ++p) {
                int s = LINE_SUMMARY.add[p * LINE_KINDS + i];
                s = LINE_SUMMARY.add[s * LINE_KINDS + j];
                t.merged[p * LINE_SUMMARIES + q] =
                    uint16_t(LINE_SUMMARY.combo[s] | LINE_SUMMARY.level[s] << 8);
            }
        }
    return t;
}();

// The combination code of the two largest combining values (a repeated value
// counting twice) and the strongest level of a point's four lines.
inline __attribute__((always_inline)) ComboLevel comboAndLevel(const int (&codes)[VIEW_COUNT]) {
    // Unsigned indices, so that no index needs widening.
    const uint32_t first = PAIR_SUMMARY.ofKeys[lineCodePairKey(codes[0], codes[1])];
    const uint32_t second = PAIR_SUMMARY.ofKeys[lineCodePairKey(codes[2], codes[3])];
    const int merged = PAIR_SUMMARY.merged[first * LINE_SUMMARIES + second];
    return {merged & 0xFF, merged >> 8};
}

struct LineCounts {
    int threes, fours, fives, overlines;
};

// The threes, fours, fives and overlines of two lines, by lineCodePairKey, in
// four bits each (four lines count at most 4, 8, 4 and 4 of them): the renju
// test takes them from the same two pair keys as the summary.
constexpr int PAIR_COUNT_BITS = 4;

constexpr std::array<uint16_t, LINE_CODE_KEYS* LINE_CODE_KEYS> COUNTS_BY_PAIR = [] {
    std::array<uint16_t, LINE_CODE_KEYS * LINE_CODE_KEYS> t{};
    for (int a = 0; a < LINE_CODE_KEYS; ++a)
        for (int b = 0; b < LINE_CODE_KEYS; ++b) {
            const uint32_t sum = LINE_COUNTS_BY_KEY[a] + LINE_COUNTS_BY_KEY[b];
            t[a * LINE_CODE_KEYS + b] = uint16_t(
                (sum & 0xFF) | (sum >> 8 & 0xFF) << PAIR_COUNT_BITS |
                (sum >> 16 & 0xFF) << 2 * PAIR_COUNT_BITS | (sum >> 24) << 3 * PAIR_COUNT_BITS);
        }
    return t;
}();

LineCounts lineCounts(const int (&codes)[VIEW_COUNT]) {
    const uint32_t sum = uint32_t(COUNTS_BY_PAIR[lineCodePairKey(codes[0], codes[1])]) +
                         COUNTS_BY_PAIR[lineCodePairKey(codes[2], codes[3])];
    constexpr uint32_t field = (1u << PAIR_COUNT_BITS) - 1;
    return {int(sum & field), int(sum >> PAIR_COUNT_BITS & field),
            int(sum >> 2 * PAIR_COUNT_BITS & field), int(sum >> 3 * PAIR_COUNT_BITS)};
}

// The window board as a line board for the forbidden-move tests
// (worker().keptLines). forbiddenKind takes back every stone it tries, so the
// board stays a copy of the window board between the tests.

LineBoard& lineBoardOfWindow() {
    KeptLineBoard& kept = worker().keptLines;
    const int n = worker().windowSide;
    if (kept.side != n) {
        buildLineBoard(kept.board);
        std::memcpy(kept.cells, worker().windowBoard, sizeof kept.cells);
        kept.side = n;
        return kept.board;
    }
    uint32_t rowCells[MAX_SIDE];
    for (uint32_t rows = differingCells(kept.cells, worker().windowBoard, n, rowCells); rows != 0;
         rows &= rows - 1) {
        const int x = std::countr_zero(rows);
        for (uint32_t cells = rowCells[x]; cells != 0; cells &= cells - 1) {
            const int y = std::countr_zero(cells);
            const int v = worker().windowBoard[x][y];
            setLineStone(kept.board, x, y, v, n);
            kept.cells[x][y] = v;
        }
    }
    return kept.board;
}

// The line board of the window, brought up to date the first time an update
// needs it; the window board does not change during an update.
struct LazyLineBoard {
    LineBoard* board = nullptr;

    LineBoard& get() {
        if (board == nullptr) board = &lineBoardOfWindow();
        return *board;
    }
};

// The at-once path works on flat point indices x * MAX_SIDE + y, by which
// every array of the analysis is laid out per side, and reaches the analysis
// from one base register.
const int (&codesAt(const AnalysisState& an, int side, int point))[VIEW_COUNT] {
    return (&an.lineCodes[side][0][0])[point];
}

void storeAt(AnalysisState& an, int side, int point, ComboLevel s) {
    (&an.comboCodes[side][0][0])[point] = s.combo;
    (&an.threatLevels[side][0][0])[point] = s.level;
}

// A black point with two or more threes under renju: listed for the next
// update, and withheld if forbiddenKind says so. Rare, so kept out of line.
__attribute__((noinline)) void examineDoubleThree(int point, LazyLineBoard& lines) {
    const int x = point / MAX_SIDE, y = point % MAX_SIDE;
    worker().doubleThreeList.push_back(moveCode(x, y));
    if (forbiddenKind(lines.get(), x, y, worker().windowSide, ruleInForce()) != FORBID_NONE)
        storeAt(worker().analysis, 0, point, {0, LEVEL_NONE});
}

// The combination codes and levels of a point, by flat index, the renju rule
// known. Under renju black may not play a double four, an overline or a real
// double three (unless the point makes a five); such points are stored as
// worthless.
template <bool RENJU>
inline __attribute__((always_inline)) void summariseAt(AnalysisState& an, int point,
                                                       LazyLineBoard& lines) {
    const ComboLevel black = comboAndLevel(codesAt(an, 0, point));
    if (RENJU) {
        const LineCounts counts = lineCounts(codesAt(an, 0, point));
        const bool five = counts.fives > 0;
        const bool withheld = !five && (counts.fours >= 2 || counts.overlines > 0);
        storeAt(an, 0, point, withheld ? ComboLevel{0, LEVEL_NONE} : black);
        if (!five && !withheld && counts.threes >= 2) examineDoubleThree(point, lines);
    } else {
        storeAt(an, 0, point, black);
    }
    storeAt(an, 1, point, comboAndLevel(codesAt(an, 1, point)));
}

void summarisePointWith(int x, int y, LazyLineBoard& lines) {
    const int point = gridOffset(x, y);
    if (engine.renjuRule)
        summariseAt<true>(worker().analysis, point, lines);
    else
        summariseAt<false>(worker().analysis, point, lines);
}

// A point already listed when the at-once walk reaches it gets its new code
// of the view, and is summarised with the listed points.
__attribute__((noinline)) void analyseListedView(const UpdateContext& ctx, const LineScan& line,
                                                 int k, int point, int view) {
    uint8_t& state = (&worker().analysisWork.state[0][0])[point];
    const uint8_t bit = uint8_t(1 << view);
    if (state & bit) return;
    analyseAt(line, k, point / MAX_SIDE, point % MAX_SIDE, view, ctx.tables);
    state |= bit;
}

// The walk's points when only one cell changed: each needs the new code of
// this view only, and is journalled, given it and summarised at once. The
// point at position q of the line is at flat index point + (q - k) * pointStep.
template <bool RENJU, bool AHEAD>
void refreshAtOnce(const UpdateContext& ctx, uint64_t empties, int k, int point, int pointStep,
                   int view, const LineScan& line) {
    AnalysisState& an = analysisInRegister();
    const uint8_t* states = &worker().analysisWork.state[0][0];
    while (empties != 0) {
        const int cellBit = nextWalked<AHEAD>(empties);
        const int position = positionOfBit(cellBit);
        const int p = point + (position - k) * pointStep;
        if (states[p] != 0) {
            analyseListedView(ctx, line, position, p, view);
            continue;
        }
        journalPointView(p, view);
        // The five cells on each side of the point.
        const EntryPair entries =
            entriesAt(line.cells, cellBit - 2 * MAX_SCAN, cellBit + 2, ctx.tables);
        (&an.lineCodes[0][0][0][0])[p * VIEW_COUNT + view] = codeOfEntry(entries.black);
        (&an.lineCodes[1][0][0][0])[p * VIEW_COUNT + view] = codeOfEntry(entries.white);
        summariseAt<RENJU>(an, p, *ctx.lineBoard);
    }
}

} // namespace

int analysisReach() {
    return engine.exactFiveRule || engine.renjuRule ? 5 : 4;
}

void invalidateAnalysis() {
    const int n = worker().windowSide;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const int v = worker().windowBoard[x][y];
            worker().analysis.cachedBoard[x][y] = v == EMPTY ? BLACK : v == BLACK ? WHITE : EMPTY;
        }
}

// The codes are those of lineCodeAt on the padded line of the view with a
// black, then a white stone at (x, y); the point is left empty.
void analysePointLine(int x, int y, int view) {
    LineCache cache;
    analyseView(cache, x, y, view, worker().windowSide, ruleTables());
    worker().windowBoard[x][y] = EMPTY;
}

void summarisePoint(int x, int y) {
    LazyLineBoard lines;
    summarisePointWith(x, y, lines);
}

void updateAnalysis() {
    UpdateContext ctx;
    ctx.n = worker().windowSide;
    ctx.reach = analysisReach();
    ctx.tables = ruleTables();
    AnalysisUpdateWork& work = worker().analysisWork;
    work.count = 0;
    LazyLineBoard lineBoard;
    ctx.lineBoard = &lineBoard;
    // The previous double threes are listed first, so that a walk leaves them
    // to the listed points.
    if (engine.renjuRule) markPreviousDoubleThrees(ctx.n);
    markChanges(ctx);

    // Listed points are summarised after every view they need has its new
    // code, in the order the update reached them: a summary depends only on
    // the point's own codes and the window board, so the order shows only in
    // that of doubleThreeList, which is read as a set.
    for (int i = 0; i < work.count; ++i) {
        const int x = work.points[i].x, y = work.points[i].y;
        uint8_t& state = work.state[x][y];
        if (state & ALL_VIEWS_DUE) {
            const int todo = ~state & VIEWS_DONE;
            for (int d = 0; d < VIEW_COUNT; ++d)
                if (todo & (1 << d)) analyseView(ctx.lines, x, y, d, ctx.n, ctx.tables);
        }
        state = 0;
        summarisePointWith(x, y, lineBoard);
    }
    AnalysisState& analysis = worker().analysis;
    for (uint32_t rows = work.changedRows; rows != 0; rows &= rows - 1) {
        const int x = std::countr_zero(rows);
        std::memcpy(analysis.cachedBoard[x], worker().windowBoard[x], ctx.n * sizeof(int));
    }
}

} // namespace kestrelon
