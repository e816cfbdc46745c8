// Reading the manager's command lines from standard input.
#pragma once

#include <cstdio>

namespace kestrelon {

// A command line holds at most 998 characters; the buffer adds the terminator.
constexpr int LINE_CAPACITY = 999;

// Reads one line without its newline. A longer line keeps its first 998
// characters and the rest up to the newline is discarded, so the tail of an
// overlong line is never taken for a command of its own. A last line without
// a newline still counts. Returns false at the end of the input.
bool readLine(std::FILE* input, char (&line)[LINE_CAPACITY]);

} // namespace kestrelon
