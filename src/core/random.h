// The engine's random generator: a linear congruential generator with one
// 32-bit state per thread, giving 15-bit draws. Every thread starts at state 1.
#pragma once

#include <cstdint>

namespace kestrelon {

// The state the command loop seeds its thread with when the process starts:
// every fresh engine draws the same hashing keys for its first game, and so
// searches alike. The bench and the tests start from it to match.
constexpr uint32_t PROCESS_SEED = 1232356;

void seedRandom(uint32_t state); // sets the calling thread's state
int randomDraw();                // 0 .. 32767

} // namespace kestrelon
