/*
 * Reads a text file of renju positions, where the first word of a line decides which field of the
 * current case it fills. A case joins the result only at its "end" line, and a file that cannot be
 * opened gives an empty list.
 */
#include "support/renju_cases.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kestrelon::test {

namespace {

bool readPoint(const std::string& text, int& x, int& y) {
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
        // Board rows are taken whole, before any key is looked for.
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
            size = std::stoi(value);
        } else if (key == "board") {
            // The row count comes from the last "size" line read, so that line must precede
            // "board".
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

} // namespace kestrelon::test
