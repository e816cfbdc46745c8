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


class Side:
    """One engine in one game: its process, colour and clock."""

    def __init__(self, config, colour):
        self.config = config
        self.colour = colour
        self.engine = None
        self.used_ms = 0
        self.asked = False  # has had a move request (BOARD, BEGIN or TURN)
        self.log = []  # ('>' sent | '<' read, line), for the report of a loss


class Loss(Exception):
    """`side` loses the game; `move`, when given, is the losing move itself
    (a foul), which the record keeps."""

    def __init__(self, side, ending, detail, move=None):
        super().__init__(detail)
        self.side, self.ending, self.detail, self.move = side, ending, detail, move


def _finish_lost(record, loss):
    if loss.move is not None:
        record.moves.append(loss.move)
    record.winner = loss.side.colour.other()
    record.ending = loss.ending
    record.detail = loss.detail
    record.loser_lines = loss.side.log[-12:]
    return record


def _start(side, settings):
    try:
        side.engine = EngineProcess(side.config, side.log)
        side.engine.send(f"START {settings.size}")
        reply = side.engine.answer(time.monotonic() + settings.start_timeout_ms / 1000)
    except EngineTimeout:
        raise Loss(side, Ending.REFUSED, "no OK to START in time") from None
    except EngineGone as error:
        raise Loss(side, Ending.REFUSED, str(error)) from None
    if reply.upper() != "OK":
        raise Loss(side, Ending.REFUSED, f"answered START with {reply!r}")
    for line in (f"INFO timeout_turn {settings.turn_ms}", f"INFO timeout_match {settings.match_ms}",
                 f"INFO max_memory {MAX_MEMORY_BYTES}", "INFO game_type 1", f"INFO rule {int(settings.rule)}"):
        side.engine.send(line)
    for line in side.config.info_lines:
        side.engine.send(line)


def timed_answer(side, settings, request_lines):
    """Sends INFO time_left (under a match limit) and the request, reads the
    answer line and charges its time to `side`. Returns (answer, ms); a
    Loss when the answer is late, or never comes."""
    try:
        if settings.match_ms > 0:
            side.engine.send(f"INFO time_left {settings.match_ms - side.used_ms}")
        started = time.monotonic()
        for line in request_lines:
            side.engine.send(line)
        answer = side.engine.answer(started + _allowed_ms(side, settings) / 1000)
    except EngineTimeout:
        if settings.match_ms > 0 and settings.match_ms - side.used_ms < settings.turn_ms:
            raise Loss(side, Ending.MATCH_TIME, "no answer within the match time left") from None
        raise Loss(side, Ending.TURN_TIME, "no answer in time") from None
    except EngineGone as error:
        raise Loss(side, Ending.CRASH, str(error)) from None
    elapsed_ms = round((time.monotonic() - started) * 1000)
    if elapsed_ms > settings.turn_ms + settings.tolerance_ms:
        raise Loss(side, Ending.TURN_TIME, f"took {elapsed_ms} ms")
    side.used_ms += elapsed_ms
    if settings.match_ms > 0 and side.used_ms > settings.match_ms + settings.tolerance_ms:
        raise Loss(side, Ending.MATCH_TIME, f"used {side.used_ms} ms of {settings.match_ms}")
    return answer, elapsed_ms


def _allowed_ms(side, settings):
    """How long the referee waits: the turn limit, or the match time left
    when less, and the tolerance beyond."""
    limit = settings.turn_ms
    if settings.match_ms > 0:
        limit = min(limit, settings.match_ms - side.used_ms)
    return max(limit, 0) + settings.tolerance_ms


def place_stone(board, side, point, colour, ms, rule):
    """Checks and plays one stone of `side` in `colour`: a Loss when it is
    off the board, on a stone, or a renju foul by black. Returns the
    PlayedMove."""
    if not board.on_board(point.x, point.y):
        raise Loss(side, Ending.ILLEGAL, f"{point} is off the board")
    if board.at(point.x, point.y) is not Stone.EMPTY:
        raise Loss(side, Ending.ILLEGAL, f"{point} is occupied")
    move = PlayedMove(point, ms)
    if rule is Rule.RENJU and colour is Stone.BLACK:
        kind = forbidden_kind(board, point.x, point.y)
        if kind is not Forbidden.NONE:
            board.put(point.x, point.y, colour)
            raise Loss(side, Ending.FOUL, f"{point} is forbidden ({kind.name.lower().replace('_', ' ')})", move)
    board.put(point.x, point.y, colour)
    return move


def colour_to_move(record):
    return Stone.BLACK if len(record.moves) % 2 == 0 else Stone.WHITE


def board_request(side, moves):
    """The lines of a move request: BOARD with every stone for an engine's
    first request (BEGIN on an empty board), TURN with the last move after."""
    if side.asked:
        return [f"TURN {moves[-1].point}"]
    side.asked = True
    if not moves:
        return ["BEGIN"]
    lines = ["BOARD"]
    for i, move in enumerate(moves):
        colour = Stone.BLACK if i % 2 == 0 else Stone.WHITE
        lines.append(f"{move.point},{1 if colour is side.colour else 2}")
    return lines + ["DONE"]


def play_game(black_config, white_config, opening, settings):
    """Plays one game from a fixed opening; `opening` holds the first stones
    in play order (black, white, black, ...). Returns its GameRecord."""

    def lay_down(board, record, sides, settings):
        for i, point in enumerate(opening):
            board.put(point.x, point.y, Stone.BLACK if i % 2 == 0 else Stone.WHITE)
            record.moves.append(PlayedMove(point, 0))

    return run_game(black_config, white_config, settings, lay_down)


def run_game(first_config, second_config, settings, opening_stage):
    """Starts both engines (the first as black, the second as white), lets
    `opening_stage(board, record, sides, settings)` put the first stones
    down, then plays the game out. The stage may swap the colours in
    `sides` (a dict by colour), and raises a Loss when an engine loses in
    it."""
    sides = {Stone.BLACK: Side(first_config, Stone.BLACK), Stone.WHITE: Side(second_config, Stone.WHITE)}
    record = GameRecord(first_config.name, second_config.name, settings.size)
    board = Board(settings.size)
    try:
        for side in sides.values():
            _start(side, settings)
        opening_stage(board, record, sides, settings)
        record.black_name = sides[Stone.BLACK].config.name
        record.white_name = sides[Stone.WHITE].config.name
        while not board.full():
            if _play_one(board, record, sides[colour_to_move(record)], settings):
                return record
        record.winner = Stone.EMPTY
        record.ending = Ending.FULL_BOARD
        return record
    except Loss as loss:
        record.black_name = sides[Stone.BLACK].config.name
        record.white_name = sides[Stone.WHITE].config.name
        return _finish_lost(record, loss)
    finally:
        for side in sides.values():
            if side.engine is not None:
                side.engine.close()


def _play_one(board, record, side, settings):
    """Asks `side` for a move and plays it; True when it wins the game."""
    answer, ms = timed_answer(side, settings, board_request(side, record.moves))
    point = parse_move(answer)
    if point is None:
        raise Loss(side, Ending.ILLEGAL, f"answered {answer!r}")
    record.moves.append(place_stone(board, side, point, side.colour, ms, settings.rule))
    if makes_five(board, point.x, point.y, side.colour, settings.rule):
        record.winner = side.colour
        record.ending = Ending.FIVE
        return True
    return False
