"""The referee against fake engines: how each ending is judged, and what it
sends an engine (BOARD first, then TURN; settings; time left)."""
import os
import tempfile
import unittest

from referee_support import fake, read_log
from matchlib.board import Point, Rule, Stone
from matchlib.game import Ending, GameSettings, play_game

FAST = GameSettings(size=15, rule=Rule.FREESTYLE, turn_ms=300, match_ms=0, tolerance_ms=1000)
CROSS = [Point(7, 7), Point(8, 8), Point(6, 8)]  # an opening: black, white, black; white moves next


def spaced(y, count):
    """`count` stones two apart on row y: never a line of two."""
    return " ".join(f"{2 * i},{y}" for i in range(count))


class Misbehaviour(unittest.TestCase):
    """Every fault loses for the engine that commits it, whichever colour."""

    CASES = [
        # (fault, extra options, ending)
        ("sleep", {}, Ending.TURN_TIME),
        ("occupied", {}, Ending.ILLEGAL),
        ("offboard", {}, Ending.ILLEGAL),
        ("garbage", {}, Ending.ILLEGAL),
        ("crash", {}, Ending.CRASH),
        ("silent-start", {}, Ending.REFUSED),
        ("refuse-start", {}, Ending.REFUSED),
    ]

    def test_each_fault_loses_for_the_faulty_side(self):
        # Generous limits, so that a busy machine never makes the good engine late.
        settings = GameSettings(size=15, turn_ms=300, tolerance_ms=3000, start_timeout_ms=6000)
        for fault, options, ending in self.CASES:
            for faulty in (Stone.BLACK, Stone.WHITE):
                with self.subTest(fault=fault, faulty=faulty.name):
                    bad = fake("bad", moves=spaced(0, 6), fault=fault, fault_at=2, **options)
                    good = fake("good", moves=spaced(14, 6))
                    black, white = (bad, good) if faulty is Stone.BLACK else (good, bad)
                    record = play_game(black, white, CROSS, settings)
                    self.assertIs(record.ending, ending, record.detail)
                    self.assertIs(record.winner, faulty.other())
                    # The opening and one move of each before the fault; nothing when START failed.
                    self.assertEqual(len(record.moves), 0 if ending is Ending.REFUSED else 3 + 2 + (faulty is Stone.BLACK))

    def test_an_answer_within_the_tolerance_stands(self):
        settings = GameSettings(size=15, turn_ms=200, tolerance_ms=3000)
        black = fake("black", moves="0,0 1,0 2,0 3,0 4,0", sleep_ms=500)
        white = fake("white", moves=spaced(14, 5))
        record = play_game(black, white, [], settings)
        self.assertIs(record.ending, Ending.FIVE)
        self.assertIs(record.winner, Stone.BLACK)
        self.assertTrue(all(m.ms >= 500 for m in record.moves[0::2]), record.moves)

    def test_the_match_clock_runs_out(self):
        # Two moves of 1.6 s fit in 4 s and the tolerance of 0.5 s, however slow the machine is by up to
        # 1.3 s; the third finds at most 1.5 s left and takes 1.6 s.
        settings = GameSettings(size=15, turn_ms=5000, match_ms=4000, tolerance_ms=500)
        black = fake("black", moves=spaced(0, 6), sleep_ms=1600)
        white = fake("white", moves=spaced(14, 6))
        record = play_game(black, white, [], settings)
        self.assertIs(record.ending, Ending.MATCH_TIME, record.detail)
        self.assertIs(record.winner, Stone.WHITE)
        self.assertEqual(len(record.moves), 2 + 2)  # black's third move is one too many


