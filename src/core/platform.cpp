#include "core/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>

#include <chrono>
#include <thread>
#endif

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>

namespace kestrelon {

namespace {

#ifdef _WIN32
DWORD WINAPI runBody(LPVOID body) {
    reinterpret_cast<void (*)()>(body)();
    return 0;
}

// Windows sleeps in steps of its timer resolution, 15.6 ms by default, so a
// "1 ms" sleep of the search timer would let a stop or the end of the budget
// wait up to 16 ms. Asking for 1 ms once, on the first use of a thread or a
// sleep, holds for the rest of the process; Windows undoes it at exit.
void raiseTimerResolution() {
    static const bool raised = timeBeginPeriod(1) == TIMERR_NOERROR;
    (void)raised;
}
#else
void* runBody(void* body) {
    reinterpret_cast<void (*)()>(body)();
    return nullptr;
}
#endif

constexpr uintptr_t LARGE_PAGE = uintptr_t(2) << 20;

// The whole large pages inside [begin, begin + bytes).
struct PageRange {
    uintptr_t first, last;
};

PageRange largePagesOf(void* begin, std::size_t bytes) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(begin);
    return {(start + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE,
            (start + bytes) / LARGE_PAGE * LARGE_PAGE};
}

PageRange populateRange{0, 0};

// One large page per call: the call holds the process's memory-map lock while
// it works, and a thread being started (whose stack is mapped) must not wait
// for the whole table.
void populateRangeNow() {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    for (uintptr_t page = populateRange.first; page < populateRange.last; page += LARGE_PAGE)
        if (madvise(reinterpret_cast<void*>(page), LARGE_PAGE, MADV_POPULATE_WRITE) != 0) return;
#endif
}

} // namespace

bool startDetachedThread(void (*body)(), std::size_t stackBytes) {
#ifdef _WIN32
    raiseTimerResolution();
    // Without STACK_SIZE_PARAM_IS_A_RESERVATION the size would be the initial
    // commit and the reservation would stay the executable's default.
    HANDLE handle = CreateThread(nullptr, stackBytes, runBody, reinterpret_cast<LPVOID>(body),
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == nullptr) return false;
    CloseHandle(handle);
    return true;
#else
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int failed = pthread_create(&thread, &attributes, runBody, reinterpret_cast<void*>(body));
    pthread_attr_destroy(&attributes);
    return failed == 0;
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

void adviseLargePages(void* begin, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const PageRange range = largePagesOf(begin, bytes);
    if (range.first < range.last)
        madvise(reinterpret_cast<void*>(range.first), range.last - range.first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void populateInBackground(void* begin, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    populateRange = largePagesOf(begin, bytes);
    if (populateRange.first < populateRange.last)
        startDetachedThread(populateRangeNow, TIMER_STACK_BYTES);
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace kestrelon
