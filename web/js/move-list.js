// The Record card's move list: every move of the line as a button that
// goes there, the move shown marked, later moves dimmed, blunders flagged.

import { colourOfMove, BLACK } from './rules.js';
import { pointName } from './notation.js';

export function moveListMarkup(line, at, size, blunders) {
    const flagged = new Set(blunders);
    return line
        .map((m, i) => {
            const k = i + 1;
            const classes = ['move', colourOfMove(i) === BLACK ? 'black' : 'white'];
            let extra = '';
            if (flagged.has(k)) {
                classes.push('blunder');
                extra += ' title="A blunder: the evaluation swings against the side that moved"';
            }
            if (k === at) extra += ' aria-current="step"';
            if (k > at) extra += ' data-later="true"';
            const name = `${k}. ${pointName(m.x, m.y, size)}${flagged.has(k) ? '?' : ''}`;
            return `<li><button type="button" class="${classes.join(' ')}" data-move="${k}"${extra}>${name}</button></li>`;
        })
        .join('');
}
