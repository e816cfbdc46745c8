// The board page: one engine per page, a game record, and the controls
// around them. The engine is told every position it must know in protocol
// lines; the page keeps a copy of the record the engine holds (`mirror`) so
// that it can send TURN where a manager would, and BOARD where the records
// part.

import { Engine, parseThinking, PROVEN } from './engine.js';
import { BoardView } from './board-view.js';
import { BLACK, WHITE, EMPTY, RULE_RENJU, judge, firstEnd, colourOfMove } from './rules.js';
import { pointName, positionString, moveList, parseRecord } from './notation.js';

const $ = (id) => document.getElementById(id);
const K_BEST = 8;
const READY_LIMIT_MS = 30000;

const state = {
    phase: 'loading', // loading, idle, thinking, over, fatal
    size: 15,
    rule: 0,
    timeMs: 1000,
    moves: [],
    human: BLACK, // the colour the person plays; EMPTY while the engine plays itself
    over: null, // {winner, reason, row, text}
    forbidden: [],
    forbiddenAt: -1, // the record length the forbidden points belong to
    kbest: null, // {entries, at}
    hint: null, // {x, y, at}
    cursor: { x: 7, y: 7 },
    busy: false,
    task: Promise.resolve(),
    thinking: null, // {purpose, colour, started}
    pauseAsked: false,
    mirror: null, // the record the engine holds, null when unknown
    engineSize: 0,
    generation: 0,
    notice: '',
    fatal: '',
    vcf: false,
};

// Read by the browser tests and handy in the console.
window.kestrelonStats = { readyMs: null, answerMs: [] };

const view = new BoardView($('board'), (p) => onPoint(p));
let engine = null;

function colourToMove() {
    return colourOfMove(state.moves.length);
}

function colourName(c) {
    return c === BLACK ? 'black' : 'white';
}

function occupied(p, moves = state.moves) {
    return moves.some((m) => m.x === p.x && m.y === p.y);
}

function sameRecord(a, b, length) {
    if (!a || a.length < length || b.length < length) return false;
    for (let i = 0; i < length; ++i) if (a[i].x !== b[i].x || a[i].y !== b[i].y) return false;
    return true;
}

function engineHolds(moves) {
    return state.mirror !== null && state.mirror.length === moves.length && sameRecord(state.mirror, moves, moves.length);
}

// ---- rendering -------------------------------------------------------------

function defaultStatus() {
    switch (state.phase) {
        case 'loading':
            return 'Loading the engine…';
        case 'fatal':
            return 'The engine is not available.';
        case 'over':
            return state.over.text;
        case 'thinking': {
            const t = state.thinking;
            if (t.purpose === 'hint') return `The engine is looking for ${colourName(t.colour)}'s best move…`;
            if (t.purpose === 'study') return `The engine is studying the position (${colourName(t.colour)} to move)…`;
            return `The engine is thinking (${colourName(t.colour)})…`;
        }
        default:
            if (state.human === EMPTY) return 'Paused.';
            return `Your move (${colourName(colourToMove())}).`;
    }
}

function render() {
    const moves = state.moves;
    const showForbid = state.forbiddenAt === moves.length && !state.over;
    // The best moves of the search on this position (a hint, a study) or on
    // the one before it (the engine's own move); older lists would mislead.
    const showKbest =
        $('kbest').checked &&
        state.kbest &&
        (state.kbest.at === moves.length || state.kbest.at === moves.length - 1);
    view.draw({
        size: state.size,
        moves,
        numbers: $('numbers').checked,
        forbidden: showForbid ? state.forbidden : [],
        kbest: showKbest ? state.kbest.entries : null,
        hint: state.hint && state.hint.at === moves.length ? state.hint : null,
        cursor: state.cursor,
        row: state.over ? state.over.row : null,
    });
    const app = $('app');
    app.dataset.phase = state.phase;
    app.dataset.busy = String(state.busy);
    app.dataset.toMove = colourName(colourToMove());
    $('status').textContent = state.notice || defaultStatus();
    const idle = state.phase === 'idle' || state.phase === 'over';
    $('stop').disabled = state.phase !== 'thinking';
    $('undo').disabled = !idle || state.busy || !canUndo();
    $('hint').disabled = state.phase !== 'idle' || state.busy || state.human === EMPTY;
    $('new').disabled = state.phase === 'loading' || state.phase === 'fatal';
    $('setup').disabled = $('new').disabled;
    $('move-list').value = moveList(moves, state.size);
    $('position').value = positionString(moves, state.size);
    const c = state.cursor;
    const at = moves.findIndex((m) => m.x === c.x && m.y === c.y);
    const what = at < 0 ? 'empty' : `${colourName(colourOfMove(at))} stone, move ${at + 1}`;
    $('board').setAttribute(
        'aria-label',
        `Board ${state.size} by ${state.size}; cursor at ${pointName(c.x, c.y, state.size)}: ${what}`,
    );
}

