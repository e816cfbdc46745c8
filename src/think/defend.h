// The defence search's root restriction: under the opponent's threat, only
// the moves that stop it.
#pragma once

namespace kestrelon {

// Whether `attacker` threatens to win on the window as the current analysis
// sees it: an empty point where its stone makes five (a four on the board) or
// an open four (an open three on the board).
bool threatensOnWindow(int attacker);

// Keeps, among the root moves the defence filter allowed for `side`, only
// those after which the opponent has no such threat left. Nothing changes
// when the opponent has no threat, or when no allowed move stops it (an open
// four, or two threats at once): the search then chooses among the filter's
// moves as for any move request. The analysis is left describing the window.
void restrictToThreatStops(int side);

} // namespace kestrelon
