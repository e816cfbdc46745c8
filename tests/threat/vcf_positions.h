// Hand-made threat-search positions shared by the threat tests and checked
// against an independent brute-force solver of fours (free-style): each ladder
// has exactly one first move that wins in k attacker moves and none that wins
// in fewer. Every ladder move is a four whose one end is already blocked, the
// last one an open four.
#pragma once

#include <string>
#include <vector>

namespace kestrelon::test {

using Rows = std::vector<std::string>;

// Two attacker moves: (8,3) then an open four.
inline const Rows LADDER_TWO = {
    "...............", "...............", "...............", "......XX.......", ".......X.......",
    "......X........", ".....X.........", "....O..........", "...............", "...............",
    "...............", "...............", "...............", "...............", "...............",
};

// Three attacker moves, first (6,11).
inline const Rows LADDER_THREE = {
    "...............", "...............", "...............", "...............", "...............",
    "...............", ".....X.........", "....X..........", "...............", "....X..........",
    ".....X.........", ".......XXXO....", ".......O.......", "...............", "...............",
};

// Four attacker moves, first (6,3).
inline const Rows LADDER_FOUR = {
    "...............", "...............", ".....O.........", "...............", ".....X.X.......",
    "....X...XO.....", "...X...........", "..O......X.....", ".........X.....", "..........XX...",
    "...............", "...............", "...............", "...............", "...............",
};

// Five attacker moves, first (11,8).
inline const Rows LADDER_FIVE = {
    "...............", "...............", ".........XX....", ".......X.......", "......X........",
    "...............", "....O.X........", ".......X.......", ".........XX.O..", ".........O.X...",
    "...........X...", "...........X...", "...........O...", "...............", "...............",
};

// A crowded free-style middle game, black to move, with no five point and no
// open three on the board; black has no win within five iterations, and the
// search needs a deep tree to show it.
inline const Rows CROWDED_MIDDLE_GAME = {
    ".....O.X.......", ".......O.......", "...............", "...XXO..OOXX...", "...OXX.OXXO....",
    "....X.XOO..X...", "..X.OXOOXXX....", "...OXOXXOXOO...", ".O.O.XOOO.X.O..", "....OXOXOOO....",
    "....O.XXXO.....", "......X........", "..X..X.........", "...........O...", ".....X.........",
};

} // namespace kestrelon::test
