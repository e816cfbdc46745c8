#include "core/platform.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace kestrelon {

namespace {

#ifdef _WIN32
DWORD WINAPI runBody(LPVOID body) {
    reinterpret_cast<void (*)()>(body)();
    return 0;
}

// Windows sleeps in steps of its timer resolution (15.6 ms by default); ask
// for 1 ms once, so that the timer and a stop take effect within milliseconds.
struct TimerResolution {
    TimerResolution() { timeBeginPeriod(1); }
};
TimerResolution timerResolution;
#else
void* runBody(void* body) {
    reinterpret_cast<void (*)()>(body)();
    return nullptr;
}
#endif

}  // namespace

bool startDetachedThread(void (*body)(), std::size_t stackBytes) {
#ifdef _WIN32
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

void sleepOneMillisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace kestrelon
