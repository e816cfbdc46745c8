// Renju problems with known shortest wins by fours, from another project's
// own test suite (tests/data/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "support/board_text.h"
#include "support/renju_cases.h"
#include "support/threat_setup.h"
#include "threat/vcf.h"

namespace kestrelon {
namespace {

// The comparison is what lets std::find look a move up in the list of winning first moves.
struct Point {
    int x;
    int y;
    bool operator==(const Point&) const = default;
};

// An attacker still 0 means no "attacker" line was read, which the data file test rejects.
struct VcfProblem {
    std::string id;
    int attacker = 0;
    int shortest = 0; // 0: not known
    std::vector<Point> winningFirst;
    std::vector<std::string> board;
};

// The text must contain a comma, as parsePoints checks before calling; std::stoi throws when a
// part does not start with a number.
Point parsePoint(const std::string& text) {
    const auto comma = text.find(',');
    return {std::stoi(text.substr(0, comma)), std::stoi(text.substr(comma + 1))};
}

std::vector<VcfProblem> loadProblems() {
    std::vector<VcfProblem> problems;
    for (const test::VcfCase& c : test::readVcfCases(KESTRELON_DATA_DIR "/renju/quintet-vcf.txt")) {
        VcfProblem& p = problems.emplace_back();
        p.id = c.id;
        p.attacker = c.attacker == 'X' ? BLACK : c.attacker == 'O' ? WHITE : 0;
        p.shortest = c.shortest;
        for (const std::string& move : c.firstMove) p.winningFirst.push_back(parsePoint(move));
        for (const std::string& move : c.winningFirstMoves)
            p.winningFirst.push_back(parsePoint(move));
        p.board = c.rows;
    }
    return problems;
}

// Five iterations of the entry call reach wins of at most five attacker moves.
constexpr int REACH = 5;

// The win's first move is one the problem lists.
void expectListedFirstMove(const VcfProblem& p, const VcfResult& r) {
    const Point first{r.move() % 15, r.move() / 15};
    EXPECT_NE(std::find(p.winningFirst.begin(), p.winningFirst.end(), first), p.winningFirst.end())
        << p.id << " answered " << first.x << "," << first.y;
}

bool makesFourFor(int side, int index) {
    const int n = worker().windowSide;
    LineBoard board;
    buildLineBoard(board);
    setLineStone(board, index % n, index / n, side, n);
    return fivePointsThrough(board, index % n, index / n) != 0;
}

// Guards the tests below, which loop over the problems and divide move codes by a side of 15.
TEST(QuintetVcf, DataFileHoldsTheFiveProblems) {
    const auto problems = loadProblems();
    ASSERT_EQ(problems.size(), 5u);
    for (const auto& p : problems) {
        EXPECT_EQ(p.board.size(), 15u) << p.id;
        EXPECT_NE(p.attacker, 0) << p.id;
        EXPECT_FALSE(p.winningFirst.empty()) << p.id;
    }
}

TEST(QuintetVcf, WinsWithinReachAreFoundWithAListedFirstMove) {
    int withinReach = 0;
    for (const VcfProblem& p : loadProblems()) {
        if (p.shortest == 0 || p.shortest > REACH) continue;
        ++withinReach;
        test::prepareThreatSearch(test::Rule::Renju, p.board);
        const VcfResult r = vcfSearch(true, p.attacker, 8);
        ASSERT_TRUE(r.isWin()) << p.id;
        expectListedFirstMove(p, r);
    }
    EXPECT_EQ(withinReach, 3);
}

TEST(QuintetVcf, DeeperWinsAreNotClaimedWithoutAFour) {
    int deeper = 0;
    for (const VcfProblem& p : loadProblems()) {
        // The exact opposite of the filter above, so each problem is run by one of the two tests.
        if (p.shortest != 0 && p.shortest <= REACH) continue;
        ++deeper;
        test::prepareThreatSearch(test::Rule::Renju, p.board);
        const VcfResult r = vcfSearch(true, p.attacker, 8);
        // With an unknown shortest length either result is accepted here, and only a claimed win
        // is checked further.
        if (p.shortest > REACH) {
            EXPECT_FALSE(r.isWin()) << p.id << ": shortest is " << p.shortest;
        }
        // Whatever win is claimed must at least begin with a move that makes a four.
        if (r.isWin()) {
            EXPECT_TRUE(makesFourFor(p.attacker, r.move())) << p.id << " answered " << r.move();
        }
    }
    EXPECT_EQ(deeper, 2);
}

// The deeper entry call counts its depth in fours as the iterations do: a
// win of exactly its depth is found, with a listed first move, and one four
// less finds none (not even a wrong one).
TEST(QuintetVcf, SearchToFoursReachesWinsOfThatManyFoursAndNoFurther) {
    int checked = 0;
    for (const VcfProblem& p : loadProblems()) {
        if (p.shortest == 0 || p.shortest <= REACH) continue;
        ++checked;
        test::prepareThreatSearch(test::Rule::Renju, p.board);
        const VcfResult r = vcfSearchToFours(p.attacker, p.shortest);
        ASSERT_TRUE(r.isWin()) << p.id;
        expectListedFirstMove(p, r);

        test::prepareThreatSearch(test::Rule::Renju, p.board);
        EXPECT_FALSE(vcfSearchToFours(p.attacker, p.shortest - 1).isWin()) << p.id;
    }
    EXPECT_EQ(checked, 1);
}

} // namespace
} // namespace kestrelon
