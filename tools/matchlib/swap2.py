"""The Swap2 opening, played through SWAP2BOARD as Gomocup's referee plays
it. The first player (A) places three stones (black, white, black); the
second (B) then takes black (`SWAP`), or stays white and plays the 4th
stone (`x,y`), or places the 4th and 5th stones (`x4,y4 x5,y5`) and lets A
choose: take black (`SWAP`), or play the 6th stone as white (`x,y`).

Each question is `SWAP2BOARD`, the stones so far as `x,y` lines in play
order, then `DONE`; the answer is one line, within the turn and match limits
as every move request. Then the game goes on with BOARD as usual."""
import re

from .board import Stone
from .game import Ending, Loss, parse_move, place_stone, run_game, timed_answer

_SWAP = "SWAP"


def _ask(side, moves, settings):
    lines = ["SWAP2BOARD"] + [str(m.point) for m in moves] + ["DONE"]
    return timed_answer(side, settings, lines)


def _points(side, answer, count):
    """The `count` points of an answer like `x1,y1 x2,y2`; a Loss when the
    answer is not exactly that."""
    words = re.split(r"\s+", answer.strip())
    points = [parse_move(w) for w in words]
    if len(words) != count or any(p is None for p in points):
        raise Loss(side, Ending.ILLEGAL, f"answered SWAP2BOARD with {answer!r}")
    return points


def _shape(answer):
    """'swap', or the number of points the answer names."""
    text = answer.strip()
    if text.upper() == _SWAP:
        return "swap"
    return len(re.split(r"\s+", text))


def _play_stones(board, record, side, points, ms, settings):
    """Lays `points` down in play order; the answer's time is charged to its
    last stone."""
    for i, point in enumerate(points):
        colour = Stone.BLACK if len(record.moves) % 2 == 0 else Stone.WHITE
        stone_ms = ms if i == len(points) - 1 else 0
        record.moves.append(place_stone(board, side, point, colour, stone_ms, settings.rule))


def swap2_stage(board, record, sides, settings):
    """Plays the opening; `sides` enters with A as black and B as white and
    leaves with the colours the players chose."""
    a, b = sides[Stone.BLACK], sides[Stone.WHITE]
    answer, ms = _ask(a, record.moves, settings)
    _play_stones(board, record, a, _points(a, answer, 3), ms, settings)

    answer, ms = _ask(b, record.moves, settings)
    shape = _shape(answer)
    if shape == "swap":
        black, white = b, a
    elif shape == 1:
        _play_stones(board, record, b, _points(b, answer, 1), ms, settings)
        black, white = a, b
    else:
        _play_stones(board, record, b, _points(b, answer, 2), ms, settings)
        answer, ms = _ask(a, record.moves, settings)
        if _shape(answer) == "swap":
            black, white = a, b
        else:
            _play_stones(board, record, a, _points(a, answer, 1), ms, settings)
            black, white = b, a
    black.colour, white.colour = Stone.BLACK, Stone.WHITE
    sides[Stone.BLACK], sides[Stone.WHITE] = black, white


def play_swap2_game(first_config, second_config, settings):
    """One game opened by Swap2, `first_config` placing the first three
    stones."""
    return run_game(first_config, second_config, settings, swap2_stage)
