"""The .psq writer's exact layout and the openings file's reading."""
import os
import unittest

from referee_support import TEST_DATA, TOOLS
from matchlib.board import Point, Rule, Stone
from matchlib.game import GameRecord, PlayedMove
from matchlib.openings import (OpeningError, check_opening, format_opening, parse_opening, place_opening,
                               read_openings)
from matchlib.psq import psq_text

GOMOCUP_RECORD = os.path.join(TEST_DATA, "psq", "gomocup2023-renju-0_0_1_2.psq")


def record_of(moves, winner, size=15, names=("black-engine", "white-engine")):
    record = GameRecord(names[0], names[1], size)
    record.moves = [PlayedMove(Point(x, y), ms) for x, y, ms in moves]
    record.winner = winner
    return record


class PsqLayout(unittest.TestCase):
    def test_header_moves_from_one_names_and_result(self):
        record = record_of([(7, 7, 0), (0, 14, 1234), (14, 0, 5)], Stone.WHITE, names=("k8", "k1"))
        self.assertEqual(psq_text(record),
                         "Piskvorky 15x15, 11:11, 0\n8,8,0\n1,15,1234\n15,1,5\nk8\nk1\n-1\n2,0\n")

    def test_result_codes_and_board_size(self):
        for winner, code in ((Stone.EMPTY, "0,0"), (Stone.BLACK, "1,0"), (Stone.WHITE, "2,0")):
            with self.subTest(winner=winner.name):
                lines = psq_text(record_of([(0, 0, 0)], winner, size=20)).splitlines()
                self.assertEqual(lines[0], "Piskvorky 20x20, 11:11, 0")
                self.assertEqual(lines[-1], code)

    def test_same_lines_as_gomocups_referee_up_to_the_result_line(self):
        with open(GOMOCUP_RECORD) as f:
            lines = f.read().splitlines()
        moves = [tuple(int(v) for v in line.split(",")) for line in lines[1:-4]]
        record = record_of([(x - 1, y - 1, ms) for x, y, ms in moves], Stone.BLACK, names=lines[-4:-2])
        ours = psq_text(record).splitlines()
        self.assertEqual(ours[:-1], lines[:-1])
        self.assertEqual(lines[-1].split(",")[0], ours[-1].split(",")[0])  # 1: black won


class Openings(unittest.TestCase):
    def test_relative_to_the_centre_x_right_y_down(self):
        cases = [
            ("0,0", 15, [Point(7, 7)]),
            ("-7,5, -5,7", 15, [Point(0, 12), Point(2, 14)]),
            ("1,-1, 0,1,-1,0", 15, [Point(8, 6), Point(7, 8), Point(6, 7)]),
            ("0,0, 1,1", 20, [Point(10, 10), Point(11, 11)]),
            ("2, 2", 5, [Point(4, 4)]),
        ]
        for text, size, points in cases:
            with self.subTest(text=text, size=size):
                placed = place_opening(parse_opening(text), size)
                self.assertEqual(placed, points)
                self.assertEqual(place_opening(parse_opening(format_opening(placed, size)), size), points)

    def test_refused_lines(self):
        for text, size in (("0,0, 1", 15), ("0,0, a,1", 15), ("8,0", 15), ("0,-8", 15), ("0,0, 0,0", 15),
                           ("3,0", 5)):
            with self.subTest(text=text):
                with self.assertRaises(OpeningError):
                    place_opening(parse_opening(text), size)

    def test_decided_or_foul_openings_are_refused_by_rule(self):
        five = "0,0, 0,1, 1,0, 1,1, 2,0, 2,1, 3,0, 3,1, 4,0"
        six = "0,0, 0,1, 1,0, 1,1, 2,0, 2,1, 4,0, 4,1, 5,0, 5,1, 3,0"
        double_three = "-1,0, 5,5, 1,0, 5,6, 0,-1, 6,5, 0,1, 6,6, 0,0"
        cases = [
            (five, Rule.FREESTYLE, True), (five, Rule.RENJU, True),
            (six, Rule.FREESTYLE, True), (six, Rule.EXACT_FIVE, False), (six, Rule.RENJU, True),
            (double_three, Rule.FREESTYLE, False), (double_three, Rule.RENJU, True),
        ]
        for text, rule, refused in cases:
            with self.subTest(text=text, rule=rule.name):
                points = place_opening(parse_opening(text), 15)
                if refused:
                    self.assertRaises(OpeningError, check_opening, points, 15, rule)
                else:
                    check_opening(points, 15, rule)

    def test_file_with_comments_and_the_line_of_a_bad_opening(self):
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"openings-{os.getpid()}.txt")
        with open(path, "w") as f:
            f.write("# made by hand\n\n0,0, 1,0, 1,1   # three stones\n-1,-1\n")
        try:
            self.assertEqual(read_openings(path, 15), [[Point(7, 7), Point(8, 7), Point(8, 8)], [Point(6, 6)]])
            with open(path, "a") as f:
                f.write("9,9\n")
            with self.assertRaisesRegex(OpeningError, ":5:"):
                read_openings(path, 15)
        finally:
            os.remove(path)



class ShippedOpenings(unittest.TestCase):
    """The openings files of tools/openings: enough distinct openings of 3 to
    5 stones, each accepted under its rule (no five, no black stone on a
    renju forbidden point)."""

    FILES = [("freestyle-15.txt", Rule.FREESTYLE), ("freestyle-15-1s.txt", Rule.FREESTYLE),
             ("renju-15.txt", Rule.RENJU)]

    def test_each_file(self):
        for name, rule in self.FILES:
            with self.subTest(name):
                openings = read_openings(os.path.join(TOOLS, "openings", name), 15, rule)
                self.assertGreaterEqual(len(openings), 100)
                self.assertTrue(all(3 <= len(points) <= 5 for points in openings))
                positions = {(frozenset(points[0::2]), frozenset(points[1::2])) for points in openings}
                self.assertEqual(len(positions), len(openings), "an opening is listed twice")


if __name__ == "__main__":
    unittest.main()
