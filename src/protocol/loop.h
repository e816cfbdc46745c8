// The protocol front end: reads command lines and dispatches them.
#pragma once

#include <cstdio>

namespace kestrelon {

// Start-up (seed, ready line) and the command loop. Returns the process's
// exit status: on END, or at the end of input.
int runCommandLoop(std::FILE* input);

}  // namespace kestrelon
