// The search driver: a search under a timer, from threat searches to the
// iterative deepening and its report.
#pragma once

namespace kestrelon {

int searchEntry();
int searchDriver(int maxIterations, int widthReference, int widthNumerator, int widthDenominator);
void timerThread();

} // namespace kestrelon
