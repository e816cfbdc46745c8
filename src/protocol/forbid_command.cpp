#include "protocol/forbid_command.h"

#include <cstdio>
#include <cstring>

#include "core/engine_state.h"
#include "core/line_board.h"
#include "core/output.h"
#include "eval/rules.h"

namespace kestrelon {

namespace {

// "FORBID ", four digits for each point of the largest board, ".", the end.
constexpr int FORBID_TEXT_SIZE = 7 + 4 * MAX_CELLS + 2;

// The rule functions judge the search window. The whole board becomes the
// window for the question, and the window the last search used is put back
// afterwards, so the command leaves no trace in the engine's state.
struct SavedWindow {
    int side;
    int stones;
    int board[MAX_SIDE][MAX_SIDE];
};

void saveWindow(SavedWindow& saved) {
    saved.side = worker().windowSide;
    saved.stones = worker().windowStones;
    std::memcpy(saved.board, worker().windowBoard, sizeof saved.board);
}

void restoreWindow(const SavedWindow& saved) {
    worker().windowSide = saved.side;
    worker().windowStones = saved.stones;
    std::memcpy(worker().windowBoard, saved.board, sizeof saved.board);
}

// The record's stones on a window the size of the board; the first player's
// stones (black) stand at the even positions of the record.
void loadWholeBoard() {
    const int n = engine.boardSize;
    worker().windowSide = n;
    for (auto& column : worker().windowBoard)
        for (int& cell : column) cell = EMPTY;
    for (int i = 0; i < engine.moveCount; ++i) {
        const int m = engine.gameMoves[i];
        worker().windowBoard[moveCodeX(m)][moveCodeY(m)] = i % 2 == 0 ? BLACK : WHITE;
    }
    worker().windowStones = engine.moveCount;
}

// Appends the forbidden points of the loaded board to text.
void appendForbiddenPoints(char* text, std::size_t& length) {
    LineBoard board;
    buildLineBoard(board);
    const int n = worker().windowSide;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (worker().windowBoard[x][y] != EMPTY) continue;
            if (forbiddenKind(board, x, y, n, ruleInForce()) == FORBID_NONE) continue;
            length += std::size_t(
                std::snprintf(text + length, FORBID_TEXT_SIZE - length, "%02d%02d", x, y));
        }
}

} // namespace

void showForbidCommand() {
    char text[FORBID_TEXT_SIZE] = "FORBID ";
    std::size_t length = std::strlen(text);
    if (engine.renjuRule != 0 && engine.boardSize != 0) {
        SavedWindow saved;
        saveWindow(saved);
        loadWholeBoard();
        appendForbiddenPoints(text, length);
        restoreWindow(saved);
    }
    writeLine("%s.\n", text);
}

} // namespace kestrelon
