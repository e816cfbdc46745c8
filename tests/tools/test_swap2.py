"""The Swap2 opening through SWAP2BOARD, against fake engines: who ends up
with which colour for each answer, what each engine is asked, and illegal
answers."""
import os
import tempfile
import unittest

from referee_support import fake, read_log
from matchlib.board import Rule, Stone
from matchlib.game import Ending, GameSettings
from matchlib.swap2 import play_swap2_game

SETTINGS = GameSettings(size=15, rule=Rule.FREESTYLE, turn_ms=500, tolerance_ms=3000)
OPEN = "7,7 8,8 6,8"


class Swap2Choices(unittest.TestCase):
    CASES = [
        # (what, A's options, B's options, black, stones before the game goes on, questions to A, to B)
        ("B takes black", {"swap2_open": OPEN}, {"swap2_three": "SWAP"}, "B", 3, [0], [3]),
        ("B plays the 4th stone as white", {"swap2_open": OPEN}, {"swap2_three": "9,9"}, "A", 4, [0], [3]),
        ("B places two, A takes black", {"swap2_open": OPEN, "swap2_five": "SWAP"},
         {"swap2_three": "9,9 5,5"}, "A", 5, [0, 5], [3]),
        ("B places two, A plays the 6th stone", {"swap2_open": OPEN, "swap2_five": "10,10"},
         {"swap2_three": "9,9 5,5"}, "B", 6, [0, 5], [3]),
    ]

    def test_table(self):
        for what, a_options, b_options, black, stones, a_asked, b_asked in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                logs = {"A": os.path.join(tmp, "a.log"), "B": os.path.join(tmp, "b.log")}
                a = fake("A", log=logs["A"], **a_options)
                b = fake("B", log=logs["B"], **b_options)
                record = play_swap2_game(a, b, SETTINGS)
                self.assertEqual(record.black_name, black)
                self.assertEqual(record.white_name, "B" if black == "A" else "A")
                self.assertEqual([str(m.point) for m in record.moves[:3]], OPEN.split())
                self.assertGreater(len(record.moves), stones, record.detail)
                for name, asked in (("A", a_asked), ("B", b_asked)):
                    lines = read_log(logs[name])
                    questions = [i for i, line in enumerate(lines) if line == "SWAP2BOARD"]
                    counts = [lines.index("DONE", i) - i - 1 for i in questions]
                    self.assertEqual(counts, asked, name)
                    # After the opening each engine's first move request is BOARD with every stone so far.
                    requests = [line for line in lines if line in ("BOARD", "BEGIN") or line.startswith("TURN")]
                    self.assertEqual(requests[0], "BOARD")
                    board_at = lines.index("BOARD")
                    self.assertGreaterEqual(lines.index("DONE", board_at) - board_at - 1, stones)
                    own = Stone.BLACK if record.black_name == name else Stone.WHITE
                    first_stone = lines[board_at + 1].split(",")
                    self.assertEqual(first_stone[2], "1" if own is Stone.BLACK else "2")


class Swap2Faults(unittest.TestCase):
    CASES = [
        # (what, A's options, B's options, loser)
        ("two stones to open", {"swap2_open": "7,7 8,8"}, {"swap2_three": "SWAP"}, "A"),
        ("an occupied 4th stone", {"swap2_open": OPEN}, {"swap2_three": "8,8"}, "B"),
        ("three stones at the second question", {"swap2_open": OPEN}, {"swap2_three": "1,1 2,2 3,3"}, "B"),
        ("off the board", {"swap2_open": OPEN, "swap2_five": "15,3"}, {"swap2_three": "9,9 5,5"}, "A"),
        ("no answer", {"swap2_open": OPEN}, {}, "B"),
    ]

    def test_table(self):
        settings = GameSettings(size=15, turn_ms=300, tolerance_ms=3000)
        for what, a_options, b_options, loser in self.CASES:
            with self.subTest(what):
                record = play_swap2_game(fake("A", **a_options), fake("B", **b_options), settings)
                self.assertIn(record.ending, (Ending.ILLEGAL, Ending.TURN_TIME), record.detail)
                loser_colour = Stone.BLACK if record.black_name == loser else Stone.WHITE
                self.assertIs(record.winner, loser_colour.other(), record.detail)


if __name__ == "__main__":
    unittest.main()
