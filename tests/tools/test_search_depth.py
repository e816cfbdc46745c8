"""tools/search-depth through the built engine, in a short run: it reads every
position of the bench's table, sets each up as the bench does (the engine's
own bench gives the answers of the positions it settles at once), prints a
row per search mode, and sets the forced wins of the test data up with the
right side to move."""
import os
import re
import subprocess
import sys
import unittest

from referee_support import TEST_DATA, TOOLS

ENGINE = os.environ.get("KESTRELON_BINARY")
TOOL = os.path.join(TOOLS, "search-depth")

# Bench positions whose search needs fewer nodes than this are settled at
# once (a win by fours, a forced reply): their answer does not depend on
# the time the search has.
SETTLED_NODES = 100


def run_tool(*words):
    run = subprocess.run([sys.executable, TOOL, ENGINE, *words], capture_output=True, text=True,
                         timeout=300)
    if run.returncode != 0:
        raise AssertionError(f"exit {run.returncode}\n{run.stdout}\n{run.stderr}")
    return run.stdout


def rows_of(output, name):
    """The rows of one position: {mode: the words after the name}."""
    rows = {}
    for line in output.splitlines():
        m = re.match(re.escape(name) + r"\s+(.*)$", line)
        if m:
            words = m.group(1).split()
            rows[words[0]] = words
    return rows


@unittest.skipUnless(ENGINE and os.path.exists(ENGINE), "KESTRELON_BINARY names no built engine")
class SearchDepth(unittest.TestCase):
    def bench_table(self):
        """The engine's own bench: (name, move, nodes) a position."""
        bench = subprocess.run([ENGINE, "bench"], capture_output=True, text=True, timeout=300)
        table = re.findall(r"^(.+?)\s+move (\d+,\d+) nodes (\d+)$", bench.stdout, re.M)
        self.assertGreater(len(table), 1, bench.stdout)
        return table

    def test_every_bench_position_set_up_as_the_bench_does(self):
        # Searched to the bench's depths, the classic search repeats the
        # bench node for node: the same stones, colours, rule and size.
        table = self.bench_table()
        out = run_tool("--bench-depth", "--rounds", "1")
        self.assertIn(f"{len(table)} bench positions in src/think/bench.cpp", out)
        differ = 0
        for name, move, nodes in table:
            with self.subTest(position=name):
                rows = rows_of(out, name)
                self.assertEqual(sorted(rows), ["0", "1"], out)
                self.assertEqual((rows["0"][3], rows["0"][7]), (nodes, move), out)
                self.assertRegex(rows["1"][7], r"^\d+,\d+$", out)
                differ += rows["1"][3] != nodes
                # The search threads' processor time is the engine's time
                # at most (a clock tick of 10 ms, and the set-up before the
                # engine's clock starts, aside); a search of 50 ms or more
                # has some.
                for row in rows.values():
                    ms, cpu_ms = float(row[4]), float(row[5])
                    self.assertLessEqual(cpu_ms, 1.2 * ms + 30, out)
                    if ms >= 50:
                        self.assertGreater(cpu_ms, 0, out)
        # The selective search's rows are its own, not the classic search's.
        self.assertGreater(differ, 0, out)

    def test_a_short_timed_run(self):
        table = self.bench_table()
        # A turn of 300 ms leaves a budget of 200 ms (100 ms are kept in hand).
        out = run_tool("--turn", "300", "--rounds", "1", "--positions", "2")
        self.assertIn(f"{len(table)} bench positions in src/think/bench.cpp", out)
        self.assertEqual(len(re.findall(r"^load average at (start|end): \d", out, re.M)), 2, out)
        for index, (name, move, nodes) in enumerate(table):
            with self.subTest(position=name):
                rows = rows_of(out, name)
                if index >= 2:
                    self.assertEqual(rows, {}, out)
                    continue
                self.assertEqual(sorted(rows), ["0", "1"], out)
                for mode, words in rows.items():
                    depth, searched = float(words[1]), float(words[3])
                    self.assertGreaterEqual(depth, 1, out)
                    self.assertGreater(searched, 0, out)
                    # Settled at once or not, whatever the time.
                    settled = int(nodes) < SETTLED_NODES
                    self.assertEqual("(proven" in " ".join(words), settled, out)
        self.assertRegex(out, r"median nodes/s ratio mode 1 : mode 0 over the 1 positions not proven")

    def test_info_lines_reach_every_engine(self):
        # The bench's forced win falls to the threat search before the
        # iterations, unless a further line switches that search off.
        name = "renju forced win 15"
        for words, by_fours in (((), True), (("--info", "INFO compute_vcf 0"), False)):
            with self.subTest(info=words):
                out = run_tool("--turn", "300", "--rounds", "1", "--only", name, *words)
                rows = rows_of(out, name)
                self.assertEqual(sorted(rows), ["0", "1"], out)
                for row in rows.values():
                    self.assertEqual("by fours" in " ".join(row), by_fours, out)

    def test_forced_wins_with_the_attacker_to_move(self):
        out = run_tool("--skip-bench", "--wins", "--win-turn", "1000", "--rounds", "1")
        self.assertEqual(len(re.findall(r"^load average at (start|end): \d", out, re.M)), 2, out)
        with open(os.path.join(TEST_DATA, "renju", "quintet-vcf.txt")) as f:
            cases = {m.group(1): m.group(2) for m in
                     re.finditer(r"^case (\S+)\n(.*?)^end$", f.read(), re.M | re.S)}
        self.assertGreater(len(cases), 1)
        for case, text in cases.items():
            with self.subTest(case=case):
                lines = [line for line in out.splitlines() if line.split()[:1] == [case]]
                if len(lines) == 1:
                    self.assertIn("left out: its stone counts make it the other side's move", lines[0])
                    continue
                # compute_vcf 1 and 0, each in mode 0 and 1; mode 1 rows
                # also say whether mode 1 was at least as fast.
                words = [line.split() for line in lines]
                self.assertEqual([(w[1], w[2]) for w in words],
                                 [("1", "0"), ("1", "1"), ("0", "0"), ("0", "1")], out)
                for w in words:
                    self.assertEqual(len(w), 11 if w[2] == "1" else 10, w)
                    self.assertIn(w[9], ("fours", "search", "no"), w)
                    if w[2] == "1":
                        self.assertIn(w[10], ("yes", "no", "neither"), w)
                # Wins of up to five fours are found by the threat search
                # at the root, whichever the mode: a board set up for the
                # wrong side would lose them.
                shortest = re.search(r"^shortest_attacker_moves (\d+)", text, re.M)
                if shortest and int(shortest.group(1)) <= 5:
                    for w in words[:2]:
                        self.assertEqual((w[7], w[9]), ("yes", "fours"), out)
        last = [line for line in out.splitlines() if " last move " in line]
        self.assertEqual(len(last), 4, out)
        for line in last:
            self.assertIn(" yes ", line)


if __name__ == "__main__":
    unittest.main()
