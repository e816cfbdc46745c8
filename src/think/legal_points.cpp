/*
 * Decides whether the side to move may play a point, on the search window or on the whole recorded
 * game. A judge is first built from one of the two boards, then queried per point in that board's
 * own coordinates. The last two functions use it to vet a search answer and to scan for a playable
 * point.
 */
#include "think/legal_points.h"

#include "core/engine_state.h"
#include "core/output.h"
#include "eval/rules.h"
#include "think/fallback.h"

namespace kestrelon {

namespace {

// The record as a board of the game's own size: black on the even positions.
void recordBoard(int (&board)[MAX_SIDE][MAX_SIDE]) {
    // Callers pass an uninitialised array, so every cell is cleared, even those beyond the game's
    // size.
    for (auto& column : board)
        for (int& cell : column) cell = EMPTY;
    for (int i = 0; i < engine.moveCount; ++i) {
        const int m = engine.gameMoves[i];
        board[moveCodeX(m)][moveCodeY(m)] = i % 2 == 0 ? BLACK : WHITE;
    }
}

// Parity gives the mover: after 3 recorded moves it is white's turn.
int recordMover() {
    return engine.moveCount % 2 == 0 ? BLACK : WHITE;
}

} // namespace

void judgeWindow(PointJudge& judge, int mover) {
    judge.side = worker().windowSide;
    judge.judges = engine.renjuRule != 0 && mover == BLACK;
    if (judge.judges) buildLineBoard(judge.lines);
}

void judgeBoard(PointJudge& judge) {
    judge.side = engine.boardSize;
    judge.judges = engine.renjuRule != 0 && recordMover() == BLACK;
    if (!judge.judges) return;
    int board[MAX_SIDE][MAX_SIDE];
    recordBoard(board);
    buildLineBoardOf(board, engine.boardSize, judge.lines);
}

bool isForbidden(PointJudge& judge, int x, int y) {
    // Must come first: the line board is filled only when judges is set.
    if (!judge.judges) return false;
    return forbiddenKind(judge.lines, x, y, judge.side, ruleInForce()) != FORBID_NONE;
}

bool legalOnWindow(PointJudge& judge, int x, int y) {
    return worker().windowBoard[x][y] == EMPTY && !isForbidden(judge, x, y);
}

int legalWindowAnswer(int r) {
    const int n = worker().windowSide;
    // Anything outside 0 .. n * n - 1 names no point, so it passes through before the board is
    // indexed.
    if (r < 0 || r >= n * n) return r;
    PointJudge judge;
    judgeWindow(judge, worker().windowStones % 2 == 0 ? BLACK : WHITE);
    const WindowPoint point = windowPointOf(r, n);
    if (legalOnWindow(judge, point.x, point.y)) return r;
    writeLine("MESSAGE Forbidden point %d,%d replaced\n", worker().windowX0 + point.x,
              worker().windowY0 + point.y);
    return fallbackMove();
}

bool firstLegalBoardPoint(int& x, int& y) {
    int board[MAX_SIDE][MAX_SIDE];
    recordBoard(board);
    PointJudge judge;
    judgeBoard(judge);
    const int n = engine.boardSize;
    bool anyFree = false;
    int freeX = 0, freeY = 0;
    // Rows are the outer loop, so (3, 0) is tried before (0, 1).
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            if (board[column][row] != EMPTY) continue;
            if (!anyFree) {
                anyFree = true;
                freeX = column;
                freeY = row;
            }
            if (isForbidden(judge, column, row)) continue;
            x = column;
            y = row;
            return true;
        }
    // Reached only without a legal point; on a full board this writes (0, 0) and returns false.
    x = freeX;
    y = freeY;
    return anyFree;
}

} // namespace kestrelon
