#include "protocol/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/engine_state.h"
#include "protocol/line_input.h"
#include "protocol/number_text.h"
#include "protocol/table_size.h"
#include "search/tt.h"
#include "think/helper_threads.h"

namespace kestrelon {

namespace {

// Stand-ins for 0, which the manager sends for "no limit".
constexpr int64_t UNLIMITED_TURN_MS = 200;
constexpr int64_t UNLIMITED_MATCH_MS = 99999999;

constexpr const char* THREAD_COUNT_KEY = "thread_num";

// Only the exact-five bit (1) and the renju bits count: 4, and 2, which is
// renju to the Yixin board programs (Gomocup's managers never send it).
// Asking for exact five and renju at once (3, 5, 7) is taken as no change.
constexpr int64_t RULE_EXACT_FIVE = 1;
constexpr int64_t RULE_RENJU = 4;
constexpr int64_t RULE_RENJU_YIXIN = 2;

// 1 chooses the selective search; 0, and any other value, the classic one.
// The two searches count the depths of their table entries in different
// units (the selective one in quarter plies), so an entry one of them stored
// would mislead the other: a change of search empties the table.
void setSearchMode(int64_t value) {
    const int mode = value == 1 ? SEARCH_PRUNED : SEARCH_CLASSIC;
    if (mode != engine.searchMode) clearTable();
    engine.searchMode = mode;
}

void setRule(int64_t value) {
    const bool exactFive = (value & RULE_EXACT_FIVE) != 0;
    const bool renju = (value & (RULE_RENJU | RULE_RENJU_YIXIN)) != 0;
    if (exactFive && renju) return;
    engine.exactFiveRule = exactFive;
    engine.renjuRule = renju;
}

// Keys that board programs send for features this engine does not have;
// taken without effect.
void ignored(int64_t) {}

struct Setting {
    const char* key;
    void (*apply)(int64_t value);
};

constexpr Setting SETTINGS[] = {
    {"timeout_turn", [](int64_t v) { engine.timeoutTurn = v == 0 ? UNLIMITED_TURN_MS : v; }},
    {"timeout_match", [](int64_t v) { engine.timeLeft = v == 0 ? UNLIMITED_MATCH_MS : v; }},
    {"time_left", [](int64_t v) { engine.timeLeft = v; }},
    {"rule", setRule},
    // The remainder keeps the sign of the value: -3 gives -1, which is on.
    {"static", [](int64_t v) { engine.staticWindow = int(v % 2); }},
    // 0 or below is no limit (board programs send -1 for "unlimited").
    {"max_node", [](int64_t v) { engine.maxNode = std::max<int64_t>(v, 0); }},
    {"compute_vcf", [](int64_t v) { engine.computeVcf = int(v); }}, // the low 32 bits
    {"search_mode", setSearchMode},
    {"max_depth", [](int64_t v) { engine.maxDepth = std::max<int64_t>(v, 0); }},
    {"show_detail", [](int64_t v) { engine.showDetail = v != 0; }},
    {"hash_size", setHashSize},
    {"max_memory", setMemoryLimit},
    {"game_type", ignored},
    {"evaluate", ignored},
    {"folder", ignored},
    // 0 and negative values are one thread; the count is held to what the
    // machine runs at once.
    {THREAD_COUNT_KEY, setSearchThreads},
    {"time_increment", ignored},
    {"caution_factor", ignored},
    {"pondering", ignored},
    {"vcthread", ignored},
    {"nbestsym", ignored},
    {"usedatabase", ignored},
};

} // namespace

void applySetting(const char* key, int64_t value) {
    for (const Setting& setting : SETTINGS)
        if (std::strcmp(key, setting.key) == 0) return setting.apply(value);
}

void infoCommand(const char* line) {
    static_assert(LINE_CAPACITY == 999, "the width in the format below");
    char key[LINE_CAPACITY];
    int keyEnd = 0;
    if (std::sscanf(line, "%*s %998s%n", key, &keyEnd) != 1 || keyEnd == 0) return;
    // A value beyond the 64-bit range arrives held at the nearest end of it.
    int64_t value;
    if (!readNumber(line + keyEnd, value)) {
        // A thread count that is missing or unreadable is one thread, as 0 is.
        if (std::strcmp(key, THREAD_COUNT_KEY) == 0) setSearchThreads(1);
        return;
    }
    applySetting(key, value);
}

void kvlbestCommand(const char* line) {
    int64_t count;
    if (!readNumber(afterFirstWord(line), count)) return;
    engine.multiBestCount = int(std::clamp<int64_t>(count, 0, ROOT_BEST_CAPACITY));
}

} // namespace kestrelon