function setFatal(sentence) {
    state.fatal = sentence;
    state.phase = 'fatal';
    state.busy = false;
    const box = $('fatal');
    box.textContent = sentence;
    box.hidden = false;
    render();
}

// ---- the engine's thinking -------------------------------------------------

function resetThinking() {
    for (const id of ['t-depth', 't-eval', 't-best', 't-nodes', 't-speed', 't-time']) $(id).textContent = '–';
    $('verdict').textContent = '';
    state.vcf = false;
}

function describeValue(value, colour) {
    if (value >= PROVEN) return `${colourName(colour)} wins by force`;
    if (value <= -PROVEN) return `${colourName(colour)} loses by force`;
    return `${value > 0 ? '+' : ''}${value} for ${colourName(colour)}`;
}

function onEngineLine(line) {
    const t = state.thinking;
    const info = parseThinking(line);
    if (!info || !t) return;
    const name = (x, y) =>
        x >= 0 && y >= 0 && x < state.size && y < state.size ? pointName(x, y, state.size) : '–';
    if (info.kind === 'iteration') {
        $('t-depth').textContent = String(info.depth);
        $('t-eval').textContent = describeValue(info.value, t.colour);
        $('t-best').textContent = name(info.x, info.y);
        $('t-time').textContent = `${(info.ms / 1000).toFixed(2)} s`;
        if (Math.abs(info.value) >= PROVEN) $('verdict').textContent = `Proven: ${describeValue(info.value, t.colour)}.`;
    } else if (info.kind === 'summary') {
        $('t-depth').textContent = `${info.depth} (selective ${info.selDepth})`;
        if (!state.vcf) $('t-eval').textContent = describeValue(info.value, t.colour);
        $('t-nodes').textContent = info.nodes.toLocaleString('en');
        $('t-speed').textContent = `${info.speed.toLocaleString('en')} nodes/s`;
        $('t-time').textContent = `${(info.ms / 1000).toFixed(2)} s`;
    } else if (info.kind === 'vcf') {
        state.vcf = true;
        $('t-eval').textContent = `${colourName(t.colour)} wins by force`;
        $('verdict').textContent = `Forced win for ${colourName(t.colour)} by continuous fours.`;
    } else if (info.kind === 'kbest') {
        state.kbest = { entries: info.entries.filter((e) => e.x < state.size && e.y < state.size), at: t.at };
    }
}

// ---- talking to the engine -------------------------------------------------

// The engine's move for the side to move in `moves`; afterwards the engine
// holds `moves` and its answer.
async function askEngine(moves, purpose) {
    const n = moves.length;
    state.thinking = { purpose, colour: colourOfMove(n), at: n, started: performance.now() };
    state.phase = 'thinking';
    // Only this search's list will be shown: a win by fours gives none.
    state.kbest = null;
    resetThinking();
    render();
    const known = state.mirror;
    let reply;
    try {
        if (n === 0) {
            if (known === null || known.length > 0) await engine.restart();
            reply = await engine.begin();
        } else if (known !== null && known.length === n - 1 && sameRecord(known, moves, n - 1)) {
            reply = await engine.turn(moves[n - 1]);
        } else {
            reply = await engine.board(moves);
        }
    } catch (e) {
        state.mirror = null;
        throw e;
    } finally {
        window.kestrelonStats.answerMs.push(performance.now() - state.thinking.started);
        state.thinking = null;
        state.phase = state.over ? 'over' : 'idle';
    }
    state.mirror = [...moves, reply];
    if (reply.x >= state.size || reply.y >= state.size || occupied(reply, moves)) {
        state.mirror = null;
        throw new Error(`The engine answered ${reply.x},${reply.y}, which is not a free point.`);
    }
    return reply;
}

async function refreshForbidden() {
    state.forbidden = [];
    state.forbiddenAt = -1;
    if (state.rule !== RULE_RENJU || state.over || colourToMove() !== BLACK) return;
    if (!engineHolds(state.moves)) return;
    const at = state.moves.length;
    const points = await engine.showForbid();
    if (points === null) {
        state.notice = 'This engine does not list forbidden points; none are marked.';
        return;
    }
    if (state.moves.length === at) {
        state.forbidden = points;
        state.forbiddenAt = at;
    }
}

// Puts a move on the board and judges the game.
function playMove(p) {
    const colour = colourToMove();
    const foul =
        state.rule === RULE_RENJU &&
        colour === BLACK &&
        state.forbiddenAt === state.moves.length &&
        state.forbidden.some((f) => f.x === p.x && f.y === p.y);
    state.moves.push({ x: p.x, y: p.y });
    state.hint = null;
    const name = pointName(p.x, p.y, state.size);
    if (foul) {
        setOver({ winner: WHITE, reason: 'foul', row: null }, `White wins: black's ${name} is forbidden (a foul).`);
        return;
    }
    const verdict = judge(state.moves, state.size, state.rule);
    if (verdict.over) setOver(verdict);
}

