"""Opening files: one opening a line, its stones in play order (black,
white, black, ...) as pairs `dx,dy` separated by commas, relative to the
centre as Gomocup's opening files give them, e.g. `-1,0, 0,1, 1,1`.

The centre is (size // 2, size // 2), 7,7 on 15 x 15; dx grows to the right
and dy downwards, as the protocol's x and y do, so a stone dx,dy stands on
the point (size // 2 + dx, size // 2 + dy). Blank lines and lines starting
with # are skipped; a # after the stones starts a comment."""
from .board import Board, Point, Rule, Stone, makes_five
from .renju import Forbidden, forbidden_kind


class OpeningError(ValueError):
    pass


def parse_opening(text):
    """The relative (dx, dy) pairs of one opening line."""
    numbers = [part.strip() for part in text.split(",")]
    numbers = [n for n in numbers if n]
    if len(numbers) % 2:
        raise OpeningError(f"odd number of coordinates in {text!r}")
    try:
        values = [int(n) for n in numbers]
    except ValueError:
        raise OpeningError(f"not whole numbers: {text!r}") from None
    return list(zip(values[0::2], values[1::2]))


def place_opening(relative, size):
    """The opening's points on a board of `size`; OpeningError when a stone
    falls off the board or two share a point."""
    centre = size // 2
    points = [Point(centre + dx, centre + dy) for dx, dy in relative]
    for p in points:
        if not (0 <= p.x < size and 0 <= p.y < size):
            raise OpeningError(f"{p} is off a {size} x {size} board")
    if len(set(points)) != len(points):
        raise OpeningError("two stones on one point")
    return points


def check_opening(points, size, rule):
    """OpeningError when the opening already holds a five, or under renju a
    black stone on a point forbidden when it was laid down."""
    board = Board(size)
    for i, p in enumerate(points):
        colour = Stone.BLACK if i % 2 == 0 else Stone.WHITE
        if rule is Rule.RENJU and colour is Stone.BLACK and forbidden_kind(board, p.x, p.y) is not Forbidden.NONE:
            raise OpeningError(f"black's {p} is forbidden")
        board.put(p.x, p.y, colour)
        if makes_five(board, p.x, p.y, colour, rule):
            raise OpeningError(f"{p} makes a five")


def read_openings(path, size, rule=Rule.FREESTYLE):
    openings = []
    with open(path) as f:
        for number, raw in enumerate(f, 1):
            text = raw.split("#", 1)[0].strip()
            if not text:
                continue
            try:
                points = place_opening(parse_opening(text), size)
                check_opening(points, size, rule)
                openings.append(points)
            except OpeningError as error:
                raise OpeningError(f"{path}:{number}: {error}") from None
    return openings


def format_opening(points, size):
    centre = size // 2
    return ", ".join(f"{p.x - centre},{p.y - centre}" for p in points)
