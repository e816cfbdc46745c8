// The board drawn as SVG: wood, lines, edge labels, stones and the marks laid
// over them. The whole picture is redrawn from the page's state on every
// change; at most 400 points this is cheap and keeps the picture honest.

import { columnLabel, rowLabel, pointName } from './notation.js';

export const CELL = 32; // distance between lines, in drawing units
export const MARGIN = 34; // room for the edge labels

function starPoints(size) {
    if (size < 9) return [];
    const edge = size >= 13 ? 3 : 2;
    const lines = [edge, size - 1 - edge];
    if (size % 2 === 1) lines.push((size - 1) / 2);
    const points = [];
    for (const x of lines) for (const y of lines) points.push([x, y]);
    return points;
}

function esc(text) {
    return String(text).replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
}

export class BoardView {
    constructor(svg, onPoint) {
        this.svg = svg;
        this.onPoint = onPoint;
        this.size = 15;
        svg.addEventListener('click', (event) => {
            const p = this.pointAt(event.clientX, event.clientY);
            if (p) this.onPoint(p, 'pointer');
        });
    }

    at(i) {
        return MARGIN + i * CELL;
    }

    // The board point nearest a screen position, or null off the grid.
    pointAt(clientX, clientY) {
        const ctm = this.svg.getScreenCTM();
        if (!ctm) return null;
        const pt = new DOMPoint(clientX, clientY).matrixTransform(ctm.inverse());
        const x = Math.round((pt.x - MARGIN) / CELL);
        const y = Math.round((pt.y - MARGIN) / CELL);
        if (x < 0 || y < 0 || x >= this.size || y >= this.size) return null;
        return { x, y };
    }

