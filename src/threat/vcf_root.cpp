// The root position of an entry call: vcfLines and the line masks built from
// the window board. Consecutive entry calls mostly search windows that differ
// in a stone or two (the root defence filter tries one point after another),
// so a private copy of the last root is kept and brought up to date cell by
// cell; vcfLines and the masks are then copied from it. The copy
// (worker().vcfRoot) is written by this file alone, so whatever others write into
// vcfLines or the masks between calls cannot make it wrong.
#include <cstring>

#include "core/engine_state.h"
#include "threat/vcf.h"
#include "threat/vcf_lines.h"

namespace kestrelon {

namespace {

// More changed points than this and building afresh is as quick.
constexpr int MOST_CHANGES = 8;

// The record lines buildLineBoard writes for window side n: the columns and
// rows, and 2n - 1 diagonals of each direction.
void copyUsedLines(const LineBoard& from, LineBoard& to, int n) {
    const auto copyRange = [&](int first, int count) {
        for (int line = first; line < first + count; ++line)
            std::memcpy(to.cell[line], from.cell[line], sizeof(int) * n);
    };
    copyRange(0, n);
    copyRange(ROW_LINES, n);
    copyRange(RISING_LINES, 2 * n - 1);
    copyRange(FALLING_LINES, 2 * n - 1);
}

void buildAfresh() {
    VcfRootCopy& root = worker().vcfRoot;
    const int n = worker().windowSide;
    root.side = n;
    root.exactFiveRule = engine.exactFiveRule;
    root.renjuRule = engine.renjuRule;
    std::memcpy(root.board, worker().windowBoard, sizeof root.board);
    buildLineBoard(worker().vcfLines);
    copyUsedLines(worker().vcfLines, root.lines, n);
    readVcfLineMasks();
    root.masks = worker().vcfMasks;
}

// The points where the window differs from the copy, up to limit of them;
// limit + 1 when there are more.
int changedPoints(int (&points)[MOST_CHANGES], int limit) {
    VcfRootCopy& root = worker().vcfRoot;
    const int n = worker().windowSide;
    int count = 0;
    for (int x = 0; x < n; ++x) {
        if (std::memcmp(root.board[x], worker().windowBoard[x], sizeof(int) * n) == 0) continue;
        for (int y = 0; y < n; ++y) {
            if (root.board[x][y] == worker().windowBoard[x][y]) continue;
            if (count == limit) return limit + 1;
            points[count++] = gridOffset(x, y);
        }
    }
    return count;
}

// Takes the changed points into the copy: their cells, their stone masks, and
// the shapes of every line through them.
void applyChanges(const int* points, int count) {
    VcfRootCopy& root = worker().vcfRoot;
    const int n = worker().windowSide;
    worker().vcfMasks = root.masks;
    for (int k = 0; k < count; ++k) {
        const int x = points[k] / MAX_SIDE, y = points[k] % MAX_SIDE;
        const int before = root.board[x][y], after = worker().windowBoard[x][y];
        if (before != EMPTY) flipMaskStone(x, y, before, n);
        if (after != EMPTY) flipMaskStone(x, y, after, n);
        setLineStone(root.lines, x, y, after, n);
        root.board[x][y] = after;
    }
    for (int k = 0; k < count; ++k)
        for (int view = 0; view < VIEW_COUNT; ++view) {
            const int line = linePlace(view, points[k] / MAX_SIDE, points[k] % MAX_SIDE, n).line;
            refreshShapes(line, 0);
            refreshShapes(line, 1);
        }
    root.masks = worker().vcfMasks;
}

} // namespace

void setUpVcfRoot() {
    VcfRootCopy& root = worker().vcfRoot;
    const int n = worker().windowSide;
    if (root.side != n || root.exactFiveRule != engine.exactFiveRule ||
        root.renjuRule != engine.renjuRule) {
        buildAfresh();
        return;
    }
    int points[MOST_CHANGES];
    const int count = changedPoints(points, MOST_CHANGES);
    if (count > MOST_CHANGES) {
        buildAfresh();
        return;
    }
    if (count > 0)
        applyChanges(points, count);
    else
        worker().vcfMasks = root.masks;
    copyUsedLines(root.lines, worker().vcfLines, n);
}

} // namespace kestrelon
