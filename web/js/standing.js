// How an evaluation reads to a person: the engine's values are small numbers
// (tens for an even game) until a search proves a win, when they jump to
// about 20000. A standing squeezes them into -1 .. 1 from black's side, a
// proven win being exactly 1 or -1, so that one scale serves the graph and
// the blunder marks.

import { BLACK, WHITE, colourOfMove } from './rules.js';

// A value of STANDING_SCALE stands half way to a win.
export const STANDING_SCALE = 150;
// A move that loses this much of the mover's standing is marked.
export const BLUNDER_DROP = 0.5;

// eval: {value, win} from black's side (see record.js); null when unknown.
export function standing(evaluation) {
    if (!evaluation) return null;
    if (evaluation.win === BLACK) return 1;
    if (evaluation.win === WHITE) return -1;
    const v = evaluation.value;
    const s = v / (Math.abs(v) + STANDING_SCALE);
    // Only a proven win reaches the edge; a large unproven value stays inside.
    return Math.max(-0.95, Math.min(0.95, s));
}

// The moves (numbered from 1) after which the mover's standing fell by
// BLUNDER_DROP or more: both positions, before and after, must be valued.
export function blunders(evals, count) {
    const marked = [];
    for (let k = 1; k <= count; ++k) {
        const before = standing(evals[k - 1]);
        const after = standing(evals[k]);
        if (before === null || after === null) continue;
        const sign = colourOfMove(k - 1) === BLACK ? 1 : -1;
        if (sign * (before - after) >= BLUNDER_DROP) marked.push(k);
    }
    return marked;
}
