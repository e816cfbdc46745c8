// The rules of the game on a line board: fives, overlines, fours and threes in
// one line, and the renju forbidden-move predicate for black.
#pragma once

#include "core/line_board.h"

namespace kestrelon {

constexpr int FORBID_NONE = 0;
constexpr int FORBID_DOUBLE_THREE = 1;
constexpr int FORBID_DOUBLE_FOUR = 2;
constexpr int FORBID_OVERLINE = 3;

// A padded line: OFF_BOARD, OFF_BOARD, the N cells of one view line,
// OFF_BOARD, OFF_BOARD. Position k of the line is cell[k + 2].
constexpr int PADDED_LINE_SIZE = MAX_SIDE + 4;
struct PaddedLine {
    int cell[PADDED_LINE_SIZE];
};

// The functions below that take `n` work on a window of side n, and those that
// take a rule judge under it: none of them reads the engine's settings, so a
// caller may judge any board under any rule.

// Copies record line `line` of board (n cells) into out.
void copyLine(const LineBoard& board, int line, int n, PaddedLine& out);
// Copies the view line through window point (x, y) and gives the point's position.
int copyLineThrough(const LineBoard& board, int view, int x, int y, int n, PaddedLine& out);
// The same, cut straight from the engine's window board (of side worker().windowSide).
int cutLine(int view, int x, int y, PaddedLine& line);

// Point codes returned by lineThreePoints and lineFivePoints: 0 for none; one
// point: bit 8 set, its position in bits 0-7; two points: bit 16 set, the first
// in bits 0-7, the second in bits 8-15.
constexpr int firstCodePoint(int code) {
    return code & 0xFF;
}
constexpr int secondCodePoint(int code) {
    return (code >> 8) & 0xFF;
}
constexpr bool codeHasTwoPoints(int code) {
    return code > 0xFFFF;
}

// Line scans on a padded line of n cells at position k. A probe of an empty
// cell gives 0; lineFourCount and lineThreePoints judge black's renju shapes
// only (whatever the rule) and give 0 for any other probe.
bool lineHasOverline(const PaddedLine& line, int k, int n, GameRule rule);
bool lineHasFive(const PaddedLine& line, int k, int n, GameRule rule);
int lineFourCount(const PaddedLine& line, int k, int n);
int lineThreePoints(const PaddedLine& line, int k, int n);
int lineFivePoints(const PaddedLine& line, int k, int n, GameRule rule);

// Point operations on a line board of a window of side n.
bool hasFive(const LineBoard& board, int x, int y, int n, GameRule rule);
bool hasOverline(const LineBoard& board, int x, int y, int n, GameRule rule);
int fourCount(const LineBoard& board, int x, int y, int n);
bool makesFive(LineBoard& board, int x, int y, int n, GameRule rule);
int realThreeCount(LineBoard& board, int x, int y, int n, GameRule rule);
int forbiddenKind(LineBoard& board, int x, int y, int n, GameRule rule);

} // namespace kestrelon
