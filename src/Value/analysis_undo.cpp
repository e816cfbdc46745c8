#include "Value/analysis_undo.h"

namespace kestrelon {

namespace journal {

PointRecord points[POINT_CAPACITY];
CellRecord cells[CELL_CAPACITY];
int pointTop = 0;
int cellTop = 0;
int pointLimit = POINT_CAPACITY;
int cellLimit = CELL_CAPACITY;
int openPly = -1;

} // namespace journal

namespace {

using namespace journal;

// Per ply: where its checkpoint starts in the journal, or that it is held as
// a full copy in engine.analysisSnapshots.
struct Checkpoint {
    int points;
    int cells;
    bool copied;
};

Checkpoint checkpoints[SNAPSHOT_PLIES + 1];

void undoPoint(AnalysisState& an, const PointRecord r) {
    for (int s = 0; s < 2; ++s) {
        (&an.lineCodes[s][0][0][0])[r.code] = r.lineCodes[s];
        (&an.comboCodes[s][0][0])[r.point] = r.comboCodes[s];
        (&an.threatLevels[s][0][0])[r.point] = r.threatLevels[s];
    }
}

// Undoes the journal from its tops down to the given marks on an.
void undoTo(AnalysisState& an, int& pointsAt, int& cellsAt, int pointMark, int cellMark) {
    // Local tops: the stores into an could otherwise be taken to change them.
    int pointIndex = pointsAt, cellIndex = cellsAt;
    while (pointIndex > pointMark) undoPoint(an, points[--pointIndex]);
    while (cellIndex > cellMark) {
        const CellRecord& c = cells[--cellIndex];
        an.cachedBoard[c.x][c.y] = c.value;
    }
    pointsAt = pointIndex;
    cellsAt = cellIndex;
}

AnalysisState scratch;

} // namespace

namespace journal {

// Every open checkpoint still held in the journal becomes a full copy: the
// state at a checkpoint is the present state with the journal undone down to
// its marks, deepest checkpoint first. The plies below a copied one were
// copied with it, so the walk stops there.
void overflow() {
    scratch = engine.analysis;
    int pointsAt = pointTop, cellsAt = cellTop;
    for (int ply = openPly; ply >= 0 && !checkpoints[ply].copied; --ply) {
        Checkpoint& c = checkpoints[ply];
        undoTo(scratch, pointsAt, cellsAt, c.points, c.cells);
        engine.analysisSnapshots[ply] = scratch;
        c.copied = true;
    }
    for (int ply = 0; ply <= openPly; ++ply) checkpoints[ply].points = checkpoints[ply].cells = 0;
    pointTop = cellTop = 0;
}

} // namespace journal

void checkpointAnalysis(int ply) {
    // Nothing outlives the root's checkpoint, so the journal starts over there.
    if (ply == 0) pointTop = cellTop = 0;
    checkpoints[ply] = {pointTop, cellTop, false};
    openPly = ply;
}

void rollbackAnalysis(int ply) {
    Checkpoint& c = checkpoints[ply];
    if (c.copied)
        engine.analysis = engine.analysisSnapshots[ply];
    else
        undoTo(analysisInRegister(), pointTop, cellTop, c.points, c.cells);
    pointTop = c.points;
    cellTop = c.cells;
    openPly = ply - 1;
}

void setAnalysisJournalLimit(int entries) {
    pointLimit = entries > 0 && entries < POINT_CAPACITY ? entries : POINT_CAPACITY;
    cellLimit = entries > 0 && entries < CELL_CAPACITY ? entries : CELL_CAPACITY;
}

} // namespace kestrelon
