// The protocol front end as a manager sees it: the real binary on pipes.
// Move answers come from the think thread; these tests check what the front
// end itself replies, and accept a move answer (or none) wherever a move
// request was accepted.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds REPLY_TIMEOUT{10000};
constexpr milliseconds QUIET_WINDOW{300};
// A think thread with a 100 ms turn limit answers well within this.
constexpr milliseconds ANSWER_WINDOW{2000};

const std::string READY = "MESSAGE Kestrelon 5.1.2 is ready.";
const std::string ABOUT = "name=\"Kestrelon\", version=\"5.1.2\", author=\"Kestrelon developers\", "
                          "country=\"-\", email=\"-\", www=\"-\"";
const std::string OK = "OK";
const std::string SIZE_ERROR = "ERROR Size error.";
const std::string BOARD_ERROR = "ERROR Board error.";
const std::string MOVE_ERROR = "ERROR Move error.";
const std::string NO_GAME = "ERROR No game started.";
const std::string BOARD_FULL = "ERROR Board full.";
const std::string TAKEBACK_ERROR = "ERROR Takeback error.";

// "x,y": two unsigned decimal numbers and a comma, nothing else.
bool isMoveLine(const std::string& line) {
    const std::size_t comma = line.find(',');
    auto digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    return comma != std::string::npos && digits(line.substr(0, comma)) &&
           digits(line.substr(comma + 1));
}

class Protocol : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(process.started());
        ASSERT_EQ(process.readLine(REPLY_TIMEOUT), READY);
    }

    void expectReply(const std::string& line, const std::string& expected) {
        ASSERT_TRUE(process.send(line));
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), expected) << "after \"" << line << "\"\n"
                                                             << process.transcript();
    }

    // Output comes in order, so when the ABOUT line is the very next one,
    // everything sent before has been handled and said nothing more than the
    // test has already read.
    void expectNothingPending() {
        ASSERT_TRUE(process.send("ABOUT"));
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), ABOUT) << process.transcript();
    }

    // The answer to an accepted move request, if one comes; it must be a move.
    std::optional<std::string> awaitAnswer() {
        std::optional<std::string> line = process.readReply(ANSWER_WINDOW);
        if (line) {
            EXPECT_TRUE(isMoveLine(*line)) << process.transcript();
        }
        return line;
    }

    // A new game whose searches end at once, so that answers come quickly.
    void startGame(int size) {
        expectReply("START " + std::to_string(size), OK);
        ASSERT_TRUE(process.send("INFO timeout_turn 100"));
    }

    void sendBoard(const std::vector<std::string>& stones, const std::string& terminator = "DONE") {
        ASSERT_TRUE(process.send("BOARD"));
        for (const std::string& stone : stones) ASSERT_TRUE(process.send(stone));
        ASSERT_TRUE(process.send(terminator));
    }

    EngineProcess process;
};

void expectCleanExit(EngineProcess& process) {
    std::optional<ExitStatus> status = process.waitExit(REPLY_TIMEOUT);
    ASSERT_TRUE(status.has_value()) << "still running\n" << process.transcript();
    EXPECT_TRUE(status->exited) << "signal " << status->signal;
    EXPECT_EQ(status->code, 0);
}

TEST_F(Protocol, ReadyLineIsAllUntilAsked) {
    EXPECT_TRUE(process.quietFor(QUIET_WINDOW)) << process.transcript();
    expectNothingPending();
}

TEST_F(Protocol, AboutInAnyCaseAndSpacing) {
    for (const char* line :
         {"ABOUT", "about", "About", "aBoUt", "  ABOUT", "ABOUT\r", "ABOUT more"})
        expectReply(line, ABOUT);
}

TEST_F(Protocol, StartAndRectstartSizes) {
    const struct {
        const char* line;
        const std::string& reply;
    } cases[] = {
        {"START 15", OK},
        {"START 4", SIZE_ERROR},
        {"START 21", SIZE_ERROR},
        {"START 20", OK},
        {"START 5", OK},
        {"START", SIZE_ERROR},
        {"START x", SIZE_ERROR},
        {"start 15", OK},
        {"START 15   \r", OK},
        {"START\t15 \r", OK},
        {"RECTSTART 15,15", OK},
        {"RECTSTART 20,15", SIZE_ERROR},
        {"RECTSTART 15", SIZE_ERROR},
        {"RECTSTART 4,4", SIZE_ERROR},
        {"RECTSTART 21,21", SIZE_ERROR},
        {"RECTSTART a,b", SIZE_ERROR},
        {"rectstart 20,20\r", OK},
        {"RESTART", OK},
    };
    for (const auto& c : cases) expectReply(c.line, c.reply);
    expectNothingPending();
}

