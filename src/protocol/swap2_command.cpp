#include "core/engine_state.h"
#include "core/output.h"
#include "protocol/line_input.h"
#include "protocol/number_text.h"
#include "protocol/search_commands.h"
#include "think/think.h"

namespace kestrelon {

namespace {

bool listed(const Swap2List& list, int code) {
    for (int i = 0; i < list.count; ++i)
        if (list.moves[i] == code) return true;
    return false;
}

// One stone line into the list, or the refusal noted.
void takeStone(const char* text, Swap2List& list) {
    int64_t x, y;
    const char* rest = readNumberAndComma(text, x);
    const bool stone = rest && readNumber(rest, y);
    const bool onBoard = stone && x >= 0 && x < engine.boardSize && y >= 0 && y < engine.boardSize;
    const int code = onBoard ? moveCode(int(x), int(y)) : 0;
    if (!onBoard || listed(list, code) || list.count == SWAP2_MOST_STONES) {
        list.refused = true;
        return;
    }
    list.moves[list.count++] = code;
}

} // namespace

bool readSwap2List(std::FILE* input, Swap2List& list) {
    list = Swap2List{};
    char line[LINE_CAPACITY];
    while (readLine(input, line)) {
        const char* text = line;
        while (isBlank(*text)) ++text;
        if (*text == 'D' || *text == 'd') return true;
        // Blank lines between the stones are nothing at all, as between commands.
        if (*text == '\0') continue;
        takeStone(text, list);
    }
    return false;
}

bool swap2BoardCommand(std::FILE* input) {
    Swap2List list;
    if (!readSwap2List(input, list)) return false;
    if (engine.boardSize == 0) {
        writeLine("ERROR No game started.\n");
        return true;
    }
    const bool openingCount = list.count == 0 || list.count == 3 || list.count == 5;
    // The board must also hold the stones the answer may add.
    const bool room = engine.boardSize * engine.boardSize >= list.count + 3;
    if (list.refused || !openingCount || !room) {
        writeLine("ERROR Board error.\n");
        return true;
    }
    for (int i = 0; i < list.count; ++i) engine.gameMoves[i] = list.moves[i];
    engine.moveCount = list.count;
    engine.nbestCount = 0; // no YXNBEST list, whatever the last request did
    requestThink(ThinkTask::Swap2, 0);
    return true;
}

} // namespace kestrelon
