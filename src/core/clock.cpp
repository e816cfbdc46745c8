/*
 * Readings count from a steady_clock point taken during static initialisation, so wall-clock
 * changes cannot move them backwards.
 */
#include "core/clock.h"

#include <chrono>

namespace kestrelon {

namespace {
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
}

int64_t nowMs() {
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

} // namespace kestrelon
