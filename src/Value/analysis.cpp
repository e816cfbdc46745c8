#include "Value/analysis.h"

#include <cstdint>
#include <cstring>

#include "Value/analysis_undo.h"
#include "Value/patterns.h"
#include "Value/rules.h"
#include "core/engine_state.h"

namespace kestrelon {

namespace {

// Which views of which points need a new line code in this update: bit d of
// views[x][y] for view d, and per row the range of y that holds any bit.
struct ViewMarks {
    uint8_t views[MAX_SIDE][MAX_SIDE];
    int lowY[MAX_SIDE];
    int highY[MAX_SIDE];
};

constexpr uint8_t ALL_VIEWS = 0xF;

void clearMarks(ViewMarks& marks, int n) {
    std::memset(marks.views, 0, sizeof marks.views);
    for (int x = 0; x < n; ++x) {
        marks.lowY[x] = MAX_SIDE;
        marks.highY[x] = -1;
    }
}

void markViews(ViewMarks& marks, int x, int y, uint8_t views) {
    marks.views[x][y] |= views;
    if (y < marks.lowY[x]) marks.lowY[x] = y;
    if (y > marks.highY[x]) marks.highY[x] = y;
}

struct WalkDirection {
    int dx;
    int dy;
    int view;
};

constexpr WalkDirection WALK_DIRECTIONS[8] = {
    {0, 1, 0}, {0, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 1, 3}, {-1, -1, 3}, {-1, 1, 2}, {1, -1, 2},
};

// A changed cell can alter the code of a point only when the point's scan can
// reach it: past empty cells and stones of the point's own colour. So beyond
// the first stone met only that stone's colour lets the change through.
void markWalk(ViewMarks& marks, int x, int y, WalkDirection dir, int reach, int n) {
    int blocker = EMPTY;
    for (int step = 0; step < reach; ++step) {
        x += dir.dx;
        y += dir.dy;
        if (x < 0 || x >= n || y < 0 || y >= n) return;
        const int v = engine.windowBoard[x][y];
        if (v != EMPTY) {
            if (blocker == EMPTY)
                blocker = v;
            else if (v != blocker)
                return;
        }
        markViews(marks, x, y, uint8_t(1 << dir.view));
    }
}

void markChanges(ViewMarks& marks, int n) {
    const AnalysisState& analysis = engine.analysis;
    const int reach = analysisReach();
    for (int x = 0; x < n; ++x) {
        if (std::memcmp(analysis.cachedBoard[x], engine.windowBoard[x], n * sizeof(int)) == 0)
            continue;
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

// Copies the cells of the view line through (x, y) that lineCodeAt can read
// (five each way, up to the first sentinel) and returns the point's position.
int copyScanRange(int view, int x, int y, int n, PaddedLine& line) {
    int k = 0;  // the point's position
    int lo = 0; // the positions lo .. hi of the line lie inside the window
    int hi = n - 1;
    switch (view) {
    case 0:
        k = y;
        break;
    case 1:
        k = x;
        break;
    case 2:
        k = y;
        lo = x + y - (n - 1) > 0 ? x + y - (n - 1) : 0;
        hi = x + y < n - 1 ? x + y : n - 1;
        break;
    default:
        k = n - 1 - y;
        lo = x - y > 0 ? x - y : 0;
        hi = x - y + n - 1 < n - 1 ? x - y + n - 1 : n - 1;
        break;
    }
    // Outside lo .. hi only the first sentinel on each side is ever read.
    const int first = k - 5 < lo ? lo : k - 5;
    const int last = k + 5 > hi ? hi : k + 5;
    const int stride = POSITION_STRIDE[view];
    const int* cell = &engine.windowBoard[0][0] + x * MAX_SIDE + y + (first - k) * stride;
    for (int p = first; p <= last; ++p, cell += stride) line.cell[p + 2] = *cell;
    line.cell[first + 1] = OFF_BOARD;
    line.cell[last + 3] = OFF_BOARD;
    return k;
}

struct PointSummary {
    int combo;
    int level;
    int threes;
    int fours;
    int fives;
    int overlines;
};

PointSummary summariseSide(const int (&codes)[VIEW_COUNT]) {
    PointSummary s{0, LEVEL_NONE, 0, 0, 0, 0};
    int first = 0;
    int second = 0;
    for (int code : codes) {
        const int cls = lineCodeClass(code);
        const int count = lineCodeCount(code);
        // A line with two five points (a double four by itself) enters the
        // combination as a three; an overline enters as nothing.
        const int value = cls == CLASS_FOUR && count >= 2 ? CLASS_THREE : cls % 13;
        if (value > first) {
            second = first;
            first = value;
        } else if (value > second) {
            second = value;
        }
        switch (cls) {
        case CLASS_THREE:
        case CLASS_THREE_STRAIGHT:
            if (s.level < LEVEL_THREE) s.level = LEVEL_THREE;
            ++s.threes;
            break;
        case CLASS_FOUR:
            if (s.level < LEVEL_FOUR) s.level = LEVEL_FOUR;
            s.fours += count;
            break;
        case CLASS_OPEN_FOUR:
            if (s.level < LEVEL_OPEN_FOUR) s.level = LEVEL_OPEN_FOUR;
            ++s.fours;
            break;
        case CLASS_FIVE:
            s.level = LEVEL_FIVE;
            ++s.fives;
            break;
        case CLASS_OVERLINE:
            ++s.overlines;
            break;
        default:
            break;
        }
    }
    s.combo = comboIndex[first][second];
    return s;
}

void storeSide(int side, int x, int y, int combo, int level) {
    engine.analysis.comboCodes[side][x][y] = combo;
    engine.analysis.threatLevels[side][x][y] = level;
}

// Under renju black may not play a double four, an overline or a real double
// three (unless the point makes a five); such points are stored as worthless.
void storeBlackUnderRenju(int x, int y, const PointSummary& s) {
    if (s.fives > 0) {
        storeSide(0, x, y, s.combo, s.level);
        return;
    }
    if (s.fours >= 2 || s.overlines > 0) {
        storeSide(0, x, y, 0, LEVEL_NONE);
        return;
    }
    storeSide(0, x, y, s.combo, s.level);
    if (s.threes < 2) return;
    engine.doubleThreeList.push_back(moveCode(x, y));
    LineBoard board;
    buildLineBoard(board);
    if (forbiddenKind(board, x, y) != FORBID_NONE) storeSide(0, x, y, 0, LEVEL_NONE);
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

void analysePointLine(int x, int y, int view) {
    const int n = engine.windowSide;
    auto& lineCodes = engine.analysis.lineCodes;
    PaddedLine line;
    engine.windowBoard[x][y] = BLACK;
    const int k = copyScanRange(view, x, y, n, line);
    lineCodes[0][x][y][view] = lineCodeAt(line, k);
    engine.windowBoard[x][y] = WHITE;
    line.cell[k + 2] = WHITE;
    lineCodes[1][x][y][view] = lineCodeAt(line, k);
    engine.windowBoard[x][y] = EMPTY;
}

void summarisePoint(int x, int y) {
    const PointSummary black = summariseSide(engine.analysis.lineCodes[0][x][y]);
    if (engine.renjuRule)
        storeBlackUnderRenju(x, y, black);
    else
        storeSide(0, x, y, black.combo, black.level);
    const PointSummary white = summariseSide(engine.analysis.lineCodes[1][x][y]);
    storeSide(1, x, y, white.combo, white.level);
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
    for (int x = 0; x < n; ++x) {
        if (marks.lowY[x] > marks.highY[x]) continue;
        std::memcpy(analysis.cachedBoard[x], engine.windowBoard[x], n * sizeof(int));
        for (int y = marks.lowY[x]; y <= marks.highY[x]; ++y) {
            const uint8_t views = marks.views[x][y];
            if (views == 0 || engine.windowBoard[x][y] != EMPTY) continue;
            journalPoint(x, y);
            for (int d = 0; d < VIEW_COUNT; ++d)
                if (views & (1 << d)) analysePointLine(x, y, d);
            summarisePoint(x, y);
        }
    }
}

} // namespace kestrelon
