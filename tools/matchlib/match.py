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
from .score import MatchScore, elo_estimate, format_elo, format_pairs
from .swap2 import play_swap2_game


@dataclass(frozen=True)
class ScheduledGame:
    number: int  # from 1
    opening_index: int  # from 0, in the openings file's order; under Swap2, the pair's number
    engine1_first: bool  # engine 1 plays black from the opening, or opens the Swap2


def schedule(opening_count, games):
    """`games` games: opening 0 with engine 1 first, then with engine 2
    first, then opening 1, ...; round again when the openings run out."""
    plan = []
    for n in range(games):
        pair, second_of_pair = divmod(n, 2)
        plan.append(ScheduledGame(n + 1, pair % opening_count, second_of_pair == 0))
    return plan


def points_of(record, name):
    """The points of the engine called `name` from one game: 1, 1/2 or 0."""
    if record.winner is Stone.EMPTY:
        return 0.5
    winner = record.black_name if record.winner is Stone.BLACK else record.white_name
    return 1 if winner == name else 0


def describe(game, record, opening_label):
    if record.winner is Stone.EMPTY:
        result = "draw"
    else:
        winner = record.black_name if record.winner is Stone.BLACK else record.white_name
        colour = "black" if record.winner is Stone.BLACK else "white"
        result = f"{winner} ({colour}) wins by {record.ending.value}"
        if record.ending is not Ending.FIVE:
            result += f": {record.detail}"
    return (f"game {game.number}: {opening_label}, black {record.black_name}, white "
            f"{record.white_name}: {result}, {len(record.moves)} stones")


class MatchRunner:
    """Plays the games of a match. With `openings` None every game opens by
    Swap2, engine 1 and engine 2 taking turns as its first player."""

    def __init__(self, engine1, engine2, openings, settings, records_dir, concurrency=1, out=print):
        if engine1.name == engine2.name:
            raise ValueError("the two engines need different names")
        self.engines = (engine1, engine2)
        self.openings = openings
        self.settings = settings
        self.records_dir = records_dir
        self.concurrency = max(1, concurrency)
        self.out = out
        self.score = MatchScore()
        self.endings = {}
        self.records = {}  # game number -> GameRecord
        self.points = {}  # game number -> engine 1's points
        self.lock = threading.Lock()

    def _play(self, game):
        first, second = self.engines if game.engine1_first else self.engines[::-1]
        if self.openings is None:
            return play_swap2_game(first, second, self.settings), "swap2"
        opening = self.openings[game.opening_index]
        return play_game(first, second, opening, self.settings), f"opening {game.opening_index + 1}"

    def _run_one(self, game):
        record, label = self._play(game)
        write_psq(os.path.join(self.records_dir, f"game-{game.number:04d}.psq"), record)
        name1 = self.engines[0].name
        with self.lock:
            self.records[game.number] = record
            self.points[game.number] = points_of(record, name1)
            self.score.add(self.points[game.number], record.black_name == name1)
            self.endings[record.ending.value] = self.endings.get(record.ending.value, 0) + 1
            self.out(describe(game, record, label) + f"   [{name1}: {self.score.total}]")
            if record.ending not in (Ending.FIVE, Ending.FULL_BOARD):
                for direction, line in record.loser_lines:
                    self.out(f"    {direction} {line}")
        return record

    def run(self, games):
        os.makedirs(self.records_dir, exist_ok=True)
        plan = schedule(len(self.openings) if self.openings is not None else games, games)
        with ThreadPoolExecutor(max_workers=self.concurrency) as pool:
            list(pool.map(self._run_one, plan))
        return self.score

    def pair_points(self):
        """Engine 1's points in each complete pair (games 1 and 2, 3 and 4, ...)."""
        return [self.points[n] + self.points[n + 1] for n in sorted(self.points)
                if n % 2 == 1 and n + 1 in self.points]

    def summary(self):
        first, second = (e.name for e in self.engines)
        return "\n".join([
            f"Score of {first} vs {second}: {self.score.total} (wins, losses, draws of {first})",
            f"  {first} as black: {self.score.as_black}   as white: {self.score.as_white}",
            "  " + format_elo(elo_estimate(self.score.total)),
            "  " + format_pairs(self.pair_points()),
            "  endings: " + ", ".join(f"{k} {v}" for k, v in sorted(self.endings.items())),
        ])
