#include "core/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>

#include <chrono>
#include <thread>
#endif

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kestrelon {

namespace {

#ifdef _WIN32
// Windows sleeps in steps of its timer resolution, 15.6 ms by default, so a
// "1 ms" sleep of the search timer would let a stop or the end of the budget
// wait up to 16 ms. Asking for 1 ms once, on the first use of a thread or a
// sleep, holds for the rest of the process; Windows undoes it at exit.
void raiseTimerResolution() {
    static const bool raised = timeBeginPeriod(1) == TIMERR_NOERROR;
    (void)raised;
}

template <void (*Entry)(void*)>
DWORD WINAPI nativeEntry(LPVOID argument) {
    Entry(argument);
    return 0;
}

// Starts Entry(argument) on a new detached thread.
template <void (*Entry)(void*)>
bool startNativeThread(void* argument, std::size_t stackBytes) {
    raiseTimerResolution();
    // Without STACK_SIZE_PARAM_IS_A_RESERVATION the size would be the initial
    // commit and the reservation would stay the executable's default.
    HANDLE handle = CreateThread(nullptr, stackBytes, nativeEntry<Entry>, argument,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == nullptr) return false;
    CloseHandle(handle);
    return true;
}
#else
template <void (*Entry)(void*)>
void* nativeEntry(void* argument) {
    Entry(argument);
    return nullptr;
}

template <void (*Entry)(void*)>
bool startNativeThread(void* argument, std::size_t stackBytes) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int failed = pthread_create(&thread, &attributes, nativeEntry<Entry>, argument);
    pthread_attr_destroy(&attributes);
    return failed == 0;
}
#endif

void runPlain(void* body) {
    reinterpret_cast<void (*)()>(body)();
}

void runParked(void* argument) {
    ParkedThread& thread = *static_cast<ParkedThread*>(argument);
    uint32_t served = 0;
    for (;;) {
#ifdef _WIN32
        while (thread.handed.load(std::memory_order_acquire) == served)
            WaitForSingleObject(static_cast<HANDLE>(thread.wakeEvent), INFINITE);
#else
        // Returns once the count differs from `served`, not on spurious wakes.
        thread.handed.wait(served, std::memory_order_acquire);
#endif
        ++served;
        thread.task();
    }
}

constexpr uintptr_t SMALL_PAGE = 4096;
constexpr uintptr_t LARGE_PAGE = uintptr_t(2) << 20;
// Four large pages: few enough calls, and enough chunks for five threads to
// share evenly.
constexpr uintptr_t FILL_CHUNK = 4 * LARGE_PAGE;
constexpr int MAX_FILL_HELPERS = 4;

void setFillRange(PageFill& fill, void* begin, std::size_t bytes) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
    fill.first = start / SMALL_PAGE * SMALL_PAGE;
    fill.last = (start + bytes + SMALL_PAGE - 1) / SMALL_PAGE * SMALL_PAGE;
}

uint32_t chunkCount(const PageFill& fill) {
    const uintptr_t base = fill.first / FILL_CHUNK * FILL_CHUNK;
    return uint32_t((fill.last - base + FILL_CHUNK - 1) / FILL_CHUNK);
}

// An atomic OR with 0 per page: a write as far as the system is concerned,
// which makes it give the page, but one that leaves every byte as it was.
void touchPages(uintptr_t first, uintptr_t last) {
    for (uintptr_t page = first; page < last; page += SMALL_PAGE)
        __atomic_fetch_or(reinterpret_cast<unsigned char*>(page), 0, __ATOMIC_RELAXED);
}

void givePages(uintptr_t first, uintptr_t last) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Without writing: the system zeroes the pages it gives, as a first write
    // would have it do. Kernels before 5.14 reject the advice.
    if (madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0) return;
#endif
    touchPages(first, last);
}

// Takes chunks until none is left.
void fillChunks(PageFill& fill) {
    const uint32_t chunks = chunkCount(fill);
    const uintptr_t base = fill.first / FILL_CHUNK * FILL_CHUNK;
    for (uint32_t k = fill.nextChunk.fetch_add(1, std::memory_order_relaxed); k < chunks;
         k = fill.nextChunk.fetch_add(1, std::memory_order_relaxed)) {
        const uintptr_t first = std::max(fill.first, base + k * FILL_CHUNK);
        const uintptr_t last = std::min(fill.last, base + (k + 1) * FILL_CHUNK);
        givePages(first, last);
    }
}

void runFillHelper(void* argument) {
    PageFill& fill = *static_cast<PageFill*>(argument);
    fillChunks(fill);
    // Release: the pages this helper gave are in place before the waiter reads 0.
    fill.helpersLeft.fetch_sub(1, std::memory_order_release);
}

} // namespace

bool startDetachedThread(void (*body)(), std::size_t stackBytes) {
    return startNativeThread<runPlain>(reinterpret_cast<void*>(body), stackBytes);
}

