"""The board a referee keeps: stones by colour, the four line directions and
the length of a line of one colour through a point."""
from dataclasses import dataclass
from enum import IntEnum


class Stone(IntEnum):
    EMPTY = 0
    BLACK = 1  # the first player
    WHITE = 2

    def other(self):
        return Stone.WHITE if self is Stone.BLACK else Stone.BLACK


class Rule(IntEnum):
    """The rule as Gomocup's INFO rule gives it."""
    FREESTYLE = 0  # five or more wins, for both sides
    EXACT_FIVE = 1  # exactly five wins, for both sides
    RENJU = 4  # black: exactly five, forbidden points; white: five or more


# The four lines through a point: across, down, and the two diagonals.
DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))


@dataclass(frozen=True)
class Point:
    """A board point in the protocol's coordinates: column x and row y,
    both from 0 at the top left."""
    x: int
    y: int

    def __str__(self):
        return f"{self.x},{self.y}"


class Board:
    def __init__(self, size):
        self.size = size
        self.cells = [[Stone.EMPTY] * size for _ in range(size)]
        self.stones = 0

    def on_board(self, x, y):
        return 0 <= x < self.size and 0 <= y < self.size

    def at(self, x, y):
        """The stone at (x, y); None off the board."""
        if not self.on_board(x, y):
            return None
        return self.cells[y][x]

    def put(self, x, y, stone):
        assert self.cells[y][x] is Stone.EMPTY
        self.cells[y][x] = stone
        self.stones += 1

    def clear(self, x, y):
        assert self.cells[y][x] is not Stone.EMPTY
        self.cells[y][x] = Stone.EMPTY
        self.stones -= 1

    def full(self):
        return self.stones == self.size * self.size

    def run_through(self, x, y, dx, dy, stone):
        """(back, forward): how many cells of `stone` follow (x, y) in the
        direction -d and +d, not counting (x, y) itself."""
        counts = []
        for sign in (-1, 1):
            n = 0
            while self.at(x + sign * (n + 1) * dx, y + sign * (n + 1) * dy) is stone:
                n += 1
            counts.append(n)
        return counts[0], counts[1]

    def line_length(self, x, y, dx, dy, stone):
        """The length of the unbroken line of `stone` through (x, y), which
        holds or is taken to hold `stone`."""
        back, forward = self.run_through(x, y, dx, dy, stone)
        return back + 1 + forward


def line_lengths(board, x, y, stone):
    return [board.line_length(x, y, dx, dy, stone) for dx, dy in DIRECTIONS]


def makes_five(board, x, y, stone, rule):
    """Whether `stone` at (x, y) (placed or not) completes a winning line
    under `rule`: five or more in free-style; exactly five under exact five;
    in renju exactly five for black, five or more for white."""
    lengths = line_lengths(board, x, y, stone)
    overline_wins = rule is Rule.FREESTYLE or (rule is Rule.RENJU and stone is Stone.WHITE)
    if overline_wins:
        return any(n >= 5 for n in lengths)
    return any(n == 5 for n in lengths)
