#!/usr/bin/env python3
"""Figures behind the reliability tests (tests/reliability), for one engine
binary. The tests only assert; this prints what they leave unsaid.

  stops:  move requests cut by YXSTOP after a random delay of 0 to 50 ms, in
          games against a sparring engine at a tiny turn limit; the time from
          the stop to the answer (median, 99th percentile, largest), counted
          over the requests that the stop really interrupted.
  turn:   self-play at timeout_turn 300; the time from writing the request to
          reading the answer (median, 99th percentile, largest).
  match:  the same with a small timeout_match and time_left sent before every
          move, as managers do; also the most match time one side spent in a
          game.

usage: tools/reliability_figures.py [engine] [--stops N] [--moves N]
                                    [--turn MS] [--match MS] [--only SECTION]
"""
import argparse
import os
import random
import select
import statistics
import subprocess
import sys
import time

REPLY_TIMEOUT = 10.0
RULES = (0, 1, 4)


class Engine:
    """One engine process on pipes, its output read line by line with timeouts."""

    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.pending = b""
        self.line()  # the ready line

    def send(self, line):
        self.p.stdin.write(line.encode() + b"\n")
        self.p.stdin.flush()

    def line(self, timeout=REPLY_TIMEOUT):
        """The next line, or None when none is complete within the timeout."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.pending += chunk
        text, self.pending = self.pending.split(b"\n", 1)
        return text.decode(errors="replace")

    def answer(self, timeout=REPLY_TIMEOUT):
        """The next line that is not a MESSAGE or KVLBESTRESULT line."""
        deadline = time.monotonic() + timeout
        while True:
            text = self.line(max(0.0, deadline - time.monotonic()))
            if text is None or not text.startswith(("MESSAGE ", "KVLBESTRESULT ")):
                return text

    def close(self):
        self.send("YXSTOP")  # END is dropped while thinking
        time.sleep(0.05)
        self.send("END")
        try:
            self.p.wait(5)
        except subprocess.TimeoutExpired:
            self.p.kill()


class Board:
    """Which points are taken, and whether a move made five or more in a row."""

    def __init__(self, size):
        self.size = size
        self.moves = []
        self.owner = {}

    def free(self, point):
        x, y = point
        return 0 <= x < self.size and 0 <= y < self.size and point not in self.owner

    def play(self, point):
        colour = len(self.moves) % 2
        self.moves.append(point)
        self.owner[point] = colour
        x, y = point
        for dx, dy in ((1, 0), (0, 1), (1, 1), (1, -1)):
            run = 1
            for sign in (1, -1):
                k = 1
                while self.owner.get((x + sign * k * dx, y + sign * k * dy)) == colour:
                    run += 1
                    k += 1
            if run >= 5:
                return True
        return len(self.moves) == self.size * self.size

    def board_lines(self, side):
        """BOARD body for the engine that plays colour side (its stones are 1)."""
        return ["BOARD"] + [f"{x},{y},{1 if i % 2 == side else 2}"
                            for i, (x, y) in enumerate(self.moves)]


def parse_move(text, board):
    try:
        x, y = (int(v) for v in text.split(","))
    except (AttributeError, ValueError):
        sys.exit(f"not a move: {text!r}")
    if not board.free((x, y)):
        sys.exit(f"not a free point: {text}")
    return (x, y)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def summary(name, values, unit="ms"):
    return (f"{name} over {len(values)}: median {statistics.median(values):.1f} {unit}, "
            f"p99 {percentile(values, 0.99):.1f} {unit}, max {max(values):.1f} {unit}")


def stop_figures(path, count, rng):
    engine, sparring = Engine(path), Engine(path)
    latencies, requests, game = [], 0, 0
    while len(latencies) < count:
        size = 15 if game % 2 == 0 else 20
        for e in (engine, sparring):
            e.send(f"START {size}")
        for e in (engine, sparring):
            e.answer()
            e.send(f"INFO rule {RULES[game % 3]}")
        sparring.send("INFO timeout_turn 110")
        sparring.send("INFO max_node 300")
        board, over = Board(size), False
        engine_first = (game // 2) % 2 == 0
        if not engine_first:
            sparring.send("BEGIN")
            over = board.play(parse_move(sparring.answer(), board))
        for _ in range(40):
            if over or len(latencies) >= count:
                break
            engine.send(f"TURN {board.moves[-1][0]},{board.moves[-1][1]}" if board.moves
                        else "BEGIN")
            early = engine.answer(rng.randint(0, 50) / 1000)
            engine.send("YXSTOP")
            stopped = time.monotonic()
            text = early if early is not None else engine.answer()
            if early is None:
                latencies.append((time.monotonic() - stopped) * 1000)
            requests += 1
            over = board.play(parse_move(text, board))
            if over:
                break
            sparring.send(f"TURN {board.moves[-1][0]},{board.moves[-1][1]}")
            over = board.play(parse_move(sparring.answer(), board))
        game += 1
    engine.close()
    sparring.close()
    print(f"stops: {requests} requests in {game} games, {len(latencies)} interrupted")
    print("  " + summary("YXSTOP to answer", latencies))


def move_figures(path, count, turn, match, rng):
    """Self-play; match None for the turn limit alone."""
    players = [Engine(path), Engine(path)]
    times, spent_most, game = [], 0, 0
    while len(times) < count:
        size = 15 if (game // 3) % 2 == 0 else 20
        for e in players:
            e.send(f"START {size}")
            e.answer()
            e.send(f"INFO rule {RULES[game % 3]}")
            e.send(f"INFO timeout_turn {turn}")
            e.send(f"INFO timeout_match {match if match else 100000000}")
        board, spent, seen = Board(size), [0, 0], [False, False]
        centre = size // 2
        while len(board.moves) < 2:
            p = (centre + rng.randint(-2, 2), centre + rng.randint(-2, 2))
            if board.free(p):
                board.play(p)
        over = False
        while not over:
            side = len(board.moves) % 2
            mover = players[side]
            if match:
                mover.send(f"INFO time_left {match - spent[side]}")
            if not seen[side]:
                for text in board.board_lines(side):
                    mover.send(text)
                request, seen[side] = "DONE", True
            else:
                request = f"TURN {board.moves[-1][0]},{board.moves[-1][1]}"
            asked = time.monotonic()
            mover.send(request)
            text = mover.answer()
            taken = (time.monotonic() - asked) * 1000
            times.append(taken)
            spent[side] += taken
            over = board.play(parse_move(text, board))
        spent_most = max(spent_most, *spent)
        game += 1
    for e in players:
        e.close()
    if match:
        print(f"match: timeout_turn {turn}, timeout_match {match}, time_left before each move,"
              f" {game} games")
        print("  " + summary("request to answer", times))
        print(f"  most match time spent by one side in a game: {spent_most:.0f} ms of {match}")
    else:
        print(f"turn: timeout_turn {turn}, {game} games")
        print("  " + summary("request to answer", times))
    late = [t for t in times if t > turn]
    print(f"  answers later than the turn limit: {len(late)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("engine", nargs="?", default="build/release/pbrain-kestrelon")
    parser.add_argument("--stops", type=int, default=500)
    parser.add_argument("--moves", type=int, default=200)
    parser.add_argument("--turn", type=int, default=300)
    parser.add_argument("--match", type=int, default=3000)
    parser.add_argument("--only", choices=("stops", "turn", "match"))
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    if args.only in (None, "stops"):
        stop_figures(args.engine, args.stops, rng)
    if args.only in (None, "turn"):
        move_figures(args.engine, args.moves, args.turn, None, rng)
    if args.only in (None, "match"):
        move_figures(args.engine, args.moves, args.turn, args.match, rng)


if __name__ == "__main__":
    main()
