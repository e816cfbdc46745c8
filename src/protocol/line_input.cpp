#include "protocol/line_input.h"

namespace kestrelon {

bool readLine(std::FILE* input, char (&line)[LINE_CAPACITY]) {
    // Character by character rather than fgets: a NUL byte inside a line must
    // not hide where the line really ends.
    int length = 0;
    int c;
    while ((c = std::getc(input)) != EOF && c != '\n')
        if (length < LINE_CAPACITY - 1) line[length++] = char(c);
    line[length] = '\0';
    return c != EOF || length > 0;
}

} // namespace kestrelon
