// Checkpoints of the board analysis for the principal search's plies.
//
// A checkpoint at a ply followed by a rollback at the same ply leaves
// engine.analysis exactly as a copy of the whole block taken at the checkpoint
// and copied back at the rollback would. Instead of copying 20800 bytes twice
// per node, updateAnalysis records the old contents of every entry it is about
// to overwrite (a few dozen points per node), and a rollback writes them back
// in reverse order. Checkpoints nest: a rollback at ply p also undoes whatever
// deeper plies changed without rolling back themselves (the nodes that end by
// an immediate five or a stop), as the copy would.
#pragma once

#include <cstdint>

#include "core/engine_state.h"

namespace kestrelon {

// Takes the checkpoint of ply (0 .. SNAPSHOT_PLIES). Every checkpoint of a
// deeper or equal ply that has not been rolled back is dropped, as a new copy
// into that slot would overwrite it.
void checkpointAnalysis(int ply);
// Brings engine.analysis back to the state of the checkpoint of ply.
void rollbackAnalysis(int ply);

// The journal is bounded; when it would overflow, the open checkpoints are
// turned into full copies (engine.analysisSnapshots) and the journal starts
// over. Tests lower the bound to exercise that path; 0 restores the default.
void setAnalysisJournalLimit(int entries);

// engine.analysis, through a pointer the compiler cannot see through. The
// engine state is too large for position-independent code to address its
// arrays by an index directly, so a loop over entries of several arrays would
// keep one register per array; from one base they all take the same register.
inline AnalysisState& analysisInRegister() {
    AnalysisState* analysis = &engine.analysis;
#if defined(__GNUC__)
    asm("" : "+r"(analysis));
#endif
    return *analysis;
}

namespace journal {

// The old entries of one view of one point: both sides' lineCodes of the view
// and the point's combination codes and levels, which every change of a
// lineCode may change. Most points an update rewrites change in one view only,
// so a record per view keeps the journal small; a point rewritten in every
// view takes four.
struct PointRecord {
    uint16_t point; // x * MAX_SIDE + y
    uint16_t code;  // point * VIEW_COUNT + view, the place of the lineCodes
    int lineCodes[2];
    int comboCodes[2];
    int threatLevels[2];
};

struct CellRecord {
    uint16_t x, y;
    int value;
};

constexpr int POINT_CAPACITY = 1 << 16;
constexpr int CELL_CAPACITY = 1 << 13;

extern PointRecord points[POINT_CAPACITY];
extern CellRecord cells[CELL_CAPACITY];
extern int pointTop;
extern int cellTop;
extern int pointLimit;
extern int cellLimit;
extern int openPly; // deepest checkpoint not yet rolled back, -1 for none

void overflow();

} // namespace journal

// Records one view of the point at flat index x * MAX_SIDE + y; the caller
// has made room.
inline void recordPointView(int point, int view) {
    using namespace journal;
    const AnalysisState& an = analysisInRegister();
    const int code = point * VIEW_COUNT + view;
    // All read before the record is written, which could alias them.
    const int black = (&an.lineCodes[0][0][0][0])[code];
    const int white = (&an.lineCodes[1][0][0][0])[code];
    const int blackCombo = (&an.comboCodes[0][0][0])[point];
    const int whiteCombo = (&an.comboCodes[1][0][0])[point];
    const int blackLevel = (&an.threatLevels[0][0][0])[point];
    const int whiteLevel = (&an.threatLevels[1][0][0])[point];
    points[pointTop++] = {uint16_t(point),
                          uint16_t(code),
                          {black, white},
                          {blackCombo, whiteCombo},
                          {blackLevel, whiteLevel}};
}

// Called by updateAnalysis before it rewrites the entries of point (x, y) in
// any view.
inline void journalPoint(int x, int y) {
    using namespace journal;
    if (openPly < 0) return;
    if (pointTop + VIEW_COUNT > pointLimit) overflow();
    for (int d = 0; d < VIEW_COUNT; ++d) recordPointView(gridOffset(x, y), d);
}

// Called by updateAnalysis before it rewrites the lineCodes of one view of the
// point at flat index x * MAX_SIDE + y, and its summaries.
inline void journalPointView(int point, int view) {
    using namespace journal;
    if (openPly < 0) return;
    if (pointTop >= pointLimit) overflow();
    recordPointView(point, view);
}

// Called by updateAnalysis before it rewrites the cached board cell (x, y).
inline void journalCell(int x, int y) {
    using namespace journal;
    if (openPly < 0) return;
    if (cellTop >= cellLimit) overflow();
    cells[cellTop++] = {uint16_t(x), uint16_t(y), engine.analysis.cachedBoard[x][y]};
}

} // namespace kestrelon
