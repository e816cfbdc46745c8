// The board page: one engine per page, a game record that can be reviewed,
// and the controls around them. The engine is told every position it must
// know in protocol lines; the page keeps a copy of the record the engine
// holds (`mirror`) so that it can send TURN where a manager would, TAKEBACK
// when the person steps back, and BOARD where the records part.
//
// The parts live beside this file: the engine's record (engine-mirror.js),
// the game record and its review (record.js), the graph (graph.js,
// standing.js), the move list, the thinking card, the file and text formats
// (psq.js, record-file.js, notation.js, link.js), the settings and local
// storage (settings.js, storage.js), pictures (picture.js) and the steps of
// the Swap2 opening (swap2.js). This file wires them to the page and the
// engine.

import { Engine } from './engine.js';
import { EngineMirror } from './engine-mirror.js';
import { BoardView } from './board-view.js';
import { GraphView } from './graph.js';
import { ThinkingPanel, newSearch, searchResult, colourName } from './thinking-panel.js';
import { moveListMarkup } from './move-list.js';
import { BLACK, WHITE, EMPTY, RULE_RENJU, judge, firstEnd, pastEnd, colourOfMove } from './rules.js';
import { pointName, positionString, moveList, parseRecord, ROWS_FROM_TOP } from './notation.js';
import { writePsq } from './psq.js';
import { linkHash, readLinkHash } from './link.js';
import * as record from './record.js';
import { blunders } from './standing.js';
import { loadState, saveState } from './storage.js';
import { strengthLines, fillThreads, collectSettings, restoreSettings } from './settings.js';
import { readRecordFile, askRuleIn } from './record-file.js';
import { boardSvgText, pngBlob, download } from './picture.js';
import * as swap2 from './swap2.js';

const $ = (id) => document.getElementById(id);
const K_BEST = 8;
const READY_LIMIT_MS = 30000;
// The short search "Analyse game" gives each position.
const ANALYSIS_MS = 300;
const state = {
    phase: 'loading', // loading, idle, thinking, over, fatal
    size: 15,
    rule: 0,
    timeMs: 1000,
    record: record.newRecord(),
    names: [], // the two players of an opened file
    human: BLACK, // the colour the person plays; EMPTY while the engine plays itself
    over: null, // how the line ends: {winner, reason, row, text}, or null
    droppedOver: null, // the same for the line a new move replaced
    forbidden: [],
    forbiddenAt: -1, // the position (as a string) the forbidden points belong to
    kbest: null, // {entries, at}
    hint: null, // {x, y, at}
    cursor: { x: 7, y: 7 },
    busy: false,
    task: Promise.resolve(),
    thinking: null, // {purpose, colour, at, started, value, win}
    pauseAsked: false,
    analysis: null, // {done, total, stop} while "Analyse game" runs
    engineSize: 0,
    generation: 0,
    lastMoveAt: 0,
    notice: '',
    fatal: '',
    vcf: false, // the last search found a win by continuous fours
    // The Swap2 opening while it runs, else null: {step: 'place', until} while
    // the person places stones up to `until`, {step: 'choose', choices} while
    // the person chooses, {step: 'engine'} while the engine answers, {step:
    // 'stopped'} after an answer the page could not take.
    opening: null,
    // The stones of the record a Swap2 opening placed: Undo keeps them.
    openingEnd: 0,
};

// Read by the browser tests and handy in the console.
window.kestrelonStats = { readyMs: null, answerMs: [] };

const view = new BoardView($('board'), (p) => onPoint(p));
const graph = new GraphView($('graph'), (k) => goTo(k));
const panel = new ThinkingPanel(document);
let engine = null;
let mirror = null;

function shown() {
    return record.shownMoves(state.record);
}

function atEnd() {
    return record.atEnd(state.record);
}

// How the game stands at the position shown: the line's end, if shown.
function overShown() {
    return atEnd() ? state.over : null;
}

function restPhase() {
    return overShown() ? 'over' : 'idle';
}

function colourToMove() {
    return colourOfMove(state.record.at);
}

function occupied(p, moves = shown()) {
    return moves.some((m) => m.x === p.x && m.y === p.y);
}

function positionKey(moves) {
    return moves.map((m) => `${m.x},${m.y}`).join(' ');
}

