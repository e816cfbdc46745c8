// Checkpoints of the board analysis for the principal search's plies.
//
// A checkpoint at a ply followed by a rollback at the same ply leaves
// worker().analysis exactly as a copy of the whole block taken at the checkpoint
// and copied back at the rollback would. Instead of copying 20800 bytes twice
// per node, updateAnalysis records the old contents of every entry it is about
// to overwrite (a few dozen points per node), and a rollback writes them back
// in reverse order. Checkpoints nest: a rollback at ply p also undoes whatever
// deeper plies changed without rolling back themselves (the nodes that end by
// an immediate five or a stop), as the copy would. The journal and its
// checkpoints are worker().analysisJournal (core/analysis_state.h).
#pragma once

#include <cstdint>

#include "core/engine_state.h"

namespace kestrelon {

// Takes the checkpoint of ply (0 .. SNAPSHOT_PLIES). Every checkpoint of a
// deeper or equal ply that has not been rolled back is dropped, as a new copy
// into that slot would overwrite it.
void checkpointAnalysis(int ply);
// Brings worker().analysis back to the state of the checkpoint of ply.
void rollbackAnalysis(int ply);

// The journal is bounded; when it would overflow, the open checkpoints are
// turned into full copies (worker().analysisSnapshots) and the journal starts
// over. Tests lower the bound to exercise that path; 0 restores the default.
void setAnalysisJournalLimit(int entries);

// worker().analysis, through a pointer the compiler cannot see through. The
// engine state is too large for position-independent code to address its
// arrays by an index directly, so a loop over entries of several arrays would
// keep one register per array; from one base they all take the same register.
inline AnalysisState& analysisInRegister() {
    AnalysisState* analysis = &worker().analysis;
#if defined(__GNUC__)
    asm("" : "+r"(analysis));
#endif
    return *analysis;
}

// Turns the open checkpoints into full copies and empties the journal.
void overflowAnalysisJournal();

// Records one view of the point at flat index gridOffset(x, y); the caller
// has made room.
inline void journalRecordPointView(int point, int view) {
    AnalysisJournal& journal = worker().analysisJournal;
    const AnalysisState& an = analysisInRegister();
    const int code = point * VIEW_COUNT + view;
    // All read before the record is written, which could alias them.
    const int black = (&an.lineCodes[0][0][0][0])[code];
    const int white = (&an.lineCodes[1][0][0][0])[code];
    const int blackCombo = (&an.comboCodes[0][0][0])[point];
    const int whiteCombo = (&an.comboCodes[1][0][0])[point];
    const int blackLevel = (&an.threatLevels[0][0][0])[point];
    const int whiteLevel = (&an.threatLevels[1][0][0])[point];
    const int top = journal.pointTop;
    journal.pointTop = top + 1;
    journal.points[top] = {uint16_t(point),
                           uint16_t(code),
                           {black, white},
                           {blackCombo, whiteCombo},
                           {blackLevel, whiteLevel}};
}

// Called by updateAnalysis before it rewrites the entries of point (x, y) in
// any view.
inline void journalPoint(int x, int y) {
    const AnalysisJournal& journal = worker().analysisJournal;
    if (journal.openPly < 0) return;
    if (journal.pointTop + VIEW_COUNT > journal.pointLimit) overflowAnalysisJournal();
    for (int d = 0; d < VIEW_COUNT; ++d) journalRecordPointView(gridOffset(x, y), d);
}

// Called by updateAnalysis before it rewrites the lineCodes of one view of the
// point at flat index gridOffset(x, y), and its summaries.
inline void journalPointView(int point, int view) {
    const AnalysisJournal& journal = worker().analysisJournal;
    if (journal.openPly < 0) return;
    if (journal.pointTop >= journal.pointLimit) overflowAnalysisJournal();
    journalRecordPointView(point, view);
}

// Called by updateAnalysis before it rewrites the cached board cell (x, y).
inline void journalCell(int x, int y) {
    AnalysisJournal& journal = worker().analysisJournal;
    if (journal.openPly < 0) return;
    if (journal.cellTop >= journal.cellLimit) overflowAnalysisJournal();
    const int top = journal.cellTop;
    journal.cellTop = top + 1;
    journal.cells[top] = {uint16_t(x), uint16_t(y), worker().analysis.cachedBoard[x][y]};
}

} // namespace kestrelon
