// The "Thinking" card: what the engine reports while it searches, and what
// a finished search said about its position.

import { parseThinking, PROVEN } from './engine.js';
import { BLACK } from './rules.js';
import { pointName } from './notation.js';

export function colourName(c) {
    return c === BLACK ? 'black' : 'white';
}

export function describeValue(value, colour) {
    if (value >= PROVEN) return `${colourName(colour)} wins by force`;
    if (value <= -PROVEN) return `${colourName(colour)} loses by force`;
    return `${value > 0 ? '+' : ''}${value} for ${colourName(colour)}`;
}

// One search: what it is for, the side it searches for, the record length
// it searches, and what it has said so far.
export function newSearch(purpose, colour, at) {
    return { purpose, colour, at, started: performance.now(), value: null, win: 0, summary: false, vcf: false };
}

// What a finished search said about its position, from the side to move:
// {value, win} with win 1 or -1 for a proven result, or null if it said
// nothing (the first move of a game is played without a search).
export function searchResult(search) {
    if (search.win) return { value: search.value ?? 0, win: search.win };
    if (search.value === null) return null;
    const win = search.value >= PROVEN ? 1 : search.value <= -PROVEN ? -1 : 0;
    return { value: search.value, win };
}

const FIELDS = ['t-depth', 't-eval', 't-best', 't-nodes', 't-speed', 't-time'];

export class ThinkingPanel {
    constructor(doc) {
        this.field = (id) => doc.getElementById(id);
    }

    reset() {
        for (const id of FIELDS) this.field(id).textContent = '–';
        this.field('verdict').textContent = '';
    }

    // Shows one engine line of `search` and notes its value in it. Returns
    // the K-best entries on the board if the line is a K-best list.
    read(line, search, size) {
        const info = parseThinking(line);
        if (!info) return null;
        const $ = this.field;
        const colour = search.colour;
        const name = (x, y) => (x >= 0 && y >= 0 && x < size && y < size ? pointName(x, y, size) : '–');
        if (info.kind === 'iteration') {
            $('t-depth').textContent = String(info.depth);
            $('t-eval').textContent = describeValue(info.value, colour);
            $('t-best').textContent = name(info.x, info.y);
            $('t-time').textContent = `${(info.ms / 1000).toFixed(2)} s`;
            if (Math.abs(info.value) >= PROVEN) $('verdict').textContent = `Proven: ${describeValue(info.value, colour)}.`;
            if (!search.summary) search.value = info.value;
        } else if (info.kind === 'summary') {
            $('t-depth').textContent = `${info.depth} (selective ${info.selDepth})`;
            if (!search.vcf) $('t-eval').textContent = describeValue(info.value, colour);
            $('t-nodes').textContent = info.nodes.toLocaleString('en');
            $('t-speed').textContent = `${info.speed.toLocaleString('en')} nodes/s`;
            $('t-time').textContent = `${(info.ms / 1000).toFixed(2)} s`;
            search.value = info.value;
            search.summary = true;
        } else if (info.kind === 'vcf') {
            search.vcf = true;
            search.win = 1;
            $('t-eval').textContent = `${colourName(colour)} wins by force`;
            $('verdict').textContent = `Forced win for ${colourName(colour)} by continuous fours.`;
        } else if (info.kind === 'kbest') {
            return info.entries.filter((e) => e.x < size && e.y < size);
        }
        return null;
    }
}
