// The renju positions with known forbidden and allowed points in
// tests/data/renju/ (format in tests/data/README.md).
#pragma once

#include <string>
#include <vector>

namespace kestrelon::test {

struct RenjuVerdict {
    int x, y;
    std::string kind; // "33", "44", "6", "?" for forbidden; empty for allowed
};

struct RenjuCase {
    std::string id;
    std::vector<std::string> rows; // rows[y][x]: 'X' black, 'O' white, '.' empty
    std::vector<RenjuVerdict> forbidden;
    std::vector<RenjuVerdict> allowed;
    bool complete = false; // every empty point not listed as forbidden is allowed
};

std::vector<RenjuCase> readRenjuCases(const std::string& path);

// A problem of tests/data/renju/quintet-vcf.txt: a win by continuous fours.
struct VcfCase {
    std::string id;
    char attacker = 0;                  // 'X' black, 'O' white: the side to move
    int shortest = 0;                   // attacker moves of the shortest win, 0 if not known
    std::vector<std::string> firstMove; // "x,y": the solution's first move
    std::vector<std::string> winningFirstMoves; // "x,y": every first move of a shortest win
    std::vector<std::string> rows;              // rows[y][x] as in RenjuCase
};

std::vector<VcfCase> readVcfCases(const std::string& path);

} // namespace kestrelon::test
