// The bench mode's node total is a signature of the search: every position
// is searched to a fixed iteration count with no node or time limit, so each
// count depends on nothing but the search's decisions. A change to the search
// that alters it must update the figures here on purpose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds BENCH_TIMEOUT{240000};

TEST(Bench, NodeSignatureAndMovesAreFixed) {
    EngineProcess bench(KESTRELON_BINARY, {"bench"});
    ASSERT_TRUE(bench.started());
    std::vector<std::string> lines;
    while (std::optional<std::string> line = bench.readLine(BENCH_TIMEOUT)) lines.push_back(*line);
    std::optional<ExitStatus> status = bench.waitExit(BENCH_TIMEOUT);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);

    const std::vector<std::string> expected = {
        "free opening 15              move 8,8 nodes 41227",
        "free middle game 15          move 10,6 nodes 1",
        "exact five middle game 15    move 10,8 nodes 50312",
        "exact five crowded 15        move 10,5 nodes 63588",
        "renju opening 15             move 9,6 nodes 48838",
        "renju defence 15             move 8,10 nodes 34",
        "renju forced win 15          move 9,4 nodes 0",
        "free middle game 20          move 11,13 nodes 68404",
        "renju middle game 20         move 11,6 nodes 97055",
        "Nodes searched: 369459",
    };
    ASSERT_EQ(lines.size(), expected.size() + 1) << bench.transcript();
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
    EXPECT_EQ(lines.back().rfind("Nodes/second: ", 0), 0u) << lines.back();
}

} // namespace
} // namespace kestrelon::test
