"""A match: every opening played twice with the colours swapped, games run
in parallel, each one's record written as it ends, the score kept from the
first engine's side."""
import os
import threading
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass

from .board import Stone
from .game import Ending, play_game
from .psq import write_psq
from .score import MatchScore, elo_estimate, format_elo


@dataclass(frozen=True)
class ScheduledGame:
    number: int  # from 1
    opening_index: int  # from 0, in the openings file's order
    first_is_black: bool  # engine 1 plays black (the opening's first stone)


def schedule(opening_count, games):
    """`games` games: opening 0 with engine 1 black, then with engine 2
    black, then opening 1, ...; round again when the openings run out."""
    plan = []
    for n in range(games):
        pair, second_of_pair = divmod(n, 2)
        plan.append(ScheduledGame(n + 1, pair % opening_count, second_of_pair == 0))
    return plan


def points_of_first(record, first_is_black):
    """Engine 1's points from one game: 1, 1/2 or 0."""
    if record.winner is Stone.EMPTY:
        return 0.5
    first_colour = Stone.BLACK if first_is_black else Stone.WHITE
    return 1 if record.winner is first_colour else 0


def describe(game, record):
    if record.winner is Stone.EMPTY:
        result = "draw"
    else:
        winner = record.black_name if record.winner is Stone.BLACK else record.white_name
        colour = "black" if record.winner is Stone.BLACK else "white"
        result = f"{winner} ({colour}) wins by {record.ending.value}"
        if record.ending is not Ending.FIVE:
            result += f": {record.detail}"
    return (f"game {game.number}: opening {game.opening_index + 1}, black {record.black_name}, white "
            f"{record.white_name}: {result}, {len(record.moves)} stones")


class MatchRunner:
    def __init__(self, engine1, engine2, openings, settings, records_dir, concurrency=1, out=print,
                 play=play_game):
        self.engines = (engine1, engine2)
        self.openings = openings
        self.settings = settings
        self.records_dir = records_dir
        self.concurrency = max(1, concurrency)
        self.out = out
        self.play = play
        self.score = MatchScore()
        self.endings = {}
        self.lock = threading.Lock()

    def _run_one(self, game):
        black, white = self.engines if game.first_is_black else self.engines[::-1]
        record = self.play(black, white, self.openings[game.opening_index], self.settings)
        write_psq(os.path.join(self.records_dir, f"game-{game.number:04d}.psq"), record)
        with self.lock:
            self.score.add(points_of_first(record, game.first_is_black), game.first_is_black)
            self.endings[record.ending.value] = self.endings.get(record.ending.value, 0) + 1
            self.out(describe(game, record) + f"   [{self.engines[0].name}: {self.score.total}]")
            if record.ending not in (Ending.FIVE, Ending.FULL_BOARD):
                for direction, line in record.loser_lines:
                    self.out(f"    {direction} {line}")
        return record

    def run(self, games):
        os.makedirs(self.records_dir, exist_ok=True)
        plan = schedule(len(self.openings), games)
        with ThreadPoolExecutor(max_workers=self.concurrency) as pool:
            list(pool.map(self._run_one, plan))
        return self.score

    def summary(self):
        first, second = (e.name for e in self.engines)
        lines = [
            f"Score of {first} vs {second}: {self.score.total} (wins, losses, draws of {first})",
            f"  {first} as black: {self.score.as_black}   as white: {self.score.as_white}",
            "  " + format_elo(elo_estimate(self.score.total)),
            "  endings: " + ", ".join(f"{k} {v}" for k, v in sorted(self.endings.items())),
        ]
        return "\n".join(lines)