function rows() {
    return $('rows').value;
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
            if (state.analysis) return `Analysing the game: position ${state.analysis.done + 1} of ${state.analysis.total}…`;
            if (t.purpose === 'hint') return `The engine is looking for ${colourName(t.colour)}'s best move…`;
            if (t.purpose === 'study') return `The engine is studying the position (${colourName(t.colour)} to move)…`;
            if (t.purpose === 'swap2') return 'Swap2: the engine is choosing…';
            return `The engine is thinking (${colourName(t.colour)})…`;
        }
        default:
            if (state.opening) return openingStatus();
            if (!atEnd()) {
                return `Move ${state.record.at} of ${state.record.line.length} (${colourName(colourToMove())} to move): play here to start a new line.`;
            }
            if (state.human === EMPTY) return 'Paused.';
            return `Your move (${colourName(colourToMove())}).`;
    }
}

// What the person does next in the Swap2 opening, in words.
function openingStatus() {
    const o = state.opening;
    const n = shown().length;
    if (o.step === 'place' && o.until === 3) {
        return `Swap2: place the first three stones (black, white, black): stone ${n + 1} of 3, ${colourName(colourToMove())}.`;
    }
    if (o.step === 'place') {
        return `Swap2: place the ${n === 3 ? 'fourth stone (white)' : 'fifth stone (black)'}; then the engine chooses its colour.`;
    }
    if (o.step === 'choose' && n === 3) {
        return 'Swap2: the engine placed the first three stones. Take black, take white and place the fourth stone, or place two more stones and let the engine choose.';
    }
    if (o.step === 'choose') {
        return 'Swap2: the engine placed the fourth and fifth stones and leaves the colour to you. Take black, or take white and place the sixth stone.';
    }
    if (o.step === 'stopped') return 'Swap2: the opening stopped; start a new game.';
    return 'Swap2: the engine is choosing…';
}

