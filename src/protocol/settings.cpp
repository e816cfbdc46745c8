#include "protocol/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/engine_state.h"
#include "protocol/line_input.h"
#include "protocol/number_text.h"

namespace kestrelon {

namespace {

// Stand-ins for 0, which the manager sends for "no limit".
constexpr int64_t UNLIMITED_TURN_MS = 200;
constexpr int64_t UNLIMITED_MATCH_MS = 99999999;

// Only the exact-five bit (1) and the renju bit (4) of the rule value count;
// asking for both at once (5) is taken as no change.
constexpr int64_t RULE_EXACT_FIVE = 1;
constexpr int64_t RULE_RENJU = 4;

void setRule(int64_t value) {
    const int64_t rule = value & (RULE_EXACT_FIVE | RULE_RENJU);
    if (rule == (RULE_EXACT_FIVE | RULE_RENJU)) return;
    engine.exactFiveRule = rule == RULE_EXACT_FIVE;
    engine.renjuRule = rule == RULE_RENJU;
}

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
    {"max_node", [](int64_t v) { engine.maxNode = v; }},
    {"compute_vcf", [](int64_t v) { engine.computeVcf = int(v); }}, // the low 32 bits
    // 1 chooses the selective search; 0, and any other value, the classic one.
    {"search_mode", [](int64_t v) { engine.searchMode = v == 1 ? SEARCH_PRUNED : SEARCH_CLASSIC; }},
    // Sent by managers, but nothing here depends on them: the table has a
    // fixed size whatever max_memory says.
    {"max_memory", [](int64_t) {}},
    {"game_type", [](int64_t) {}},
    {"evaluate", [](int64_t) {}},
    {"folder", [](int64_t) {}},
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
    if (!readNumber(line + keyEnd, value)) return;
    applySetting(key, value);
}

void kvlbestCommand(const char* line) {
    int64_t count;
    if (!readNumber(afterFirstWord(line), count)) return;
    engine.multiBestCount = int(std::clamp<int64_t>(count, 0, ROOT_BEST_CAPACITY));
}

} // namespace kestrelon
