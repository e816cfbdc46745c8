// A position in the page's address: "#renju/15/h8i9j8" is the rule, the
// board size and the moves as a position string (rows from the bottom, as the
// board's edges are labelled). The text after "#" comes from whoever wrote
// the link, so it is read as untrusted.

import { RULE_FREE, RULE_EXACT, RULE_RENJU } from './rules.js';
import { positionString, parseRecord, ROWS_FROM_BOTTOM } from './notation.js';

const RULE_WORDS = [
    [RULE_FREE, 'free'],
    [RULE_EXACT, 'exact'],
    [RULE_RENJU, 'renju'],
];
export const LINK_SIZES = [15, 20];
const MAX_LINK = 2000;

export function linkHash({ rule, size, moves }) {
    const word = RULE_WORDS.find(([r]) => r === rule);
    return `#${word ? word[1] : 'free'}/${size}/${positionString(moves, size, ROWS_FROM_BOTTOM)}`;
}

// null when the address carries no position at all (an empty hash), else
// {rule, size, moves} or {error}.
export function readLinkHash(hash) {
    let text;
    try {
        text = decodeURIComponent(hash.replace(/^#/, '')).trim();
    } catch {
        return { error: 'the link is not readable (a broken % escape).' };
    }
    if (text === '') return null;
    if (text.length > MAX_LINK) return { error: `the link's position is ${text.length} characters long.` };
    const parts = text.split('/');
    if (parts.length < 2 || parts.length > 3) return { error: `"${clip(text)}" is not rule/size/moves.` };
    const word = RULE_WORDS.find(([, w]) => w === parts[0].toLowerCase());
    if (!word) return { error: `"${clip(parts[0])}" is not a rule (free, exact or renju).` };
    const size = /^\d{1,2}$/.test(parts[1]) ? Number(parts[1]) : NaN;
    if (!LINK_SIZES.includes(size)) return { error: `"${clip(parts[1])}" is not a board size the page plays (15 or 20).` };
    const record = parseRecord(parts[2] ?? '', size, ROWS_FROM_BOTTOM);
    if (record.error) return { error: record.error };
    return { rule: word[0], size, moves: record.moves };
}

function clip(text) {
    return text.length > 30 ? `${text.slice(0, 30)}…` : text;
}
