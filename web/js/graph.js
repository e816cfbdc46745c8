// The evaluation graph under the board: one point per move, black's
// standing after it (up is good for black), a forced win drawn on the edge
// as a square, blunders ringed, the shown move marked by a line. A click
// picks the move whose slot it falls in.

import { BLACK, WHITE } from './rules.js';
import { standing } from './standing.js';

export const GRAPH_WIDTH = 600;
export const GRAPH_HEIGHT = 120;
const PAD = 7;

function slotWidth(count) {
    return (GRAPH_WIDTH - 2 * PAD) / Math.max(count, 1);
}

function xOf(k, count) {
    return PAD + (k - 0.5) * slotWidth(count);
}

function yOf(s) {
    return GRAPH_HEIGHT / 2 - s * (GRAPH_HEIGHT / 2 - PAD);
}

const fixed = (v) => Number(v.toFixed(1));

// The picture as SVG markup. view: {evals, count, at, blunders: [move numbers]}
export function graphMarkup({ evals, count, at, blunders }) {
    const out = [];
    out.push(`<rect class="graph-back" x="0" y="0" width="${GRAPH_WIDTH}" height="${GRAPH_HEIGHT}" rx="4"/>`);
    out.push(`<line class="graph-even" x1="${PAD}" y1="${yOf(0)}" x2="${GRAPH_WIDTH - PAD}" y2="${yOf(0)}"/>`);
    if (at >= 1 && at <= count) {
        const x = fixed(xOf(at, count));
        out.push(`<line class="graph-current" data-move="${at}" x1="${x}" y1="0" x2="${x}" y2="${GRAPH_HEIGHT}"/>`);
    }
    // The line runs through consecutive valued moves; a gap stays a gap.
    let run = [];
    const runs = [];
    for (let k = 1; k <= count; ++k) {
        const s = standing(evals[k]);
        if (s === null) {
            if (run.length > 0) runs.push(run);
            run = [];
        } else {
            run.push(`${fixed(xOf(k, count))},${fixed(yOf(s))}`);
        }
    }
    if (run.length > 0) runs.push(run);
    for (const r of runs) if (r.length > 1) out.push(`<polyline class="graph-line" points="${r.join(' ')}"/>`);
    const marked = new Set(blunders);
    for (let k = 1; k <= count; ++k) {
        const e = evals[k];
        if (!e) continue;
        const x = fixed(xOf(k, count));
        const y = fixed(yOf(standing(e)));
        const data = `data-move="${k}" data-value="${e.value}" data-win="${e.win === BLACK ? 'black' : e.win === WHITE ? 'white' : ''}"`;
        const title = `<title>Move ${k}: ${describe(e)}${marked.has(k) ? ' (a blunder)' : ''}</title>`;
        if (e.win === BLACK || e.win === WHITE) {
            const colour = e.win === BLACK ? 'black' : 'white';
            out.push(`<rect class="graph-point proven ${colour}" ${data} x="${x - 3.5}" y="${y - 3.5}" width="7" height="7">${title}</rect>`);
        } else {
            out.push(`<circle class="graph-point" ${data} cx="${x}" cy="${y}" r="2.6">${title}</circle>`);
        }
        if (marked.has(k)) out.push(`<circle class="graph-blunder" data-move="${k}" cx="${x}" cy="${y}" r="6"/>`);
    }
    return out.join('');
}

function describe(e) {
    if (e.win === BLACK) return 'black wins by force';
    if (e.win === WHITE) return 'white wins by force';
    return `${e.value > 0 ? '+' : ''}${e.value} for black`;
}

// The move whose slot holds the drawing's x, from 1, or null.
export function moveAtX(x, count) {
    if (count < 1) return null;
    const k = Math.floor((x - PAD) / slotWidth(count)) + 1;
    return Math.max(1, Math.min(count, k));
}

export class GraphView {
    constructor(svg, onMove) {
        this.svg = svg;
        this.count = 0;
        svg.setAttribute('viewBox', `0 0 ${GRAPH_WIDTH} ${GRAPH_HEIGHT}`);
        svg.addEventListener('click', (event) => {
            const ctm = svg.getScreenCTM();
            if (!ctm) return;
            const p = new DOMPoint(event.clientX, event.clientY).matrixTransform(ctm.inverse());
            const k = moveAtX(p.x, this.count);
            if (k !== null) onMove(k);
        });
    }

    draw(view) {
        this.count = view.count;
        this.svg.innerHTML = graphMarkup(view);
    }
}
