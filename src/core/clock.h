// Milliseconds since process start, from a monotonic clock.
#pragma once

#include <cstdint>

namespace kestrelon {

int64_t nowMs();

} // namespace kestrelon
