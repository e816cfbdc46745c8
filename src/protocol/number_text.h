// Reading the numbers of command lines. One reader for every number the
// manager sends, so that no value, however long, can overflow.
#pragma once

#include <cstdint>

namespace kestrelon {

// The separators the command words and numbers stand between: blank, tab,
// carriage return and the other C white-space characters.
bool isBlank(char c);

// The text after the first word of the line (the command word), or the end
// of the line when it holds no word.
const char* afterFirstWord(const char* line);

// Reads a decimal number after any blanks: an optional sign and at least one
// digit, ending at the end of the text, at a blank or at a comma, so "7.9",
// "1e2" or "0x10" are no numbers at all rather than 7, 1 or 0. A value beyond
// the 64-bit range is held at INT64_MIN or INT64_MAX, which every caller's
// range check then refuses or clamps. Returns the position just after the
// digits, or nullptr when there is no number there.
const char* readNumber(const char* text, int64_t& value);

// The same, with the comma expected right after the number (as in "x,y"):
// the position after the comma, or nullptr.
const char* readNumberAndComma(const char* text, int64_t& value);

} // namespace kestrelon
