// The few things that differ between operating systems: starting threads with
// a given stack size (detached, or parked between the tasks handed to them),
// sleeping for one millisecond, and how the memory of a large table gets its
// pages.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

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

// A thread started once that runs its task each time one is handed to it and
// sleeps in between. Starting a thread costs a move more than its clone: the
// stack is mapped under the process's memory-map lock, and on a busy machine
// a new thread waits for a core longer than one that wakes from a sleep (up
// to tens of milliseconds), so the threads a move needs are kept parked.
constexpr int PARKED_NONE = 0;
constexpr int PARKED_STARTING = 1;
constexpr int PARKED_RUNNING = 2;

struct ParkedThread {
    void (*task)() = nullptr;
    std::atomic<int> running{PARKED_NONE};
    std::atomic<uint32_t> handed{0}; // tasks handed so far; the thread runs one per step
    void* wakeEvent = nullptr;       // Windows: the event the thread waits on
};

// Starts the thread, parked. Returns false (and leaves it PARKED_NONE) if it
// could not be created; for a thread already running it returns true at once.
bool startParkedThread(ParkedThread& thread, void (*task)(), std::size_t stackBytes);

// Wakes the thread to run its task once more. The release on `handed` orders
// everything the caller wrote before it ahead of the task's run.
void handTask(ParkedThread& thread);

void sleepOneMillisecond();

// A relaxed atomic load and store of a plain 64-bit word, for memory that
// several threads share but that must stay a trivial type (the table's
// entries). GCC and clang, the compilers of every build here, lower these to
// plain moves on 64-bit targets; ThreadSanitizer sees them as atomics.
inline uint64_t loadRelaxed(const uint64_t& word) {
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
}
inline void storeRelaxed(uint64_t& word, uint64_t value) {
    __atomic_store_n(&word, value, __ATOMIC_RELAXED);
}
static_assert(__atomic_always_lock_free(sizeof(uint64_t), nullptr));

// The threads the machine runs at once (its logical cores; in the browser
// navigator.hardwareConcurrency), at least 1.
int hardwareThreads();

// The most threads a search may run on here. In the browser every thread is
// a Web Worker of a pool made when the module starts, with its stack in the
// module's fixed memory, so the link (CMakeLists.txt) sizes the pool and the
// memory for this many search threads; natively only the engine's own
// maximum bounds them.
#ifdef __EMSCRIPTEN__
constexpr int PLATFORM_MAX_SEARCH_THREADS = 16;
#else
constexpr int PLATFORM_MAX_SEARCH_THREADS = 1 << 30;
#endif

// Sleeps for at most one millisecond while word holds expected: returns at
// once if it does not, and early once another thread has changed it and
// called wakeWordSleepers. Where the system offers no such wait (anything but
// Linux) it is sleepOneMillisecond.
void sleepOneMillisecondOn(const std::atomic<int>& word, int expected);
void wakeWordSleepers(std::atomic<int>& word);

// Asks for the memory to be backed by 2 MiB pages where the system offers
// them (Linux transparent huge pages). Pages stay unallocated until first used.
void adviseLargePages(void* begin, std::size_t bytes);

// Gives the pages of [begin, begin + bytes) back to the system, so that
// resident memory falls by their size; afterwards the range reads as zero, and
// a page written again is given afresh. On Linux the whole pages inside the
// range are dropped (the part of a page at either end is only zeroed, since
// other data may share that page). Windows zeroes the range, marks its pages
// as not needed and takes them out of the working set; in the browser a
// module's memory cannot shrink, so the range is only zeroed.
void releasePages(void* begin, std::size_t bytes);

// Giving a large range of memory its pages, split into chunks that helper
// threads and the thread that waits for them take in turn. The system zeroes
// each page as it gives it; for 256 MiB that takes 50 to 150 ms on one core,
// about a quarter of that on four.
struct PageFill {
    uintptr_t first = 0; // page-aligned bounds of the range
    uintptr_t last = 0;
    std::atomic<uint32_t> nextChunk{0};
    std::atomic<int> helpersLeft{0};
    std::atomic<bool> done{false};
};

// Starts up to `helpers` detached threads giving [begin, begin + bytes) its
// pages. Where the system can give pages without writing (Linux 5.14 and
// later) the contents are not touched; elsewhere each page is written with an
// atomic no-op (an OR with 0), which keeps the contents but is meant for a
// range nothing else writes until finishPageFill has returned.
void startPageFill(PageFill& fill, void* begin, std::size_t bytes, int helpers);

// Takes the chunks still left itself and returns once every page has been
// given. Without a startPageFill before it gives the whole range on the
// calling thread. Called by one thread only.
void finishPageFill(PageFill& fill, void* begin, std::size_t bytes);

} // namespace kestrelon
