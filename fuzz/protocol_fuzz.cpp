// libFuzzer target: arbitrary bytes as protocol input to the command loop.
//
// Move requests must finish quickly whatever the input says, so every INFO
// line of the input is followed by lines that bound the search again (a turn
// limit that leaves no time, and a small node limit), unless the line itself
// sets a limit at least as tight: those values, down to the most negative
// ones, must reach the engine as sent. The same bound is set before the
// input. The loop reads the input through a memory stream.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/engine_state.h"
#include "core/output.h"
#include "core/platform.h"
#include "protocol/line_input.h"
#include "protocol/loop.h"
#include "search/tt.h"

namespace {

constexpr const char* TURN_BOUND = "INFO timeout_turn 1\n";
constexpr const char* NODE_BOUND = "INFO max_node 300\n";
constexpr int64_t NODE_BOUND_VALUE = 300;

bool startsWithInfo(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t\r");
    if (i == std::string::npos || line.size() - i < 4) return false;
    for (int k = 0; k < 4; ++k)
        if (std::toupper(static_cast<unsigned char>(line[i + k])) != "INFO"[k]) return false;
    return line.size() - i == 4 || line[i + 4] == ' ' || line[i + 4] == '\t' || line[i + 4] == '\r';
}

// The bounds to send after an INFO line: both, except one that the line
// itself already sets at least as tightly. The line is scanned as the engine
// scans it, from the part of it that the engine keeps.
std::string boundsAfter(const std::string& line) {
    const std::string kept = line.substr(0, std::size_t(kestrelon::LINE_CAPACITY - 1));
    char key[kestrelon::LINE_CAPACITY];
    long long value = 0;
    const bool scanned = std::sscanf(kept.c_str(), "%*s %998s %lld", key, &value) == 2;
    std::string bounds;
    if (!(scanned && std::strcmp(key, "timeout_turn") == 0 && value < 1)) bounds += TURN_BOUND;
    if (!(scanned && std::strcmp(key, "max_node") == 0 && value > 0 && value <= NODE_BOUND_VALUE))
        bounds += NODE_BOUND;
    return bounds;
}

std::string boundedInput(const uint8_t* data, std::size_t size) {
    std::string input = std::string(TURN_BOUND) + NODE_BOUND;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        line.push_back(char(data[i]));
        if (data[i] == '\n' || i + 1 == size) {
            input += line;
            if (startsWithInfo(line)) {
                if (line.back() != '\n') input += '\n';
                input += boundsAfter(line);
            }
            line.clear();
        }
    }
    return input;
}

void resetEngine() {
    using kestrelon::engine;
    engine.moveCount = 0;
    engine.boardSize = 0;
    engine.exactFiveRule = 0;
    engine.renjuRule = 0;
    engine.staticWindow = 1;
    engine.computeVcf = 1;
    engine.multiBestCount = 0;
    engine.timeLeft = 30000000;
    engine.maxDepth = 0;
    engine.showDetail = 0;
    engine.hashSizeBytes = 0;
    engine.maxMemoryBytes = 0;
    kestrelon::setTableBuckets(kestrelon::TABLE_BUCKETS);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static std::FILE* silence = [] {
        std::FILE* sink = std::fopen("/dev/null", "w");
        if (sink) kestrelon::outputStream = sink;
        return sink;
    }();
    (void)silence;
    resetEngine();
    std::string input = boundedInput(data, size);
    std::FILE* stream = fmemopen(input.data(), input.size(), "r");
    if (!stream) return 0;
    kestrelon::runCommandLoop(stream);
    std::fclose(stream);
    // The loop returns at the end of input or on END while a think thread may
    // still be answering; the next input must start on an idle engine.
    for (int waited = 0; kestrelon::engine.thinking.load(std::memory_order_acquire); ++waited) {
        if (waited > 20000) std::abort(); // a move request that never ends is a hang
        kestrelon::sleepOneMillisecond();
    }
    return 0;
}
