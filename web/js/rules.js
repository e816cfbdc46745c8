// Game-over judgement for the display: fives and a full board. Forbidden
// points are never judged here; the page asks the engine for them.

export const RULE_FREE = 0;
export const RULE_EXACT = 1;
export const RULE_RENJU = 4;

export const EMPTY = 0;
export const BLACK = 1;
export const WHITE = 2;

// The colour of move i (0-based): black moves first.
export function colourOfMove(i) {
    return i % 2 === 0 ? BLACK : WHITE;
}

export function makeGrid(size, moves) {
    const grid = new Array(size * size).fill(EMPTY);
    moves.forEach((m, i) => {
        grid[m.y * size + m.x] = colourOfMove(i);
    });
    return grid;
}

const DIRECTIONS = [
    [1, 0],
    [0, 1],
    [1, 1],
    [1, -1],
];

// Whether a row of `length` stones of `colour` wins under `rule`: free-style
// takes five or more; exact five takes exactly five for both sides; renju
// takes exactly five for black and five or more for white.
export function rowWins(length, colour, rule) {
    if (length < 5) return false;
    if (rule === RULE_EXACT) return length === 5;
    if (rule === RULE_RENJU && colour === BLACK) return length === 5;
    return true;
}

// The winning row through (x, y), made by the stone standing there, as a list
// of points; null when that stone makes no winning row.
export function winningRow(grid, size, x, y, rule) {
    const colour = grid[y * size + x];
    if (colour === EMPTY) return null;
    const at = (px, py) =>
        px >= 0 && py >= 0 && px < size && py < size && grid[py * size + px] === colour;
    for (const [dx, dy] of DIRECTIONS) {
        let bx = x;
        let by = y;
        while (at(bx - dx, by - dy)) {
            bx -= dx;
            by -= dy;
        }
        const row = [];
        for (let px = bx, py = by; at(px, py); px += dx, py += dy) row.push({ x: px, y: py });
        if (rowWins(row.length, colour, rule)) return row;
    }
    return null;
}

// The state after the last move of `moves`: {over: false} or
// {over: true, winner: BLACK|WHITE|EMPTY, reason: 'five'|'full', row}.
export function judge(moves, size, rule) {
    if (moves.length === 0) return { over: false };
    const grid = makeGrid(size, moves);
    const last = moves[moves.length - 1];
    const row = winningRow(grid, size, last.x, last.y, rule);
    if (row) return { over: true, winner: colourOfMove(moves.length - 1), reason: 'five', row };
    if (moves.length >= size * size) return { over: true, winner: EMPTY, reason: 'full' };
    return { over: false };
}

// The first move of the record that ended the game, if any: a record pasted
// to study may run past its end.
export function firstEnd(moves, size, rule) {
    for (let i = 1; i <= moves.length; ++i) {
        const verdict = judge(moves.slice(0, i), size, rule);
        if (verdict.over) return { index: i - 1, verdict };
    }
    return null;
}

// Why a record from outside cannot be studied as it is: it goes on past the
// move that ended the game. null when it does not.
export function pastEnd(moves, size, rule) {
    const end = firstEnd(moves, size, rule);
    if (end && end.index < moves.length - 1) return `the game ended at move ${end.index + 1}, yet the record goes on.`;
    return null;
}