function render() {
    const moves = shown();
    const n = moves.length;
    const over = overShown();
    const showForbid = state.forbiddenAt === positionKey(moves) && !over;
    // The best moves of the search on this position (a hint, a study) or on
    // the one before it (the engine's own move); older lists would mislead.
    const showKbest = $('kbest').checked && state.kbest && (state.kbest.at === n || state.kbest.at === n - 1);
    view.draw({
        size: state.size,
        moves,
        numbers: $('numbers').checked,
        forbidden: showForbid ? state.forbidden : [],
        kbest: showKbest ? state.kbest.entries : null,
        hint: state.hint && state.hint.at === n ? state.hint : null,
        cursor: state.cursor,
        row: over ? over.row : null,
    });
    const line = state.record.line;
    const marked = blunders(state.record.evals, line.length);
    graph.draw({ evals: state.record.evals, count: line.length, at: state.record.at, blunders: marked });
    $('moves').innerHTML = moveListMarkup(line, state.record.at, state.size, marked);
    const app = $('app');
    app.dataset.phase = state.phase;
    app.dataset.busy = String(state.busy);
    app.dataset.toMove = colourName(colourToMove());
    app.dataset.at = String(state.record.at);
    app.dataset.length = String(line.length);
    $('status').textContent = state.notice || defaultStatus();
    const idle = state.phase === 'idle' || state.phase === 'over';
    // The opening's stones are not reviewed or taken back while it runs.
    const ready = idle && !state.busy && !state.opening;
    const choosing = state.opening?.step === 'choose';
    $('swap2').hidden = !choosing;
    for (const [id, choice] of [
        ['swap2-black', swap2.TAKE_BLACK],
        ['swap2-white', swap2.TAKE_WHITE],
        ['swap2-place', swap2.PLACE_TWO],
    ]) {
        $(id).hidden = !choosing || !state.opening.choices.includes(choice);
    }
    $('stop').disabled = state.phase !== 'thinking';
    $('undo').disabled = !ready || !canUndo();
    $('hint').disabled = !ready || state.phase !== 'idle' || state.human === EMPTY || !atEnd();
    $('analyse-position').disabled = !ready || state.phase !== 'idle' || n >= state.size * state.size;
    $('drop-line').hidden = !state.record.dropped;
    $('drop-line').disabled = !ready;
    $('new').disabled = state.phase === 'loading' || state.phase === 'fatal';
    $('setup').disabled = $('new').disabled;
    // Swap2 decides the colours itself.
    $('black').disabled = $('opening').value !== 'plain';
    $('open-psq').disabled = $('new').disabled;
    for (const [id, off] of [
        ['first', state.record.at === 0],
        ['back', state.record.at === 0],
        ['forward', atEnd()],
        ['last', atEnd()],
    ]) {
        $(id).disabled = off || !ready;
    }
    $('review-at').textContent = `Move ${state.record.at} of ${line.length}`;
    $('analyse-game').disabled = !ready || record.unvalued(state.record).length === 0;
    const a = state.analysis;
    $('analyse-progress').hidden = !a;
    if (a) {
        $('analyse-progress').max = Math.max(a.total, 1);
        $('analyse-progress').value = a.done;
        $('analyse-text').textContent = `${a.done} of ${a.total} positions; Stop ends the analysis.`;
    }
    $('move-list').value = moveList(moves, state.size);
    $('position').value = positionString(moves, state.size, rows());
    $('position-label').textContent =
        rows() === ROWS_FROM_TOP ? 'Position (rows counted from the top)' : 'Position (rows counted from the bottom)';
    $('link').value = linkUrl();
    const c = state.cursor;
    const at = moves.findIndex((m) => m.x === c.x && m.y === c.y);
    const what = at < 0 ? 'empty' : `${colourName(colourOfMove(at))} stone, move ${at + 1}`;
    $('board').setAttribute(
        'aria-label',
        `Board ${state.size} by ${state.size}; cursor at ${pointName(c.x, c.y, state.size)}: ${what}`,
    );
    persist();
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

// ---- storage ---------------------------------------------------------------

function persist() {
    if (state.phase === 'loading' || state.phase === 'fatal') return;
    const settings = collectSettings(document);
    // An opening under way is not kept: after a reload a new one starts.
    if (state.opening) {
        saveState(window.localStorage, { settings, game: null });
        return;
    }
    const r = state.record;
    const game = {
        size: state.size,
        rule: state.rule,
        human: state.human,
        line: r.line,
        at: r.at,
        evals: Array.from({ length: r.evals.length }, (_, i) => r.evals[i] ?? null),
        foul: state.over?.reason === 'foul',
        openingEnd: state.openingEnd,
        names: state.names,
    };
    saveState(window.localStorage, { settings, game });
}

// ---- the engine's thinking -------------------------------------------------

function resetThinking() {
    panel.reset();
    state.vcf = false;
}

function onEngineLine(line) {
    const t = state.thinking;
    if (!t) return;
    const kbest = panel.read(line, t, state.size);
    if (kbest) state.kbest = { entries: kbest, at: t.at };
}

// ---- talking to the engine -------------------------------------------------

// The engine's move for the side to move in `moves`; afterwards the engine
// holds `moves` and its answer. The search's verdict is noted in the record.
async function askEngine(moves, purpose) {
    const n = moves.length;
    const t = newSearch(purpose, colourOfMove(n), n);
    state.thinking = t;
    state.phase = 'thinking';
    // Only this search's list will be shown: a win by fours gives none.
    state.kbest = null;
    resetThinking();
    render();
    let reply;
    try {
        reply = await mirror.search(moves, state.size);
    } finally {
        window.kestrelonStats.answerMs.push(performance.now() - t.started);
        state.thinking = null;
        state.phase = restPhase();
    }
    state.vcf = t.vcf;
    const result = searchResult(t);
    if (result) record.noteEvaluation(state.record, moves, n, result, purpose === 'analysis' ? 'analysis' : 'play');
    return { x: reply.x, y: reply.y, ms: Math.round(performance.now() - t.started) };
}

// The engine's move for the side to move in `moves`, shown and not played.
async function askEngineOnly(moves, purpose) {
    const m = await askEngine(moves, purpose);
    await mirror.takeBackAnswer();
    return m;
}

async function refreshForbidden() {
    state.forbidden = [];
    state.forbiddenAt = -1;
    const moves = shown();
    if (state.rule !== RULE_RENJU || overShown() || colourToMove() !== BLACK) return;
    await mirror.hold(moves, sendStrength);
    const points = await engine.showForbid();
    if (points === null) {
        state.notice = 'This engine does not list forbidden points; none are marked.';
        return;
    }
    if (positionKey(shown()) === positionKey(moves)) {
        state.forbidden = points;
        state.forbiddenAt = positionKey(moves);
    }
}

async function sendStrength() {
    for (const line of strengthLines($('strength').value)) await engine.send(line);
}

// Puts a move on the board at the position shown and judges the game. A
// move other than the record's own next one starts a new line there.
function playMove(p) {
    const colour = colourToMove();
    const foul =
        state.rule === RULE_RENJU &&
        colour === BLACK &&
        state.forbiddenAt === positionKey(shown()) &&
        state.forbidden.some((f) => f.x === p.x && f.y === p.y);
    const now = performance.now();
    const ms = Number.isInteger(p.ms) ? p.ms : Math.round(now - state.lastMoveAt);
    state.lastMoveAt = now;
    const from = state.record.at;
    const lineBefore = state.record.line.length;
    const { branched } = record.playAt(state.record, { x: p.x, y: p.y, ms });
    state.hint = null;
    if (branched) {
        state.droppedOver = state.over;
        state.notice = `A new line from move ${from + 1}; the old one had ${lineBefore} moves: Undo brings it back, "Drop old line" forgets it.`;
    }
    if (!branched && state.record.line.length === lineBefore) return; // stepped along the record
    state.over = null;
    const name = pointName(p.x, p.y, state.size);
    if (foul) {
        setOver({ winner: WHITE, reason: 'foul', row: null }, `White wins: black's ${name} is forbidden (a foul).`);
        return;
    }
    const verdict = judge(state.record.line, state.size, state.rule);
    if (verdict.over) setOver(verdict);
}

function setOver(verdict, text) {
    state.over = { ...verdict, text: text || overText(verdict) };
    state.phase = 'over';
}

function overText(verdict) {
    if (verdict.reason === 'foul') return "White wins: black's last move is forbidden (a foul).";
    if (verdict.reason === 'full') return 'Draw: the board is full.';
    return `${verdict.winner === BLACK ? 'Black' : 'White'} wins: five in a row.`;
}

// The engine plays until it is the person's turn or the game ends.
async function engineTurns() {
    const generation = state.generation;
    while (!overShown() && (state.human === EMPTY || colourToMove() !== state.human)) {
        const m = await askEngine(shown(), 'move');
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
            if (state.phase !== 'fatal') state.phase = state.thinking ? 'thinking' : restPhase();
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
    if (state.analysis) state.analysis.stop = true;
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
        opening: $('opening').value,
    };
}

async function setUpEngine(settings) {
    if (state.engineSize !== settings.size) await engine.start(settings.size);
    else await engine.restart();
    state.engineSize = settings.size;
    mirror.emptied();
    await engine.send(`INFO timeout_turn ${settings.timeMs}`);
    await engine.send('INFO timeout_match 0');
    await engine.send(`INFO rule ${settings.rule}`);
    await engine.send(`INFO thread_num ${$('threads').value}`);
    // The selective search: stronger at the same time than the classic one,
    // which stays the engine's default for managers that rely on it.
    await engine.send('INFO search_mode 1');
    await sendStrength();
    await engine.send(`KVLBEST ${$('kbest').checked ? K_BEST : 0}`);
    state.size = settings.size;
    state.rule = settings.rule;
    state.timeMs = settings.timeMs;
    state.human = settings.human;
    state.record = record.newRecord();
    state.names = [];
    state.over = null;
    state.droppedOver = null;
    state.hint = null;
    state.kbest = null;
    state.forbidden = [];
    state.forbiddenAt = -1;
    state.opening = null;
    state.openingEnd = 0;
    state.lastMoveAt = performance.now();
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
        if (settings.opening === 'swap2-you') {
            state.human = EMPTY;
            state.opening = { step: 'place', until: 3 };
        } else if (settings.opening === 'swap2-engine') {
            state.human = EMPTY;
            state.opening = { step: 'engine' };
        }
        render();
        if (window.kestrelonStats.readyMs === null) window.kestrelonStats.readyMs = performance.now();
        if (state.opening) await openingTurn();
        else await engineTurns();
    });
}

