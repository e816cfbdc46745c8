/*
 * Checks how protocol commands change the game record, the first engine.moveCount entries of the
 * global engine.gameMoves. Board lists go as text through readBoardList into a BoardList, and
 * rebuildRecord turns that into alternating moves; the turn, takeback and new-game commands are
 * called directly. Results are read back from the engine's fields and from the captured output.
 * Since the engine outlives each test, the fixtures and tests put in a known record before they
 * act.
 */
#include "protocol/game_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "search/tt.h"
#include "text_files.h"

namespace kestrelon {
namespace {

using test::CapturedOutput;
using test::LinesFile;

std::vector<int> record() {
    return {engine.gameMoves, engine.gameMoves + engine.moveCount};
}

// Overwrites from the first entry and sets the count, so older entries past the new end no longer
// belong to the record. Neither the length nor the codes are checked against the board size.
void setRecord(const std::vector<int>& moves) {
    std::copy(moves.begin(), moves.end(), engine.gameMoves);
    engine.moveCount = int(moves.size());
}

std::string stone(int x, int y, int owner) {
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(owner) + "\n";
}

// Reads a BOARD list from text and rebuilds the record from it; the result
// of rebuildRecord, or nothing when the list had no terminator.
std::optional<bool> board(const std::string& text, BoardList& list) {
    LinesFile input(text);
    if (!readBoardList(input.get(), list)) return std::nullopt;
    return rebuildRecord(list);
}

// Starts every test with six made-up moves, so a record that was replaced or emptied can be told
// from one left alone.
class BoardRecord : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.boardSize = 15;
        setRecord({1, 2, 3, 4, 5, 6});
    }
    BoardList list;
};

// With equal counts the engine's stones take the even positions, and each colour keeps its listed
// order. A move code is y * 20 + x whatever the board size: (7,7) is 147, (7,8) is 167, (8,8) is
// 168 and (9,9) is 189.
TEST_F(BoardRecord, EqualCountsMakeTheEngineFirstWhateverTheInterleaving) {
    // Own (7,7), (8,8) and opponent (7,8), (9,9), each colour in this order,
    // in all six interleavings.
    std::string pattern = "oopp";
    // next_permutation visits every arrangement only from a sorted start, which "oopp" is; it
    // returns false after the sixth. The same list object serves all six reads, so each read has
    // to start it afresh or the stones would pile up.
    do {
        const std::string own[] = {stone(7, 7, 1), stone(8, 8, 1)};
        const std::string opponent[] = {stone(7, 8, 2), stone(9, 9, 2)};
        std::string text;
        int o = 0, p = 0;
        for (char side : pattern) text += side == 'o' ? own[o++] : opponent[p++];
        // Comparing the optional with true fails both for a false result and for a missing
        // terminator.
        EXPECT_EQ(board(text + "DONE\n", list), true) << pattern;
        EXPECT_EQ(record(), (std::vector<int>{147, 167, 168, 189})) << pattern;
    } while (std::next_permutation(pattern.begin(), pattern.end()));
}

TEST_F(BoardRecord, OneStoneMoreForTheOpponentMakesItFirst) {
    for (const std::string& text : {stone(1, 0, 1) + stone(2, 0, 2) + stone(3, 0, 2),
                                    stone(2, 0, 2) + stone(1, 0, 1) + stone(3, 0, 2),
                                    stone(2, 0, 2) + stone(3, 0, 2) + stone(1, 0, 1)}) {
        EXPECT_EQ(board(text + "DONE\n", list), true);
        EXPECT_EQ(record(), (std::vector<int>{2, 1, 3}));
    }
}

// Two own stones against none, then one against three: neither difference fits alternate play with
// the engine to move. The false result still comes with a rewritten record, in the order of the
// lines.
TEST_F(BoardRecord, CountsAlternatePlayCannotGiveKeepListedOrder) {
    EXPECT_EQ(board(stone(7, 7, 1) + stone(8, 8, 1) + "DONE\n", list), false);
    EXPECT_EQ(record(), (std::vector<int>{147, 168}));
    EXPECT_EQ(
        board(stone(0, 1, 2) + stone(0, 2, 1) + stone(0, 3, 2) + stone(0, 4, 2) + "DONE\n", list),
        false);
    EXPECT_EQ(record(), (std::vector<int>{20, 40, 60, 80}));
}

