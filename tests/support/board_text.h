// Test fixtures: windows drawn from text rows.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "core/types.h"

namespace kestrelon::test {

enum class Rule { Free, Exact, Renju };

// The rule as the line scans take it.
GameRule gameRule(Rule rule);

// Sets the rule flags of the engine.
void setRule(Rule rule);

// Sets the window from rows: rows[y][x] is window point (x, y); 'X' black (1),
// 'O' white (-1), '.' or '+' empty. The window side is the number of rows,
// each row must be that long. Sets windowSide, windowBoard and windowStones.
void setWindow(const std::vector<std::string>& rows);

// An empty window of side n.
void setEmptyWindow(int n);

// The window board drawn as rows, the inverse of setWindow.
std::vector<std::string> windowRows();

} // namespace kestrelon::test
