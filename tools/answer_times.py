#!/usr/bin/env python3
"""Measures how fast the engine answers: the time from YXSTOP to the answer
over many stopped searches, and the time from a move request to its answer in
self-play (fresh processes for every game, so first moves are among them) at
one or more turn limits. Answers later than the limit are counted.

With --load every core is kept busy by a load generator the tool starts and
stops itself; --idle-and-load measures both ways in one run.

usage: tools/answer_times.py [engine] [--stops N] [--moves N] [--turn MS...]
                             [--threads N] [--load | --idle-and-load] [--info LINE]...

  tools/answer_times.py --stops 0 --moves 1000 --turn 50 300 --idle-and-load
  tools/answer_times.py --info 'INFO search_mode 1' --turn 50 300 --load

--info lines go to every engine after each START (repeatable).
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loadgen import all_cores_busy  # noqa: E402


# Lines every engine gets after each START (--info).
EXTRA_INFO = []


class Engine:
    threads = 1  # INFO thread_num of every engine started (--threads)

    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.p.stdout.readline()
        if Engine.threads != 1:
            self.send(f"INFO thread_num {Engine.threads}")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def answer(self):
        self.won = False
        self.searched = None  # the engine's own Time= of its report, in ms
        while True:
            line = self.p.stdout.readline().strip()
            self.won = self.won or line == "MESSAGE Here it is!"
            if line.startswith("MESSAGE Nodes=") and ", Time=" in line:
                self.searched = int(line.split(", Time=", 1)[1].split("ms", 1)[0])
            if not line.startswith("MESSAGE") and not line.startswith("KVLBEST"):
                return line

    def close(self):
        self.send("YXSTOP")  # END is dropped while thinking: stop first
        time.sleep(0.2)
        self.send("END")
        self.p.wait(10)


def stop_latencies(path, count):
    engine = Engine(path)
    latencies = []
    for i in range(count):
        if i % 40 == 0:
            engine.send("START 20")
            engine.answer()
            for line in EXTRA_INFO:
                engine.send(line)
            moves = set()
        k = len(moves) * 7 + 3
        while divmod(k % 400, 20) in moves:
            k += 1
        y, x = divmod(k % 400, 20)
        engine.send(f"TURN {x},{y}")  # the start-up budget is half an hour
        moves.add((y, x))
        time.sleep(0.05)
        asked = time.monotonic()
        engine.send("YXSTOP")
        answer = engine.answer()
        latencies.append((time.monotonic() - asked) * 1000)
        ax, ay = map(int, answer.split(","))
        moves.add((ay, ax))
    engine.close()
    return latencies


def move_times(path, count, turn, late=None):
    """The answer times; with a list as late, (ms, ply, the engine's own
    search time) of each late answer is added to it, the ply counted from the
    game's first move."""
    times = []
    while len(times) < count:
        a, b = Engine(path), Engine(path)
        for e in (a, b):
            e.send("START 15")
            e.answer()
            e.send(f"INFO timeout_turn {turn}")
            for line in EXTRA_INFO:
                e.send(line)
        mover, other = a, b
        sent = time.monotonic()
        mover.send("BEGIN")
        for ply in range(120):
            answer = mover.answer()
            times.append((time.monotonic() - sent) * 1000)
            if late is not None and times[-1] > turn:
                late.append((round(times[-1]), ply, mover.searched))
            if mover.won:  # a win by fours is under way: the game is decided
                break
            other.send("TURN " + answer)
            sent = time.monotonic()
            mover, other = other, mover
            if len(times) >= count:
                break
        a.close()
        b.close()
    return times


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def measure(args, label):
    if args.stops > 0:
        stops = stop_latencies(args.engine, args.stops)
        print(f"{label}: YXSTOP to answer over {len(stops)} stops:"
              f" median {statistics.median(stops):.1f} ms, p99 {percentile(stops, 0.99):.1f} ms,"
              f" max {max(stops):.1f} ms")
        sys.stdout.flush()
    for turn in args.turn:
        late = []
        moves = move_times(args.engine, args.moves, turn, late)
        print(f"{label}: request to answer over {len(moves)} moves at timeout_turn {turn}:"
              f" median {statistics.median(moves):.1f} ms, p99 {percentile(moves, 0.99):.1f} ms,"
              f" max {max(moves):.1f} ms, after the limit {len(late)}"
              + (f" (ms, ply, search ms: {late[:10]})" if late else ""))
        sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("engine", nargs="?", default="build/release/pbrain-kestrelon")
    parser.add_argument("--stops", type=int, default=50)
    parser.add_argument("--moves", type=int, default=100)
    parser.add_argument("--turn", type=int, nargs="+", default=[1000])
    parser.add_argument("--threads", type=int, default=1, help="INFO thread_num of the engines")
    parser.add_argument("--load", action="store_true", help="keep every core busy meanwhile")
    parser.add_argument("--idle-and-load", action="store_true", help="measure both ways")
    parser.add_argument("--info", action="append", default=[], metavar="LINE",
                        help="a line for every engine after each START, e.g. 'INFO search_mode 1'")
    args = parser.parse_args()
    Engine.threads = args.threads
    EXTRA_INFO.extend(args.info)
    for loaded in ([False, True] if args.idle_and_load else [args.load]):
        with all_cores_busy(loaded) as spinners:
            measure(args, f"{spinners} busy processes" if spinners else "no load")


if __name__ == "__main__":
    main()
