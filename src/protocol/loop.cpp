#include "protocol/loop.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "core/engine_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "core/random.h"
#include "protocol/forbid_command.h"
#include "protocol/game_record.h"
#include "protocol/line_input.h"
#include "protocol/search_commands.h"
#include "protocol/settings.h"
#include "protocol/show_info.h"
#include "search/tt.h"

namespace kestrelon {

namespace {

constexpr const char* ENGINE_VERSION = "5.1.2";

// The first run of non-blank characters, upper-cased (a..z only, so other
// bytes pass through and words match only whole). False for a line holding
// no word.
bool commandWord(const char* line, char (&word)[LINE_CAPACITY]) {
    static_assert(LINE_CAPACITY == 999, "the width in the format below");
    if (std::sscanf(line, "%998s", word) != 1) return false;
    for (char* c = word; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 32);
    return true;
}

// YXSTOP's write of stopRequest is made under the engine's lock, like the
// timer's and the search entry's; requestStop never lowers the timer's 2.
void raiseStop() {
    std::lock_guard<std::mutex> lock(engine.stateMutex);
    engine.request.stopAsked.store(true, std::memory_order_release);
    requestStop();
}

bool isThinking() {
    return engine.thinking.load(std::memory_order_acquire) != 0;
}

void aboutCommand() {
    writeLine("name=\"Kestrelon\", version=\"%s\", author=\"Kestrelon developers\", "
              "country=\"-\", email=\"-\", www=\"-\"\n",
              ENGINE_VERSION);
}

// Commands that only act on their own line. Those that read further lines
// are in LIST_COMMANDS, and END (which ends the loop) is taken apart in
// dispatchLine.
struct Command {
    const char* word;
    void (*run)(const char* line);
};

constexpr Command COMMANDS[] = {
    {"START", startCommand},
    {"RECTSTART", rectStartCommand},
    {"RESTART", [](const char*) { restartCommand(); }},
    {"BEGIN", [](const char*) { beginCommand(); }},
    {"TURN", turnCommand},
    {"TAKEBACK", [](const char*) { takebackCommand(); }},
    {"INFO", infoCommand},
    {"KVLBEST", kvlbestCommand},
    {"ABOUT", [](const char*) { aboutCommand(); }},
    {"YXSHOWFORBID", [](const char*) { showForbidCommand(); }},
    {"YXNBEST", nbestCommand},
    {"YXSHOWINFO", [](const char*) { showInfoCommand(); }},
    {"YXHASHCLEAR", [](const char*) { clearTable(); }},
    // A stop that arrives after the answer has nothing to stop.
    {"YXSTOP", [](const char*) {}},
    {"YXSEARCHDEFEND", [](const char*) { searchDefendCommand(); }},
    {"YXBALANCEONE", balanceOneCommand},
    {"YXBALANCETWO", balanceTwoCommand},
};

// Commands followed by stone lines up to a terminator; false when the input
// ended inside the list.
struct ListCommand {
    const char* word;
    bool (*run)(std::FILE* input);
};

constexpr ListCommand LIST_COMMANDS[] = {
    {"BOARD", boardCommand},
    {"YXBOARD", yxBoardCommand},
    {"SWAP2BOARD", swap2BoardCommand},
};

// The opening-book commands of board programs (YXQUERYDATABASEALL,
// YXSETDATABASE, ...): YX, then DATABASE somewhere in the word. There is no
// book here; their stone lists are read and dropped.
bool isDatabaseCommand(const char* word) {
    return std::strncmp(word, "YX", 2) == 0 && std::strstr(word, "DATABASE") != nullptr;
}

// Gomocup's protocol: an unknown command is answered, so that a manager
// trying an optional command is not left waiting. The word as it was sent.
void unknownCommand(const char* line) {
    static_assert(LINE_CAPACITY == 999, "the width in the format below");
    char word[LINE_CAPACITY];
    if (std::sscanf(line, "%998s", word) == 1) writeLine("UNKNOWN %s\n", word);
}

// The manager has gone. A search still running would otherwise use its full
// budget; stop it and let its answer be written before the process ends. The
// request is repeated because the search entry clears the flag when it starts.
void finishPendingMove() {
    while (isThinking()) {
        raiseStop();
        sleepOneMillisecond();
    }
}

// The think thread lowers `thinking` before it writes the answer, so that a
// manager's next command is taken as soon as the answer can be read. An END
// (or the end of the input) read in that moment must wait for the line: the
// process's exit flushes standard output without the stream's lock, and
// would write the answer a second time, or cut it. The flag is raised
// before `thinking` falls, so a loop that saw the engine idle sees it.
void awaitAnswerLine() {
    while (engine.answerInFlight.load(std::memory_order_acquire)) sleepOneMillisecond();
}

} // namespace

LoopStep dispatchLine(const char* line, std::FILE* input) {
    char word[LINE_CAPACITY];
    if (!commandWord(line, word)) return LoopStep::Continue;
    // While a move is being computed the record and the settings belong to
    // the think thread: only a stop gets through.
    if (isThinking()) {
        if (std::strcmp(word, "YXSTOP") == 0) raiseStop();
        return LoopStep::Continue;
    }
    if (std::strcmp(word, "END") == 0) return LoopStep::Exit;
    for (const ListCommand& command : LIST_COMMANDS)
        if (std::strcmp(word, command.word) == 0)
            return command.run(input) ? LoopStep::Continue : LoopStep::Exit;
    if (isDatabaseCommand(word)) return skipStoneList(input) ? LoopStep::Continue : LoopStep::Exit;
    for (const Command& command : COMMANDS)
        if (std::strcmp(word, command.word) == 0) {
            command.run(line);
            return LoopStep::Continue;
        }
    unknownCommand(line);
    return LoopStep::Continue;
}

int runCommandLoop(std::FILE* input) {
    seedRandom(PROCESS_SEED);
    writeLine("MESSAGE Kestrelon %s is ready.\n", ENGINE_VERSION);
    char line[LINE_CAPACITY];
    while (readLine(input, line))
        if (dispatchLine(line, input) == LoopStep::Exit) {
            awaitAnswerLine();
            return 0;
        }
    finishPendingMove();
    awaitAnswerLine();
    return 0;
}

} // namespace kestrelon