function setOver(verdict, text) {
    let said = text;
    if (!said) {
        if (verdict.reason === 'full') said = 'Draw: the board is full.';
        else said = `${verdict.winner === BLACK ? 'Black' : 'White'} wins: five in a row.`;
    }
    state.over = { ...verdict, text: said };
    state.phase = 'over';
}

// The engine plays until it is the person's turn or the game ends.
async function engineTurns() {
    const generation = state.generation;
    while (!state.over && (state.human === EMPTY || colourToMove() !== state.human)) {
        const m = await askEngine(state.moves, 'move');
        if (generation !== state.generation) return;
        playMove(m);
        if (state.pauseAsked) {
            state.pauseAsked = false;
            state.human = colourToMove();
        }
        await refreshForbidden();
        render();
    }
    await refreshForbidden();
}

function runTask(work) {
    state.busy = true;
    state.notice = '';
    render();
    const task = (async () => {
        try {
            await work();
        } catch (e) {
            if (!engine.dead) state.notice = e.message;
        } finally {
            state.busy = false;
            if (state.phase !== 'fatal') state.phase = state.over ? 'over' : state.thinking ? 'thinking' : 'idle';
            render();
        }
    })();
    state.task = task;
    return task;
}

// Ends whatever the engine does now: a search answers at once, and its
// result is dropped.
async function interrupt() {
    if (!state.busy) return;
    state.generation += 1;
    state.pauseAsked = false;
    engine.stop();
    await state.task;
}

function readSettings() {
    const black = $('black').value;
    return {
        rule: Number($('rule').value),
        size: Number($('size').value),
        timeMs: Number($('time').value),
        human: black === 'you' ? BLACK : black === 'engine' ? WHITE : EMPTY,
    };
}

async function setUpEngine(settings) {
    if (state.engineSize !== settings.size) await engine.start(settings.size);
    else await engine.restart();
    state.engineSize = settings.size;
    state.mirror = [];
    await engine.send(`INFO timeout_turn ${settings.timeMs}`);
    await engine.send('INFO timeout_match 0');
    await engine.send(`INFO rule ${settings.rule}`);
    await engine.send(`KVLBEST ${$('kbest').checked ? K_BEST : 0}`);
    state.size = settings.size;
    state.rule = settings.rule;
    state.timeMs = settings.timeMs;
    state.human = settings.human;
    state.moves = [];
    state.over = null;
    state.hint = null;
    state.kbest = null;
    state.forbidden = [];
    state.forbiddenAt = -1;
    const centre = Math.floor(settings.size / 2);
    if (state.cursor.x >= settings.size || state.cursor.y >= settings.size) state.cursor = { x: centre, y: centre };
    resetThinking();
}

async function newGame() {
    if (!engine || engine.dead) return;
    await interrupt();
    const settings = readSettings();
    await runTask(async () => {
        await setUpEngine(settings);
        state.phase = 'idle';
        render();
        if (window.kestrelonStats.readyMs === null) window.kestrelonStats.readyMs = performance.now();
        await engineTurns();
    });
}

// ---- what the person does --------------------------------------------------

function onPoint(p) {
    state.cursor = p;
    if (state.phase === 'loading' || state.phase === 'fatal') return render();
    const name = pointName(p.x, p.y, state.size);
    if (state.over) {
        state.notice = `${state.over.text} Start a new game, undo, or set up a position.`;
    } else if (state.phase === 'thinking') {
        state.notice = 'The engine is thinking: wait for its move, or press Stop.';
    } else if (state.busy) {
        state.notice = 'One moment: the engine is busy.';
    } else if (state.human === EMPTY || colourToMove() !== state.human) {
        state.notice = 'It is not your move.';
    } else if (occupied(p)) {
        state.notice = `${name} is taken.`;
    } else {
        runTask(async () => {
            playMove(p);
            render();
            if (!state.over) await engineTurns();
        });
        return;
    }
    render();
}

function canUndo() {
    return state.human !== EMPTY && state.moves.some((_, i) => colourOfMove(i) === state.human);
}

// Takes back the person's last move and every engine move after it.
function undo() {
    if (state.busy || !canUndo()) return;
    runTask(async () => {
        let k = state.moves.length;
        // Popping stops at the person's own move, which leaves them to move.
        while (k > 0) {
            k -= 1;
            if (colourOfMove(k) === state.human) break;
        }
        const target = state.moves.slice(0, k);
        const held = state.mirror;
        if (held !== null && held.length >= k && sameRecord(held, target, k)) {
            while (held.length > k) {
                await engine.takeback(held[held.length - 1]);
                held.pop();
            }
        }
        state.moves = target;
        state.over = null;
        state.hint = null;
        state.phase = 'idle';
        await refreshForbidden();
    });
}

