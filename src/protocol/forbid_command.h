// YXSHOWFORBID: black's forbidden points on the current record, for board
// programs that mark them.
#pragma once

namespace kestrelon {

// Answers one line: "FORBID " followed by every point where black may not
// play under renju, four digits each (column then row, two digits apiece:
// "0712" is 7,12), then a full stop: "FORBID 0707.", or "FORBID ." when there
// is none.
// - The points go row by row from the top, and from the left within a row:
//   the order in which a board is read, so the answer for a position is one
//   fixed string.
// - The verdict is about a black stone whichever side is to move: a board
//   program shows the points all along, and white's turn does not make them
//   playable.
// - Under free-style and exact five nothing is forbidden, and before a game
//   is started there is no board: both answer "FORBID .", so a board program
//   always gets the one line it waits for.
// Only reached while idle: during a search the record belongs to the think
// thread, and the loop drops every line but a stop.
void showForbidCommand();

} // namespace kestrelon