TEST_F(Protocol, SettingsUnknownAndBlankLinesAnswerNothing) {
    const char* lines[] = {
        "INFO timeout_turn 5000",
        "INFO timeout_match 0",
        "INFO time_left 60000",
        "INFO rule 1",
        "INFO static -3",
        "INFO max_node 100000",
        "INFO compute_vcf 0",
        "INFO max_memory 83886080",
        "INFO game_type 1",
        "INFO evaluate 0",
        "INFO folder /tmp/x",
        "INFO unknown_key 3",
        "INFO rule",
        "INFO",
        "info rule x",
        "KVLBEST 3",
        "KVLBEST -1",
        "KVLBEST 401",
        "KVLBEST",
        "YXSTOP",
        "yxstop",
        "",
        "   ",
        "\r",
        "\t \r",
        "INFO max_node -1",
        "INFO max_depth 225",
        "INFO show_detail 0",
        "INFO hash_size 262144",
        "INFO thread_num 4",
        "INFO time_increment 0",
        "INFO caution_factor 1",
        "INFO pondering 0",
        "INFO vcthread 0",
        "INFO nbestsym 0",
        "INFO usedatabase 1",
        "YXHASHCLEAR",
    };
    for (const char* line : lines) ASSERT_TRUE(process.send(line));
    expectNothingPending();
    EXPECT_TRUE(process.quietFor(QUIET_WINDOW)) << process.transcript();
}

TEST(ProtocolExit, EndExitsAtOnceWithStatusZero) {
    for (const char* end : {"END", "end", "END\r", "  End  "}) {
        EngineProcess process;
        ASSERT_TRUE(process.started());
        ASSERT_TRUE(process.send("START 15"));
        ASSERT_TRUE(process.send(end));
        expectCleanExit(process);
        // Nothing but the ready line and the START reply before the end.
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), READY);
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), OK);
        EXPECT_EQ(process.readLine(QUIET_WINDOW), std::nullopt) << process.transcript();
    }
}

TEST(ProtocolExit, EndOfInputExitsWithStatusZero) {
    EngineProcess idle;
    ASSERT_TRUE(idle.started());
    idle.closeInput();
    expectCleanExit(idle);

    // A last line without its newline still counts.
    EngineProcess unterminated;
    ASSERT_TRUE(unterminated.sendRaw("ABOUT"));
    unterminated.closeInput();
    EXPECT_EQ(unterminated.readLine(REPLY_TIMEOUT), READY);
    EXPECT_EQ(unterminated.readLine(REPLY_TIMEOUT), ABOUT);
    expectCleanExit(unterminated);

    // Inside a BOARD list.
    EngineProcess inBoard;
    ASSERT_TRUE(inBoard.send("START 15"));
    ASSERT_TRUE(inBoard.send("BOARD"));
    ASSERT_TRUE(inBoard.send("7,7,1"));
    inBoard.closeInput();
    expectCleanExit(inBoard);
}

TEST(ProtocolExit, EndOfInputWhileAMoveIsRequestedExitsWithStatusZero) {
    // With a minute per move the search would outlast the timeout: the end of
    // the input has to stop it.
    EngineProcess process;
    ASSERT_TRUE(process.send("START 15"));
    ASSERT_TRUE(process.send("INFO timeout_turn 60000"));
    ASSERT_TRUE(process.send("TURN 7,7"));
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), READY);
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), OK);
    process.closeInput();
    expectCleanExit(process);
}

