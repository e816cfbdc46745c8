// The Swap2 opening's answers, chosen by the engine's own searches.
#pragma once

namespace kestrelon {

// How far from an even game (in the search's values, for the side to move) a
// three-stone position must be for the engine to take a side rather than
// place two more stones and leave the choice to the opponent.
constexpr int SWAP2_SIDE_MARGIN = 30;

// SWAP2BOARD on the think thread, with the record holding the stones given
// (0, 3 or 5, in play order). The answer line, and the record it leaves:
//  - 0 stones: "x1,y1 x2,y2 x3,y3", black at the centre, then a white and a
//    black stone each as balanced as the engine finds; the record holds them;
//  - 3 stones: the search of white's move values the position for white:
//    "SWAP" (the engine takes black) when black is better by the margin or
//    more, one move "x,y" (the engine stays white and plays it) when white
//    is, else two moves "x4,y4 x5,y5", balanced as YXBALANCETWO 0 would place
//    them; the record holds the stones placed;
//  - 5 stones: "SWAP" (the engine takes black) when the search values the
//    position below 0 for white, else white's move "x,y", recorded.
void swap2Task();

} // namespace kestrelon
