// The pipe driver itself: how a command line from the environment is split,
// and which line ends it takes off. A Windows build under wine ends its lines
// in "\r\n"; the native engine must never write a "\r".
#include <gtest/gtest.h>

#include "support/engine_process.h"

namespace kestrelon::test {
namespace {

constexpr milliseconds TIMEOUT{10000};

TEST(EngineCommand, SplitsOnRunsOfBlanks) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(splitCommand(""), Words{});
    EXPECT_EQ(splitCommand(" \t "), Words{});
    EXPECT_EQ(splitCommand("engine"), Words{"engine"});
    EXPECT_EQ(splitCommand("  /usr/lib/wine/wine64\t /b/pbrain-kestrelon.exe "),
              (Words{"/usr/lib/wine/wine64", "/b/pbrain-kestrelon.exe"}));
}

TEST(EngineCommand, OnlyAWindowsExecutableEndsItsLinesInCrLf) {
    EXPECT_EQ(lineEndOf({"/usr/lib/wine/wine64", "/b/pbrain-kestrelon.exe"}), LineEnd::CrLf);
    EXPECT_EQ(lineEndOf({"wine", "C:\\PBRAIN-KESTRELON.EXE"}), LineEnd::CrLf);
    EXPECT_EQ(lineEndOf({"valgrind", "/b/pbrain-kestrelon"}), LineEnd::Lf);
    EXPECT_EQ(lineEndOf({"/b/exe"}), LineEnd::Lf);
}

// printf stands in for an engine: it writes the lines and exits.
TEST(EngineLineEnds, CrLfTakesOffOneCarriageReturnAndLfKeepsIt) {
    const std::string bytes = "a\\r\\nb\\r\\r\\nc\\n";
    EngineProcess windows({"printf", bytes}, LineEnd::CrLf);
    ASSERT_TRUE(windows.started());
    EXPECT_EQ(windows.readLine(TIMEOUT), "a");
    EXPECT_EQ(windows.readLine(TIMEOUT), "b\r");
    EXPECT_EQ(windows.readLine(TIMEOUT), "c");
    EXPECT_EQ(windows.readLine(TIMEOUT), std::nullopt);

    EngineProcess native({"printf", bytes}, LineEnd::Lf);
    ASSERT_TRUE(native.started());
    EXPECT_EQ(native.readLine(TIMEOUT), "a\r");
    EXPECT_EQ(native.readLine(TIMEOUT), "b\r\r");
    EXPECT_EQ(native.readLine(TIMEOUT), "c");
}

TEST(EngineLineEnds, ACommandThatCannotStartIsNoProcess) {
    EngineProcess missing({"/nonexistent/pbrain-kestrelon.exe"}, LineEnd::CrLf);
    EXPECT_FALSE(missing.started());
}

} // namespace
} // namespace kestrelon::test
