// The working state of the selective search (search/pruned_search.cpp): its
// principal line, and the move-order memory it keeps from node to node.
#pragma once

#include <cstdint>

#include "core/analysis_state.h"
#include "core/types.h"

namespace kestrelon {

// A line of moves from the root: window indices, as the search plays them.
// The search never goes deeper than the analysis snapshots reach.
constexpr int PRINCIPAL_LINE_CAPACITY = SNAPSHOT_PLIES + 1;

struct PrincipalLine {
    int length = 0;
    int16_t moves[PRINCIPAL_LINE_CAPACITY] = {};
};

// Two quiet moves per ply that last refuted a sibling.
constexpr int KILLERS_PER_PLY = 2;

// The threat search, as the floor above hands it down to the selective
// search: whether `side`, to move on the calling thread's window board, wins
// by continuous fours within `depth` (vcfSearch's depth); it leaves the
// board as it found it.
using ThreatWinProbe = bool (*)(int side, int depth);

struct PrunedSearchState {
    // The line each ply below the root found best, rebuilt as the search
    // backs up: ply p's line is its move followed by ply p + 1's line.
    PrincipalLine lines[PRINCIPAL_LINE_CAPACITY];
    // The root's line after the last iteration that finished or was cut
    // short with a move (what the reports print and a manager may ask for).
    PrincipalLine rootLine;
    int16_t killers[PRINCIPAL_LINE_CAPACITY + 1][KILLERS_PER_PLY] = {};
    // Per side index and window index: how often a quiet move raised alpha,
    // weighted by the depth it did so at.
    int32_t history[2][MAX_CELLS] = {};
    // Per ply: whether the move into it was a pass, so that no pass follows
    // a pass.
    bool afterPass[PRINCIPAL_LINE_CAPACITY + 1] = {};
    // Per ply: the move being searched from it (-1 for a pass), so that a
    // node knows the move it answers.
    int16_t moveAt[PRINCIPAL_LINE_CAPACITY + 1] = {};
    // Per side index of the mover and window index of the opponent's move
    // just before: the quiet move that last refuted that move (-1: none).
    int16_t counterMoves[2][MAX_CELLS] = {};
    // The probe the running search was given.
    ThreatWinProbe threatProbe = nullptr;
};

} // namespace kestrelon
