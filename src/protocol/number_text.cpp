#include "protocol/number_text.h"

#include <limits>

namespace kestrelon {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

const char* afterFirstWord(const char* line) {
    while (isBlank(*line)) ++line;
    while (*line != '\0' && !isBlank(*line)) ++line;
    return line;
}

const char* readNumber(const char* text, int64_t& value) {
    while (isBlank(*text)) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (*text < '0' || *text > '9') return nullptr;

    // The magnitude grows in unsigned arithmetic and stops at the largest one
    // the sign allows; further digits are still read, so the number ends
    // where its digits do.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const uint64_t digit = uint64_t(*text - '0');
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (*text != '\0' && *text != ',' && !isBlank(*text)) return nullptr;

    if (!negative)
        value = int64_t(magnitude);
    else if (magnitude == limit)
        value = std::numeric_limits<int64_t>::min();
    else
        value = -int64_t(magnitude);
    return text;
}

const char* readNumberAndComma(const char* text, int64_t& value) {
    text = readNumber(text, value);
    return text && *text == ',' ? text + 1 : nullptr;
}

} // namespace kestrelon
