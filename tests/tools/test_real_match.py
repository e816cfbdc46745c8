"""A short real match of the built engine against itself through the
command line tool: the score line adds up, and every record is a legal game
in the .psq layout whose result agrees with its last move."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

from referee_support import TOOLS
from matchlib.board import Board, Rule, Stone, makes_five
from matchlib.renju import Forbidden, forbidden_kind

ENGINE = os.environ.get("KESTRELON_BINARY")


def replay(lines, rule):
    """Replays a record's moves on a board, each on an empty point; returns
    (size, moves, names, result line, what the last move did: 'five', 'foul'
    or None). Only the last move may be a foul."""
    header = re.fullmatch(r"Piskvorky (\d+)x(\d+), 11:11, 0", lines[0])
    size = int(header.group(1))
    board = Board(size)
    moves = [tuple(int(v) for v in line.split(",")) for line in lines[1:-4]]
    last = None
    for i, (x, y, ms) in enumerate(moves):
        assert last is None, f"move {i + 1} after the end of the game"
        colour = Stone.BLACK if i % 2 == 0 else Stone.WHITE
        assert board.at(x - 1, y - 1) is Stone.EMPTY, f"move {i + 1} on a stone or off the board"
        if rule is Rule.RENJU and colour is Stone.BLACK and forbidden_kind(board, x - 1, y - 1) is not Forbidden.NONE:
            last = "foul"
        board.put(x - 1, y - 1, colour)
        if last is None and makes_five(board, x - 1, y - 1, colour, rule):
            last = "five"
        assert ms >= 0
    assert lines[-2] == "-1"
    return size, moves, lines[-4:-2], lines[-1], last


@unittest.skipUnless(ENGINE and os.path.exists(ENGINE), "KESTRELON_BINARY names no built engine")
class RealMatch(unittest.TestCase):
    def test_two_games_with_colours_swapped(self):
        for rule in (Rule.FREESTYLE, Rule.RENJU):
            with self.subTest(rule=rule.name), tempfile.TemporaryDirectory() as tmp:
                openings = os.path.join(tmp, "openings.txt")
                with open(openings, "w") as f:
                    f.write("0,0, 1,1, -1,1\n")
                records = os.path.join(tmp, "records")
                run = subprocess.run(
                    [sys.executable, os.path.join(TOOLS, "match"), "--engine1", ENGINE, "--name1", "one",
                     "--engine2", ENGINE, "--name2", "two", "--openings", openings, "--games", "2",
                     "--turn", "150", "--match", "20000", "--tolerance", "3000", "--rule", str(int(rule)),
                     "--concurrency", "2", "--records", records],
                    capture_output=True, text=True, timeout=600)
                self.assertEqual(run.returncode, 0, run.stderr)
                score = re.search(r"^Score of one vs two: \+(\d+) -(\d+) =(\d+)", run.stdout, re.M)
                self.assertIsNotNone(score, run.stdout)
                self.assertEqual(sum(int(g) for g in score.groups()), 2)
                self.assertIn("Elo: ", run.stdout)
                names = []
                for number in (1, 2):
                    with open(os.path.join(records, f"game-{number:04d}.psq")) as f:
                        lines = f.read().splitlines()
                    size, moves, pair, result, last = replay(lines, rule)
                    self.assertEqual(size, 15)
                    self.assertEqual([m[:2] for m in moves[:3]], [(8, 8), (9, 9), (7, 9)])
                    self.assertEqual([m[2] for m in moves[:3]], [0, 0, 0])
                    # Between two copies of a sound engine the game ends on a five, a foul or a full board.
                    if result == "0,0":
                        self.assertEqual(len(moves), 225)
                    elif last == "five":
                        self.assertEqual(result, "1,0" if len(moves) % 2 else "2,0")
                    else:
                        self.assertEqual(last, "foul", lines)
                        self.assertEqual(result, "2,0")
                    names.append(pair)
                self.assertEqual(names, [["one", "two"], ["two", "one"]])


if __name__ == "__main__":
    unittest.main()
