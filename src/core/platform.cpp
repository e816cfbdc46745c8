#include "core/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>

#include <chrono>
#include <thread>
#endif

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

} // namespace kestrelon
