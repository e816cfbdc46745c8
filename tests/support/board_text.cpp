/*
 * Turns text rows into the worker's window and back, and sets the engine's rule flags. setWindow
 * checks the input while it fills the shared window state, setEmptyWindow goes through it, and
 * windowRows reads the same state.
 */
#include "support/board_text.h"

#include <stdexcept>

#include "core/engine_state.h"

namespace kestrelon::test {

GameRule gameRule(Rule rule) {
    return {rule == Rule::Exact, rule == Rule::Renju};
}

void setRule(Rule rule) {
    engine.exactFiveRule = rule == Rule::Exact ? 1 : 0;
    engine.renjuRule = rule == Rule::Renju ? 1 : 0;
}

void setWindow(const std::vector<std::string>& rows) {
    const int n = int(rows.size());
    if (n < 1 || n > MAX_SIDE) throw std::invalid_argument("window side out of range");
    worker().windowSide = n;
    worker().windowStones = 0;
    // Clears the full MAX_SIDE square, not just n by n, so that no stone of an earlier, larger
    // window stays behind.
    for (int x = 0; x < MAX_SIDE; ++x)
        for (int y = 0; y < MAX_SIDE; ++y) worker().windowBoard[x][y] = 0;
    for (int y = 0; y < n; ++y) {
        if (int(rows[y].size()) != n) throw std::invalid_argument("row length differs from side");
        for (int x = 0; x < n; ++x) {
            char c = rows[y][x];
            int v = c == 'X' ? BLACK : c == 'O' ? WHITE : EMPTY;
            // An unknown character also maps to EMPTY above, so only here is it told apart from a
            // real empty cell.
            if (v == EMPTY && c != '.' && c != '+') throw std::invalid_argument("bad cell");
            worker().windowBoard[x][y] = v;
            if (v != EMPTY) ++worker().windowStones;
        }
    }
}

void setEmptyWindow(int n) {
    setWindow(std::vector<std::string>(n, std::string(n, '.')));
}

// A '+' given to setWindow comes back as '.'.
std::vector<std::string> windowRows() {
    const int n = worker().windowSide;
    std::vector<std::string> rows(n, std::string(n, '.'));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int v = worker().windowBoard[x][y];
            rows[y][x] = v == BLACK ? 'X' : v == WHITE ? 'O' : '.';
        }
    return rows;
}

} // namespace kestrelon::test
