// The per-point analysis of the window: what a stone of either side placed on
// each empty point would make. One flat block so the search can copy it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/line_board.h"
#include "core/types.h"

namespace kestrelon {

// A stone's code on one line runs 0 .. 12. A point's combination code pairs
// the two best codes of its lines, i >= j, as i * (i + 1) / 2 + j + 1, so it
// runs 0 .. 91 (eval/patterns.h, comboIndex).
constexpr int LINE_CODE_COUNT = 13;
constexpr int COMBO_CODE_COUNT = LINE_CODE_COUNT * (LINE_CODE_COUNT + 1) / 2 + 1;

struct AnalysisState {
    int cachedBoard[MAX_SIDE][MAX_SIDE];     // window board as last analysed
    int lineCodes[2][MAX_SIDE][MAX_SIDE][4]; // [side][x][y][view]
    int comboCodes[2][MAX_SIDE][MAX_SIDE]; // below COMBO_CODE_COUNT, 0 = withheld or never analysed
    int threatLevels[2][MAX_SIDE][MAX_SIDE]; // LEVEL_NONE .. LEVEL_FIVE
};

static_assert(sizeof(AnalysisState) == 20800);
// The evaluation's dead-neighbour gather (eval/evaluate.cpp) reads the codes of
// a stone on the window's edge from just before and just after lineCodes, as
// bytes of this record: a field must lie on each side of it, with no padding.
static_assert(offsetof(AnalysisState, cachedBoard) == 0);
static_assert(offsetof(AnalysisState, lineCodes) == sizeof(AnalysisState::cachedBoard));
static_assert(offsetof(AnalysisState, comboCodes) ==
              offsetof(AnalysisState, lineCodes) + sizeof(AnalysisState::lineCodes));

// Threat levels of a point for one side.
constexpr int LEVEL_NONE = 0;
constexpr int LEVEL_THREE = 3;
constexpr int LEVEL_FOUR = 4;
constexpr int LEVEL_OPEN_FOUR = 5;
constexpr int LEVEL_FIVE = 6;

// One slot per ply below the root, plus the spare that a node at the deepest
// ply uses for its own save and restore when it is scored as a leaf.
constexpr int SNAPSHOT_PLIES = 100;

// The undo journal of the principal search's analysis checkpoints
// (eval/analysis_undo.h): the old entries that updateAnalysis overwrote,
// newest on top, and per ply where its checkpoint starts.
//
// The old entries of one view of one point: both sides' lineCodes of the view
// and the point's combination codes and levels, which every change of a
// lineCode may change. Most points an update rewrites change in one view only,
// so a record per view keeps the journal small; a point rewritten in every
// view takes four.
struct JournalPointRecord {
    uint16_t point; // gridOffset(x, y)
    uint16_t code;  // point * VIEW_COUNT + view, the place of the lineCodes
    int lineCodes[2];
    int comboCodes[2];
    int threatLevels[2];
};

struct JournalCellRecord {
    uint16_t x, y;
    int value;
};

// Per ply: where its checkpoint starts in the journal, or that it is held as
// a full copy in worker().analysisSnapshots.
struct JournalCheckpoint {
    int points;
    int cells;
    bool copied;
};

constexpr int JOURNAL_POINT_CAPACITY = 1 << 16;
constexpr int JOURNAL_CELL_CAPACITY = 1 << 13;

// The record arrays have no initialiser: a page of them costs resident memory
// only once a search has written to it.
struct AnalysisJournal {
    JournalPointRecord points[JOURNAL_POINT_CAPACITY];
    JournalCellRecord cells[JOURNAL_CELL_CAPACITY];
    int pointTop = 0;
    int cellTop = 0;
    // Tests lower the limits to exercise the overflow into full copies.
    int pointLimit = JOURNAL_POINT_CAPACITY;
    int cellLimit = JOURNAL_CELL_CAPACITY;
    int openPly = -1; // deepest checkpoint not yet rolled back, -1 for none
    JournalCheckpoint checkpoints[SNAPSHOT_PLIES + 1];
    // Where an overflow rebuilds the state of each open checkpoint.
    AnalysisState scratch;
};

// The working lists of one updateAnalysis call (eval/analysis.cpp): the
// points it re-analyses, in the order it first reaches them, and a state byte
// per point. Every update leaves the states all 0 (it clears those it set),
// so that no update pays for clearing the whole grid.
struct AnalysisUpdateWork {
    uint8_t state[MAX_SIDE][MAX_SIDE];
    struct {
        uint8_t x, y;
    } points[MAX_CELLS];
    int count;
    uint32_t changedRows; // rows x whose cells differ from the cached board
};

// A cache of the analysis: the window board as a line board for the
// forbidden-move tests. A build from scratch costs as much as a whole update,
// so one board is kept from update to update and only the cells where the
// window board has changed since are rewritten. side 0 marks it empty
// (clearSearchCaches).
struct KeptLineBoard {
    LineBoard board;
    int cells[MAX_SIDE][MAX_SIDE]; // the window cells the board holds
    int side = 0;                  // the window side it was built for, 0 for none
};

} // namespace kestrelon
