#include "eval/analysis_undo.h"

namespace kestrelon {

namespace {

void undoPoint(AnalysisState& an, const JournalPointRecord r) {
    for (int s = 0; s < 2; ++s) {
        (&an.lineCodes[s][0][0][0])[r.code] = r.lineCodes[s];
        (&an.comboCodes[s][0][0])[r.point] = r.comboCodes[s];
        (&an.threatLevels[s][0][0])[r.point] = r.threatLevels[s];
    }
}

// Undoes the journal from its tops down to the given marks on an.
void undoTo(AnalysisState& an, int& pointsAt, int& cellsAt, int pointMark, int cellMark) {
    const AnalysisJournal& journal = worker().analysisJournal;
    // Local tops: the stores into an could otherwise be taken to change them.
    int pointIndex = pointsAt, cellIndex = cellsAt;
    while (pointIndex > pointMark) undoPoint(an, journal.points[--pointIndex]);
    while (cellIndex > cellMark) {
        const JournalCellRecord& c = journal.cells[--cellIndex];
        an.cachedBoard[c.x][c.y] = c.value;
    }
    pointsAt = pointIndex;
    cellsAt = cellIndex;
}

} // namespace

// Every open checkpoint still held in the journal becomes a full copy: the
// state at a checkpoint is the present state with the journal undone down to
// its marks, deepest checkpoint first. The plies below a copied one were
// copied with it, so the walk stops there.
void overflowAnalysisJournal() {
    AnalysisJournal& journal = worker().analysisJournal;
    AnalysisState& scratch = journal.scratch;
    scratch = worker().analysis;
    int pointsAt = journal.pointTop, cellsAt = journal.cellTop;
    for (int ply = journal.openPly; ply >= 0 && !journal.checkpoints[ply].copied; --ply) {
        JournalCheckpoint& c = journal.checkpoints[ply];
        undoTo(scratch, pointsAt, cellsAt, c.points, c.cells);
        worker().analysisSnapshots[ply] = scratch;
        c.copied = true;
    }
    for (int ply = 0; ply <= journal.openPly; ++ply)
        journal.checkpoints[ply].points = journal.checkpoints[ply].cells = 0;
    journal.pointTop = journal.cellTop = 0;
}

void checkpointAnalysis(int ply) {
    AnalysisJournal& journal = worker().analysisJournal;
    // Nothing outlives the root's checkpoint, so the journal starts over there.
    if (ply == 0) journal.pointTop = journal.cellTop = 0;
    journal.checkpoints[ply] = {journal.pointTop, journal.cellTop, false};
    journal.openPly = ply;
}

void rollbackAnalysis(int ply) {
    AnalysisJournal& journal = worker().analysisJournal;
    JournalCheckpoint& c = journal.checkpoints[ply];
    // The marks, read before the undo's stores, which could be taken to change them.
    const int pointMark = c.points, cellMark = c.cells;
    if (c.copied) {
        worker().analysis = worker().analysisSnapshots[ply];
    } else {
        int pointsAt = journal.pointTop, cellsAt = journal.cellTop;
        undoTo(analysisInRegister(), pointsAt, cellsAt, pointMark, cellMark);
    }
    journal.pointTop = pointMark;
    journal.cellTop = cellMark;
    journal.openPly = ply - 1;
}

void setAnalysisJournalLimit(int entries) {
    AnalysisJournal& journal = worker().analysisJournal;
    journal.pointLimit =
        entries > 0 && entries < JOURNAL_POINT_CAPACITY ? entries : JOURNAL_POINT_CAPACITY;
    journal.cellLimit =
        entries > 0 && entries < JOURNAL_CELL_CAPACITY ? entries : JOURNAL_CELL_CAPACITY;
}

} // namespace kestrelon