// ---- the Swap2 opening -----------------------------------------------------

// The engine's part of the opening, if it is the engine's turn in it: its
// answer to the stones so far, placed on the board.
async function openingTurn() {
    if (state.opening?.step !== 'engine') {
        await refreshForbidden();
        return;
    }
    const generation = state.generation;
    const given = shown();
    const t = newSearch('swap2', colourOfMove(given.length), given.length);
    state.thinking = t;
    state.phase = 'thinking';
    state.kbest = null;
    resetThinking();
    render();
    let answer;
    try {
        answer = await mirror.swap2(given, state.size);
    } catch (e) {
        state.opening = { step: 'stopped' };
        throw e;
    } finally {
        window.kestrelonStats.answerMs.push(performance.now() - t.started);
        state.thinking = null;
        state.phase = restPhase();
    }
    if (generation !== state.generation) return;
    const ms = Math.round(performance.now() - t.started);
    for (const [i, m] of (answer.stones ?? []).entries()) playMove({ x: m.x, y: m.y, ms: i === 0 ? ms : 0 });
    const next = swap2.afterAnswer(given.length, answer);
    if (next.choices) {
        state.opening = { step: 'choose', choices: next.choices };
        render();
        $('swap2').querySelector('button:not([hidden])').focus();
        return;
    }
    const placed = answer.swap ? 'swapped: it takes black' : `stays white and placed the ${given.length === 3 ? 'fourth' : 'sixth'} stone`;
    await endOpening(next.human, `Swap2: the engine ${placed}, you play ${colourName(next.human)}.`);
}

