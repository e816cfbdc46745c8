// The searches board programs ask for beside the move requests: the best
// defence against a threat (YXSEARCHDEFEND), balanced moves (YXBALANCEONE,
// YXBALANCETWO) and the Swap2 opening's answers (SWAP2BOARD).
#pragma once

#include <cstdio>

namespace kestrelon {

void searchDefendCommand();
void balanceOneCommand(const char* line); // "YXBALANCEONE bias"
void balanceTwoCommand(const char* line); // "YXBALANCETWO bias"

// The SWAP2BOARD stone list: "x,y" lines in play order (black first).
constexpr int SWAP2_MOST_STONES = 5;
struct Swap2List {
    int moves[SWAP2_MOST_STONES]; // move codes
    int count = 0;
    // A line that holds no stone, a point off the board or already listed,
    // or more stones than the opening has.
    bool refused = false;
};

// Reads "x,y" lines up to a line whose first character after any blanks is
// D or d, as BOARD does. False when the input ended first.
bool readSwap2List(std::FILE* input, Swap2List& list);

// SWAP2BOARD: reads the list, and with 0, 3 or 5 good stones sets the record
// to them and asks for the answer; otherwise "ERROR Board error." and the
// record stays. False when the input ended inside the list.
bool swap2BoardCommand(std::FILE* input);

} // namespace kestrelon
