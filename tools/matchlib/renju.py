"""Renju's forbidden points for black: a double three, a double four or an
overline is a foul; a move that makes exactly five is never one.

Written from the rules themselves, line by line, so that the referee does
not judge an engine with the engine's own code:
- a four is a line through the new stone that one more black stone turns
  into exactly five; two five points of one line count as two fours unless
  they are the two ends of one straight four (.XXXX.);
- a three is a line through the new stone that one more black stone turns
  into a straight four: four in a row with both ends empty and each end
  making exactly five; the three is real only if some such completing point
  is itself allowed to black (judged recursively, with the new stone on the
  board) and does not make a five already: such a point wins by the five of
  another line, so the three adds no threat of its own (this arises only
  when black leaves a four of its own unplayed, and agrees with the engine's
  YXSHOWFORBID, which tools/forbid-crosscheck compares);
- black wins with exactly five, so a five decides before any foul.
"""
from enum import Enum

from .board import DIRECTIONS, Stone

BLACK = Stone.BLACK


class Forbidden(Enum):
    NONE = "none"
    DOUBLE_THREE = "33"
    DOUBLE_FOUR = "44"
    OVERLINE = "6"


def _black_length(board, x, y, dx, dy):
    return board.line_length(x, y, dx, dy, BLACK)


def _makes_exact_five(board, x, y):
    """With black at (x, y): exactly five in some line through it."""
    return any(_black_length(board, x, y, dx, dy) == 5 for dx, dy in DIRECTIONS)


def _five_points(board, x, y, dx, dy):
    """Offsets t (along d from (x, y), which holds black) of the empty points
    where a black stone makes exactly five in this line together with
    (x, y)."""
    points = []
    for t in range(-4, 5):
        qx, qy = x + t * dx, y + t * dy
        if t == 0 or board.at(qx, qy) is not Stone.EMPTY:
            continue
        back, forward = board.run_through(qx, qy, dx, dy, BLACK)
        reaches = -back <= -t <= forward  # (x, y) lies on the new line
        if reaches and back + 1 + forward == 5:
            points.append(t)
    return points


def four_count(board, x, y, dx, dy):
    """Fours in one line through the black stone at (x, y): its five points,
    the two ends of a straight four taken as one."""
    points = _five_points(board, x, y, dx, dy)
    fours = len(points)
    for a in points:
        if a + 5 in points:
            fours -= 1  # .XXXX.: both ends lie on one four
    return fours


def _is_straight_four(board, x, y, dx, dy):
    """With black at (x, y): four black in a row through it, both ends empty
    and each end making exactly five."""
    back, forward = board.run_through(x, y, dx, dy, BLACK)
    if back + 1 + forward != 4:
        return False
    for end in (-(back + 1), forward + 1):
        beyond = end + (1 if end > 0 else -1)
        if board.at(x + end * dx, y + end * dy) is not Stone.EMPTY:
            return False
        if board.at(x + beyond * dx, y + beyond * dy) is BLACK:
            return False  # that end would make six
    return True


def _is_real_three(board, x, y, dx, dy):
    """Some allowed empty point of this line makes a straight four through
    the black stone at (x, y)."""
    for t in range(-4, 5):
        qx, qy = x + t * dx, y + t * dy
        if t == 0 or board.at(qx, qy) is not Stone.EMPTY:
            continue
        board.put(qx, qy, BLACK)
        back, forward = board.run_through(x, y, dx, dy, BLACK)
        joined = -back <= t <= forward  # the new stone extends this line
        straight = joined and _is_straight_four(board, x, y, dx, dy)
        five_elsewhere = straight and _makes_exact_five(board, qx, qy)
        board.clear(qx, qy)
        if straight and not five_elsewhere and forbidden_kind(board, qx, qy) is Forbidden.NONE:
            return True
    return False


def forbidden_kind(board, x, y):
    """Why black may not play the empty point (x, y), or Forbidden.NONE."""
    if board.at(x, y) is not Stone.EMPTY:
        return Forbidden.NONE
    board.put(x, y, BLACK)
    try:
        return _judge_placed(board, x, y)
    finally:
        board.clear(x, y)


def _judge_placed(board, x, y):
    lengths = [_black_length(board, x, y, dx, dy) for dx, dy in DIRECTIONS]
    if 5 in lengths:
        return Forbidden.NONE
    if sum(four_count(board, x, y, dx, dy) for dx, dy in DIRECTIONS) >= 2:
        return Forbidden.DOUBLE_FOUR
    if any(n >= 6 for n in lengths):
        return Forbidden.OVERLINE
    threes = 0
    for dx, dy in DIRECTIONS:
        if threes < 2 and _is_real_three(board, x, y, dx, dy):
            threes += 1
    if threes >= 2:
        return Forbidden.DOUBLE_THREE
    return Forbidden.NONE
