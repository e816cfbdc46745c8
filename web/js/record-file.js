// A record file the person opens or drops: read whole, checked, and its
// rule asked for when the file does not name one. Nothing here touches the
// game on the board; the caller loads what comes back.

import { readPsq, PSQ_MAX_BYTES } from './psq.js';
import { pastEnd } from './rules.js';

// {record: readPsq's result with its rule} or {error} (a sentence part
// ending in a full stop), or {cancelled} when no rule was chosen.
export async function readRecordFile(file, askRule) {
    if (file.size > PSQ_MAX_BYTES) {
        const size = file.size >= 1e6 ? `${(file.size / 1e6).toFixed(1)} MB` : `${Math.round(file.size / 1e3)} kB`;
        return { error: `it is ${size}; a game record is at most ${PSQ_MAX_BYTES / 1024} kB.` };
    }
    let text;
    try {
        text = await file.text();
    } catch (e) {
        return { error: `the file could not be read (${e.message}).` };
    }
    const r = readPsq(text);
    if (r.error) return { error: r.error };
    let rule = r.rule;
    if (rule === null) {
        rule = await askRule(file.name);
        if (rule === null) return { error: 'no rule was chosen.' };
    }
    const ended = pastEnd(r.moves, r.size, rule);
    if (ended) return { error: ended };
    return { record: { ...r, rule } };
}

// The rule dialog: resolves to the rule chosen, or null for Cancel.
export function askRuleIn(dialog, question, name) {
    question.textContent = `${name} does not say which rule it was played under. Which was it?`;
    return new Promise((resolve) => {
        dialog.addEventListener(
            'close',
            () => resolve(dialog.returnValue === 'cancel' || dialog.returnValue === '' ? null : Number(dialog.returnValue)),
            { once: true },
        );
        dialog.returnValue = '';
        dialog.showModal();
    });
}
