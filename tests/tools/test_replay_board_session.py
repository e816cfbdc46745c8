"""tools/replay-board-session: the shared Yixin Board session through the
built engine, and the faults it must report when an engine gets a board's
commands wrong (scripted fake engines), without hanging on a missing reply."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

from referee_support import TEST_DATA, TOOLS

ENGINE = os.environ.get("KESTRELON_BINARY")
REPLAY = os.path.join(TOOLS, "replay-board-session")
SESSION = os.path.join(TEST_DATA, "sessions", "yixin-board-session.txt")

# A fake engine: answers the board's commands, wrong in the ways named on its
# command line (ignore-yxboard: answers every move request with 7,7; silent-nbest:
# never answers YXNBEST; unknown-defend: YXSEARCHDEFEND is UNKNOWN).
FAKE = textwrap.dedent('''
    import sys
    faults = set(sys.argv[1:])
    stones = set()
    def say(text):
        sys.stdout.write(text + "\\n")
        sys.stdout.flush()
    def stone_list():
        listed = []
        for line in sys.stdin:
            if line.strip()[:1].upper() == "D":
                return listed
            parts = line.strip().split(",")
            if len(parts) >= 2:
                listed.append((int(parts[0]), int(parts[1])))
        return listed
    def answer():
        if "ignore-yxboard" in faults:
            return "7,7"
        for y in range(15):
            for x in range(15):
                if (x, y) not in stones:
                    stones.add((x, y))
                    return "%d,%d" % (x, y)
    say("MESSAGE fake is ready.")
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        word = words[0].upper()
        if word == "START":
            stones.clear()
            say("OK")
        elif word == "YXBOARD":
            listed = stone_list()
            if "ignore-yxboard" not in faults:
                stones.clear()
                stones.update(listed)
        elif word == "BOARD":
            stones.clear()
            stones.update(stone_list())
            say(answer())
        elif word == "TURN":
            x, y = words[1].split(",")
            stones.add((int(x), int(y)))
            say(answer())
        elif word == "YXNBEST":
            if "silent-nbest" not in faults:
                say("INFO PV 0")
                say("INFO PV DONE")
                say(answer())
        elif word == "YXSEARCHDEFEND":
            say("UNKNOWN " + words[0] if "unknown-defend" in faults else answer())
        elif word == "YXSHOWFORBID":
            say("FORBID .")
        elif word == "ABOUT":
            say('name="fake"')
        elif word == "END":
            break
        elif word == "INFO" or word == "YXSTOP":
            pass
        else:
            say("UNKNOWN " + words[0])
''')

SMALL_SESSION = textwrap.dedent('''
    # a board's analysis of a few stones
    START 15
    INFO timeout_turn 1000
    start 15
    yxboard
    7,7,1
    6,6,2
    done
    yxnbest 1
    start 15
    yxboard
    7,7,1
    6,6,2
    8,8,1
    done
    yxsearchdefend
    end
''')


class FakeEngines(unittest.TestCase):
    def run_replay(self, *faults, timeout=5):
        with tempfile.TemporaryDirectory() as directory:
            fake = os.path.join(directory, "fake.py")
            session = os.path.join(directory, "session.txt")
            with open(fake, "w") as f:
                f.write(FAKE)
            with open(session, "w") as f:
                f.write(SMALL_SESSION)
            result = subprocess.run(
                [sys.executable, REPLAY, "--session", session, "--timeout", str(timeout),
                 "--think", "0", sys.executable, fake, *faults],
                capture_output=True, text=True, timeout=120)
            return result.returncode, result.stdout

    def test_a_right_engine_passes(self):
        status, output = self.run_replay()
        self.assertEqual(status, 0, output)
        self.assertIn("OK: every command answered", output)

    def test_an_engine_that_ignores_yxboard_is_caught(self):
        status, output = self.run_replay("ignore-yxboard")
        self.assertEqual(status, 1, output)
        self.assertIn("yxnbest 1 answered 7,7, a point of the board's record", output)

    def test_a_missing_reply_is_reported_not_waited_for(self):
        status, output = self.run_replay("silent-nbest", timeout=1)
        self.assertEqual(status, 1, output)
        self.assertIn("yxnbest 1: no reply within 1 s", output)

    def test_unknown_from_the_other_part_is_a_note(self):
        status, output = self.run_replay("unknown-defend")
        self.assertEqual(status, 0, output)
        self.assertIn("YXSEARCHDEFEND answered UNKNOWN yxsearchdefend", output)


@unittest.skipUnless(ENGINE, "KESTRELON_BINARY names the engine to replay against")
class SharedSession(unittest.TestCase):
    def test_every_command_is_answered_and_the_record_never_diverges(self):
        result = subprocess.run(
            [sys.executable, REPLAY, "--session", SESSION, "--timeout", "120", "--think", "0.2",
             ENGINE], capture_output=True, text=True, timeout=900)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("52 replies awaited and received", result.stdout)
        self.assertNotIn("FAIL", result.stdout)


if __name__ == "__main__":
    unittest.main()
