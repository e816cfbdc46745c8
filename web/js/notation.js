// Names of board points and the two text forms of a game record.
//
// A point is named by its column letter (a is column 0, the left edge) and its
// row number. Row 1 is the bottom row as drawn, so on a 15 x 15 board the top
// row (protocol y = 0) is row 15 and the centre (7,7) is h8. The board's edge
// labels use the same names. Letters run on without gaps (a .. t on 20 x 20).
//
// Some programs (tournament referees among them) write the same letters but
// count rows from the top: there row 1 is protocol y = 0. Every function that
// names or reads points takes the convention as `rows`.

const LETTERS = 'abcdefghijklmnopqrst';

export const ROWS_FROM_BOTTOM = 'bottom';
export const ROWS_FROM_TOP = 'top';

function rowNumber(y, size, rows) {
    return rows === ROWS_FROM_TOP ? y + 1 : size - y;
}

export function pointName(x, y, size, rows = ROWS_FROM_BOTTOM) {
    return LETTERS[x] + String(rowNumber(y, size, rows));
}

// The point a name stands for, or null when the name is off the board.
export function parsePointName(text, size, rows = ROWS_FROM_BOTTOM) {
    const m = /^([a-t])(\d{1,2})$/i.exec(text.trim());
    if (!m) return null;
    const x = LETTERS.indexOf(m[1].toLowerCase());
    const row = Number(m[2]);
    if (x >= size || row < 1 || row > size) return null;
    return { x, y: rows === ROWS_FROM_TOP ? row - 1 : size - row };
}

export function columnLabel(x) {
    return LETTERS[x];
}

export function rowLabel(y, size) {
    return String(size - y);
}

// "h8i9j8": the moves in order, names run together.
export function positionString(moves, size, rows = ROWS_FROM_BOTTOM) {
    return moves.map((m) => pointName(m.x, m.y, size, rows)).join('');
}

// "1. h8 i9  2. j8 ...": numbered by move pairs, black's move first.
export function moveList(moves, size) {
    const parts = [];
    for (let i = 0; i < moves.length; i += 2) {
        let pair = `${i / 2 + 1}. ${pointName(moves[i].x, moves[i].y, size)}`;
        if (i + 1 < moves.length) pair += ` ${pointName(moves[i + 1].x, moves[i + 1].y, size)}`;
        parts.push(pair);
    }
    return parts.join('  ');
}

// Reads a pasted record: a position string ("h8i9j8"), a move list
// ("1. h8 i9 2. j8", numbers and punctuation optional) or protocol
// coordinates ("7,7 8,6"). Point names count rows as `rows` says; protocol
// coordinates are the same in both conventions. Returns {moves} or {error}.
export function parseRecord(text, size, rows = ROWS_FROM_BOTTOM) {
    const source = text.trim();
    if (source === '') return { moves: [] };
    const moves = [];
    if (/^\s*\d+\s*,\s*\d+/.test(source)) {
        const pairs = source.match(/\d+\s*,\s*\d+/g) || [];
        const rest = source.replace(/\d+\s*,\s*\d+(\s*,\s*\d+)?/g, '').replace(/[\s;.]+/g, '');
        if (rest !== '') return { error: `"${rest}" is not a coordinate pair.` };
        for (const pair of pairs) {
            const [x, y] = pair.split(',').map((s) => Number(s.trim()));
            if (x >= size || y >= size) return { error: `${x},${y} is off a ${size} x ${size} board.` };
            moves.push({ x, y });
        }
    } else {
        // Move numbers ("12." or "12)") go first, so that their digits are not
        // read as part of a row number.
        const cleaned = source.replace(/(^|[\s,;])\d+\s*[.)]/g, ' ');
        const re = /([a-t])(\d{1,2})|(\S)/gi;
        let m;
        while ((m = re.exec(cleaned)) !== null) {
            if (m[3] !== undefined) {
                if (/[\s,;.-]/.test(m[3])) continue;
                return { error: `"${m[3]}" is not part of a point name.` };
            }
            const p = parsePointName(m[1] + m[2], size, rows);
            if (!p) return { error: `${m[1]}${m[2]} is off a ${size} x ${size} board.` };
            moves.push(p);
        }
    }
    const seen = new Set();
    for (const m of moves) {
        const key = m.y * size + m.x;
        if (seen.has(key)) return { error: `${pointName(m.x, m.y, size, rows)} is played twice.` };
        seen.add(key);
    }
    return { moves };
}