// The colours are decided: the game goes on as any game, the engine moving
// first if it is its turn.
async function endOpening(human, said) {
    state.opening = null;
    state.openingEnd = shown().length;
    state.human = human;
    state.notice = said;
    render();
    if (colourToMove() !== human) await engineTurns();
    else await refreshForbidden();
    if (!overShown()) state.notice = `${said} Your move (${colourName(colourToMove())}).`;
}

// The person's choice of colour, or of placing two more stones.
function chooseInOpening(choice) {
    const o = state.opening;
    if (state.busy || o?.step !== 'choose' || !o.choices.includes(choice)) return;
    const n = shown().length;
    const next = swap2.afterChoice(choice, n);
    runTask(async () => {
        if (next.until) {
            state.opening = { step: 'place', until: next.until };
            await refreshForbidden();
            return;
        }
        const engineMoves = colourToMove() !== next.human;
        const rest = engineMoves ? `the engine plays ${colourName(colourToMove())}` : `place the ${n === 3 ? 'fourth' : 'sixth'} stone`;
        await endOpening(next.human, `Swap2: you take ${colourName(next.human)}; ${rest}.`);
    });
}

// A stone the person places in the opening; the last one asked for goes to
// the engine for its answer.
function placeInOpening(p) {
    runTask(async () => {
        playMove(p);
        if (shown().length === state.opening.until) state.opening = { step: 'engine' };
        render();
        await openingTurn();
    });
}

// A whole game from outside (a file, a link, the last visit): checked by the
// caller. game: {size, rule, line, at, human, evals, foul, names}.
async function loadGame(game, then) {
    await interrupt();
    await runTask(async () => {
        $('rule').value = String(game.rule);
        $('size').value = String(game.size);
        await setUpEngine({ ...readSettings(), rule: game.rule, size: game.size });
        state.record = record.newRecord(game.line);
        state.record.evals = game.evals ?? [];
        record.goTo(state.record, game.at ?? game.line.length);
        state.names = game.names ?? [];
        const kept = game.openingEnd;
        state.openingEnd = Number.isInteger(kept) && kept >= 0 && kept <= game.line.length ? kept : 0;
        state.human = game.human ?? colourToMove();
        const end = firstEnd(game.line, game.size, game.rule);
        if (game.foul) setOver({ winner: WHITE, reason: 'foul', row: null });
        else if (end) setOver(end.verdict);
        state.phase = restPhase();
        render();
        if (window.kestrelonStats.readyMs === null) window.kestrelonStats.readyMs = performance.now();
        if (then) await then();
        await refreshForbidden();
    });
}

// ---- what the person does --------------------------------------------------

function onPoint(p) {
    state.cursor = p;
    if (state.phase === 'loading' || state.phase === 'fatal') return render();
    const name = pointName(p.x, p.y, state.size);
    if (overShown()) {
        state.notice = `${state.over.text} Start a new game, undo, step back, or set up a position.`;
    } else if (state.phase === 'thinking') {
        state.notice = 'The engine is thinking: wait for its move, or press Stop.';
    } else if (state.busy) {
        state.notice = 'One moment: the engine is busy.';
    } else if (occupied(p)) {
        state.notice = `${name} is taken.`;
    } else if (state.opening) {
        if (state.opening.step === 'place') return placeInOpening(p);
        state.notice =
            state.opening.step === 'stopped'
                ? openingStatus()
                : 'Swap2: choose first, with the buttons beside the board.';
    } else if (!atEnd()) {
        // In review the person takes the side to move and the engine answers.
        state.human = colourToMove();
        runTask(async () => {
            playMove(p);
            const notice = state.notice;
            render();
            if (!overShown()) await engineTurns();
            if (!state.notice) state.notice = notice;
        });
        return;
    } else if (state.human === EMPTY || colourToMove() !== state.human) {
        state.notice = 'It is not your move.';
    } else {
        runTask(async () => {
            playMove(p);
            render();
            if (!overShown()) await engineTurns();
        });
        return;
    }
    render();
}

