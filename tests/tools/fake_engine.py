#!/usr/bin/env python3
"""A tiny pbrain engine for the referee's tests: it plays a scripted list of
moves (then the first empty point, row by row), answers SWAP2BOARD from its
options, can misbehave at a chosen move request, and logs every line it
reads to a file so a test can check what the referee sent.

  fake_engine.py --moves '0,0 1,0' --fault occupied --fault-at 2 --log FILE
"""
import argparse
import sys
import time

FAULTS = ("none", "sleep", "occupied", "offboard", "garbage", "crash", "silent-start", "refuse-start")


def parse_arguments():
    p = argparse.ArgumentParser()
    p.add_argument("--moves", default="", help="moves x,y to play in order")
    p.add_argument("--fault", choices=FAULTS, default="none")
    p.add_argument("--fault-at", type=int, default=1, help="the move request (from 1) that misbehaves")
    p.add_argument("--sleep-ms", type=int, default=0, help="time taken by every move (the sleep fault: 30 s)")
    p.add_argument("--swap2-open", default="", help="answer to SWAP2BOARD with no stones")
    p.add_argument("--swap2-three", default="", help="answer to SWAP2BOARD with three stones")
    p.add_argument("--swap2-five", default="", help="answer to SWAP2BOARD with five stones")
    p.add_argument("--log", help="file that receives every line read")
    return p.parse_args()


class Fake:
    def __init__(self, args):
        self.args = args
        self.script = [m for m in args.moves.split() if m]
        self.size = 0
        self.stones = set()
        self.last = None
        self.requests = 0
        self.log = open(args.log, "a") if args.log else None

    def read(self):
        line = sys.stdin.readline()
        if not line:
            sys.exit(0)
        line = line.strip()
        if self.log:
            self.log.write(line + "\n")
            self.log.flush()
        return line

    def say(self, text):
        sys.stdout.write(text + "\n")
        sys.stdout.flush()

    def play(self, text):
        x, y = (int(v) for v in text.split(","))
        self.stones.add((x, y))

    def answer_move(self):
        self.requests += 1
        fault = self.args.fault if self.requests == self.args.fault_at else "none"
        self.say("MESSAGE thinking")  # the referee must skip it
        if fault == "crash":
            sys.exit(3)
        time.sleep((30000 if fault == "sleep" else self.args.sleep_ms) / 1000)
        if fault == "occupied":
            self.say(f"{self.last[0]},{self.last[1]}")
            return
        if fault == "offboard":
            self.say(f"{self.size},0")
            return
        if fault == "garbage":
            self.say("I resign")
            return
        move = self.script.pop(0) if self.script else self.first_empty()
        self.play(move)
        self.say(move)

    def first_empty(self):
        for y in range(self.size):
            for x in range(self.size):
                if (x, y) not in self.stones:
                    return f"{x},{y}"
        return "0,0"

    def read_stones(self):
        stones = []
        while True:
            line = self.read()
            if line.upper().startswith("D"):
                return stones
            stones.append(line)

    def run(self):
        self.say("MESSAGE fake engine ready")
        while True:
            line = self.read()
            word, _, rest = line.partition(" ")
            word = word.upper()
            if word == "START":
                self.size = int(rest)
                if self.args.fault == "refuse-start":
                    self.say("ERROR unsupported size")
                elif self.args.fault != "silent-start":
                    self.say("OK")
            elif word == "BEGIN":
                self.answer_move()
            elif word == "TURN":
                self.play(rest)
                self.last = tuple(int(v) for v in rest.split(","))
                self.answer_move()
            elif word == "BOARD":
                for stone in self.read_stones():
                    x, y, _ = stone.split(",")
                    self.play(f"{x},{y}")
                    self.last = (int(x), int(y))
                self.answer_move()
            elif word == "SWAP2BOARD":
                stones = self.read_stones()
                reply = {0: self.args.swap2_open, 3: self.args.swap2_three, 5: self.args.swap2_five}.get(len(stones))
                self.say(reply or "ERROR no answer for this stage")
            elif word == "END":
                return


if __name__ == "__main__":
    Fake(parse_arguments()).run()
