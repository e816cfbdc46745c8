// The Swap2 opening against the engine, as plain steps. One side (the
// opener) places the first three stones, black, white, black; the other
// takes black, or takes white and places the fourth stone, or places the
// fourth and fifth stones and leaves the colour to the opener, who then takes
// black or takes white and places the sixth. The engine takes part through
// SWAP2BOARD, whose answers are read and checked here, so that the page never
// takes a stone the engine could not have meant.

import { BLACK, WHITE } from './rules.js';

export const OPENER_YOU = 'you';
export const OPENER_ENGINE = 'engine';

// The person's choices, as the buttons offer them.
export const TAKE_BLACK = 'black';
export const TAKE_WHITE = 'white';
export const PLACE_TWO = 'place';

// What the engine may answer to SWAP2BOARD with `given` stones: the number
// of stones it may place, or 'swap' for a colour choice.
const ANSWERS = {
    0: [3],
    3: ['swap', 1, 2],
    5: ['swap', 1],
};

// The engine's answer line to SWAP2BOARD after `given` stones, checked
// against the stones on a board of `size`: {swap: true}, {stones: [...]},
// or {error} saying what is wrong with it.
export function readAnswer(line, given, size) {
    const allowed = ANSWERS[given.length];
    if (!allowed) return { error: `no Swap2 answer follows ${given.length} stones.` };
    const text = line.trim();
    if (text === 'SWAP') {
        return allowed.includes('swap') ? { swap: true } : { error: `the engine answered SWAP to ${given.length} stones.` };
    }
    const parts = text.split(/\s+/);
    if (!parts.every((p) => /^\d+,\d+$/.test(p))) return { error: `the engine answered "${text}", which is no Swap2 answer.` };
    if (!allowed.includes(parts.length)) {
        return { error: `the engine placed ${parts.length} stones after ${given.length}.` };
    }
    const stones = parts.map((p) => {
        const [x, y] = p.split(',').map(Number);
        return { x, y };
    });
    const taken = new Set(given.map((m) => `${m.x},${m.y}`));
    for (const s of stones) {
        const key = `${s.x},${s.y}`;
        if (s.x >= size || s.y >= size) return { error: `the engine placed a stone at ${key}, off the board.` };
        if (taken.has(key)) return { error: `the engine placed a stone at ${key}, which is not a free point.` };
        taken.add(key);
    }
    return { stones };
}

// The step after the engine's answer to `given` stones: either the colours
// are decided ({human}: the colour the person plays on from there), or the
// person chooses ({choices}).
export function afterAnswer(given, answer) {
    if (given === 0) return { choices: [TAKE_BLACK, TAKE_WHITE, PLACE_TWO] };
    if (answer.swap) return { human: WHITE }; // the engine took black
    if (given === 3 && answer.stones.length === 2) return { choices: [TAKE_BLACK, TAKE_WHITE] };
    return { human: BLACK }; // the engine stayed white and placed white's stone
}

// The step after the person's choice at `count` stones: the colours are
// decided ({human}), or the person places stones up to `until`.
export function afterChoice(choice, count) {
    if (choice === TAKE_BLACK) return { human: BLACK };
    if (choice === TAKE_WHITE) return { human: WHITE };
    if (choice === PLACE_TWO && count === 3) return { until: 5 };
    throw new Error(`no Swap2 choice "${choice}" at ${count} stones.`);
}
