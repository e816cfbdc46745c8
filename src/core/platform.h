// The few things that differ between operating systems: starting a detached
// thread with a given stack size, and sleeping for one millisecond.
#pragma once

#include <cstddef>

namespace kestrelon {

// The think thread recurses through the principal search, the evaluation and
// the renju rules; it gets an explicit stack instead of the platform default
// (which is as small as 1 MiB on Windows). The deepest search, 101 plies of
// about 9 KiB each plus the leaf's analysis, needs about 1 MiB; the rest is
// headroom, and costs only address space.
constexpr std::size_t THINK_STACK_BYTES = std::size_t(64) << 20;
constexpr std::size_t TIMER_STACK_BYTES = std::size_t(256) << 10;

// Starts body on a new detached thread. Returns false if the thread could not
// be created.
bool startDetachedThread(void (*body)(), std::size_t stackBytes);

void sleepOneMillisecond();

} // namespace kestrelon
