"""One engine process driven over the pbrain protocol: commands written as
lines, its output read by a thread into a queue so that every wait has a
deadline."""
import os
import queue
import shlex
import signal
import subprocess
import threading
import time
from dataclasses import dataclass

# Lines an engine may write besides its answers; a referee shows or skips
# them (KVLBESTRESULT and INFO blocks are engine reports for board programs).
INFORMATIONAL = ("MESSAGE", "DEBUG", "ERROR", "UNKNOWN", "SUGGEST", "KVLBESTRESULT", "INFO")


def is_informational(line):
    word = line.split(maxsplit=1)[0].upper() if line.strip() else ""
    return word == "" or word in INFORMATIONAL


@dataclass
class EngineConfig:
    """How to start one engine: a shell-style command line (program and
    arguments), the name written into records, and INFO lines sent to it
    after the referee's own settings."""
    command: str
    name: str
    info_lines: tuple = ()

    def argv(self):
        return shlex.split(self.command)


class EngineGone(Exception):
    """The engine closed its output or could not be started."""


class EngineTimeout(Exception):
    """No awaited line came before the deadline."""


class EngineProcess:
    def __init__(self, config, log=None):
        self.config = config
        self.log = log  # a list that collects ('>'|'<', line) pairs, or None
        self.lines = queue.Queue()
        try:
            self.process = subprocess.Popen(config.argv(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL, text=True, bufsize=1,
                                            start_new_session=True)
        except OSError as error:
            raise EngineGone(f"cannot start {config.command!r}: {error}") from error
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        try:
            for line in self.process.stdout:
                self.lines.put(line.rstrip("\r\n"))
        except (OSError, ValueError):
            pass
        self.lines.put(None)  # end of output

    def send(self, line):
        if self.log is not None:
            self.log.append((">", line))
        try:
            self.process.stdin.write(line + "\n")
            self.process.stdin.flush()
        except (OSError, ValueError) as error:
            raise EngineGone(f"cannot write to the engine: {error}") from error

    def next_line(self, deadline):
        """The next output line, or EngineTimeout at `deadline` (a
        time.monotonic() value), or EngineGone at the end of output."""
        remaining = deadline - time.monotonic()
        try:
            line = self.lines.get(timeout=max(remaining, 0.0))
        except queue.Empty:
            raise EngineTimeout() from None
        if line is None:
            self.lines.put(None)  # every later read sees the end too
            raise EngineGone("the engine closed its output (exited or crashed)")
        if self.log is not None:
            self.log.append(("<", line))
        return line

    def answer(self, deadline):
        """The first line that is not informational."""
        while True:
            line = self.next_line(deadline)
            if not is_informational(line):
                return line.strip()

    def close(self, grace=2.0):
        """YXSTOP and END (a thinking engine drops END), the end of its
        input, then a kill if it has not exited within `grace` seconds."""
        for line in ("YXSTOP", "END"):
            try:
                self.process.stdin.write(line + "\n")
                self.process.stdin.flush()
            except (OSError, ValueError):
                break
        try:
            self.process.stdin.close()
        except (OSError, ValueError):
            pass
        try:
            self.process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            self.kill()
        self.reader.join(timeout=grace)
        if not self.reader.is_alive():
            self.process.stdout.close()

    def kill(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                self.process.kill()
            self.process.wait()
