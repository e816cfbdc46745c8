// The settings and the last game, kept in the browser's local storage so
// that a reload finds them again. What is read back is checked like any
// outside input: a damaged or foreign entry is ignored, never half used.

import { PSQ_SIZES } from './psq.js';

const KEY = 'kestrelon.study.1';

export function saveState(storage, data) {
    try {
        storage.setItem(KEY, JSON.stringify(data));
        return true;
    } catch {
        // Full or refused (private browsing): the page works on without.
        return false;
    }
}

function validMoves(list, size) {
    if (!Array.isArray(list) || list.length > size * size) return false;
    const seen = new Set();
    for (const m of list) {
        if (!m || !Number.isInteger(m.x) || !Number.isInteger(m.y)) return false;
        if (m.x < 0 || m.y < 0 || m.x >= size || m.y >= size) return false;
        const key = m.y * size + m.x;
        if (seen.has(key)) return false;
        seen.add(key);
    }
    return true;
}

function validEvals(list, length) {
    if (!Array.isArray(list) || list.length > length + 1) return false;
    return list.every(
        (e) => e === null || (e && Number.isFinite(e.value) && [0, 1, 2].includes(e.win) && typeof e.source === 'string'),
    );
}

// {settings, game} as saved, each null when missing or damaged.
export function loadState(storage) {
    let data;
    try {
        data = JSON.parse(storage.getItem(KEY) ?? 'null');
    } catch {
        return { settings: null, game: null };
    }
    if (!data || typeof data !== 'object') return { settings: null, game: null };
    const settings = data.settings && typeof data.settings === 'object' ? data.settings : null;
    const g = data.game;
    let game = null;
    if (
        g &&
        PSQ_SIZES.includes(g.size) &&
        [0, 1, 4].includes(g.rule) &&
        [0, 1, 2].includes(g.human) &&
        validMoves(g.line, g.size) &&
        Number.isInteger(g.at) &&
        g.at >= 0 &&
        g.at <= g.line.length &&
        validEvals(g.evals ?? [], g.line.length)
    ) {
        game = { ...g, evals: (g.evals ?? []).map((e) => e ?? undefined) };
    }
    return { settings, game };
}
