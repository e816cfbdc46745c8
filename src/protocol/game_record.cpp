/*
 * Keeps the game record, the first engine.moveCount entries of engine.gameMoves, in step with the
 * manager's commands and starts move searches on it. A board size of 0 stands for no game.
 * Coordinates and sizes are read as 64-bit numbers and range-checked before they are narrowed to
 * int. Plain and n-best move requests both pass through askForMove, which refuses an unstarted
 * game or a full board.
 */
#include "protocol/game_record.h"

#include <algorithm>

#include "core/engine_state.h"
#include "core/output.h"
#include "protocol/number_text.h"
#include "search/tt.h"
#include "think/think.h"

namespace kestrelon {

namespace {

bool gameStarted() {
    return engine.boardSize != 0;
}

bool onBoard(int64_t x, int64_t y) {
    // Before a game boardSize is 0, so no point passes.
    return x >= 0 && x < engine.boardSize && y >= 0 && y < engine.boardSize;
}

bool sizeInRange(int64_t size) {
    return size >= MIN_BOARD_SIZE && size <= MAX_BOARD_SIZE;
}

bool inRecord(int code) {
    for (int i = 0; i < engine.moveCount; ++i)
        if (engine.gameMoves[i] == code) return true;
    return false;
}

void sizeError() {
    writeLine("ERROR Size error.\n");
}

void newGame(int size) {
    engine.moveCount = 0;
    engine.exactFiveRule = 0;
    engine.boardSize = size;
    initHashing();
    writeLine("OK\n");
}

} // namespace

void startCommand(const char* line) {
    int64_t size;
    if (!readNumber(afterFirstWord(line), size)) return sizeError();
    // A size out of range still ends the old game: the record is emptied and
    // the exact-five rule cleared, while the board size and the keys stay.
    engine.moveCount = 0;
    engine.exactFiveRule = 0;
    if (!sizeInRange(size)) return sizeError();
    newGame(int(size));
}

void rectStartCommand(const char* line) {
    int64_t width, height;
    const char* rest = readNumberAndComma(afterFirstWord(line), width);
    if (!rest || !readNumber(rest, height)) return sizeError();
    // Once the sides are equal, checking one is enough; "15,20" is refused with the old game
    // untouched.
    if (width != height || !sizeInRange(width)) return sizeError();
    newGame(int(width));
}

void restartCommand() {
    engine.moveCount = 0;
    initHashing();
    writeLine("OK\n");
}

namespace {

void askForMove(int nbestCount) {
    if (!gameStarted()) return writeLine("ERROR No game started.\n");
    if (engine.moveCount >= engine.boardSize * engine.boardSize)
        return writeLine("ERROR Board full.\n");
    // Set on every request, so a plain move's 0 clears the count an earlier YXNBEST left.
    engine.nbestCount = nbestCount;
    requestMove();
}

} // namespace

void moveRequest() {
    askForMove(0);
}

void nbestCommand(const char* line) {
    int64_t count;
    if (!readNumber(afterFirstWord(line), count)) count = 1;
    askForMove(int(std::clamp<int64_t>(count, 1, ROOT_BEST_CAPACITY)));
}

void beginCommand() {
    moveRequest();
}

bool recordTurn(const char* line) {
    int64_t x, y;
    const char* rest = readNumberAndComma(afterFirstWord(line), x);
    // The order matters: x and y are both read and on the board before moveCode narrows them.
    if (!rest || !readNumber(rest, y) || !onBoard(x, y) || engine.moveCount >= GAME_RECORD_SIZE ||
        inRecord(moveCode(int(x), int(y)))) {
        writeLine("ERROR Move error.\n");
        return false;
    }
    engine.gameMoves[engine.moveCount++] = moveCode(int(x), int(y));
    return true;
}

void turnCommand(const char* line) {
    if (!gameStarted()) return writeLine("ERROR No game started.\n");
    // The stone that fills the board stays recorded, though the move request then answers "Board
    // full".
    if (recordTurn(line)) moveRequest();
}

void takebackCommand() {
    if (engine.moveCount == 0) return writeLine("ERROR Takeback error.\n");
    // The code stays in the array, but inRecord stops at moveCount, so the point can be played
    // again.
    --engine.moveCount;
    writeLine("OK\n");
}

} // namespace kestrelon
