#include "core/engine_state.h"
#include "core/output.h"
#include "protocol/game_record.h"
#include "protocol/line_input.h"
#include "protocol/number_text.h"

namespace kestrelon {

namespace {

// The manager sends DONE; the first character after any blanks alone
// decides, as blanks before a command word are skipped too.
bool isTerminator(const char* line) {
    while (isBlank(*line)) ++line;
    return *line == 'D' || *line == 'd';
}

} // namespace

bool readBoardList(std::FILE* input, BoardList& list) {
    list.count = list.own = list.opponent = 0;
    list.refusedStone = false;
    for (bool& listed : list.listed) listed = false;

    char line[LINE_CAPACITY];
    while (readLine(input, line)) {
        if (isTerminator(line)) return true;
        const char* text = line;
        while (isBlank(*text)) ++text;
        int64_t x, y, owner;
        const char* rest = readNumberAndComma(text, x);
        if (rest) rest = readNumberAndComma(rest, y);
        if (!rest || !readNumber(rest, owner)) continue;
        // Distinct points on a board of at most 20 x 20: the list never
        // holds more than MAX_CELLS stones.
        const bool onBoard = x >= 0 && x < engine.boardSize && y >= 0 && y < engine.boardSize;
        const int code = onBoard ? moveCode(int(x), int(y)) : 0;
        if (!onBoard || list.listed[code] || list.count == MAX_CELLS) {
            list.refusedStone = true;
            continue;
        }
        const bool own = owner == 1;
        list.listed[code] = true;
        list.entries[list.count++] = code | (own ? BOARD_OWN : BOARD_OPPONENT);
        ++(own ? list.own : list.opponent);
    }
    return false;
}

bool rebuildRecord(const BoardList& list) {
    int firstPlayer;
    if (list.own == list.opponent)
        firstPlayer = BOARD_OWN;
    else if (list.own == list.opponent - 1)
        firstPlayer = BOARD_OPPONENT;
    else {
        for (int i = 0; i < list.count; ++i)
            engine.gameMoves[i] = list.entries[i] & BOARD_CODE_MASK;
        engine.moveCount = list.count;
        return false;
    }
    // The record holds the position, not the order of play: each colour keeps
    // its listed order, and the colours alternate.
    int next[2] = {0, 1}; // the next position of the first player, of the second
    for (int i = 0; i < list.count; ++i) {
        int& position = next[(list.entries[i] & firstPlayer) ? 0 : 1];
        engine.gameMoves[position] = list.entries[i] & BOARD_CODE_MASK;
        position += 2;
    }
    engine.moveCount = list.count;
    return true;
}

namespace {

// The record from a BOARD or YXBOARD list, with their error lines. False
// when no game has been started (the record is left alone).
bool setRecordFrom(const BoardList& list) {
    if (engine.boardSize == 0) {
        writeLine("ERROR No game started.\n");
        return false;
    }
    const bool countsFit = rebuildRecord(list);
    // One error line at most, written before the think thread starts.
    if (list.refusedStone || !countsFit) writeLine("ERROR Board error.\n");
    return true;
}

} // namespace

bool boardCommand(std::FILE* input) {
    BoardList list;
    if (!readBoardList(input, list)) return false;
    if (setRecordFrom(list)) moveRequest();
    return true;
}

bool yxBoardCommand(std::FILE* input) {
    BoardList list;
    if (!readBoardList(input, list)) return false;
    setRecordFrom(list);
    return true;
}

bool skipStoneList(std::FILE* input) {
    char line[LINE_CAPACITY];
    while (readLine(input, line))
        if (isTerminator(line)) return true;
    return false;
}

} // namespace kestrelon
