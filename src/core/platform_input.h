// Where the command loop's lines come from.
#pragma once

#include <cstdio>

namespace kestrelon {

// The stream the command loop reads: standard input for a manager's process.
// In the browser there is no standard input; the stream gives the lines the
// page hands over one by one (core/platform_browser.cpp), and a read waits
// until the page has sent one.
std::FILE* commandInput();

} // namespace kestrelon
