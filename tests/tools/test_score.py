"""The match score and its Elo difference with the 95% interval."""
import math
import unittest

from referee_support import TOOLS  # noqa: F401  (puts tools/ on the path)
from matchlib.score import MatchScore, Tally, elo_estimate, elo_from_score, format_elo, format_pairs, pair_estimate


def tally(wins, losses, draws):
    t = Tally()
    for points, count in ((1, wins), (0, losses), (0.5, draws)):
        for _ in range(count):
            t.add(points)
    return t


class Elo(unittest.TestCase):
    def test_known_scores(self):
        # Elo differences of the logistic model: 10^(d/400) = s / (1 - s).
        for s, elo in ((0.5, 0.0), (0.75, 190.85), (0.25, -190.85), (0.9, 381.7), (0.64, 100.0)):
            with self.subTest(s=s):
                self.assertAlmostEqual(elo_from_score(s), elo, delta=0.1)

    def test_interval_from_the_per_game_deviation(self):
        # 60 wins, 40 losses: s = 0.6, sigma = sqrt(0.24) = 0.4899, margin 1.96 * 0.04899 = 0.0960;
        # the interval 0.5040 .. 0.6960 is +2.8 .. +143.9 Elo.
        e = elo_estimate(tally(60, 40, 0))
        self.assertAlmostEqual(e.score, 0.6)
        self.assertAlmostEqual(e.elo, 70.4, delta=0.05)
        self.assertAlmostEqual(e.low, 2.8, delta=0.05)
        self.assertAlmostEqual(e.high, 143.9, delta=0.05)
        # Draws lower the deviation: 20 wins, 20 losses, 60 draws is sigma sqrt(0.1) against 0.5.
        narrow, wide = elo_estimate(tally(20, 20, 60)), elo_estimate(tally(50, 50, 0))
        self.assertAlmostEqual(narrow.error / wide.error, math.sqrt(0.1) / 0.5, delta=0.02)

    def test_pairs_that_split_by_colour_carry_no_error(self):
        # Ten pairs each won once by each side (the openings decide): the per-game estimate sees
        # 10 wins and 10 losses with a wide interval; the pair estimate sees no spread at all.
        games = elo_estimate(tally(10, 10, 0))
        pairs = pair_estimate([1] * 10)
        self.assertAlmostEqual(pairs.elo, 0.0)
        self.assertAlmostEqual(pairs.error, 0.0)
        self.assertGreater(games.error, 100)
        # 30 pairs: 10 won 2-0, 20 split: m = 4/3, s = 2/3; sd(p) = sqrt(2/9), margin 1.96 * 0.4714 / (2 sqrt 30)
        # = 0.0844, so the interval is 0.5823 .. 0.7510, +57.7 .. +191.8 Elo around +120.4.
        e = pair_estimate([2] * 10 + [1] * 20)
        self.assertAlmostEqual(e.elo, 120.4, delta=0.05)
        self.assertAlmostEqual(e.low, 57.7, delta=0.05)
        self.assertAlmostEqual(e.high, 191.8, delta=0.05)
        self.assertIn("(0:0 0.5:0 1:20 1.5:0 2:10)", format_pairs([2] * 10 + [1] * 20))
        self.assertIsNone(pair_estimate([]))

    def test_one_sided_and_empty_matches(self):
        self.assertIsNone(elo_estimate(Tally()))
        self.assertTrue(math.isinf(elo_estimate(tally(5, 0, 0)).elo))
        self.assertIn("unbounded", format_elo(elo_estimate(tally(5, 0, 0))))
        self.assertIn("+70.4 +- 70.6 (95%: +2.8 .. +143.9", format_elo(elo_estimate(tally(60, 40, 0))))

    def test_per_colour_tallies(self):
        score = MatchScore()
        for points, black in ((1, True), (0.5, True), (0, False), (1, False), (1, False)):
            score.add(points, black)
        self.assertEqual(str(score.total), "+3 -1 =1")
        self.assertEqual(str(score.as_black), "+1 -0 =1")
        self.assertEqual(str(score.as_white), "+2 -1 =0")


if __name__ == "__main__":
    unittest.main()
