/*
 * Lets tests state line-scan input and expected point codes as short strings, with text position p
 * landing in padded cell p + 2.
 */
#include "support/line_text.h"

#include <stdexcept>

#include "core/types.h"

namespace kestrelon::test {

ProbedLine probedLine(const std::string& text) {
    const int n = int(text.size());
    if (n < 1 || n > MAX_SIDE) throw std::invalid_argument("line length out of range");
    ProbedLine probed;
    probed.n = n;
    // Cells the text does not reach count as off the board: "x.." fills cells 2 to 4 and the
    // others stay OFF_BOARD.
    for (int& c : probed.line.cell) c = OFF_BOARD;
    for (int p = 0; p < n; ++p) {
        int v = EMPTY;
        switch (text[p]) {
        case 'x':
            probed.k = p;
            [[fallthrough]];
        case 'X':
            v = BLACK;
            break;
        case 'o':
            probed.k = p;
            [[fallthrough]];
        case 'O':
            v = WHITE;
            break;
        case '-':
            probed.k = p;
            [[fallthrough]];
        case '.':
            v = EMPTY;
            break;
        case '#':
            v = OFF_BOARD;
            break;
        default:
            throw std::invalid_argument("bad line cell");
        }
        probed.line.cell[p + 2] = v;
    }
    // k keeps its default of -1 until a mark is seen; with several marks the last one counts.
    if (probed.k < 0) throw std::invalid_argument("no probed position");
    return probed;
}

std::string pointCodeText(int code) {
    if (code == 0) return "";
    const int first = code & 0xFF;
    const int second = (code >> 8) & 0xFF;
    // 0x10503 gives "3,5", low byte first; 0x107 gives "7".
    if (code >> 16 == 1) return std::to_string(first) + "," + std::to_string(second);
    if (code >> 8 == 1) return std::to_string(first);
    return "bad:" + std::to_string(code);
}

} // namespace kestrelon::test