TEST_F(BoardRecord, EmptyListEmptiesTheRecord) {
    EXPECT_EQ(board("DONE\n", list), true);
    EXPECT_EQ(engine.moveCount, 0);
    EXPECT_FALSE(list.refusedStone);
}

// The first four lines do not parse as three numbers and are skipped. Then (7,7) is taken, (15,0)
// and (0,-1) are off the board, the second (7,7) is a duplicate, and (8,8) is taken with owner 3.
TEST_F(BoardRecord, SkipsLinesThatAreNoStonesAndRefusesBadStones) {
    const std::string text = "\n\r\nx,y,z\n7,7\n" + stone(7, 7, 1) + stone(15, 0, 2) +
                             stone(0, -1, 2) + stone(7, 7, 2) + stone(8, 8, 3) + "DONE\n";
    EXPECT_EQ(board(text, list), true);
    EXPECT_TRUE(list.refusedStone);
    EXPECT_EQ(list.own, 1);
    EXPECT_EQ(list.opponent, 1); // an owner other than 1 is the opponent
    EXPECT_EQ(record(), (std::vector<int>{147, 168}));
}

TEST_F(BoardRecord, UnreadableLinesAloneAreNoRefusal) {
    // A lone opponent stone: the opponent is the first player.
    EXPECT_EQ(board(std::string("\n") + stone(3, 4, 2) + "garbage\n\r\nDONE\n", list), true);
    EXPECT_FALSE(list.refusedStone);
    EXPECT_EQ(record(), (std::vector<int>{83}));
}

TEST_F(BoardRecord, AnyLineBeginningWithDEndsTheList) {
    for (const char* terminator :
         {"DONE\n", "done\n", "D\n", "dX 1,1,1\n", "DONE\r\n", "Done 1,1,1\n", " DONE\n",
          "\tDONE\n", " \t done\r\n", "   D 2,2,2\n"}) {
        // NEXT must stay unread: the terminator's own line is consumed whole, including
        // coordinates after the D, and nothing beyond it.
        LinesFile input(stone(1, 1, 1) + terminator + "NEXT\n");
        ASSERT_TRUE(readBoardList(input.get(), list)) << terminator;
        EXPECT_EQ(list.count, 1) << terminator;
        EXPECT_EQ(input.rest(), "NEXT\n") << terminator;
    }
    // Blanks alone, or before anything but a D, make a line that is no stone.
    LinesFile input(stone(1, 1, 1) + " \t\n" + " X DONE\n" + stone(2, 2, 2) + "DONE\n");
    ASSERT_TRUE(readBoardList(input.get(), list));
    EXPECT_EQ(list.count, 2);
}

TEST_F(BoardRecord, CrlfStoneLines) {
    EXPECT_EQ(board("7,7,1\r\n8,8,2\r\nDONE\r\n", list), true);
    EXPECT_EQ(record(), (std::vector<int>{147, 168}));
}

