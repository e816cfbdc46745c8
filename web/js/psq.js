// Game records in the tournament referee's file format (".psq"):
//
//   Piskvorky 15x15, 11:11, 0        width x height, then two fields we keep
//   8,2,0                            one move a line: x,y counted from 1 at
//   9,2,0                            the top left, then thinking time in ms
//   ...
//   KATAGOMO21.R.zip                 optional trailing lines: the two players,
//   RAPFI23.zip                      a -1, and the referee's own
//   -1                               "result,tournament" line, which is the
//   1,Renju                          only place that names the rule
//
// The first move is black's. A file comes from outside: every fault is
// reported with its line number and nothing half-read is returned.

import { RULE_FREE, RULE_EXACT, RULE_RENJU } from './rules.js';

export const PSQ_SIZES = [15, 20];
// Far beyond any real record (a full 20 x 20 board is under 6 kB).
export const PSQ_MAX_BYTES = 64 * 1024;

const HEADER = /^Piskvorky\s+(\d+)\s*x\s*(\d+)\s*,\s*(\d+)\s*:\s*(\d+)\s*,\s*(\d+)\s*$/i;
const MOVE = /^\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*(-?\d+)\s*)?$/;
// A move line damaged past reading: starts like one, then goes wrong.
const DAMAGED_MOVE = /^\d+\s*[,;:.]/;
const RESULT = /^\s*(-?\d+)\s*,\s*([A-Za-z][\w -]*?)\s*$/;

// The rule a tournament's name stands for, or null when it names none the
// page plays.
export function ruleOfTournament(name) {
    const n = name.toLowerCase();
    if (n.includes('renju')) return RULE_RENJU;
    if (n.includes('standard') || n.includes('exact')) return RULE_EXACT;
    if (n.includes('freestyle') || n.includes('fastgame') || n.includes('free')) return RULE_FREE;
    return null;
}

function tournamentOfRule(rule) {
    if (rule === RULE_RENJU) return 'Renju';
    if (rule === RULE_EXACT) return 'Standard';
    return 'Freestyle';
}

function fault(line, message) {
    return { error: line > 0 ? `line ${line}: ${message}` : message };
}

// Reads a whole file's text. Returns
//   {size, moves: [{x, y, ms}], rule (or null when the file does not say),
//    tournament, names: [two names] or []}
// or {error: 'line N: what is wrong'}.
export function readPsq(text) {
    if (text.length > PSQ_MAX_BYTES) {
        return fault(0, `the file has ${text.length} characters; a record is at most ${PSQ_MAX_BYTES}.`);
    }
    const lines = text.replace(/^\uFEFF/, '').split(/\r\n|\r|\n/);
    while (lines.length > 0 && lines[lines.length - 1].trim() === '') lines.pop();
    if (lines.length === 0) return fault(0, 'the file is empty.');
    const head = HEADER.exec(lines[0].trim());
    if (!head) return fault(1, `"${clip(lines[0])}" is not a "Piskvorky WxH, a:b, c" header.`);
    const width = Number(head[1]);
    const height = Number(head[2]);
    if (width !== height || !PSQ_SIZES.includes(width)) {
        return fault(1, `a ${width} x ${height} board; the page plays ${PSQ_SIZES.map((s) => `${s} x ${s}`).join(' and ')}.`);
    }
    const size = width;
    const moves = [];
    const seen = new Map();
    let i = 1;
    for (; i < lines.length; ++i) {
        const m = MOVE.exec(lines[i]);
        if (!m) break;
        const x = Number(m[1]) - 1;
        const y = Number(m[2]) - 1;
        if (x < 0 || y < 0 || x >= size || y >= size) {
            return fault(i + 1, `${m[1]},${m[2]} is off a ${size} x ${size} board (points count from 1,1).`);
        }
        const key = y * size + x;
        if (seen.has(key)) return fault(i + 1, `${m[1]},${m[2]} was already played on line ${seen.get(key)}.`);
        seen.set(key, i + 1);
        moves.push({ x, y, ms: m[3] === undefined ? 0 : Number(m[3]) });
    }
    // What follows the moves: the two players, "-1", then the referee's
    // "result,tournament" line (a tournament's name, or a number where a
    // match runner has none). A move line before the "-1" means a damaged
    // line cut the record short.
    const trailing = lines.slice(i);
    const firstTrailing = i + 1;
    let end = trailing.findIndex((line) => /^\s*-1\s*$/.test(line));
    if (end < 0) end = trailing.findIndex((line) => RESULT.test(line));
    const players = end < 0 ? trailing : trailing.slice(0, end);
    const strayMove = players.findIndex((line) => MOVE.test(line));
    if (strayMove >= 0) {
        return fault(firstTrailing, `"${clip(lines[i])}" is not a move, yet a move follows on line ${firstTrailing + strayMove}.`);
    }
    const names = players.map((line) => line.trim());
    const damaged = names.findIndex((name) => DAMAGED_MOVE.test(name));
    if (damaged >= 0) return fault(firstTrailing + damaged, `"${clip(names[damaged])}" is not a move.`);
    if (names.length > 2) return fault(firstTrailing + 2, `"${clip(names[2])}" is neither a move nor one of the two players.`);
    let rule = null;
    let tournament = '';
    for (const line of end < 0 ? [] : trailing.slice(end)) {
        const r = RESULT.exec(line);
        if (r) {
            tournament = r[2];
            rule = ruleOfTournament(r[2]);
        }
    }
    return { size, moves, rule, tournament, names: names.length === 2 ? names : [] };
}

function clip(text) {
    const t = text.trim();
    return t.length > 40 ? `${t.slice(0, 40)}…` : t;
}

// The record as a file a referee's reader takes: header, moves with their
// times (0 where unknown), then the players if known, -1 and the rule's
// tournament line, so that the rule survives a round trip.
export function writePsq({ size, moves, rule, names = [], result = 0 }) {
    const out = [`Piskvorky ${size}x${size}, 11:11, 0`];
    for (const m of moves) out.push(`${m.x + 1},${m.y + 1},${Number.isInteger(m.ms) ? m.ms : 0}`);
    if (names.length === 2) out.push(names[0], names[1]);
    out.push('-1', `${result},${tournamentOfRule(rule)}`);
    return `${out.join('\n')}\n`;
}
