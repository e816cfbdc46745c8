// The think thread: started once and parked between move requests.
#pragma once

#include "core/think_request.h"

namespace kestrelon {

// Starts the think and timer threads, parked, so that no move request waits
// for a thread to be created. Called at process start; requestMove starts
// whatever is not yet running.
void startThinkThreads();
// Called by the protocol loop for BEGIN, TURN and BOARD: raises `thinking`
// and wakes the think thread (or computes the move on the calling thread if
// no thread can be started).
void requestMove();
// The same for any task: the loop's other searches (defence, balance, Swap2).
void requestThink(ThinkTask task, int bias);
// One request's work: the search or searches and the answer.
void thinkThread();
// The move of the side to move (also under the defence task's root
// restriction): the search, then the answer recorded and written.
void moveTask();
// Records the move and writes it as the answer.
void answerMove(int x, int y);
// Writes one answer line of another kind; whatever it leaves in the record
// must be there before the call. Both lower `thinking` before the line is
// out and mark the line in flight until it is.
void answerText(const char* text);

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
