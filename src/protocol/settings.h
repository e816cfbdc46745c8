// The settings commands: INFO and KVLBEST. Neither ever answers.
#pragma once

#include <cstdint>

namespace kestrelon {

// "INFO key value": one setting. An unknown key, or a value that is missing or
// not a whole number, leaves every setting as it was; a value beyond the
// 64-bit range is taken as INT64_MIN or INT64_MAX.
void infoCommand(const char* line);

// One INFO key with its value, as the INFO line gives them.
void applySetting(const char* key, int64_t value);

// "KVLBEST K": the length of the K-best list the next searches report,
// kept within 0 .. 400 (the capacity of that list), however large the number.
void kvlbestCommand(const char* line);

} // namespace kestrelon