function canUndo() {
    if (state.opening) return false;
    if (state.record.dropped) return true;
    return (
        atEnd() &&
        state.human !== EMPTY &&
        shown().some((_, i) => i >= state.openingEnd && colourOfMove(i) === state.human)
    );
}

// Brings back the line a new move replaced; else takes back the person's
// last move and every engine move after it.
function undo() {
    if (state.busy || !canUndo()) return;
    runTask(async () => {
        if (state.record.dropped) {
            record.restoreLine(state.record);
            state.over = state.droppedOver;
            state.droppedOver = null;
            state.hint = null;
            state.kbest = null;
            state.phase = restPhase();
            state.notice = `The old line is back, at move ${state.record.at} of ${state.record.line.length}.`;
            await refreshForbidden();
            return;
        }
        let k = state.record.line.length;
        // Popping stops at the person's own move, which leaves them to move;
        // the opening's stones stay.
        while (k > state.openingEnd) {
            k -= 1;
            if (colourOfMove(k) === state.human) break;
        }
        await mirror.shortenTo(state.record.line, k);
        while (state.record.line.length > k) record.popMove(state.record);
        state.over = null;
        state.hint = null;
        state.phase = 'idle';
        await refreshForbidden();
    });
}

function dropOldLine() {
    record.dropLine(state.record);
    state.droppedOver = null;
    state.notice = 'The old line is dropped.';
    render();
}

// The engine's move for the side to move at the position shown, shown and
// not played: a hint for the person, or a study of a reviewed position.
function study(purpose) {
    if (state.busy || overShown()) return;
    runTask(async () => {
        const moves = shown();
        const m = await askEngineOnly(moves, purpose);
        state.hint = { x: m.x, y: m.y, at: moves.length };
        const name = pointName(m.x, m.y, state.size);
        state.notice =
            purpose === 'hint'
                ? `Hint: ${name}${state.vcf ? ', a forced win' : ''}.`
                : `The engine would play ${name}${state.vcf ? ': a forced win' : ''}.`;
        await refreshForbidden();
    });
}

function hint() {
    if (state.human === EMPTY || !atEnd()) return;
    study('hint');
}

function stop() {
    if (state.analysis) state.analysis.stop = true;
    if (state.phase !== 'thinking') return;
    if (state.human === EMPTY && !state.analysis && !state.opening) state.pauseAsked = true;
    engine.stop();
}

// A short search of every position of the line that no search has valued;
// the ends of the game are judged, not searched.
function analyseGame() {
    if (state.busy) return;
    const plan = record.analysisPlan(state.record, state.size, state.rule, state.over?.reason === 'foul');
    if (plan.length === 0) return;
    state.analysis = { done: 0, total: plan.length, stop: false };
    runTask(async () => {
        const line = state.record.line;
        await engine.send(`INFO timeout_turn ${ANALYSIS_MS}`);
        await engine.send('INFO max_node 0');
        await engine.send('INFO compute_vcf 1');
        try {
            for (const { at, judged } of plan) {
                if (state.analysis.stop || state.record.line !== line) break;
                if (judged) state.record.evals[at] = judged;
                else await askEngineOnly(line.slice(0, at), 'analysis');
                state.analysis.done += 1;
                render();
            }
        } finally {
            const a = state.analysis;
            state.analysis = null;
            // The last search shown would be of some position, not the one
            // on the board.
            resetThinking();
            await engine.send(`INFO timeout_turn ${state.timeMs}`);
            await sendStrength();
            $('analyse-text').textContent = a.stop
                ? `Analysis stopped after ${a.done} of ${a.total} positions.`
                : `Analysed ${a.done} positions.`;
        }
        await refreshForbidden();
    });
}

// Shows the position after k moves of the line.
function goTo(k) {
    if (state.busy || state.opening || state.phase === 'loading' || state.phase === 'fatal') return;
    const before = state.record.at;
    record.goTo(state.record, k);
    if (state.record.at === before) return;
    state.hint = null;
    state.kbest = null;
    state.notice = '';
    state.phase = restPhase();
    if (state.rule === RULE_RENJU) {
        runTask(refreshForbidden);
    } else {
        render();
    }
}

