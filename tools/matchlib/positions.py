"""Reading the shared position files (`case ... end` blocks: a board drawn
with X for black, O for white, . for empty, and the points listed under
it)."""
from dataclasses import dataclass, field

from .board import Board, Point, Stone

_STONES = {"X": Stone.BLACK, "O": Stone.WHITE, ".": Stone.EMPTY}


@dataclass
class Case:
    name: str
    size: int = 15
    rows: list = field(default_factory=list)
    forbidden: dict = field(default_factory=dict)  # Point -> kind text
    allowed: list = field(default_factory=list)
    complete: bool = False

    def board(self):
        board = Board(self.size)
        for y, row in enumerate(self.rows):
            for x, ch in enumerate(row):
                if _STONES[ch] is not Stone.EMPTY:
                    board.put(x, y, _STONES[ch])
        return board


def _point(text):
    x, y = text.split(",")
    return Point(int(x), int(y))


def read_cases(path):
    cases, case, reading_rows = [], None, False
    with open(path) as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            if reading_rows and len(case.rows) < case.size:
                case.rows.append(line)
                continue
            reading_rows = False
            if word == "case":
                case = Case(rest)
            elif word == "size":
                case.size = int(rest)
            elif word == "board":
                reading_rows = True
            elif word == "forbidden":
                point, kind = rest.split()
                case.forbidden[_point(point)] = kind
            elif word == "allowed":
                case.allowed.append(_point(rest))
            elif word == "complete":
                case.complete = rest == "1"
            elif word == "end":
                cases.append(case)
    return cases