// The engine's move for the person's side, shown and not played.
function hint() {
    if (state.busy || state.over || state.human === EMPTY) return;
    runTask(async () => {
        const at = state.moves.length;
        const m = await askEngine(state.moves, 'hint');
        await engine.takeback(m);
        state.mirror.pop();
        state.hint = { x: m.x, y: m.y, at };
        state.notice = `Hint: ${pointName(m.x, m.y, state.size)}${state.vcf ? ', a forced win' : ''}.`;
    });
}

function stop() {
    if (state.phase !== 'thinking') return;
    if (state.human === EMPTY) state.pauseAsked = true;
    engine.stop();
}

async function setUpPosition() {
    if (!engine || engine.dead) return;
    const settings = readSettings();
    const parsed = parseRecord($('paste').value, settings.size);
    if (parsed.error) {
        state.notice = `Cannot set up: ${parsed.error}`;
        render();
        return;
    }
    await interrupt();
    await runTask(async () => {
        await setUpEngine(settings);
        const moves = parsed.moves;
        const end = firstEnd(moves, settings.size, settings.rule);
        if (end && end.index < moves.length - 1) {
            state.phase = 'idle';
            state.notice = `Cannot set up: the game ended at move ${end.index + 1}.`;
            return;
        }
        state.moves = moves.map((m) => ({ x: m.x, y: m.y }));
        state.human = colourToMove();
        if (end) {
            setOver(end.verdict);
            return;
        }
        if (moves.length >= settings.size * settings.size) return;
        state.phase = 'idle';
        const m = await askEngine(state.moves, 'study');
        await engine.takeback(m);
        state.mirror.pop();
        state.hint = { x: m.x, y: m.y, at: moves.length };
        state.notice = `The engine would play ${pointName(m.x, m.y, state.size)}${state.vcf ? ': a forced win' : ''}. Your move (${colourName(colourToMove())}).`;
        await refreshForbidden();
    });
}

function copyField(id, what) {
    const field = $(id);
    const text = field.value;
    const fallback = () => {
        field.focus();
        field.select();
        state.notice = `The ${what} is selected: press Ctrl+C (or ⌘C) to copy it.`;
        render();
    };
    if (!navigator.clipboard) return fallback();
    navigator.clipboard.writeText(text).then(() => {
        state.notice = `The ${what} is copied.`;
        render();
    }, fallback);
}

function onKey(event) {
    const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    if (event.key in moves) {
        const [dx, dy] = moves[event.key];
        const c = state.cursor;
        state.cursor = {
            x: Math.min(state.size - 1, Math.max(0, c.x + dx)),
            y: Math.min(state.size - 1, Math.max(0, c.y + dy)),
        };
        state.notice = '';
        event.preventDefault();
        render();
    } else if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        onPoint(state.cursor);
    }
}

// ---- start -----------------------------------------------------------------

function wire() {
    $('new-game').addEventListener('submit', (event) => {
        event.preventDefault();
        newGame();
    });
    $('stop').addEventListener('click', stop);
    $('undo').addEventListener('click', undo);
    $('hint').addEventListener('click', hint);
    $('setup').addEventListener('click', setUpPosition);
    $('numbers').addEventListener('change', render);
    $('kbest').addEventListener('change', () => {
        // Queued: an engine that is thinking reads it after its answer.
        if (engine && !engine.dead) engine.send(`KVLBEST ${$('kbest').checked ? K_BEST : 0}`).catch(() => {});
        render();
    });
    $('copy-moves').addEventListener('click', () => copyField('move-list', 'move list'));
    $('copy-position').addEventListener('click', () => copyField('position', 'position string'));
    $('board').addEventListener('keydown', onKey);
}

async function main() {
    wire();
    render();
    if (typeof SharedArrayBuffer === 'undefined' || !window.crossOriginIsolated) {
        setFatal(
            'This browser gives the page no shared memory for threads (the page is not cross-origin isolated), ' +
                'and the engine needs them. Open the page as served by tools/serve-web, in a current browser.',
        );
        return;
    }
    engine = new Engine('engine-worker.js');
    engine.on((kind, data) => {
        if (kind === 'line') onEngineLine(data);
        else if (kind === 'fatal') setFatal(data);
    });
    const timer = setTimeout(
        () => engine.fail(`The engine did not start within ${READY_LIMIT_MS / 1000} seconds.`),
        READY_LIMIT_MS,
    );
    try {
        await engine.ready;
    } catch {
        return;
    } finally {
        clearTimeout(timer);
    }
    await newGame();
}

main();
