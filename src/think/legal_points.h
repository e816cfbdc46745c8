// Which points the side to move may play. Only black under renju has
// forbidden points (double three, double four, overline); for every other
// side and rule an empty point is a legal move. Every answer the engine gives
// goes through these tests, so that a forbidden point is never played while a
// legal one exists.
#pragma once

#include "core/line_board.h"

namespace kestrelon {

// The forbidden-point test for one side on one board, built once for many
// questions: forbiddenKind needs a line board, and building it per point
// would cost a pass over the board each time.
struct PointJudge {
    bool judges = false; // black under renju: some points may be forbidden
    int side = 0;        // the board's side length
    LineBoard lines;     // the judged board, when judges
};

// The judge for `mover` on the search window.
void judgeWindow(PointJudge& judge, int mover);
// The judge for the side to move of the game record, on the whole board.
void judgeBoard(PointJudge& judge);

// True when the stone of the judged side may not stand at the empty point
// (x, y) of the judged board.
bool isForbidden(PointJudge& judge, int x, int y);

// Empty on the window and not forbidden to `mover`.
bool legalOnWindow(PointJudge& judge, int x, int y);

// A search's answer r (a window index) when it is legal for the side to move
// of the window, else the fallback chooser's move, which is; a full window's
// n * n stays as it is. Every path to the answer keeps clear of forbidden
// points; this check stands beside them, so that a fault in one of them (a
// search or threat answer on a point the analysis did not see as forbidden)
// costs a weaker move, never a game lost by a foul.
int legalWindowAnswer(int r);

// The first point in board order (row by row) that is free in the record and
// legal for the side to move; the first free point when every free one is
// forbidden (a forced foul). False on a full board.
bool firstLegalBoardPoint(int& x, int& y);

} // namespace kestrelon
