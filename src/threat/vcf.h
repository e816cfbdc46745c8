// The threat-sequence search: victory by continuous fours.
#pragma once

#include <cstdint>
#include <string>

#include "core/line_board.h"
#include "eval/rules.h"

namespace kestrelon {

// What a threat search answers: the attacker's first winning move (a window
// index), no win within reach (every line of fours was followed to its end),
// or undecided (the search was off or stopped, or some line was cut by the
// depth limit).
class VcfResult {
  public:
    static constexpr VcfResult winAt(int move) { return VcfResult(move); }
    static constexpr VcfResult noWin() { return VcfResult(NO_WIN); }
    static constexpr VcfResult undecided() { return VcfResult(UNDECIDED); }

    constexpr bool isWin() const { return value_ >= 0; }
    constexpr bool isNoWin() const { return value_ == NO_WIN; }
    constexpr bool isUndecided() const { return value_ == UNDECIDED; }
    constexpr int move() const { return value_; } // of a win only

    // The memo keeps a result in 16 bits, with the window side n: a win as its
    // move, no win as n * n and undecided as n * n + 1.
    constexpr int memoCode(int n) const { return isWin() ? value_ : isNoWin() ? n * n : n * n + 1; }
    static constexpr VcfResult fromMemoCode(int code, int n) {
        return code < n * n ? winAt(code) : code == n * n ? noWin() : undecided();
    }

    constexpr bool operator==(const VcfResult&) const = default;

  private:
    static constexpr int NO_WIN = -1;
    static constexpr int UNDECIDED = -2;
    explicit constexpr VcfResult(int value) : value_(value) {}
    int value_;
};

// The search for the attacker `side` to `depth` fours. An entry call (isRoot)
// deepens iteratively up to its depth and starts a fresh memo; 8 asks for the
// side to move's deepest search.
VcfResult vcfSearch(bool isRoot, int side, int depth);
// An entry call that deepens one four at a time past request 8's five
// iterations, up to `fours` (at most 15): for a root that can afford a long
// line of fours, as the selective search's can.
VcfResult vcfSearchToFours(int side, int fours);

// A point in the threat search's move strings (worker().vcfMoveString): its
// window index plus the window side, so that no unit is 0.
constexpr char16_t threatUnit(int windowIndex, int n) {
    return char16_t(windowIndex + n);
}
constexpr int windowIndexOfUnit(char16_t unit, int n) {
    return int(unit) - n;
}

// The hash of a memo key: h = h * 5 + unit over the units (wrapping in 32
// bits), times the key length.
inline uint64_t memoHash(const std::u16string& key) {
    uint32_t h = 0;
    for (char16_t unit : key) h = h * 5u + uint32_t(unit);
    return uint64_t(key.size()) * uint64_t(h);
}

// The memo key of a move string: attacker units and defender units each sorted.
std::u16string canonicalKey(const std::u16string& moves);
// The same key written into key, which keeps its capacity between calls.
void canonicalKeyInto(const std::u16string& moves, std::u16string& key);

// Five-point answers: 0, 0x10000 | m for one point, 0x1000000 | m for several.
constexpr int FIVE_POINT_ONE = 0x10000;
constexpr int FIVE_POINT_SEVERAL = 0x1000000;
int fivePoints(const LineBoard& board, int side);
int fivePointsThrough(const LineBoard& board, int x, int y);
bool makesOpenFour(const LineBoard& board, int x, int y);
bool isOpenFourAt(const PaddedLine& line, int pos);

// The node step on worker().vcfLines for the attacker side with remaining depth
// >= 1: the winning move (also stored in entry, the memo value of the node's
// key) or VCF_NO_WIN.
constexpr int VCF_NO_WIN = -1;
int expandVcfNode(int side, int depth, int32_t& entry);

// Builds vcfLines from the window board, as buildLineBoard does, and the line
// masks the node step reads from it: the root position of an entry call.
void setUpVcfRoot();

} // namespace kestrelon