async function setUpPosition() {
    if (!engine || engine.dead) return;
    const settings = readSettings();
    const parsed = parseRecord($('paste').value, settings.size, rows());
    if (parsed.error) {
        state.notice = `Cannot set up: ${parsed.error}`;
        render();
        return;
    }
    const ended = pastEnd(parsed.moves, settings.size, settings.rule);
    if (ended) {
        state.notice = `Cannot set up: ${ended}`;
        render();
        return;
    }
    const engineFirst = $('setup-first').value === 'engine';
    const toMove = colourOfMove(parsed.moves.length);
    const game = {
        size: settings.size,
        rule: settings.rule,
        line: parsed.moves,
        human: engineFirst ? (toMove === BLACK ? WHITE : BLACK) : toMove,
    };
    await loadGame(game, async () => {
        if (overShown() || parsed.moves.length >= settings.size * settings.size) return;
        if (engineFirst) {
            await engineTurns();
            return;
        }
        const moves = shown();
        const m = await askEngineOnly(moves, 'study');
        state.hint = { x: m.x, y: m.y, at: moves.length };
        state.notice = `The engine would play ${pointName(m.x, m.y, state.size)}${state.vcf ? ': a forced win' : ''}. Your move (${colourName(colourToMove())}).`;
    });
}

// ---- records in and out ----------------------------------------------------

async function openFile(file) {
    if (!file || state.phase === 'loading' || state.phase === 'fatal') return;
    const r = await readRecordFile(file, (name) => askRuleIn($('rule-dialog'), $('rule-question'), name));
    if (r.error) {
        state.notice = `Cannot open ${file.name}: ${r.error} The game is unchanged.`;
        render();
        return;
    }
    const { size, rule, moves, names } = r.record;
    await loadGame({ size, rule, line: moves, names, human: colourOfMove(moves.length) });
    const players = names.length ? `, ${names[0]} (black) against ${names[1]}` : '';
    state.notice = `Opened ${file.name}: ${moves.length} moves on ${size} × ${size}${players}.`;
    render();
}

function stamp() {
    const d = new Date();
    const two = (v) => String(v).padStart(2, '0');
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-${two(d.getHours())}${two(d.getMinutes())}`;
}

function savePsq() {
    const text = writePsq({ size: state.size, moves: state.record.line, rule: state.rule, names: state.names });
    download(new Blob([text], { type: 'text/plain' }), `kestrelon-${stamp()}.psq`);
    state.notice = `Saved the game's ${state.record.line.length} moves as a .psq file.`;
    render();
}

async function savePicture(kind) {
    const svg = $('board');
    const text = boardSvgText(svg);
    const box = svg.viewBox.baseVal;
    try {
        const blob = kind === 'svg' ? new Blob([text], { type: 'image/svg+xml' }) : await pngBlob(text, box.width, box.height);
        download(blob, `kestrelon-${stamp()}.${kind}`);
        state.notice = `Saved the board as ${kind.toUpperCase()}.`;
    } catch (e) {
        state.notice = `No picture: ${e.message}`;
    }
    render();
}

