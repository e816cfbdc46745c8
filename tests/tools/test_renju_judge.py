"""The referee's renju judge against forbidden points that another project's
tests assert, and against small positions drawn here."""
import os
import unittest

from referee_support import TEST_DATA
from matchlib.board import Board, Stone
from matchlib.positions import read_cases
from matchlib.renju import Forbidden, forbidden_kind

QUINTET = os.path.join(TEST_DATA, "renju", "quintet-forbidden.txt")
KINDS = {"33": Forbidden.DOUBLE_THREE, "44": Forbidden.DOUBLE_FOUR, "6": Forbidden.OVERLINE}


def draw(rows):
    """A board from rows of X (black), O (white) and . (empty)."""
    board = Board(len(rows))
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != ".":
                board.put(x, y, Stone.BLACK if ch == "X" else Stone.WHITE)
    return board


def snapshot(board):
    return [list(row) for row in board.cells]


class SharedForbiddenPoints(unittest.TestCase):
    def test_every_case_and_the_complete_map(self):
        cases = read_cases(QUINTET)
        self.assertEqual(len(cases), 21)
        judged = 0
        for case in cases:
            board = case.board()
            before = snapshot(board)
            for point, kind in case.forbidden.items():
                with self.subTest(case=case.name, point=str(point)):
                    self.assertIs(forbidden_kind(board, point.x, point.y), KINDS[kind])
                judged += 1
            for point in case.allowed:
                with self.subTest(case=case.name, point=str(point)):
                    self.assertIs(forbidden_kind(board, point.x, point.y), Forbidden.NONE)
                judged += 1
            if case.complete:
                for y in range(case.size):
                    for x in range(case.size):
                        if board.at(x, y) is Stone.EMPTY and all((p.x, p.y) != (x, y) for p in case.forbidden):
                            with self.subTest(case=case.name, point=f"{x},{y}"):
                                self.assertIs(forbidden_kind(board, x, y), Forbidden.NONE)
            self.assertEqual(snapshot(board), before, "the judge must leave the board as it found it")
        self.assertEqual(judged, 25)


# (what the case shows, rows, point, expected); the point is empty in the rows.
DRAWN = [
    ("open three twice, crossing", [
        ".......",
        "...X...",
        "...X...",
        ".XX....",
        ".......",
        ".......",
        "......."], (3, 3), Forbidden.DOUBLE_THREE),
    ("a three closed by white is no three", [
        "...O...",
        "...X...",
        "...X...",
        ".XX....",
        ".......",
        ".......",
        "......."], (3, 3), Forbidden.NONE),
    ("a split three X.XX beside an open three", [
        ".........",
        ".........",
        "....X....",
        "....X....",
        ".........",
        ".........",
        "......X..",
        ".......X.",
        "........."], (4, 4), Forbidden.DOUBLE_THREE),
    ("four and three is allowed", [
        ".........",
        "....X....",
        "....X....",
        "....X....",
        ".XX......",
        ".........",
        ".........",
        ".........",
        "........."], (4, 4), Forbidden.NONE),
    ("two fours in one line: X.XXX.X with the stone inside", [
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "X.XX..X....",
        "...........",
        "...........",
        "...........",
        "...........",
        "..........."], (4, 5), Forbidden.DOUBLE_FOUR),
    ("XX.XX.XX: two fours in one line", [
        "...........",
        "XX.X..XX...",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "..........."], (4, 1), Forbidden.DOUBLE_FOUR),
    ("six in a row", [
        ".......",
        ".......",
        "XX.XXX.",
        ".......",
        ".......",
        ".......",
        "......."], (2, 2), Forbidden.OVERLINE),
    ("five beats the overline of another line", [
        "..X......",
        "..X......",
        "..X......",
        "XX.XX....",
        "..X......",
        "..X......",
        ".........",
        ".........",
        "........."], (2, 3), Forbidden.NONE),
    ("five beats a double four", [
        "X.........",
        ".X........",
        "..X.......",
        "...X......",
        "..........",
        "....XXX...",
        "....X.....",
        "....X.....",
        "....X.....",
        ".........."], (4, 4), Forbidden.NONE),
    ("a four whose completion makes six is no four", [
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "OXXX..X....",
        "....X......",
        "....X......",
        "....X......",
        "....O......",
        "..........."], (4, 5), Forbidden.NONE),
    ("a three whose only straight-four point makes a five elsewhere adds no threat", [
        ".........",
        "XXXX.....",
        "....X....",
        "..XX.....",
        "....X....",
        ".........",
        "....O....",
        ".........",
        "........."], (4, 3), Forbidden.NONE),
]


class DrawnPositions(unittest.TestCase):
    def test_table(self):
        for what, rows, (x, y), expected in DRAWN:
            with self.subTest(what):
                board = draw(rows)
                self.assertIs(board.at(x, y), Stone.EMPTY)
                self.assertIs(forbidden_kind(board, x, y), expected)

    def test_white_stones_and_occupied_points_are_never_forbidden(self):
        board = draw([".......", "...X...", "...X...", ".XXOX..", ".......", ".......", "......."])
        self.assertIs(forbidden_kind(board, 3, 3), Forbidden.NONE)


if __name__ == "__main__":
    unittest.main()
