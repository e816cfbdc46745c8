// Test fixtures: padded lines drawn from text, for the line scans.
#pragma once

#include <string>

#include "eval/rules.h"

namespace kestrelon::test {

// A padded line drawn from text, with the probed position and the line's
// length (the side of its window).
struct ProbedLine {
    PaddedLine line;
    int k = -1;
    int n = 0;
};

// Cells: 'X' black, 'O' white, '.' empty, '#' a cell of the line outside the
// window (as on a short diagonal). The probed position is marked by 'x' (black),
// 'o' (white) or '-' (empty).
ProbedLine probedLine(const std::string& text);

// A point code written as "" (none), "p" (one point) or "p,q" (two points, in
// their order); a code of any other shape is written as "bad:<value>".
std::string pointCodeText(int code);

} // namespace kestrelon::test