    // state: {size, moves, numbers, forbidden, kbest, hint, cursor, showCursor, row}
    draw(state) {
        const n = state.size;
        this.size = n;
        const span = 2 * MARGIN + (n - 1) * CELL;
        const end = this.at(n - 1);
        const svg = this.svg;
        svg.setAttribute('viewBox', `0 0 ${span} ${span}`);
        svg.dataset.size = String(n);
        svg.dataset.margin = String(MARGIN);
        svg.dataset.cell = String(CELL);
        const out = [];
        out.push(`<defs>
<radialGradient id="stone-black" cx="0.35" cy="0.32" r="0.75">
<stop offset="0" stop-color="#6b6b6b"/><stop offset="0.45" stop-color="#1f1f1f"/><stop offset="1" stop-color="#050505"/>
</radialGradient>
<radialGradient id="stone-white" cx="0.35" cy="0.32" r="0.8">
<stop offset="0" stop-color="#ffffff"/><stop offset="0.6" stop-color="#eeeeea"/><stop offset="1" stop-color="#c4c4bc"/>
</radialGradient>
</defs>`);
        out.push(`<rect class="wood" x="0" y="0" width="${span}" height="${span}" rx="6"/>`);
        const lines = [];
        for (let i = 0; i < n; ++i) {
            const c = this.at(i);
            lines.push(`M${MARGIN} ${c}H${end}M${c} ${MARGIN}V${end}`);
        }
        out.push(`<path class="grid" d="${lines.join('')}"/>`);
        out.push(
            `<rect class="grid-edge" x="${MARGIN}" y="${MARGIN}" width="${end - MARGIN}" height="${end - MARGIN}"/>`,
        );
        for (const [x, y] of starPoints(n)) {
            out.push(`<circle class="star" cx="${this.at(x)}" cy="${this.at(y)}" r="3.2"/>`);
        }
        for (let i = 0; i < n; ++i) {
            const c = this.at(i);
            const col = columnLabel(i);
            const row = rowLabel(i, n);
            out.push(`<text class="label" x="${c}" y="${MARGIN - 19}">${col}</text>`);
            out.push(`<text class="label" x="${c}" y="${end + 24}">${col}</text>`);
            out.push(`<text class="label" x="${MARGIN - 21}" y="${c + 1}">${row}</text>`);
            out.push(`<text class="label" x="${end + 21}" y="${c + 1}">${row}</text>`);
        }

        const r = CELL * 0.46;
        for (const p of state.forbidden) {
            const cx = this.at(p.x);
            const cy = this.at(p.y);
            const d = CELL * 0.2;
            out.push(
                `<g class="forbid" data-x="${p.x}" data-y="${p.y}"><title>${pointName(p.x, p.y, n)}: forbidden for black</title>` +
                    `<path d="M${cx - d} ${cy - d}L${cx + d} ${cy + d}M${cx + d} ${cy - d}L${cx - d} ${cy + d}"/></g>`,
            );
        }
        state.moves.forEach((m, i) => {
            const colour = i % 2 === 0 ? 'black' : 'white';
            const cx = this.at(m.x);
            const cy = this.at(m.y);
            out.push(
                `<circle class="stone ${colour}" data-x="${m.x}" data-y="${m.y}" data-n="${i + 1}" cx="${cx}" cy="${cy}" r="${r}" fill="url(#stone-${colour})"/>`,
            );
            if (state.numbers) {
                out.push(
                    `<text class="number on-${colour}" x="${cx}" y="${cy + 1}">${i + 1}</text>`,
                );
            }
        });
        if (state.row) {
            const a = state.row[0];
            const b = state.row[state.row.length - 1];
            out.push(
                `<line class="win-row" x1="${this.at(a.x)}" y1="${this.at(a.y)}" x2="${this.at(b.x)}" y2="${this.at(b.y)}"/>`,
            );
        }
        if (state.moves.length > 0 && !state.numbers) {
            const last = state.moves[state.moves.length - 1];
            const colour = state.moves.length % 2 === 1 ? 'black' : 'white';
            out.push(
                `<circle class="last-move on-${colour}" cx="${this.at(last.x)}" cy="${this.at(last.y)}" r="${CELL * 0.13}"/>`,
            );
        } else if (state.moves.length > 0) {
            const last = state.moves[state.moves.length - 1];
            out.push(
                `<circle class="last-ring" cx="${this.at(last.x)}" cy="${this.at(last.y)}" r="${r + 1.5}"/>`,
            );
        }
        if (state.kbest) {
            state.kbest.forEach((e, rank) => {
                const cx = this.at(e.x);
                const cy = this.at(e.y);
                out.push(
                    `<g class="kbest${rank === 0 ? ' first' : ''}" data-x="${e.x}" data-y="${e.y}" data-value="${e.value}" data-rank="${rank + 1}">` +
                        `<title>${pointName(e.x, e.y, n)}: value ${e.value}, depth ${e.depth}</title>` +
                        `<rect x="${cx - CELL * 0.48}" y="${cy - CELL * 0.26}" width="${CELL * 0.96}" height="${CELL * 0.52}" rx="4"/>` +
                        `<text x="${cx}" y="${cy + 1}">${esc(shortValue(e.value))}</text></g>`,
                );
            });
        }
        if (state.hint) {
            out.push(
                `<circle class="hint" data-x="${state.hint.x}" data-y="${state.hint.y}" cx="${this.at(state.hint.x)}" cy="${this.at(state.hint.y)}" r="${r}"/>`,
            );
        }
        if (state.cursor) {
            const cx = this.at(state.cursor.x);
            const cy = this.at(state.cursor.y);
            const h = CELL / 2;
            out.push(`<rect class="cursor" x="${cx - h}" y="${cy - h}" width="${CELL}" height="${CELL}" rx="3"/>`);
        }
        svg.innerHTML = out.join('');
    }
}

// Values as short as the overlay needs: proven results as W / L.
export function shortValue(v) {
    if (v >= 15000) return 'W';
    if (v <= -15000) return 'L';
    return String(v);
}
