"""Shared by the referee's tests: the path to tools/ and fake engines."""
import os
import shlex
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
TOOLS = os.path.join(REPO, "tools")
TEST_DATA = os.path.join(REPO, "tests", "data")
sys.path.insert(0, TOOLS)

from matchlib.engine import EngineConfig  # noqa: E402

FAKE_ENGINE = os.path.join(HERE, "fake_engine.py")


def fake(name, log=None, **options):
    """An EngineConfig for the fake engine; options become its flags
    (moves='0,0 1,0' becomes --moves '0,0 1,0')."""
    words = [sys.executable, FAKE_ENGINE]
    if log:
        words += ["--log", log]
    for key, value in options.items():
        words += ["--" + key.replace("_", "-"), str(value)]
    return EngineConfig(" ".join(shlex.quote(w) for w in words), name)


def read_log(path):
    with open(path) as f:
        return [line.rstrip("\n") for line in f]
