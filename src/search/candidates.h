// Candidate moves of a search node and their order: which cells are worth
// searching, how each is keyed, and the tactical verdicts the scan yields.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "eval/rules.h"

namespace kestrelon {

// The hash move's key; every other key is its score minus 300000000, so the
// hash move always comes first.
constexpr int HASH_MOVE_KEY = 100;
constexpr int ORDINARY_KEY_OFFSET = 300000000;

struct Candidate {
    int move; // window index
    int key;  // orderingKey
};

// How far a move's openness looks in each of the eight directions.
constexpr int OPENNESS_REACH = 4;

// Words of a bit set with one bit per list position.
constexpr int GROUP_WORDS = (MAX_CELLS + 63) / 64;

// Working data of one node, kept in the searching activation's own frame.
// Per-cell arrays are indexed by window index; only the first N*N are used.
struct NodeMoves {
    int mover; // colour of the side to move
    int count; // entries in the list
    // The candidate list as two arrays, so that the selection scans the keys
    // four at a time: entry i is (moves[i], keys[i]).
    int moves[MAX_CELLS];
    int keys[MAX_CELLS];
    // Per window row y, bit x: the empty cells near a stone (the cells that
    // get a score and may become candidates).
    uint32_t open[MAX_SIDE];
    // Per row, bit x: the open cells that can stay candidates when an
    // opponent's three shifts the scores (a recorded level of four or more,
    // a score above the malus, or a block of the three).
    uint32_t threeKeep[MAX_SIDE];
    int score[MAX_CELLS];
    int moverLevel[MAX_CELLS]; // where the score is positive, else 0 (open cells only)
    int openness[MAX_CELLS];   // 0 until a tie first needs it (open cells only)
    // Per row, bit x + 4 set where the cell is inside the window and holds no
    // opponent stone; four empty rows and columns of margin on every side.
    // Built by generateCandidates, or by the first openness of a list made
    // without it.
    bool freeRowsBuilt;
    uint32_t freeRows[MAX_SIDE + 2 * OPENNESS_REACH];
    // Bit j: the entry at list position j holds the greatest key among those
    // not yet picked; valid for the pick at position groupNext (-1: none,
    // as after any change of the list other than a selection).
    int groupNext = -1;
    int groupLeft;
    uint64_t groupPositions[GROUP_WORDS];
};

struct CandidateVerdicts {
    int immediateFive; // a cell where the mover completes a five, or -1
    bool winFlag;      // the mover wins by a five or an unanswerable open four
    int forcedCount;   // cells that force the reply (opponent five, own open four)
    int opponentMax;   // the opponent's highest threat level on any open cell
    int moverMax;      // the mover's highest threat level on any candidate cell
};

// Fills node for the side to move on the window board from the current
// analysis. Stops early, with immediateFive set, at the first five cell in
// window-index order that is not the hash move.
CandidateVerdicts generateCandidates(NodeMoves& node, int hashMove, bool isRoot);

// Position in the list of the first entry with the greatest key, or -1.
int greatestKeyEntry(const NodeMoves& node);

// Keeps only the entry with the greatest key (the first among equals).
void keepGreatestOnly(NodeMoves& node);

// Brings the next candidate to position i and returns its move. Among equal
// keys a strictly more open cell wins over an earlier one.
int selectCandidate(NodeMoves& node, int i);

// 1 plus, in each of the eight directions, the run of up to four cells from
// window cell q that are inside the window and free of the mover's opponent.
int candidateOpenness(NodeMoves& node, int q);

// Cells that stop the three of the stone at position p of a padded line.
// Writes 0, 2 or 3 line positions to points and returns their number.
int threeDefencePoints(const PaddedLine& line, int p, int points[3]);

// The root's penalty for a move at window cell (x, y), already on the board,
// near the window edge or into a crowded corner: 0 .. 9.
int rootEdgePenalty(int x, int y);

} // namespace kestrelon
