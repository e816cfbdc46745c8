// The engine's random generator: a linear congruential generator with one
// 32-bit state per thread, giving 15-bit draws. Every thread starts at state 1.
#pragma once

#include <cstdint>

namespace kestrelon {

void seedRandom(uint32_t state); // sets the calling thread's state
int randomDraw();                // 0 .. 32767

} // namespace kestrelon
