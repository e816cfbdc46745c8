// Renju forbidden points from another solver's test suite, checked against
// forbiddenKind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Value/rules.h"
#include "core/engine_state.h"
#include "support/board_text.h"

namespace kestrelon {
namespace {

struct Verdict {
    int x, y;
    std::string kind; // "33", "44", "6", "?" for forbidden; empty for allowed
};

// `complete` promises that `forbidden` names every forbidden point of the board; only then are the
// unlisted empty points checked as allowed.
struct DataCase {
    std::string id;
    std::vector<std::string> rows;
    std::vector<Verdict> forbidden;
    std::vector<Verdict> allowed;
    bool complete = false;
};

// Both numbers must convert: "7,9" gives x = 7, y = 9. A failed read may already have written x.
bool readPoint(const std::string& text, int& x, int& y) {
    return std::sscanf(text.c_str(), "%d,%d", &x, &y) == 2;
}

// Keyword lines fill `current`, and `end` stores a copy, so a case without its `end` is dropped. A
// file that cannot be opened yields an empty list, which the caller's count assertion catches.
std::vector<DataCase> readCases(const std::string& path) {
    std::ifstream in(path);
    std::vector<DataCase> cases;
    DataCase current;
    int boardLines = 0, size = 0;
    std::string line;
    while (std::getline(in, line)) {
        // Board rows are taken raw, before any keyword parsing: after "size 15", the line "board"
        // makes the next 15 lines rows.
        if (boardLines > 0) {
            current.rows.push_back(line);
            --boardLines;
            continue;
        }
        std::istringstream words(line);
        std::string key, value, kind;
        // Words absent from the line leave their strings empty, so a blank line or an unknown
        // keyword matches no branch and is skipped.
        words >> key >> value >> kind;
        Verdict v{};
        if (key == "case") {
            current = DataCase{};
            current.id = value;
        } else if (key == "size") {
            size = std::stoi(value);
        } else if (key == "board") {
            boardLines = size;
        } else if (key == "forbidden" && readPoint(value, v.x, v.y)) {
            v.kind = kind;
            current.forbidden.push_back(v);
        } else if (key == "allowed" && readPoint(value, v.x, v.y)) {
            current.allowed.push_back(v);
        } else if (key == "complete") {
            current.complete = value == "1";
        } else if (key == "end") {
            cases.push_back(current);
        }
    }
    return cases;
}

// "?" and any other text give -1, which makes the test accept every kind but FORBID_NONE.
int expectedKind(const std::string& kind) {
    if (kind == "33") return FORBID_DOUBLE_THREE;
    if (kind == "44") return FORBID_DOUBLE_FOUR;
    if (kind == "6") return FORBID_OVERLINE;
    return -1; // any forbidden kind
}

TEST(ForbiddenData, QuintetCasesAgree) {
    const std::vector<DataCase> cases =
        readCases(KESTRELON_DATA_DIR "/renju/quintet-forbidden.txt");
    ASSERT_EQ(cases.size(), 21u);
    int forbiddenPoints = 0, allowedPoints = 0;
    for (const DataCase& c : cases) {
        test::setRule(test::Rule::Renju);
        test::setWindow(c.rows);
        LineBoard board{};
        buildLineBoard(board);
        const LineBoard before = board;
        const int n = engine.windowSide;
        std::vector<bool> listed(MAX_CELLS, false);

        for (const Verdict& v : c.forbidden) {
            ASSERT_EQ(engine.windowBoard[v.x][v.y], EMPTY) << c.id;
            const int kind = forbiddenKind(board, v.x, v.y);
            const int want = expectedKind(v.kind);
            if (want < 0) {
                EXPECT_NE(kind, FORBID_NONE) << c.id << " at " << v.x << "," << v.y;
            } else {
                EXPECT_EQ(kind, want) << c.id << " at " << v.x << "," << v.y;
            }
            // Indexed by the actual side: with n = 15, (7,9) is entry 9 * 15 + 7 = 142. The full
            // scan below must use the same formula.
            listed[v.y * n + v.x] = true;
            ++forbiddenPoints;
        }
        for (const Verdict& v : c.allowed) {
            ASSERT_EQ(engine.windowBoard[v.x][v.y], EMPTY) << c.id;
            EXPECT_EQ(forbiddenKind(board, v.x, v.y), FORBID_NONE)
                << c.id << " at " << v.x << "," << v.y;
            ++allowedPoints;
        }
        if (c.complete) {
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    if (engine.windowBoard[x][y] != EMPTY || listed[y * n + x]) continue;
                    EXPECT_EQ(forbiddenKind(board, x, y), FORBID_NONE)
                        << c.id << " unlisted " << x << "," << y;
                }
        }
        // One line board serves every query of the case, so a trial stone left behind by
        // forbiddenKind would distort later verdicts.
        EXPECT_EQ(std::memcmp(&board, &before, sizeof(LineBoard)), 0) << c.id;
    }
    // readCases silently skips a point whose coordinates fail to parse; these totals reveal the
    // loss.
    EXPECT_EQ(forbiddenPoints, 12);
    EXPECT_EQ(allowedPoints, 13);
}

} // namespace
} // namespace kestrelon