// Without a terminator the helper returns before rebuildRecord runs, so the moves from SetUp
// remain.
TEST_F(BoardRecord, EndOfInputInsideTheListLeavesTheRecord) {
    EXPECT_EQ(board(stone(7, 7, 1) + stone(8, 8, 2), list), std::nullopt);
    EXPECT_EQ(record(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(BoardRecord, TakesAWholeTwentyByTwentyBoard) {
    engine.boardSize = 20;
    std::string text;
    // Here code equals y * 20 + x, so stones are listed in code order. Even codes are the engine's
    // and odd ones the opponent's, 200 each, which makes entry i of the record equal to i.
    for (int code = 0; code < 400; ++code) text += stone(code % 20, code / 20, code % 2 ? 2 : 1);
    text += stone(5, 5, 1); // one too many: a listed point
    EXPECT_EQ(board(text + "DONE\n", list), true);
    EXPECT_TRUE(list.refusedStone);
    ASSERT_EQ(engine.moveCount, 400);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(engine.gameMoves[i], i);
}

// The list is consumed even though it is refused; otherwise its stone lines would be read as
// commands next. The true result means the list's end was found, not that the position was
// accepted.
TEST_F(BoardRecord, CommandRefusesWithoutAGameAndReadsTheListThrough) {
    engine.boardSize = 0;
    CapturedOutput output;
    LinesFile input(stone(1, 1, 1) + "DONE\nNEXT\n");
    EXPECT_TRUE(boardCommand(input.get()));
    EXPECT_EQ(output.text(), "ERROR No game started.\n");
    EXPECT_EQ(record(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(input.rest(), "NEXT\n");
}

TEST_F(BoardRecord, CommandOnAFullBoardReportsBeforeRefusingTheMove) {
    engine.boardSize = 5;
    std::string valid, invalid;
    for (int code = 0; code < 25; ++code) {
        // Codes 0 to 24 hold 13 even and 12 odd numbers. Giving the even ones to the opponent
        // makes it first with one stone more, which is a legal count on the engine's turn.
        valid += stone(code % 5, code / 5, code % 2 ? 1 : 2);   // 12 own, 13 opponent
        invalid += stone(code % 5, code / 5, code % 2 ? 2 : 1); // 13 own, 12 opponent
    }
    {
        CapturedOutput output;
        LinesFile input(valid + "DONE\n");
        EXPECT_TRUE(boardCommand(input.get()));
        EXPECT_EQ(output.text(), "ERROR Board full.\n");
        EXPECT_EQ(engine.moveCount, 25);
    }
    {
        CapturedOutput output;
        // Two faults at once, the engine's extra stone and (9,9) off the 5 x 5 board, give a
        // single "Board error." line.
        LinesFile input(invalid + stone(9, 9, 1) + "DONE\n");
        EXPECT_TRUE(boardCommand(input.get()));
        EXPECT_EQ(output.text(), "ERROR Board error.\nERROR Board full.\n");
        EXPECT_EQ(engine.moveCount, 25);
    }
    LinesFile unfinished(valid);
    EXPECT_FALSE(boardCommand(unfinished.get()));
}

TEST(TurnRecord, AppendsTheOpponentsMove) {
    engine.boardSize = 15;
    setRecord({147});
    CapturedOutput output;
    EXPECT_TRUE(recordTurn("TURN 8,7"));
    EXPECT_TRUE(recordTurn("turn 0,14\r"));
    // A blank after the comma is accepted, while the refusal test below shows that one before it
    // is not.
    EXPECT_TRUE(recordTurn("TURN 14, 0"));
    EXPECT_EQ(record(), (std::vector<int>{147, 148, 280, 14}));
    EXPECT_EQ(output.text(), "");
}

// The last two lines name points already taken, 147 and 168; the others are incomplete, unreadable
// or off the board.
TEST(TurnRecord, RefusesWhatCannotBeAMove) {
    engine.boardSize = 15;
    for (const char* line : {"TURN", "TURN 7", "TURN 7,", "TURN a,7", "TURN 7 ,7", "TURN 15,0",
                             "TURN 0,15", "TURN -1,3", "TURN 3,-1", "TURN 7,7", "TURN 8,8"}) {
        setRecord({147, 168});
        CapturedOutput output;
        EXPECT_FALSE(recordTurn(line)) << line;
        EXPECT_EQ(output.text(), "ERROR Move error.\n") << line;
        EXPECT_EQ(record(), (std::vector<int>{147, 168})) << line;
    }
}

TEST(TurnRecord, NoGameNoMove) {
    engine.boardSize = 0;
    setRecord({});
    CapturedOutput output;
    turnCommand("TURN 7,7");
    beginCommand();
    EXPECT_EQ(output.text(), "ERROR No game started.\nERROR No game started.\n");
    EXPECT_EQ(engine.moveCount, 0);
}

TEST(TurnRecord, TheMoveFillingTheBoardIsRecordedAndNoMoveRequested) {
    engine.boardSize = 5;
    std::vector<int> moves;
    // Fills 24 points and leaves (4,4) free, so the turn is valid and the refusal can only come
    // after it has been recorded.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (x != 4 || y != 4) moves.push_back(moveCode(x, y));
    setRecord(moves);
    CapturedOutput output;
    turnCommand("TURN 4,4");
    EXPECT_EQ(output.text(), "ERROR Board full.\n");
    EXPECT_EQ(engine.moveCount, 25);
    EXPECT_EQ(engine.gameMoves[24], moveCode(4, 4));
}

// Three entries and four calls: the last finds the record empty, reports an error and leaves the
// count at 0.
TEST(Takeback, RemovesTheLastEntryWhoeverPlayedIt) {
    setRecord({147, 148, 149});
    CapturedOutput output;
    takebackCommand();
    takebackCommand();
    EXPECT_EQ(record(), (std::vector<int>{147}));
    takebackCommand();
    takebackCommand();
    EXPECT_EQ(engine.moveCount, 0);
    EXPECT_EQ(output.text(), "OK\nOK\nOK\nERROR Takeback error.\n");
}

// The new-game commands; these clear the real 256 MiB table.
class NewGame : public ::testing::Test {
  protected:
    // Both rule flags start at 1 so that a test can see which of them a command resets.
    void SetUp() override {
        engine.boardSize = 15;
        engine.exactFiveRule = 1;
        engine.renjuRule = 1;
        setRecord({1, 2, 3, 4, 5});
    }
    // A table entry as a search would leave it.
    void touchTable() {
        TranspositionEntry entry{};
        entry.key = 99;
        entry.bound = BOUND_EXACT;
        entry.age = engine.tableAge;
        writeEntry(engine.transpositionTable[12345].entry[1], entry);
        // The entry is written straight into its slot, so the flag marking the table as used is
        // set by hand.
        engine.tableTouched = true;
    }
    // Looks only at the slot touchTable fills; the two must name the same index. Without
    // touchTable first, a true result would prove nothing.
    bool tableCleared() {
        const TranspositionEntry entry =
            liveEntry(readEntry(engine.transpositionTable[12345].entry[1]));
        return entry.key == 0 && entry.bound == BOUND_EMPTY;
    }
    CapturedOutput output;
};

// A number out of range still empties the record and resets exactFiveRule, but leaves the size,
// renjuRule and the table. START without a number, tested next, leaves the record and
// exactFiveRule too.
TEST_F(NewGame, StartOnARefusedSizeEndsTheGameButKeepsTheBoard) {
    touchTable();
    startCommand("START 4");
    EXPECT_EQ(engine.moveCount, 0);
    EXPECT_EQ(engine.exactFiveRule, 0);
    EXPECT_EQ(engine.renjuRule, 1);
    EXPECT_EQ(engine.boardSize, 15);
    EXPECT_FALSE(tableCleared());
    startCommand("START 21");
    EXPECT_EQ(output.text(), "ERROR Size error.\nERROR Size error.\n");
}

TEST_F(NewGame, StartWithoutANumberChangesNothing) {
    startCommand("START");
    startCommand("START x");
    EXPECT_EQ(engine.moveCount, 5);
    EXPECT_EQ(engine.exactFiveRule, 1);
    EXPECT_EQ(output.text(), "ERROR Size error.\nERROR Size error.\n");
}

TEST_F(NewGame, StartAcceptsFiveToTwenty) {
    touchTable();
    startCommand("START 20");
    EXPECT_EQ(engine.boardSize, 20);
    EXPECT_EQ(engine.moveCount, 0);
    EXPECT_EQ(engine.exactFiveRule, 0);
    EXPECT_EQ(engine.renjuRule, 1);
    EXPECT_TRUE(tableCleared());
    startCommand("START 5");
    EXPECT_EQ(engine.boardSize, 5);
    EXPECT_EQ(output.text(), "OK\nOK\n");
}

TEST_F(NewGame, RectstartTakesOnlySquaresAndChangesNothingOtherwise) {
    for (const char* line :
         {"RECTSTART 20,15", "RECTSTART 15", "RECTSTART 4,4", "RECTSTART 21,21", "RECTSTART x,y"}) {
        rectStartCommand(line);
        EXPECT_EQ(engine.moveCount, 5) << line;
        EXPECT_EQ(engine.exactFiveRule, 1) << line;
        EXPECT_EQ(engine.boardSize, 15) << line;
    }
    touchTable();
    rectStartCommand("RECTSTART 12,12");
    EXPECT_EQ(engine.boardSize, 12);
    EXPECT_EQ(engine.moveCount, 0);
    EXPECT_EQ(engine.exactFiveRule, 0);
    EXPECT_TRUE(tableCleared());
    std::string refusals;
    // One refusal for each of the five lines in the loop above; the count must follow that list.
    for (int i = 0; i < 5; ++i) refusals += "ERROR Size error.\n";
    EXPECT_EQ(output.text(), refusals + "OK\n");
}

// Unlike START, RESTART leaves exactFiveRule at 1.
TEST_F(NewGame, RestartKeepsBoardAndRules) {
    touchTable();
    restartCommand();
    EXPECT_EQ(engine.moveCount, 0);
    EXPECT_EQ(engine.boardSize, 15);
    EXPECT_EQ(engine.exactFiveRule, 1);
    EXPECT_EQ(engine.renjuRule, 1);
    EXPECT_TRUE(tableCleared());
    EXPECT_EQ(output.text(), "OK\n");
}

} // namespace
} // namespace kestrelon
