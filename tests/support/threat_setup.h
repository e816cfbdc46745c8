// Test set-up for the threat search: a window, a rule, and the switches the
// search reads, all in a known state.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "support/board_text.h"

namespace kestrelon::test {

inline void prepareThreatSearch(Rule rule, const std::vector<std::string>& rows) {
    setRule(rule);
    setWindow(rows);
    engine.computeVcf = 1;
    engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
    worker().searchAborted.store(false, std::memory_order_relaxed);
}

// The code of window point (x, y) on the current window.
inline int pointCode(int x, int y) {
    return y * worker().windowSide + x;
}

// True when vcfLines shows exactly the window board (the cells a line board of
// this side uses; the rest is left as it was).
inline bool vcfLinesShowWindow() {
    LineBoard expected;
    std::memcpy(&expected, &worker().vcfLines, sizeof expected);
    buildLineBoard(expected);
    return std::memcmp(&expected, &worker().vcfLines, sizeof expected) == 0;
}

} // namespace kestrelon::test
