#!/usr/bin/env python3
"""Measures how fast the engine answers: the time from YXSTOP to the answer
over many stopped searches, and the time from a move request to its answer in
self-play at a given turn limit.

usage: tools/answer_times.py [engine] [--stops N] [--moves N] [--turn MS]
"""
import argparse
import statistics
import subprocess
import time


class Engine:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.p.stdout.readline()

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def answer(self):
        self.won = False
        while True:
            line = self.p.stdout.readline().strip()
            self.won = self.won or line == "MESSAGE Here it is!"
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


def move_times(path, count, turn):
    times = []
    while len(times) < count:
        a, b = Engine(path), Engine(path)
        for e in (a, b):
            e.send("START 15")
            e.answer()
            e.send(f"INFO timeout_turn {turn}")
        mover, other = a, b
        sent = time.monotonic()
        mover.send("BEGIN")
        for _ in range(120):
            answer = mover.answer()
            times.append((time.monotonic() - sent) * 1000)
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("engine", nargs="?", default="build/release/pbrain-kestrelon")
    parser.add_argument("--stops", type=int, default=50)
    parser.add_argument("--moves", type=int, default=100)
    parser.add_argument("--turn", type=int, default=1000)
    args = parser.parse_args()
    stops = stop_latencies(args.engine, args.stops)
    print(f"YXSTOP to answer over {len(stops)} stops: median {statistics.median(stops):.1f} ms,"
          f" max {max(stops):.1f} ms")
    moves = move_times(args.engine, args.moves, args.turn)
    print(f"request to answer over {len(moves)} moves at timeout_turn {args.turn}:"
          f" median {statistics.median(moves):.0f} ms, max {max(moves):.0f} ms")


if __name__ == "__main__":
    main()