TEST_F(Protocol, OverlongLineIsOneCommand) {
    // 998 characters are the command; what follows up to the newline is never
    // read as a command of its own.
    // Both lines are the one unknown word of 998 characters.
    const std::string unknown = "UNKNOWN " + std::string(998, 'X');
    expectReply(std::string(998, 'X') + "ABOUT", unknown);
    expectReply(std::string(2000, 'X') + "ABOUT", unknown);
    expectReply("TAKEBACK", TAKEBACK_ERROR);

    expectReply("START 15" + std::string(1100, ' ') + "ABOUT", OK);
    expectReply("TAKEBACK", TAKEBACK_ERROR);

    // Exactly 998 characters, and one more: the next line is read in full.
    expectReply("ABOUT" + std::string(993, ' '), ABOUT);
    expectReply("TAKEBACK", TAKEBACK_ERROR);
    expectReply("ABOUT" + std::string(993, ' ') + "Z", ABOUT);
    expectReply("TAKEBACK", TAKEBACK_ERROR);
    expectNothingPending();
}

TEST_F(Protocol, TurnRefusals) {
    expectReply("TURN 7,7", NO_GAME);
    startGame(15);
    for (const char* line : {"TURN", "TURN 7", "TURN 7,", "TURN a,7", "TURN 7 ,7", "TURN 15,0",
                             "TURN 0,15", "TURN -1,3", "TURN 3,-1", "TURN 99999,7"})
        expectReply(line, MOVE_ERROR);
    ASSERT_TRUE(process.send("TURN 7,7"));
    std::optional<std::string> answer = awaitAnswer();
    expectReply("TURN 7,7", MOVE_ERROR);
    if (answer) expectReply("TURN " + *answer, MOVE_ERROR);
    expectNothingPending();
}

// Numbers that once wrapped round at 32 bits (4294967311 is 15 modulo 2^32,
// 4294967303 is 7, -4294967291 is 5) or were read only in part (7.9 as 7):
// each is refused like any bad size or move, and the record stays as it was,
// except that START on a size out of range empties it, as for any such size.
TEST(ProtocolNumbers, OutOfRangeAndPartialNumbersAreRefused) {
    const struct {
        const char* line;
        const std::string& reply;
        bool emptiesRecord;
    } cases[] = {
        {"START 4294967311", SIZE_ERROR, true},
        {"START 4294967316", SIZE_ERROR, true},
        {"START -4294967281", SIZE_ERROR, true},
        {"START 99999999999999999999999", SIZE_ERROR, true},
        {"START 15.5", SIZE_ERROR, false}, // no number: nothing changes
        {"START 2e1", SIZE_ERROR, false},
        {"RECTSTART 4294967311,4294967311", SIZE_ERROR, false},
        {"RECTSTART 15,4294967311", SIZE_ERROR, false},
        {"RECTSTART 15.0,15", SIZE_ERROR, false},
        {"TURN 4294967303,7", MOVE_ERROR, false},
        {"TURN 7,4294967303", MOVE_ERROR, false},
        {"TURN -4294967291,5", MOVE_ERROR, false},
        {"TURN 18446744073709551623,7", MOVE_ERROR, false},
        {"TURN -9223372036854775808,7", MOVE_ERROR, false},
        {"TURN 7,99999999999999999999999999", MOVE_ERROR, false},
        {"TURN 5,1e2", MOVE_ERROR, false},
        {"TURN 7,7.9", MOVE_ERROR, false},
        {"TURN 7.0,7", MOVE_ERROR, false},
        {"TURN 0x7,7", MOVE_ERROR, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EngineProcess process;
        ASSERT_EQ(process.readLine(REPLY_TIMEOUT), READY);
        ASSERT_TRUE(process.send("START 15"));
        ASSERT_EQ(process.readLine(REPLY_TIMEOUT), OK);
        ASSERT_TRUE(process.send("INFO timeout_turn 100"));
        // Four record entries: three listed stones and the engine's answer.
        for (const char* line : {"BOARD", "3,3,1", "4,4,2", "5,3,2", "DONE"})
            ASSERT_TRUE(process.send(line));
        std::optional<std::string> answer = process.readReply(REPLY_TIMEOUT);
        ASSERT_TRUE(answer && isMoveLine(*answer)) << process.transcript();

        ASSERT_TRUE(process.send(c.line));
        EXPECT_EQ(process.readReply(REPLY_TIMEOUT), c.reply) << process.transcript();
        const int entries = c.emptiesRecord ? 0 : 4;
        for (int i = 0; i < entries; ++i) {
            ASSERT_TRUE(process.send("TAKEBACK"));
            EXPECT_EQ(process.readReply(REPLY_TIMEOUT), OK) << process.transcript();
        }
        ASSERT_TRUE(process.send("TAKEBACK"));
        EXPECT_EQ(process.readReply(REPLY_TIMEOUT), TAKEBACK_ERROR) << process.transcript();
        // Still the 15 x 15 board, not the 20 x 20 one a wrapped size would give.
        ASSERT_TRUE(process.send("TURN 17,17"));
        EXPECT_EQ(process.readReply(REPLY_TIMEOUT), MOVE_ERROR) << process.transcript();
        ASSERT_TRUE(process.send("ABOUT"));
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), ABOUT) << process.transcript();
    }
}

