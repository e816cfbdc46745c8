// The search driver: a search under a timer, from threat searches to the
// iterative deepening and its report.
#pragma once

namespace kestrelon {

// A search of the window under the timer; returns the window index to play.
int searchEntry();
int searchDriver(int maxIterations, int widthReference, int widthNumerator, int widthDenominator);
// One search's timing; the parked timer thread's task.
void timerThread();
// Starts the parked timer thread if it is not running; false if it cannot be.
bool startTimerThread();

} // namespace kestrelon