function linkUrl() {
    const base = window.location.href.replace(/#.*$/, '');
    return base + linkHash({ rule: state.rule, size: state.size, moves: shown() });
}

// A position from the address: set up for study, like a pasted one.
async function openLink(hash) {
    const r = readLinkHash(hash);
    if (r === null) return false;
    if (r.error) {
        state.notice = `Cannot open the link: ${r.error}`;
        render();
        return false;
    }
    const ended = pastEnd(r.moves, r.size, r.rule);
    if (ended) {
        state.notice = `Cannot open the link: ${ended}`;
        render();
        return false;
    }
    await loadGame({ size: r.size, rule: r.rule, line: r.moves, human: colourOfMove(r.moves.length) });
    state.notice = `Opened the linked position: ${r.moves.length} moves, ${colourName(colourToMove())} to move.`;
    render();
    return true;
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

// ---- keys ------------------------------------------------------------------

function onBoardKey(event) {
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

// Review keys anywhere but in a text field or a choice.
function onPageKey(event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.target.closest && event.target.closest('input, textarea, select, dialog')) return;
    const r = state.record;
    const to = { Home: 0, PageUp: r.at - 1, PageDown: r.at + 1, End: r.line.length }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    goTo(to);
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
    $('analyse-position').addEventListener('click', () => study('study'));
    $('drop-line').addEventListener('click', dropOldLine);
    $('setup').addEventListener('click', setUpPosition);
    $('swap2-black').addEventListener('click', () => chooseInOpening(swap2.TAKE_BLACK));
    $('swap2-white').addEventListener('click', () => chooseInOpening(swap2.TAKE_WHITE));
    $('swap2-place').addEventListener('click', () => chooseInOpening(swap2.PLACE_TWO));
    $('numbers').addEventListener('change', render);
    $('opening').addEventListener('change', render);
    $('rows').addEventListener('change', render);
    $('kbest').addEventListener('change', () => {
        // Queued: an engine that is thinking reads it after its answer.
        if (engine && !engine.dead) engine.send(`KVLBEST ${$('kbest').checked ? K_BEST : 0}`).catch(() => {});
        render();
    });
    $('strength').addEventListener('change', () => {
        if (engine && !engine.dead && !state.analysis) sendStrength().catch(() => {});
        render();
    });
    $('time').addEventListener('change', () => {
        state.timeMs = Number($('time').value);
        if (engine && !engine.dead && !state.analysis) engine.send(`INFO timeout_turn ${state.timeMs}`).catch(() => {});
        render();
    });
    $('threads').addEventListener('change', () => {
        if (engine && !engine.dead) engine.send(`INFO thread_num ${$('threads').value}`).catch(() => {});
        render();
    });
    $('copy-moves').addEventListener('click', () => copyField('move-list', 'move list'));
    $('copy-position').addEventListener('click', () =>
        copyField('position', `position string (rows counted from the ${rows()})`),
    );
    $('copy-link').addEventListener('click', () => copyField('link', 'link'));
    $('board').addEventListener('keydown', onBoardKey);
    document.addEventListener('keydown', onPageKey);
    $('first').addEventListener('click', () => goTo(0));
    $('back').addEventListener('click', () => goTo(state.record.at - 1));
    $('forward').addEventListener('click', () => goTo(state.record.at + 1));
    $('last').addEventListener('click', () => goTo(state.record.line.length));
    $('moves').addEventListener('click', (event) => {
        const b = event.target.closest('button[data-move]');
        if (b) goTo(Number(b.dataset.move));
    });
    $('analyse-game').addEventListener('click', analyseGame);
    $('open-psq').addEventListener('click', () => $('psq-file').click());
    $('psq-file').addEventListener('change', () => {
        const file = $('psq-file').files[0];
        $('psq-file').value = '';
        openFile(file);
    });
    $('save-psq').addEventListener('click', savePsq);
    $('save-png').addEventListener('click', () => savePicture('png'));
    $('save-svg').addEventListener('click', () => savePicture('svg'));
    const area = $('board-area');
    area.addEventListener('dragover', (event) => {
        event.preventDefault();
        area.classList.add('dropping');
    });
    area.addEventListener('dragleave', () => area.classList.remove('dropping'));
    area.addEventListener('drop', (event) => {
        event.preventDefault();
        area.classList.remove('dropping');
        openFile(event.dataTransfer?.files?.[0]);
    });
    window.addEventListener('hashchange', () => {
        if (state.phase !== 'loading' && state.phase !== 'fatal') openLink(window.location.hash);
    });
}

async function main() {
    fillThreads($('threads'), navigator.hardwareConcurrency);
    const saved = loadState(window.localStorage);
    restoreSettings(document, saved.settings);
    wire();
    render();
    if (typeof SharedArrayBuffer === 'undefined' || !window.crossOriginIsolated) {
        setFatal(
            'This browser gives the page no shared memory for threads (the page is not cross-origin isolated), ' +
                'and the engine needs them. The page isolates itself through its service worker: use a current browser ' +
                'that allows service workers, and open the page over https or from this machine (127.0.0.1 or localhost).',
        );
        return;
    }
    engine = new Engine('engine-worker.js', Array.isArray(window.kestrelonProtocolLog) ? window.kestrelonProtocolLog : null);
    mirror = new EngineMirror(engine);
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
    if (await openLink(window.location.hash)) return;
    const g = saved.game;
    if (g && g.line.length > 0 && !pastEnd(g.line, g.size, g.rule)) {
        // A game that was the engine's to play goes on; one the engine
        // played with itself waits, paused.
        await loadGame({ ...g, human: g.human === EMPTY ? colourOfMove(g.at) : g.human }, async () => {
            if (atEnd() && !overShown() && colourToMove() !== state.human) await engineTurns();
        });
        state.notice = `The last game is back, at move ${state.record.at} of ${state.record.line.length}.`;
        render();
        return;
    }
    await newGame();
}

main();
