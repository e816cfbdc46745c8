// The think thread: one per move request.
#pragma once

namespace kestrelon {

// Called by the protocol loop for BEGIN, TURN and BOARD: raises `thinking`
// and starts the think thread.
void requestMove();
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
