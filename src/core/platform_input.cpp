/*
 * Supplies stdin as the command stream in builds without Emscripten.
 */
#include "core/platform_input.h"

#ifndef __EMSCRIPTEN__

namespace kestrelon {

std::FILE* commandInput() {
    return stdin;
}

} // namespace kestrelon

#endif
