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

} // namespace kestrelon::test
