/*
 * Formats printf-style text onto one shared, redirectable stream.
 */
#include "core/output.h"

#include <cstdarg>

namespace kestrelon {

std::FILE* outputStream = stdout;

void writeLine(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(outputStream, format, arguments);
    va_end(arguments);
    // Also pushes out text writeUnflushed left buffered on this stream, ahead of this line.
    std::fflush(outputStream);
}

void writeUnflushed(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(outputStream, format, arguments);
    va_end(arguments);
}

} // namespace kestrelon
