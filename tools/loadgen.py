"""A load generator for the measuring tools: one busy process per core, started
and stopped by the tool that measures, so that no figure "under load" depends
on what else happens to run on the machine.

    with all_cores_busy(enabled):
        ...measure...
"""
import contextlib
import os
import signal
import subprocess
import sys

SPIN = "while True: pass"


@contextlib.contextmanager
def all_cores_busy(enabled=True, processes=None):
    if not enabled:
        yield 0
        return
    count = processes or os.cpu_count() or 1
    spinners = [subprocess.Popen([sys.executable, "-c", SPIN]) for _ in range(count)]
    try:
        yield count
    finally:
        for spinner in spinners:
            spinner.send_signal(signal.SIGKILL)
        for spinner in spinners:
            spinner.wait()
