// The game record as the page studies it: one line of moves, the number of
// them shown on the board (review steps through the line without taking
// anything back), the engine's evaluation of each position met, and the line
// a new move replaced, kept until it is dropped or brought back.
//
// evals[k] belongs to the position after k moves and is black's view of it:
//   {value, win, source}  value: the engine's number, sign turned to black's
//                         side; win: BLACK or WHITE for a forced win found,
//                         EMPTY otherwise; source: 'play' or 'analysis'.

import { BLACK, WHITE, EMPTY, colourOfMove, judge } from './rules.js';

export function newRecord(line = []) {
    return { line: line.map(copyMove), at: line.length, evals: [], dropped: null };
}

function copyMove(m) {
    return Number.isInteger(m.ms) ? { x: m.x, y: m.y, ms: m.ms } : { x: m.x, y: m.y };
}

export function shownMoves(record) {
    return record.line.slice(0, record.at);
}

export function atEnd(record) {
    return record.at === record.line.length;
}

export function goTo(record, at) {
    record.at = Math.max(0, Math.min(record.line.length, at));
}

// Plays a move at the shown position. The record's own next move only steps
// forward; any other starts a new line there, and the old rest is kept in
// `dropped` (with its evaluations) until dropLine or restoreLine.
export function playAt(record, move) {
    const next = record.line[record.at];
    if (next && next.x === move.x && next.y === move.y) {
        record.at += 1;
        return { branched: false };
    }
    const branched = record.at < record.line.length;
    if (branched) record.dropped = { line: record.line, evals: record.evals, at: record.at };
    record.line = [...record.line.slice(0, record.at), copyMove(move)];
    record.evals = record.evals.slice(0, record.at + 1);
    record.at = record.line.length;
    return { branched };
}

// Takes the shown position's last move off the end of the line (the play
// view's undo); the line must be shown to its end.
export function popMove(record) {
    if (record.line.length === 0) return;
    record.line = record.line.slice(0, -1);
    record.evals = record.evals.slice(0, record.line.length + 1);
    record.at = Math.min(record.at, record.line.length);
}

export function restoreLine(record) {
    const d = record.dropped;
    if (!d) return false;
    record.line = d.line;
    record.evals = d.evals;
    record.at = d.at;
    record.dropped = null;
    return true;
}

export function dropLine(record) {
    record.dropped = null;
}

// An engine result for the position after `at` moves of `line`: `value` is
// from the side to move's view, as the engine reports it. Ignored when the
// record no longer holds that position.
export function noteEvaluation(record, line, at, { value, win }, source) {
    if (at > record.line.length) return;
    for (let i = 0; i < at; ++i) {
        if (record.line[i].x !== line[i].x || record.line[i].y !== line[i].y) return;
    }
    const toMove = colourOfMove(at);
    const sign = toMove === BLACK ? 1 : -1;
    const winner = win ? (win > 0 ? toMove : toMove === BLACK ? WHITE : BLACK) : EMPTY;
    record.evals[at] = { value: sign * value, win: winner, source };
}

// The positions after 1 .. line.length moves that no search has valued.
export function unvalued(record) {
    const list = [];
    for (let k = 1; k <= record.line.length; ++k) if (!record.evals[k]) list.push(k);
    return list;
}

// What "Analyse game" does for each position no search has valued: search
// it, or, where the position ends the game (a five, a full board, or the
// line's last move when that was a foul), take the judgement as its value.
// [{at, judged: evaluation or null}]
export function analysisPlan(record, size, rule, endsInFoul) {
    return unvalued(record).map((at) => {
        if (endsInFoul && at === record.line.length) return { at, judged: { value: 0, win: WHITE, source: 'analysis' } };
        const end = judge(record.line.slice(0, at), size, rule);
        return { at, judged: end.over ? { value: 0, win: end.winner, source: 'analysis' } : null };
    });
}
