"""One game under a referee: both engines started fresh, the opening laid
down, then move requests in turn until a five, a foul, a time-out, an
illegal answer, a crash or a full board ends it."""
import re
import time
from dataclasses import dataclass, field
from enum import Enum

from .board import Board, Point, Rule, Stone, makes_five
from .engine import EngineGone, EngineProcess, EngineTimeout
from .renju import Forbidden, forbidden_kind

_MOVE = re.compile(r"^\s*(-?\d+)\s*,\s*(-?\d+)\s*$")

# Gomocup's limit, sent as INFO max_memory.
MAX_MEMORY_BYTES = 350 * 1024 * 1024


@dataclass(frozen=True)
class GameSettings:
    size: int = 15
    rule: Rule = Rule.FREESTYLE
    turn_ms: int = 1000  # INFO timeout_turn
    match_ms: int = 0  # INFO timeout_match; 0: no match limit
    tolerance_ms: int = 1000  # how late an answer may come before it loses
    start_timeout_ms: int = 30000  # for the OK to START (table set-up etc.)


class Ending(Enum):
    FIVE = "five"
    FOUL = "foul"
    TURN_TIME = "time-out (turn)"
    MATCH_TIME = "time-out (match)"
    ILLEGAL = "illegal move"
    CRASH = "crash"
    REFUSED = "refused the game"
    FULL_BOARD = "full board"


@dataclass(frozen=True)
class PlayedMove:
    point: Point
    ms: int  # the time the engine took; 0 for the opening's stones


@dataclass
class GameRecord:
    black_name: str
    white_name: str
    size: int
    moves: list = field(default_factory=list)  # PlayedMove, in play order
    winner: Stone = Stone.EMPTY  # EMPTY: a draw
    ending: Ending = Ending.FULL_BOARD
    detail: str = ""  # what the loser did, in words
    loser_lines: list = field(default_factory=list)  # the loser's last lines, for a report


def parse_move(text):
    """The point of a move answer `x,y`, or None when it is not one."""
    m = _MOVE.match(text)
    return Point(int(m.group(1)), int(m.group(2))) if m else None


class _Side:
    def __init__(self, spec, colour):
        self.spec = spec
        self.colour = colour
        self.engine = None
        self.used_ms = 0
        self.asked = False  # has had a move request in this game
        self.log = []


def _lost(record, side, ending, detail):
    record.winner = side.colour.other()
    record.ending = ending
    record.detail = detail
    record.loser_lines = side.log[-12:]
    return record


def _start(side, settings):
    side.engine = EngineProcess(side.spec, side.log)
    side.engine.send(f"START {settings.size}")
    deadline = time.monotonic() + settings.start_timeout_ms / 1000
    reply = side.engine.answer(deadline)
    if reply.upper() != "OK":
        raise EngineGone(f"answered START with {reply!r}")
    for line in (f"INFO timeout_turn {settings.turn_ms}", f"INFO timeout_match {settings.match_ms}",
                 f"INFO max_memory {MAX_MEMORY_BYTES}", "INFO game_type 1", f"INFO rule {int(settings.rule)}"):
        side.engine.send(line)
    for line in side.spec.info_lines:
        side.engine.send(line)


def _request(side, board_moves, settings):
    """Send the move request: BOARD with every stone for an engine's first
    request (BEGIN on an empty board), TURN with the last move after."""
    if settings.match_ms > 0:
        side.engine.send(f"INFO time_left {settings.match_ms - side.used_ms}")
    if side.asked:
        side.engine.send(f"TURN {board_moves[-1].point}")
    elif not board_moves:
        side.engine.send("BEGIN")
    else:
        side.engine.send("BOARD")
        for i, move in enumerate(board_moves):
            colour = Stone.BLACK if i % 2 == 0 else Stone.WHITE
            side.engine.send(f"{move.point},{1 if colour is side.colour else 2}")
        side.engine.send("DONE")
    side.asked = True


def _deadline_ms(side, settings):
    limit = settings.turn_ms
    if settings.match_ms > 0:
        limit = min(limit, settings.match_ms - side.used_ms)
    return max(limit, 0) + settings.tolerance_ms


def _judge_move(board, side, point, elapsed_ms, settings):
    """None when the move stands, else (ending, detail)."""
    if elapsed_ms > settings.turn_ms + settings.tolerance_ms:
        return Ending.TURN_TIME, f"took {elapsed_ms} ms"
    if settings.match_ms > 0 and side.used_ms + elapsed_ms > settings.match_ms + settings.tolerance_ms:
        return Ending.MATCH_TIME, f"used {side.used_ms + elapsed_ms} ms of {settings.match_ms}"
    if not board.on_board(point.x, point.y):
        return Ending.ILLEGAL, f"{point} is off the board"
    if board.at(point.x, point.y) is not Stone.EMPTY:
        return Ending.ILLEGAL, f"{point} is occupied"
    return None


def play_game(black_spec, white_spec, opening, settings):
    """Plays one game; `opening` holds the first stones in play order
    (black, white, black, ...). Returns its GameRecord."""
    sides = {Stone.BLACK: _Side(black_spec, Stone.BLACK), Stone.WHITE: _Side(white_spec, Stone.WHITE)}
    record = GameRecord(black_spec.name, white_spec.name, settings.size)
    board = Board(settings.size)
    for i, point in enumerate(opening):
        board.put(point.x, point.y, Stone.BLACK if i % 2 == 0 else Stone.WHITE)
        record.moves.append(PlayedMove(point, 0))
    try:
        for side in sides.values():
            try:
                _start(side, settings)
            except (EngineGone, EngineTimeout) as error:
                return _lost(record, side, Ending.REFUSED, str(error) or "no OK to START in time")
        to_move = Stone.BLACK if len(opening) % 2 == 0 else Stone.WHITE
        while not board.full():
            side = sides[to_move]
            outcome = _play_one(board, record, side, settings)
            if outcome is not None:
                return outcome
            to_move = to_move.other()
        record.winner = Stone.EMPTY
        record.ending = Ending.FULL_BOARD
        return record
    finally:
        for side in sides.values():
            if side.engine is not None:
                side.engine.close()


def _play_one(board, record, side, settings):
    """Asks `side` for a move and plays it; the finished record when the
    game ends, else None."""
    try:
        _request(side, record.moves, settings)
        started = time.monotonic()
        answer = side.engine.answer(started + _deadline_ms(side, settings) / 1000)
    except EngineTimeout:
        return _lost(record, side, Ending.TURN_TIME, "no answer in time")
    except EngineGone as error:
        return _lost(record, side, Ending.CRASH, str(error))
    elapsed_ms = round((time.monotonic() - started) * 1000)
    point = parse_move(answer)
    if point is None:
        return _lost(record, side, Ending.ILLEGAL, f"answered {answer!r}")
    verdict = _judge_move(board, side, point, elapsed_ms, settings)
    if verdict is not None:
        return _lost(record, side, *verdict)
    side.used_ms += elapsed_ms
    record.moves.append(PlayedMove(point, elapsed_ms))
    if settings.rule is Rule.RENJU and side.colour is Stone.BLACK:
        kind = forbidden_kind(board, point.x, point.y)
        if kind is not Forbidden.NONE:
            board.put(point.x, point.y, side.colour)
            return _lost(record, side, Ending.FOUL, f"{point} is forbidden ({kind.name.lower().replace('_', ' ')})")
    board.put(point.x, point.y, side.colour)
    if makes_five(board, point.x, point.y, side.colour, settings.rule):
        record.winner = side.colour
        record.ending = Ending.FIVE
        return record
    return None
