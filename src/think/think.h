// The think thread: started once and parked between move requests.
#pragma once

namespace kestrelon {

// Starts the think and timer threads, parked, so that no move request waits
// for a thread to be created. Called at process start; requestMove starts
// whatever is not yet running.
void startThinkThreads();
// Called by the protocol loop for BEGIN, TURN and BOARD: raises `thinking`
// and wakes the think thread (or computes the move on the calling thread if
// no thread can be started).
void requestMove();
// One move request's work: the search and the answer.
void thinkThread();
void answerMove(int x, int y);

struct WindowCut {
    int side;
    int x0;
    int y0;
};
// The search window for the current record, board size and static setting.
WindowCut cutWindow();
// Clears the window to the cut, analyses it empty and puts the record's stones on it.
void loadWindow(const WindowCut& cut);

} // namespace kestrelon
