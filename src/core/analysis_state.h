// The per-point analysis of the window: what a stone of either side placed on
// each empty point would make. One flat block so the search can copy it.
#pragma once

#include <cstddef>

#include "core/types.h"

namespace kestrelon {

// A stone's code on one line runs 0 .. 12. A point's combination code pairs
// the two best codes of its lines, i >= j, as i * (i + 1) / 2 + j + 1, so it
// runs 0 .. 91 (Value/patterns.h, comboIndex).
constexpr int LINE_CODE_COUNT = 13;
constexpr int COMBO_CODE_COUNT = LINE_CODE_COUNT * (LINE_CODE_COUNT + 1) / 2 + 1;

struct AnalysisState {
    int cachedBoard[MAX_SIDE][MAX_SIDE];     // window board as last analysed
    int lineCodes[2][MAX_SIDE][MAX_SIDE][4]; // [side][x][y][view]
    int comboCodes[2][MAX_SIDE][MAX_SIDE]; // below COMBO_CODE_COUNT, 0 = withheld or never analysed
    int threatLevels[2][MAX_SIDE][MAX_SIDE]; // LEVEL_NONE .. LEVEL_FIVE
};

static_assert(sizeof(AnalysisState) == 20800);
// The evaluation's dead-neighbour gather (Value/evaluate.cpp) reads the codes of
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

} // namespace kestrelon
