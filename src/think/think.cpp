#include "think/think.h"

#include "core/engine_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "eval/analysis.h"
#include "think/balance.h"
#include "think/detail_report.h"
#include "think/driver.h"
#include "think/legal_points.h"
#include "think/swap2.h"

namespace kestrelon {

// Puts the record's stones on a cleared window; the first player's stones
// stand at the even positions of the record.
void loadWindow(const WindowCut& cut) {
    const int n = cut.side;
    worker().windowSide = n;
    worker().windowX0 = cut.x0;
    worker().windowY0 = cut.y0;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) worker().windowBoard[x][y] = EMPTY;
    worker().windowStones = 0;

    // The analysis is redone from scratch for the empty window; the stones
    // are picked up by the driver's incremental update.
    invalidateAnalysis();
    updateAnalysis();

    for (int i = 0; i < engine.moveCount; ++i) {
        int m = engine.gameMoves[i];
        worker().windowBoard[moveCodeX(m) - cut.x0][moveCodeY(m) - cut.y0] =
            i % 2 == 0 ? BLACK : WHITE;
    }
    worker().windowStones = engine.moveCount;
}

void startThinkThreads() {
    startParkedThread(engine.thinkWorker, thinkThread, THINK_STACK_BYTES);
    startTimerThread();
}

void requestMove() {
    requestThink(ThinkTask::Move, 0);
}

void requestThink(ThinkTask task, int bias) {
    engine.request.task = task;
    engine.request.bias = bias;
    engine.request.stopAsked.store(false, std::memory_order_relaxed);
    // Raised here, before the thread is woken: a YXSTOP or any other command
    // read in the moment before the thread runs must already see the engine
    // busy. The stop flag is cleared first, here and not when the search
    // begins, so that a YXSTOP read while the thread prepares the window is
    // not lost.
    engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
    engine.thinking.store(1, std::memory_order_relaxed);
    // Handing the task publishes the record and the settings to the thread.
    if (startParkedThread(engine.thinkWorker, thinkThread, THINK_STACK_BYTES))
        handTask(engine.thinkWorker);
    else
        thinkThread();
}

void thinkThread() {
    engine.timeBudget.store(base15(), std::memory_order_relaxed);
    engine.thinking.store(1, std::memory_order_relaxed);
    switch (engine.request.task) {
    case ThinkTask::BalanceOne:
    case ThinkTask::BalanceTwo:
        return balanceTask();
    case ThinkTask::Swap2:
        return swap2Task();
    case ThinkTask::Move:
    case ThinkTask::Defend:
        return moveTask();
    }
}

void moveTask() {
    if (engine.moveCount == 0) {
        answerMove(engine.boardSize / 2, engine.boardSize / 2);
        return;
    }
    WindowCut cut = cutWindow();
    loadWindow(cut);
    beginDetailReports();
    const int r = legalWindowAnswer(searchEntry());
    const int n = cut.side;
    if (r >= 0 && r < n * n) {
        answerMove(cut.x0 + r % n, cut.y0 + r / n);
        return;
    }
    // Only a full window leaves no answer on it: the rest of the board has one.
    int x = 0, y = 0;
    if (firstLegalBoardPoint(x, y))
        answerMove(x, y);
    else
        engine.thinking.store(0, std::memory_order_release);
}

void answerText(const char* text) {
    engine.answerInFlight.store(true, std::memory_order_relaxed);
    engine.thinking.store(0, std::memory_order_release);
    writeLine("%s\n", text);
    engine.answerInFlight.store(false, std::memory_order_release);
}

void answerMove(int x, int y) {
    const int code = moveCode(x, y);
    // The record holds the answer before the loop may touch it again: the
    // release store publishes it to the loop's acquire load of the flag.
    engine.gameMoves[engine.moveCount] = code;
    engine.moveCount = engine.moveCount + 1;
    engine.answerInFlight.store(true, std::memory_order_relaxed);
    engine.thinking.store(0, std::memory_order_release);
    writeLine("%d,%d\n", moveCodeX(code), moveCodeY(code));
    engine.answerInFlight.store(false, std::memory_order_release);
}

} // namespace kestrelon
