// The protocol front end: reads command lines and dispatches them.
#pragma once

#include <cstdio>

namespace kestrelon {

enum class LoopStep { Continue, Exit };

// Start-up (seed, ready line) and the command loop. Returns the process's
// exit status: on END, or at the end of input.
int runCommandLoop(std::FILE* input);

// One command line through the thinking gate and the command table. BOARD
// reads its stone lines from input. Exit on END, or when the input ends
// inside a BOARD list.
LoopStep dispatchLine(const char* line, std::FILE* input);

} // namespace kestrelon
