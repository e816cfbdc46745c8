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

namespace journal {

struct PointRecord {
    uint16_t x, y;
    int lineCodes[2][VIEW_COUNT];
    int comboCodes[2];
    int threatLevels[2];
};

struct CellRecord {
    uint16_t x, y;
    int value;
};

constexpr int POINT_CAPACITY = 1 << 15;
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

// Called by updateAnalysis before it rewrites the entries of point (x, y).
inline void journalPoint(int x, int y) {
    using namespace journal;
    if (openPly < 0) return;
    if (pointTop >= pointLimit) overflow();
    const AnalysisState& an = engine.analysis;
    PointRecord& r = points[pointTop++];
    r.x = uint16_t(x);
    r.y = uint16_t(y);
    for (int s = 0; s < 2; ++s) {
        for (int d = 0; d < VIEW_COUNT; ++d) r.lineCodes[s][d] = an.lineCodes[s][x][y][d];
        r.comboCodes[s] = an.comboCodes[s][x][y];
        r.threatLevels[s] = an.threatLevels[s][x][y];
    }
}

// Called by updateAnalysis before it rewrites the cached board cell (x, y).
inline void journalCell(int x, int y) {
    using namespace journal;
    if (openPly < 0) return;
    if (cellTop >= cellLimit) overflow();
    cells[cellTop++] = {uint16_t(x), uint16_t(y), engine.analysis.cachedBoard[x][y]};
}

} // namespace kestrelon
