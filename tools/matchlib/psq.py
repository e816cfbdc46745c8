"""Game records in the layout of Gomocup's referee (.psq), which board
programs and the board page open:

    Piskvorky 15x15, 11:11, 0
    x,y,ms          one line per move, x and y counted from 1 at the top left
    ...
    <first player's name>
    <second player's name>
    -1
    r,0             r: 0 a draw, 1 black (the first player) won, 2 white won
"""
from .board import Stone

_RESULT_CODE = {Stone.EMPTY: 0, Stone.BLACK: 1, Stone.WHITE: 2}


def psq_text(record):
    lines = [f"Piskvorky {record.size}x{record.size}, 11:11, 0"]
    lines += [f"{m.point.x + 1},{m.point.y + 1},{m.ms}" for m in record.moves]
    lines += [record.black_name, record.white_name, "-1", f"{_RESULT_CODE[record.winner]},0"]
    return "\n".join(lines) + "\n"


def write_psq(path, record):
    with open(path, "w", newline="\n") as f:
        f.write(psq_text(record))