TEST_F(Protocol, MoveRequestsBeforeAnyAcceptedStart) {
    expectReply("BEGIN", NO_GAME);
    expectReply("TURN 7,7", NO_GAME);
    // The list is read through to its end even so: the ABOUT inside it is a
    // stone line, not a command.
    sendBoard({"7,7,1", "ABOUT", "8,8,2"}, "done");
    EXPECT_EQ(process.readLine(REPLY_TIMEOUT), NO_GAME) << process.transcript();
    expectReply("START 4", SIZE_ERROR);
    expectReply("BEGIN", NO_GAME);
    expectReply("RECTSTART 20,15", SIZE_ERROR);
    expectReply("BEGIN", NO_GAME);
    expectReply("RESTART", OK);
    expectReply("BEGIN", NO_GAME);
    expectNothingPending();
}

TEST_F(Protocol, BoardTerminatorIsAnyLineBeginningWithD) {
    // Before any START the list is read and refused without a move request,
    // so each terminator shows in the order of the replies.
    for (const char* terminator : {"DONE", "done", "D", "dX", "Done\r"}) {
        sendBoard({"1,1,1", "2,2,2"}, terminator);
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), NO_GAME) << terminator << process.transcript();
    }
    // Blanks and tabs before the D are skipped, as before a command word:
    // the list ends there and the next line is a command again.
    for (const char* terminator : {" DONE", "\tDONE", " \t done\r"}) {
        sendBoard({"1,1,1", "2,2,2"}, terminator);
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), NO_GAME) << terminator << process.transcript();
        expectReply("ABOUT", ABOUT);
    }
    // In a game the list is taken and the move comes.
    startGame(15);
    sendBoard({"7,7,1", "8,8,2"}, " DONE");
    std::optional<std::string> answer = process.readReply(REPLY_TIMEOUT);
    ASSERT_TRUE(answer.has_value()) << process.transcript();
    EXPECT_TRUE(isMoveLine(*answer)) << process.transcript();
    expectReply("TURN 7,7", MOVE_ERROR);
    expectReply("TURN 8,8", MOVE_ERROR);
    expectNothingPending();
}

TEST_F(Protocol, TakebackNeedsARecordEntry) {
    expectReply("TAKEBACK", TAKEBACK_ERROR);
    startGame(15);
    expectReply("TAKEBACK", TAKEBACK_ERROR);
    expectReply("TAKEBACK 7,7", TAKEBACK_ERROR);
    ASSERT_TRUE(process.send("TURN 7,7"));
    const int entries = awaitAnswer() ? 2 : 1;
    for (int i = 0; i < entries; ++i) expectReply("TAKEBACK", OK);
    expectReply("TAKEBACK", TAKEBACK_ERROR);
    // The opponent's stone is gone again: its point is free, so no refusal.
    ASSERT_TRUE(process.send("TURN 7,7"));
    awaitAnswer();
}

TEST_F(Protocol, BoardSkipsLinesThatAreNoStones) {
    startGame(15);
    sendBoard({"7,7,1", "", "\r", "x", "7,8", "8,8,2"});
    awaitAnswer(); // no error line: both counts are 1
    // The two stones are in the record.
    expectReply("TURN 7,7", MOVE_ERROR);
    expectReply("TURN 8,8", MOVE_ERROR);
}

