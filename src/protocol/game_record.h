// The game record commands: START, RECTSTART, RESTART, BEGIN, TURN, BOARD
// and TAKEBACK. Every refusal is one "ERROR ..." line and leaves the record
// as it was.
#pragma once

#include <cstdio>

#include "core/types.h"

namespace kestrelon {

constexpr int MIN_BOARD_SIZE = 5;
constexpr int MAX_BOARD_SIZE = MAX_SIDE;

void startCommand(const char* line);     // "START size"
void rectStartCommand(const char* line); // "RECTSTART width,height", square only
void restartCommand();
void beginCommand();
void turnCommand(const char* line); // "TURN x,y"
void takebackCommand();
// Reads the stone lines up to the terminator, rebuilds the record and asks
// for a move. False when the input ended inside the list.
bool boardCommand(std::FILE* input);

// Asks the think thread for a move on the current record, unless no game has
// been started or the board is full.
void moveRequest();
// "YXNBEST n": a move request that reports the n best root moves (1 .. 400;
// a missing count is 1) in INFO PV blocks after each iteration.
void nbestCommand(const char* line);
// "YXBOARD", stone lines, "DONE": the record as BOARD sets it, without a
// move request. False when the input ended inside the list.
bool yxBoardCommand(std::FILE* input);
// A command that a list of stone lines follows up to a terminator, read and
// dropped (the opening-book queries of board programs). False when the input
// ended inside the list.
bool skipStoneList(std::FILE* input);

// Appends the opponent's move of a TURN line. A missing coordinate, one that
// is not a whole number, a point off the board or already in the record, or a full
// record is refused with "ERROR Move error." and false.
bool recordTurn(const char* line);

// The BOARD stone list, before the record is rebuilt from it: move codes
// tagged with the side that owns the stone.
constexpr int BOARD_OWN = 0x10000;
constexpr int BOARD_OPPONENT = 0x20000;
constexpr int BOARD_CODE_MASK = 0xFFFF;

struct BoardList {
    int entries[MAX_CELLS];
    int count;
    int own;
    int opponent;
    bool listed[MAX_CELLS]; // by move code
    bool refusedStone;      // a stone off the board or on a listed point
};

// Reads "x,y,owner" lines up to a line whose first character after any
// blanks is D or d. Lines that do not hold three whole numbers are skipped; stones off the board
// or on a point already listed are skipped and noted. An owner of 1 is the
// engine's, anything else the opponent's. False when the input ended first.
bool readBoardList(std::FILE* input, BoardList& list);

// Rebuilds the record from the list: the colours alternate, the first player
// being the engine when both sides have as many stones, the opponent when it
// has one more; each colour keeps its listed order. Other counts cannot come
// from alternate play: the record then takes the stones in listed order and
// the result is false.
bool rebuildRecord(const BoardList& list);

} // namespace kestrelon
