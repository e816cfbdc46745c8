// The page's settings: the choices of the "New game" card and the display
// switches, as the engine is told them and as local storage keeps them.

// Strength by node limit (0: none); the weakest also leaves out the search
// for wins by continuous fours, which a beginner would not see either.
export const STRENGTHS = {
    beginner: { nodes: 300, vcf: 0 },
    novice: { nodes: 3000, vcf: 1 },
    club: { nodes: 30000, vcf: 1 },
    strong: { nodes: 300000, vcf: 1 },
    full: { nodes: 0, vcf: 1 },
};

export function strengthLines(name) {
    const s = STRENGTHS[name] ?? STRENGTHS.full;
    return [`INFO max_node ${s.nodes}`, `INFO compute_vcf ${s.vcf}`];
}

// 1 .. the browser's hardware threads, half of them chosen.
export function fillThreads(select, hardwareThreads) {
    const cores = Math.max(1, Math.min(64, hardwareThreads || 1));
    for (let i = 1; i <= cores; ++i) select.add(new Option(String(i), String(i)));
    select.value = String(Math.max(1, Math.floor(cores / 2)));
}

const CHOICES = ['rule', 'size', 'black', 'opening', 'time', 'strength', 'threads', 'rows', 'setup-first'];
const SWITCHES = ['numbers', 'kbest'];

export function collectSettings(doc) {
    const settings = {};
    for (const id of CHOICES) settings[id] = doc.getElementById(id).value;
    for (const id of SWITCHES) settings[id] = doc.getElementById(id).checked;
    return settings;
}

// Sets each choice a stored value names, if the page still offers it.
export function restoreSettings(doc, settings) {
    if (!settings) return;
    for (const id of CHOICES) {
        const v = settings[id];
        const select = doc.getElementById(id);
        if (typeof v === 'string' && [...select.options].some((o) => o.value === v)) select.value = v;
    }
    for (const id of SWITCHES) if (typeof settings[id] === 'boolean') doc.getElementById(id).checked = settings[id];
}
