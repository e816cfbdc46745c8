/*
 * Steps a per-thread state and draws from its upper half.
 */
#include "core/random.h"

namespace kestrelon {

namespace {
thread_local uint32_t randomState = 1;
}

void seedRandom(uint32_t state) {
    randomState = state;
}

int randomDraw() {
    randomState = randomState * 214013u + 2531011u;
    // State 1 steps to 2745024, which draws 41.
    return int((randomState >> 16) & 0x7FFF);
}

} // namespace kestrelon
