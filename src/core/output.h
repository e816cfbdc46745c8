// The engine's only way to standard output: whole lines, flushed at once.
#pragma once

#include <cstdio>

namespace kestrelon {

// Where lines go; standard output unless a test redirects it.
extern std::FILE* outputStream;

// printf-style; the format supplies the line's newline.
void writeLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes without flushing, for a line that is flushed with the one after it.
void writeUnflushed(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kestrelon
