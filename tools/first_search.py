#!/usr/bin/env python3
"""How strong a fresh engine's first move is: the nodes its first search
reaches against those of a warm search of the same position in the same
process (RESTART and the same BOARD again).

Each of N fresh processes gets START 15, INFO timeout_turn 300, INFO
timeout_match 0 and a BOARD of six stones, then RESTART and the same BOARD.
Two schedules:

  running    the engine is left running; every line is written at once, as a
             manager that does not wait would.
  suspended  as the Gomocup referee does: after START's OK and the INFO lines
             the process is stopped (SIGSTOP) and continued (SIGCONT) only
             when the move request is written, and stopped again after each
             answer. Work the engine hands to a background thread at start-up
             cannot run ahead under this schedule.

With --load every core is kept busy by a load generator the tool starts and
stops itself; with --small-pages the engine runs with transparent huge pages
switched off for it (prctl PR_SET_THP_DISABLE, inherited by the engine).
Also reported: the time from writing START to reading its OK.

usage: tools/first_search.py [engine] [-n N] [--load] [--only running|suspended]
                             [--pause SECONDS] [--small-pages]
"""
import argparse
import ctypes
import os
import select
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loadgen import all_cores_busy  # noqa: E402

STONES = ["7,7,1", "8,8,2", "8,7,1", "6,7,2", "9,6,1", "7,8,2"]
REPLY_TIMEOUT = 30.0


PR_SET_THP_DISABLE = 41
small_pages = False


def without_huge_pages():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0)


class Engine:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  preexec_fn=without_huge_pages if small_pages else None)
        self.pending = b""

    def send(self, *lines):
        self.p.stdin.write(b"".join(line.encode() + b"\n" for line in lines))
        self.p.stdin.flush()

    def line(self):
        deadline = time.monotonic() + REPLY_TIMEOUT
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                raise RuntimeError("no answer from the engine")
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the engine closed its output")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode().strip()

    def answer(self):
        """The next line that is not a message, and the nodes reported before it."""
        nodes = None
        while True:
            line = self.line()
            if line.startswith("MESSAGE Nodes="):
                nodes = int(line.split("=", 1)[1].split(",", 1)[0])
            elif not line.startswith("MESSAGE"):
                return line, nodes

    def suspend(self):
        self.p.send_signal(signal.SIGSTOP)

    def resume(self):
        self.p.send_signal(signal.SIGCONT)

    def close(self):
        self.resume()
        self.send("END")
        self.p.wait(30)


def board():
    return ["BOARD", *STONES, "DONE"]


def one_process(path, suspended, pause):
    engine = Engine(path)
    setup = ["START 15", "INFO timeout_turn 300", "INFO timeout_match 0"]
    asked = time.monotonic()
    if suspended:
        engine.line()  # ready
        asked = time.monotonic()
        engine.send(setup[0])
        if engine.line() != "OK":
            raise RuntimeError("START was not answered OK")
        start_ms = (time.monotonic() - asked) * 1000
        engine.send(*setup[1:])
        engine.suspend()
        time.sleep(pause)
        engine.resume()
        engine.send(*board())
        first, first_nodes = engine.answer()
        engine.suspend()
        time.sleep(pause)
        engine.resume()
        engine.send("RESTART")
        engine.line()
        engine.send(*board())
    else:
        engine.send(*setup, *board())
        engine.line()  # ready
        engine.line()  # OK
        start_ms = (time.monotonic() - asked) * 1000
        first, first_nodes = engine.answer()
        engine.send("RESTART", *board())
        engine.line()  # OK
    warm, warm_nodes = engine.answer()
    engine.close()
    return first_nodes or 0, warm_nodes or 1, first, warm, start_ms


def report(label, results):
    ratios = sorted(r[0] / r[1] for r in results)
    firsts = [r[0] for r in results]
    warms = [r[1] for r in results]
    below = sum(r < 0.5 for r in ratios)
    differ = sum(r[2] != r[3] for r in results)
    starts = [r[4] for r in results]
    print(f"{label}: {len(results)} processes; first/warm nodes median {statistics.median(ratios):.2f},"
          f" min {ratios[0]:.2f}, below 0.5: {below}; first search median"
          f" {statistics.median(firsts):.0f} nodes, warm median {statistics.median(warms):.0f};"
          f" first move differs from the warm one in {differ}; START to OK median"
          f" {statistics.median(starts):.0f} ms, max {max(starts):.0f} ms")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("engine", nargs="?", default="build/release/pbrain-kestrelon")
    parser.add_argument("-n", type=int, default=20)
    parser.add_argument("--load", action="store_true", help="keep every core busy meanwhile")
    parser.add_argument("--only", choices=("running", "suspended"))
    parser.add_argument("--pause", type=float, default=0.2,
                        help="seconds the process stays suspended before a request")
    parser.add_argument("--small-pages", action="store_true",
                        help="transparent huge pages off for the engine")
    args = parser.parse_args()
    global small_pages
    small_pages = args.small_pages
    schedules = [args.only] if args.only else ["running", "suspended"]
    with all_cores_busy(args.load) as spinners:
        load = f", {spinners} busy processes" if spinners else ", no load"
        load += ", small pages" if small_pages else ""
        for schedule in schedules:
            results = [one_process(args.engine, schedule == "suspended", args.pause)
                       for _ in range(args.n)]
            report(schedule + load, results)


if __name__ == "__main__":
    main()