class Judging(unittest.TestCase):
    """Fives under each rule, renju fouls, and the full board."""

    # Black makes six on row 0 with its 6th move (3,0); white's 6th move (4,10) would make exactly five.
    SIX_FOR_BLACK = ("0,0 1,0 2,0 4,0 5,0 3,0", "0,10 1,10 2,10 3,10 9,12 4,10")
    # White makes six on row 12 with its 6th move; black's 7th move (4,0) makes exactly five.
    SIX_FOR_WHITE = ("0,0 1,0 2,0 3,0 9,4 11,4 4,0", "0,12 1,12 2,12 4,12 5,12 3,12")
    FIVE_FOR_BLACK = ("0,0 1,0 2,0 3,0 4,0", spaced(14, 5))
    # Black's 5th stone 7,7 makes two open threes.
    DOUBLE_THREE = ("6,7 8,7 7,6 7,8 7,7", spaced(0, 5))
    # Black's 5th stone 3,5 makes two fours on one line (X.XXX.X).
    DOUBLE_FOUR_IN_A_LINE = ("0,5 2,5 4,5 6,5 3,5", spaced(0, 5))

    CASES = [
        # (what, rule, scripts, winner, ending, stones)
        ("free-style: six wins", Rule.FREESTYLE, SIX_FOR_BLACK, Stone.BLACK, Ending.FIVE, 11),
        ("exact five: six does not win", Rule.EXACT_FIVE, SIX_FOR_BLACK, Stone.WHITE, Ending.FIVE, 12),
        ("renju: six is black's foul", Rule.RENJU, SIX_FOR_BLACK, Stone.WHITE, Ending.FOUL, 11),
        ("renju: six wins for white", Rule.RENJU, SIX_FOR_WHITE, Stone.WHITE, Ending.FIVE, 12),
        ("exact five: six does not win for white", Rule.EXACT_FIVE, SIX_FOR_WHITE, Stone.BLACK, Ending.FIVE, 13),
        ("renju: exactly five wins for black", Rule.RENJU, FIVE_FOR_BLACK, Stone.BLACK, Ending.FIVE, 9),
        ("renju: a double three is a foul", Rule.RENJU, DOUBLE_THREE, Stone.WHITE, Ending.FOUL, 9),
        ("free-style: no fouls", Rule.FREESTYLE, DOUBLE_THREE, None, None, None),
        ("renju: a double four in one line", Rule.RENJU, DOUBLE_FOUR_IN_A_LINE, Stone.WHITE, Ending.FOUL, 9),
    ]

    def test_table(self):
        for what, rule, (black_moves, white_moves), winner, ending, stones in self.CASES:
            with self.subTest(what):
                settings = GameSettings(size=15, rule=rule, turn_ms=300)
                record = play_game(fake("b", moves=black_moves), fake("w", moves=white_moves), [], settings)
                if ending is None:  # the game goes past the scripted moves
                    self.assertGreater(len(record.moves), 10)
                    continue
                self.assertIs(record.ending, ending, record.detail)
                self.assertIs(record.winner, winner)
                self.assertEqual(len(record.moves), stones)

    def test_a_full_board_is_a_draw(self):
        # A 5 x 5 filling with no line of five in any row, column or diagonal.
        rows = ["XXOXX", "OOXOO", "XXOXX", "OOXOO", "XXOXO"]
        black = " ".join(f"{x},{y}" for y, r in enumerate(rows) for x, c in enumerate(r) if c == "X")
        white = " ".join(f"{x},{y}" for y, r in enumerate(rows) for x, c in enumerate(r) if c == "O")
        record = play_game(fake("b", moves=black), fake("w", moves=white), [], GameSettings(size=5, turn_ms=300))
        self.assertIs(record.ending, Ending.FULL_BOARD)
        self.assertIs(record.winner, Stone.EMPTY)
        self.assertEqual(len(record.moves), 25)


class WhatTheEnginesRead(unittest.TestCase):
    def test_board_first_then_turn_with_settings_and_time_left(self):
        with tempfile.TemporaryDirectory() as tmp:
            logs = os.path.join(tmp, "black.log"), os.path.join(tmp, "white.log")
            black = fake("b", log=logs[0], moves="0,0 1,0 2,0", sleep_ms=5)
            white = fake("w", log=logs[1], moves="0,14 1,14 2,14", sleep_ms=5)
            black = black.__class__(black.command, black.name, ("INFO thread_num 4",))
            settings = GameSettings(size=15, rule=Rule.RENJU, turn_ms=500, match_ms=100000)
            record = play_game(black, white, CROSS, settings)
            black_lines, white_lines = read_log(logs[0]), read_log(logs[1])
        self.assertEqual([str(m.point) for m in record.moves[3:5]], ["0,14", "0,0"])
        # White moves first after the opening: its first request is BOARD with the three stones.
        self.assertEqual(white_lines[:7], ["START 15", "INFO timeout_turn 500", "INFO timeout_match 100000",
                                           "INFO max_memory 367001600", "INFO game_type 1", "INFO rule 4",
                                           "INFO time_left 100000"])
        self.assertEqual(white_lines[7:12], ["BOARD", "7,7,2", "8,8,1", "6,8,2", "DONE"])
        # Black's first request holds white's reply too; its own extra INFO line follows the settings.
        self.assertEqual(black_lines[6], "INFO thread_num 4")
        board_at = black_lines.index("BOARD")
        self.assertEqual(black_lines[board_at:board_at + 6], ["BOARD", "7,7,1", "8,8,2", "6,8,1", "0,14,2", "DONE"])
        self.assertTrue(black_lines[board_at - 1].startswith("INFO time_left "))
        # After the first request, only TURN with the opponent's last move, each after the time left.
        turns = [line for line in black_lines if line.startswith("TURN")]
        self.assertEqual(turns[0], "TURN 1,14")
        for lines in (black_lines, white_lines):
            requests = [i for i, line in enumerate(lines) if line.split()[0] in ("BOARD", "TURN")]
            self.assertGreater(len(requests), 3)
            lefts = [int(lines[i - 1].split()[2]) for i in requests if lines[i - 1].startswith("INFO time_left ")]
            self.assertEqual(len(lefts), len(requests), "INFO time_left before every request")
            self.assertEqual(lefts, sorted(lefts, reverse=True))
            self.assertLess(lefts[-1], 100000)


if __name__ == "__main__":
    unittest.main()
