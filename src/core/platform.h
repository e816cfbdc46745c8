// The few things that differ between operating systems: starting a detached
// thread with a given stack size, sleeping for one millisecond, and how the
// memory of a large table gets its pages.
#pragma once

#include <cstddef>

namespace kestrelon {

// The think thread recurses through the principal search, the evaluation and
// the renju rules; it gets an explicit stack instead of the platform default
// (which is as small as 1 MiB on Windows). The deepest search, 101 plies of
// about 9 KiB each plus the leaf's analysis, needs about 1 MiB; the rest is
// headroom, and costs only address space.
#ifdef __EMSCRIPTEN__
// In the browser a thread's stack is allocated in the module's memory, which
// is fixed at start-up: 4 MiB holds the deepest search with room to spare.
constexpr std::size_t THINK_STACK_BYTES = std::size_t(4) << 20;
#else
constexpr std::size_t THINK_STACK_BYTES = std::size_t(64) << 20;
#endif
constexpr std::size_t TIMER_STACK_BYTES = std::size_t(256) << 10;

// Starts body on a new detached thread. Returns false if the thread could not
// be created.
bool startDetachedThread(void (*body)(), std::size_t stackBytes);

void sleepOneMillisecond();

// Asks for the memory to be backed by 2 MiB pages where the system offers
// them (Linux transparent huge pages). Pages stay unallocated until first used.
void adviseLargePages(void* begin, std::size_t bytes);

// Has the system give the memory its pages on a detached background thread,
// as first writes would, but without writing: the contents stay as they are,
// so the memory may be in use meanwhile. Does nothing where the system has no
// such call (Linux before 5.14, other systems) or no thread can be started.
// Called once per process: the thread keeps the range.
void populateInBackground(void* begin, std::size_t bytes);

} // namespace kestrelon
