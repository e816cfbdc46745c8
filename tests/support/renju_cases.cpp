/*
 * Parses two keyword-per-line text formats into lists of test cases. The renju reader gathers a
 * case in a local and stores it at "end", while the VCF reader appends an entry at "case" and
 * fills it in place. A file that cannot be opened gives an empty list, and lines with unknown keys
 * are skipped.
 */
#include "support/renju_cases.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kestrelon::test {

namespace {

bool readPoint(const std::string& text, int& x, int& y) {
    // Text after the second number is ignored: "7,8abc" reads as 7 and 8.
    return std::sscanf(text.c_str(), "%d,%d", &x, &y) == 2;
}

} // namespace

std::vector<RenjuCase> readRenjuCases(const std::string& path) {
    std::ifstream in(path);
    std::vector<RenjuCase> cases;
    RenjuCase current;
    int boardLines = 0, size = 0;
    std::string line;
    while (std::getline(in, line)) {
        // Rows are taken raw, before any key is looked for: after "size 15" and "board", the next
        // 15 lines are rows.
        if (boardLines > 0) {
            current.rows.push_back(line);
            --boardLines;
            continue;
        }
        std::istringstream words(line);
        std::string key, value, kind;
        words >> key >> value >> kind;
        RenjuVerdict v{};
        if (key == "case") {
            current = RenjuCase{};
            current.id = value;
        } else if (key == "size") {
            // Throws when the value is missing or not a number.
            size = std::stoi(value);
        } else if (key == "board") {
            // The size line must come before this one; size is not reset by "case", so a later
            // case without its own reuses it.
            boardLines = size;
        } else if (key == "forbidden" && readPoint(value, v.x, v.y)) {
            v.kind = kind;
            current.forbidden.push_back(v);
        } else if (key == "allowed" && readPoint(value, v.x, v.y)) {
            current.allowed.push_back(v);
        } else if (key == "complete") {
            current.complete = value == "1";
        } else if (key == "end") {
            cases.push_back(current);
        }
    }
    return cases;
}

namespace {

// The "x,y" words after a key, up to the first that is not one (a note such
// as "(computed)").
std::vector<std::string> pointWords(std::istringstream& in) {
    std::vector<std::string> points;
    std::string word;
    int x = 0, y = 0;
    while (in >> word && readPoint(word, x, y)) points.push_back(word);
    return points;
}

} // namespace

std::vector<VcfCase> readVcfCases(const std::string& path) {
    std::ifstream file(path);
    std::vector<VcfCase> cases;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "case") {
            cases.emplace_back();
            in >> cases.back().id;
        } else if (cases.empty()) {
            // Before the first "case" line there is no entry, and back() on an empty vector is
            // undefined.
            continue;
        } else if (key == "attacker") {
            in >> cases.back().attacker;
        } else if (key == "shortest_attacker_moves") {
            in >> cases.back().shortest;
        } else if (key == "first_move") {
            cases.back().firstMove = pointWords(in);
        } else if (key == "winning_first_moves_at_shortest") {
            cases.back().winningFirstMoves = pointWords(in);
        } else if (key == "board") {
            while (std::getline(file, line) && line != "end") cases.back().rows.push_back(line);
        }
    }
    return cases;
}

} // namespace kestrelon::test