TEST_F(Protocol, BoardStoneErrorsReportOnceBeforeTheMove) {
    startGame(15);
    sendBoard({"7,7,1", "15,3,2", "7,7,2", "-1,0,1", "8,8,2"});
    EXPECT_EQ(process.readReply(REPLY_TIMEOUT), BOARD_ERROR) << process.transcript();
    awaitAnswer();
    expectReply("TURN 7,7", MOVE_ERROR);
    expectReply("TURN 8,8", MOVE_ERROR);
}

TEST_F(Protocol, BoardWhoseCountsAlternatePlayCannotGive) {
    startGame(15);
    // Two own stones and none of the opponent's, and a stone off the board
    // besides: still a single error line.
    sendBoard({"7,7,1", "8,8,1", "20,20,2"});
    EXPECT_EQ(process.readReply(REPLY_TIMEOUT), BOARD_ERROR) << process.transcript();
    awaitAnswer();
    // Every listed point is in the record.
    expectReply("TURN 7,7", MOVE_ERROR);
    expectReply("TURN 8,8", MOVE_ERROR);
}

TEST_F(Protocol, FullBoards) {
    // 5 x 5 with the opponent one stone ahead: a valid position, and full.
    startGame(5);
    std::vector<std::string> stones;
    for (int code = 0; code < 25; ++code)
        stones.push_back(std::to_string(code % 5) + "," + std::to_string(code / 5) + "," +
                         (code % 2 == 0 ? "2" : "1"));
    sendBoard(stones);
    EXPECT_EQ(process.readReply(REPLY_TIMEOUT), BOARD_FULL) << process.transcript();
    expectReply("TURN 2,2", MOVE_ERROR);
    expectReply("BEGIN", BOARD_FULL);

    // 20 x 20: all 400 stones are taken; the engine is the first player, so
    // the last record entry is the opponent's last listed stone (19,19).
    startGame(20);
    stones.clear();
    for (int code = 0; code < 400; ++code)
        stones.push_back(std::to_string(code % 20) + "," + std::to_string(code / 20) + "," +
                         (code % 2 == 0 ? "1" : "2"));
    sendBoard(stones);
    EXPECT_EQ(process.readReply(REPLY_TIMEOUT), BOARD_FULL) << process.transcript();
    expectReply("TURN 0,0", MOVE_ERROR);
    expectReply("TAKEBACK", OK);
    expectReply("TURN 0,0", MOVE_ERROR);
    // The opponent fills the point again: recorded, and then the board is full.
    expectReply("TURN 19,19", BOARD_FULL);
    expectReply("TURN 19,19", MOVE_ERROR);
    expectNothingPending();
}

TEST_F(Protocol, WholeGameWithCrlfEndings) {
    std::set<std::string> occupied;
    auto answered = [&](std::optional<std::string> answer) {
        if (answer) {
            EXPECT_TRUE(occupied.insert(*answer).second) << "answered " << *answer;
        }
    };
    auto crlf = [&](const std::string& line) { ASSERT_TRUE(process.sendRaw(line + "\r\n")); };
    auto crlfReply = [&](const std::string& line, const std::string& expected) {
        crlf(line);
        EXPECT_EQ(process.readLine(REPLY_TIMEOUT), expected) << line << "\n"
                                                             << process.transcript();
    };

    crlfReply("START 15", OK);
    crlf("INFO timeout_turn 100");
    crlf("INFO timeout_match 0");
    crlf("INFO rule 1");
    crlf("KVLBEST 0");
    crlfReply("ABOUT", ABOUT);

    crlf("BEGIN");
    answered(awaitAnswer());
    // Two opponent moves on points the engine has not taken.
    int turns = 0;
    for (const char* point : {"7,8", "8,8", "6,7"}) {
        if (occupied.count(point) || turns == 2) continue;
        crlf(std::string("TURN ") + point);
        occupied.insert(point);
        ++turns;
        answered(awaitAnswer());
    }
    crlfReply("TAKEBACK", OK);

    crlf("BOARD");
    crlf("7,7,1");
    crlf("8,8,2");
    crlf("DONE");
    awaitAnswer(); // no error line before it
    crlfReply("TURN 7,7", MOVE_ERROR);
    crlfReply("RESTART", OK);
    crlfReply("TAKEBACK", TAKEBACK_ERROR);
    crlfReply("RECTSTART 15,15", OK);
    crlf("END");
    expectCleanExit(process);
}

} // namespace
} // namespace kestrelon::test