bool startParkedThread(ParkedThread& thread, void (*task)(), std::size_t stackBytes) {
    for (;;) {
        int state = PARKED_NONE;
        if (thread.running.compare_exchange_strong(state, PARKED_STARTING,
                                                   std::memory_order_acquire))
            break;
        if (state == PARKED_RUNNING) return true;
        sleepOneMillisecond(); // another thread is starting it
    }
    thread.task = task;
    bool started = true;
#ifdef _WIN32
    if (thread.wakeEvent == nullptr)
        thread.wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    started = thread.wakeEvent != nullptr;
#endif
    started = started && startNativeThread<runParked>(&thread, stackBytes);
    thread.running.store(started ? PARKED_RUNNING : PARKED_NONE, std::memory_order_release);
    return started;
}

int hardwareThreads() {
#ifdef _WIN32
    // The processors of the process's group: at most 64, the engine's own
    // maximum anyway.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? int(info.dwNumberOfProcessors) : 1;
#else
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? int(std::min(count, 1u << 20)) : 1;
#endif
}

void handTask(ParkedThread& thread) {
    thread.handed.fetch_add(1, std::memory_order_release);
#ifdef _WIN32
    SetEvent(static_cast<HANDLE>(thread.wakeEvent));
#else
    thread.handed.notify_one();
#endif
}

void sleepOneMillisecond() {
#ifdef _WIN32
    // Sleep(1) is exactly the one-period wait wanted, without the C++
    // library's layers between sleep_for and it.
    raiseTimerResolution();
    Sleep(1);
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
}

#if defined(__linux__)
// The futex calls take the atomic's address as that of its int, which is
// what std::atomic<int> holds and all it holds.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

void sleepOneMillisecondOn(const std::atomic<int>& word, int expected) {
    const timespec oneMillisecond{0, 1000000};
    syscall(SYS_futex, reinterpret_cast<const int*>(&word), FUTEX_WAIT_PRIVATE, expected,
            &oneMillisecond, nullptr, 0);
}

void wakeWordSleepers(std::atomic<int>& word) {
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr,
            0);
}
#else
void sleepOneMillisecondOn(const std::atomic<int>& word, int expected) {
    if (word.load(std::memory_order_relaxed) == expected) sleepOneMillisecond();
}

void wakeWordSleepers(std::atomic<int>&) {}
#endif

void adviseLargePages(void* begin, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only the whole large pages inside the range can be large pages.
    const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t first = (start + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE;
    const uintptr_t last = (start + bytes) / LARGE_PAGE * LARGE_PAGE;
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void releasePages(void* begin, std::size_t bytes) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t end = start + bytes;
    const uintptr_t first = std::min(end, (start + SMALL_PAGE - 1) / SMALL_PAGE * SMALL_PAGE);
    const uintptr_t last = std::max(first, end / SMALL_PAGE * SMALL_PAGE);
    // The parts of the first and last page that the range shares with its
    // neighbours keep their pages.
    std::memset(begin, 0, first - start);
    std::memset(reinterpret_cast<void*>(last), 0, end - last);
    void* const middle = reinterpret_cast<void*>(first);
    const std::size_t middleBytes = last - first;
#if defined(__linux__)
    // Private anonymous memory reads as zero after MADV_DONTNEED.
    if (middleBytes != 0 && madvise(middle, middleBytes, MADV_DONTNEED) == 0) return;
    std::memset(middle, 0, middleBytes);
#elif defined(_WIN32)
    // The table lives in the executable's image, which MEM_DECOMMIT cannot
    // take back; zeroed, reset and unlocked (which takes pages that are not
    // locked out of the working set) its pages stop counting as resident.
    std::memset(middle, 0, middleBytes);
    if (middleBytes != 0) {
        VirtualAlloc(middle, middleBytes, MEM_RESET, PAGE_READWRITE);
        VirtualUnlock(middle, middleBytes);
    }
#else
    std::memset(middle, 0, middleBytes);
#endif
}

void startPageFill(PageFill& fill, void* begin, std::size_t bytes, int helpers) {
#ifdef __EMSCRIPTEN__
    // A WebAssembly module's memory is one buffer that the browser allocates
    // and zeroes whole when the module starts: there are no pages to give,
    // and no helper thread should take a worker of the pool for it.
    (void)begin;
    (void)bytes;
    (void)helpers;
    fill.done.store(true, std::memory_order_release);
    return;
#endif
    if (fill.done.load(std::memory_order_acquire) || fill.last != 0) return;
    setFillRange(fill, begin, bytes);
    helpers = std::min(helpers, MAX_FILL_HELPERS);
    for (int i = 0; i < helpers; ++i) {
        // Counted before the start, so the waiter never sees 0 while a helper
        // that did start is still at work.
        fill.helpersLeft.fetch_add(1, std::memory_order_relaxed);
        if (!startNativeThread<runFillHelper>(&fill, TIMER_STACK_BYTES)) {
            fill.helpersLeft.fetch_sub(1, std::memory_order_relaxed);
            break;
        }
    }
}

void finishPageFill(PageFill& fill, void* begin, std::size_t bytes) {
    if (fill.done.load(std::memory_order_acquire)) return;
    if (fill.last == 0) setFillRange(fill, begin, bytes);
    fillChunks(fill);
    while (fill.helpersLeft.load(std::memory_order_acquire) != 0) sleepOneMillisecond();
    fill.done.store(true, std::memory_order_release);
}

} // namespace kestrelon
