"""The match score from the first engine's side and its Elo difference.

The Elo difference is -400 log10(1/s - 1) for the score fraction s (a win 1,
a draw 1/2). Its 95% interval comes from the per-game standard deviation of
the score, sigma = sqrt(mean((x_i - s)^2)) over the games' results x_i: the
interval s +- 1.96 sigma / sqrt(n) is turned into Elo at both ends, and the
printed +- is half its width.

Games come in pairs (one opening, the colours swapped), whose two results
are not independent: an opening that favours one colour gives one point to
each engine. The pair estimate therefore also takes the standard deviation
over complete pairs: with pair points p_j (0, 1/2, ..., 2) and their mean
m, s = m / 2 and its interval s +- 1.96 sd(p) / (2 sqrt(pairs)). It is the
sounder of the two when the openings are unbalanced."""
import math
from dataclasses import dataclass, field


@dataclass
class Tally:
    wins: int = 0
    losses: int = 0
    draws: int = 0

    @property
    def games(self):
        return self.wins + self.losses + self.draws

    def add(self, points):
        if points == 1:
            self.wins += 1
        elif points == 0:
            self.losses += 1
        else:
            self.draws += 1

    def __str__(self):
        return f"+{self.wins} -{self.losses} ={self.draws}"


@dataclass
class MatchScore:
    total: Tally = field(default_factory=Tally)
    as_black: Tally = field(default_factory=Tally)
    as_white: Tally = field(default_factory=Tally)

    def add(self, points, first_is_black):
        self.total.add(points)
        (self.as_black if first_is_black else self.as_white).add(points)


def elo_from_score(s):
    if s <= 0:
        return -math.inf
    if s >= 1:
        return math.inf
    return -400 * math.log10(1 / s - 1) + 0.0  # + 0.0: no -0.0 for an even score


@dataclass(frozen=True)
class EloEstimate:
    score: float  # fraction of the points, 0 .. 1
    elo: float
    low: float  # the 95% interval's ends
    high: float

    @property
    def error(self):
        return (self.high - self.low) / 2


def elo_estimate(tally):
    n = tally.games
    if n == 0:
        return None
    s = (tally.wins + 0.5 * tally.draws) / n
    variance = (tally.wins * (1 - s) ** 2 + tally.losses * s ** 2 + tally.draws * (0.5 - s) ** 2) / n
    margin = 1.96 * math.sqrt(variance / n)
    return EloEstimate(s, elo_from_score(s), elo_from_score(s - margin), elo_from_score(s + margin))


def format_elo(estimate):
    if estimate is None:
        return "Elo: no games"
    if math.isinf(estimate.elo) or math.isinf(estimate.low) or math.isinf(estimate.high):
        return f"Elo: {estimate.elo:+.0f} (score {estimate.score:.3f}: the interval is unbounded)"
    return (f"Elo: {estimate.elo:+.1f} +- {estimate.error:.1f} (95%: {estimate.low:+.1f} .. {estimate.high:+.1f},"
            f" from the score {estimate.score:.3f} and its per-game standard deviation)")


def pair_estimate(pair_points):
    """The Elo estimate from the points (0 to 2) of engine 1 in each complete
    pair of games; None without pairs."""
    n = len(pair_points)
    if n == 0:
        return None
    m = sum(pair_points) / n
    variance = sum((p - m) ** 2 for p in pair_points) / n
    s = m / 2
    margin = 1.96 * math.sqrt(variance / n) / 2
    return EloEstimate(s, elo_from_score(s), elo_from_score(s - margin), elo_from_score(s + margin))


def format_pairs(pair_points):
    """How the complete pairs ended, by engine 1's points, and their Elo."""
    if not pair_points:
        return "pairs: none complete"
    counts = {p: 0 for p in (0, 0.5, 1, 1.5, 2)}
    for p in pair_points:
        counts[p] += 1
    spread = " ".join(f"{p:g}:{c}" for p, c in counts.items())
    estimate = pair_estimate(pair_points)
    elo = format_elo(estimate).replace("per-game standard deviation", "per-pair standard deviation")
    return f"pairs by points of engine 1 ({spread}); {elo}"
