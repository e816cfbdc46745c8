// The page's record formats, review record and evaluation scale, in node
// without a browser:
//
//   node --experimental-detect-module --test tests/web/formats.test.mjs
//
// (The page's modules are plain .js files in web/js, which node reads as ES
// modules only with that flag.)

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { readPsq, writePsq, PSQ_MAX_BYTES } from '../../web/js/psq.js';
import { positionString, parseRecord, pointName, ROWS_FROM_TOP, ROWS_FROM_BOTTOM } from '../../web/js/notation.js';
import { linkHash, readLinkHash } from '../../web/js/link.js';
import { newRecord, playAt, restoreLine, shownMoves, goTo, noteEvaluation, unvalued, popMove, analysisPlan } from '../../web/js/record.js';
import { standing, blunders } from '../../web/js/standing.js';
import { graphMarkup, moveAtX, GRAPH_HEIGHT } from '../../web/js/graph.js';
import { loadState, saveState } from '../../web/js/storage.js';
import { BLACK, WHITE, EMPTY } from '../../web/js/rules.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const shared = path.resolve(here, '..', 'data', 'psq', 'gomocup2023-renju-0_0_1_2.psq');
const realGame = readFileSync(process.env.KESTRELON_PSQ || shared, 'utf8');
const realLines = realGame.trimEnd().split('\n');
const realMoves = realLines.slice(1).filter((l) => /^\d+,\d+,\d+$/.test(l));

// A file from its lines, as the referee writes it.
const file = (lines, eol = '\n') => lines.join(eol) + eol;
const header15 = 'Piskvorky 15x15, 11:11, 0';
const header20 = 'Piskvorky 20x20, 11:11, 0';

test('the shared tournament game reads as written: 54 moves, the players, renju', () => {
    const r = readPsq(realGame);
    assert.equal(r.error, undefined);
    assert.equal(r.size, 15);
    assert.equal(r.moves.length, 54);
    assert.equal(realMoves.length, 54);
    // x,y counted from 1 at the top left: 8,2 is the protocol's 7,1.
    assert.deepEqual(r.moves[0], { x: 7, y: 1, ms: 0 });
    assert.deepEqual(r.moves[53], { x: 6, y: 7, ms: 6 });
    assert.deepEqual(r.names, ['KATAGOMO21.R.zip', 'RAPFI23.zip']);
    assert.equal(r.rule, 4);
    assert.equal(r.tournament, 'Renju');
});

test('psq files of real layout: trailing lines, sizes, rules and damage', () => {
    const moves15 = ['8,8,0', '9,9,120', '15,15,30'];
    const moves20 = ['20,20,5', '1,1,7', '10,11,0'];
    const trailer = (tournament) => ['Alpha.zip', 'Beta.zip', '-1', `1,${tournament}`];
    const cases = [
        // [what, text, expected {count, size, rule, names} or /error/]
        ['no trailing lines', file([header15, ...moves15]), { count: 3, size: 15, rule: null, names: 0 }],
        ['renju trailer', file([header15, ...moves15, ...trailer('Renju')]), { count: 3, size: 15, rule: 4, names: 2 }],
        ['freestyle on 20x20', file([header20, ...moves20, ...trailer('Freestyle')]), { count: 3, size: 20, rule: 0, names: 2 }],
        ['fastgame is freestyle', file([header20, ...moves20, ...trailer('Fastgame')]), { count: 3, size: 20, rule: 0, names: 2 }],
        ['standard is exact five', file([header15, ...moves15, ...trailer('Standard')]), { count: 3, size: 15, rule: 1, names: 2 }],
        ['a tournament of another rule: ask', file([header15, ...moves15, ...trailer('Caro')]), { count: 3, size: 15, rule: null, names: 2 }],
        // The project's match runner: result and a 0 where the tournament goes.
        ['a match runner record', file([header15, ...moves15, 'k8', 'k1', '-1', '2,0']), { count: 3, size: 15, rule: null, names: 2 }],
        ['a result line without the -1', file([header15, ...moves15, 'A.zip', 'B.zip', '1,Renju']), { count: 3, size: 15, rule: 4, names: 2 }],
        ['only -1 after the moves', file([header15, ...moves15, '-1']), { count: 3, size: 15, rule: null, names: 0 }],
        ['CR LF line ends', file([header15, ...moves15, ...trailer('Renju')], '\r\n'), { count: 3, size: 15, rule: 4, names: 2 }],
        ['moves without times', file([header15, '8,8', '9,9']), { count: 2, size: 15, rule: null, names: 0 }],
        ['no moves at all', file([header15]), { count: 0, size: 15, rule: null, names: 0 }],
        ['the real game with CR LF', realGame.replace(/\n/g, '\r\n'), { count: 54, size: 15, rule: 4, names: 2 }],
        ['20 is off a 15 board', file([header15, '8,8,0', '20,3,0']), /^line 3: 20,3 is off a 15 x 15 board/],
        ['0 is off the board', file([header15, '0,8,0']), /^line 2: 0,8 is off/],
        ['a repeated point', file([header15, '8,8,0', '9,9,0', '8,8,0']), /^line 4: 8,8 was already played on line 2/],
        ['a damaged line among the moves', file([header15, '8,8,0', '9;x;0', '10,10,0']), /^line 3: "9;x;0" is not a move, yet a move follows on line 4/],
        ['a damaged last move before the players', file([header15, '8,8,0', '9,x,0', ...trailer('Renju')]), /^line 3: "9,x,0" is not a move/],
        ['too many lines for two players', file([header15, '8,8,0', 'A.zip', 'B.zip', 'C.zip', '-1']), /^line 5: "C.zip" is neither a move nor one of the two players/],
        ['a board the page does not play', file(['Piskvorky 19x19, 11:11, 0', '8,8,0']), /^line 1: a 19 x 19 board/],
        ['a board that is not square', file(['Piskvorky 15x20, 11:11, 0', '8,8,0']), /^line 1: a 15 x 20 board/],
        ['not a record', file(['hello', '8,8,0']), /^line 1: "hello" is not a "Piskvorky WxH, a:b, c" header/],
        ['an empty file', '', /the file is empty/],
        ['a file of a megabyte', header15 + '\n' + '8,8,0\n'.repeat(200000), /the file has \d+ characters; a record is at most 65536/],
    ];
    for (const [what, text, want] of cases) {
        const r = readPsq(text);
        if (want instanceof RegExp) {
            assert.match(r.error ?? '(read without error)', want, what);
            assert.equal(r.moves, undefined, `${what}: nothing half-read is returned`);
        } else {
            assert.equal(r.error, undefined, what);
            assert.deepEqual(
                { count: r.moves.length, size: r.size, rule: r.rule, names: r.names.length },
                want,
                what,
            );
        }
    }
    assert.ok(PSQ_MAX_BYTES < 1e6);
});

test('a record written as psq reads back to the same moves, times, rule and players', () => {
    const real = readPsq(realGame);
    const cases = [
        { size: 15, moves: real.moves, rule: 4, names: real.names },
        { size: 20, moves: [{ x: 19, y: 19, ms: 5 }, { x: 0, y: 0, ms: 0 }, { x: 9, y: 10, ms: 1234 }], rule: 0, names: [] },
        { size: 15, moves: [{ x: 7, y: 7 }, { x: 8, y: 8 }], rule: 1, names: [] },
        { size: 15, moves: [], rule: 0, names: [] },
    ];
    for (const c of cases) {
        const text = writePsq(c);
        assert.match(text, new RegExp(`^Piskvorky ${c.size}x${c.size}, `));
        const back = readPsq(text);
        assert.equal(back.error, undefined);
        assert.equal(back.size, c.size);
        assert.deepEqual(back.moves, c.moves.map((m) => ({ x: m.x, y: m.y, ms: m.ms ?? 0 })));
        assert.equal(back.rule, c.rule);
        assert.deepEqual(back.names, c.names);
    }
    // The shared game's move lines come out as its referee wrote them.
    const again = writePsq({ size: 15, moves: real.moves, rule: 4, names: real.names }).split('\n');
    assert.deepEqual(again.slice(1, 55), realMoves);
});

test('position strings in both row conventions', () => {
    const cases = [
        // [size, moves, rows from the bottom, rows from the top]
        [15, [{ x: 7, y: 7 }], 'h8', 'h8'],
        [15, [{ x: 0, y: 0 }, { x: 14, y: 14 }], 'a15o1', 'a1o15'],
        [15, [{ x: 7, y: 7 }, { x: 8, y: 6 }, { x: 9, y: 7 }], 'h8i9j8', 'h8i7j8'],
        [20, [{ x: 19, y: 0 }, { x: 0, y: 19 }, { x: 10, y: 9 }], 't20a1k11', 't1a20k10'],
    ];
    for (const [size, moves, bottom, top] of cases) {
        assert.equal(positionString(moves, size), bottom);
        assert.equal(positionString(moves, size, ROWS_FROM_BOTTOM), bottom);
        assert.equal(positionString(moves, size, ROWS_FROM_TOP), top);
        assert.deepEqual(parseRecord(bottom, size, ROWS_FROM_BOTTOM).moves, moves, bottom);
        assert.deepEqual(parseRecord(top, size, ROWS_FROM_TOP).moves, moves, top);
    }
    // Protocol coordinates do not depend on the convention.
    assert.deepEqual(parseRecord('7,7 8,6', 15, ROWS_FROM_TOP).moves, [{ x: 7, y: 7 }, { x: 8, y: 6 }]);
    // A row beyond the board is refused in either convention.
    assert.match(parseRecord('a16', 15, ROWS_FROM_TOP).error, /off a 15 x 15 board/);
    assert.match(parseRecord('h8h8', 15, ROWS_FROM_TOP).error, /h8 is played twice/);
    assert.equal(pointName(3, 2, 15, ROWS_FROM_TOP), 'd3');
});

test('a link carries rule, size and moves, and reads back; bad links say why', () => {
    const cases = [
        { rule: 4, size: 15, moves: [{ x: 7, y: 7 }, { x: 8, y: 6 }, { x: 9, y: 7 }] },
        { rule: 0, size: 20, moves: [{ x: 19, y: 19 }, { x: 0, y: 0 }] },
        { rule: 1, size: 15, moves: [] },
    ];
    for (const c of cases) {
        const hash = linkHash(c);
        assert.deepEqual(readLinkHash(hash), c, hash);
        // As the address bar may hand it back, escaped.
        assert.deepEqual(readLinkHash(encodeURIComponent(hash.slice(1))), c);
    }
    assert.equal(linkHash(cases[0]), '#renju/15/h8i9j8');
    assert.equal(readLinkHash(''), null);
    assert.equal(readLinkHash('#'), null);
    const bad = [
        ['#caro/15/h8', /"caro" is not a rule/],
        ['#renju/19/h8', /"19" is not a board size/],
        ['#renju/15/h8h8', /h8 is played twice/],
        ['#renju/15/p1', /p1 is off a 15 x 15 board/],
        ['#renju', /is not rule\/size\/moves/],
        ['#renju/15/h8%E0%A4%A', /not readable/],
        [`#free/15/${'h8'.repeat(2000)}`, /characters long/],
    ];
    for (const [hash, want] of bad) assert.match(readLinkHash(hash).error, want, hash);
});

test('review: stepping, the record own next move, and a new line kept for undo', () => {
    const line = [{ x: 7, y: 7 }, { x: 8, y: 8 }, { x: 6, y: 6 }, { x: 9, y: 9 }];
    const r = newRecord(line);
    assert.equal(r.at, 4);
    goTo(r, 2);
    assert.deepEqual(shownMoves(r), line.slice(0, 2));
    goTo(r, 99);
    assert.equal(r.at, 4);
    goTo(r, -3);
    assert.equal(r.at, 0);
    goTo(r, 2);
    noteEvaluation(r, line, 1, { value: 30, win: 0 }, 'play');
    noteEvaluation(r, line, 3, { value: 40, win: 0 }, 'play');
    noteEvaluation(r, line, 4, { value: 50, win: 0 }, 'play');
    // The record's own next move only steps on.
    assert.deepEqual(playAt(r, { x: 6, y: 6 }), { branched: false });
    assert.equal(r.line.length, 4);
    assert.equal(r.at, 3);
    // Another move starts a new line; the old rest is kept, then brought back.
    assert.deepEqual(playAt(r, { x: 0, y: 0 }), { branched: true });
    assert.deepEqual(r.line, [...line.slice(0, 3), { x: 0, y: 0 }]);
    assert.equal(r.evals[4], undefined, 'the old line\'s value of a position the new one lacks is gone');
    assert.equal(r.evals[3].value, -40, 'values of the shared part stay');
    assert.equal(restoreLine(r), true);
    assert.deepEqual(r.line, line);
    assert.equal(r.at, 3);
    assert.equal(r.evals[3].value, -40);
    assert.equal(restoreLine(r), false);
    // An evaluation of a position the record no longer holds is dropped.
    noteEvaluation(r, [{ x: 1, y: 1 }], 1, { value: 5, win: 0 }, 'play');
    assert.equal(r.evals[1].value, -30);
    popMove(r);
    assert.equal(r.line.length, 3);
    assert.deepEqual(unvalued(r), [2]);
});

test('evaluations turn to black\'s side, and a forced win is the winner\'s', () => {
    const line = [{ x: 7, y: 7 }, { x: 8, y: 8 }, { x: 6, y: 6 }];
    const cases = [
        // [position, engine value for the side to move, win sign, black's value, winner]
        [0, 25, 0, 25, EMPTY],
        [1, 25, 0, -25, EMPTY],
        [2, -19980, -1, -19980, WHITE],
        [1, 19990, 1, -19990, WHITE],
        [2, 19990, 1, 19990, BLACK],
    ];
    for (const [at, value, win, black, winner] of cases) {
        const r = newRecord(line);
        noteEvaluation(r, line, at, { value, win }, 'play');
        assert.deepEqual(r.evals[at], { value: black, win: winner, source: 'play' }, `position ${at}`);
    }
});

test('standing and blunder marks: a swing for the side that moved', () => {
    const e = (value, win = EMPTY) => ({ value, win, source: 'play' });
    assert.equal(standing(e(0)), 0);
    assert.equal(standing(e(0, BLACK)), 1);
    assert.equal(standing(e(0, WHITE)), -1);
    assert.ok(standing(e(14000)) < 1 && standing(e(14000)) > 0.9, 'a large unproven value stays off the edge');
    assert.ok(standing(e(30)) > standing(e(10)));
    const cases = [
        // [evals by position, count, marked moves]
        [[e(0), e(10), e(5), e(20)], 3, []],
        // Move 2 (white's) lets black win by force.
        [[e(0), e(10), e(0, BLACK), e(0, BLACK)], 3, [2]],
        // Move 2 (white's) lets black win by force, then move 3 (black's)
        // throws the win away.
        [[e(0), e(10), e(0, BLACK), e(-300)], 3, [2, 3]],
        // A fall for black after white's move is white's good move, not a blunder.
        [[e(0), e(10), e(-400), e(-400)], 3, []],
        // Unvalued positions mark nothing.
        [[e(0), undefined, e(0, WHITE)], 2, []],
    ];
    for (const [evals, count, marked] of cases) assert.deepEqual(blunders(evals, count), marked);
});

test('the graph: one point per valued move, wins on the edge, clicks find the move', () => {
    const evals = [undefined, { value: 40, win: EMPTY }, { value: -30, win: EMPTY }, undefined, { value: 0, win: BLACK }, { value: 0, win: WHITE }];
    const svg = graphMarkup({ evals, count: 5, at: 2, blunders: [5] });
    const points = [...svg.matchAll(/<(circle|rect) class="graph-point([^"]*)" data-move="(\d+)"[^>]*?(?:cy|y)="([\d.]+)"/g)];
    assert.deepEqual(points.map((p) => Number(p[3])), [1, 2, 4, 5]);
    const y = Object.fromEntries(points.map((p) => [p[3], Number(p[4])]));
    assert.ok(y[1] < GRAPH_HEIGHT / 2 && y[2] > GRAPH_HEIGHT / 2, 'up is good for black');
    // Wins are squares on the edges, beyond every unproven value.
    assert.ok(/rect class="graph-point proven black" data-move="4"/.test(svg));
    assert.ok(/rect class="graph-point proven white" data-move="5"/.test(svg));
    assert.ok(y[4] + 3.5 < Math.min(y[1], y[2]) && y[5] - 3.5 > Math.max(y[1], y[2]));
    assert.ok(/class="graph-current" data-move="2"/.test(svg));
    assert.ok(/class="graph-blunder" data-move="5"/.test(svg));
    // The unvalued move 3 breaks the line in two: 1-2 and 4-5.
    assert.equal((svg.match(/<polyline/g) || []).length, 2);
    // A click on a point's x is that point's move.
    const xs = [...svg.matchAll(/data-move="(\d+)" cx="([\d.]+)"/g)];
    for (const [, k, x] of xs) assert.equal(moveAtX(Number(x), 5), Number(k));
    assert.equal(moveAtX(-50, 5), 1);
    assert.equal(moveAtX(5000, 5), 5);
    assert.equal(moveAtX(10, 0), null);
});

test('stored state is read back, and damaged entries are ignored whole', () => {
    const memory = () => {
        const m = new Map();
        return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)), raw: m };
    };
    const store = memory();
    const game = { size: 15, rule: 4, human: 1, line: [{ x: 7, y: 7 }, { x: 8, y: 8 }], at: 1, evals: [null, { value: 3, win: 0, source: 'play' }] };
    assert.equal(saveState(store, { settings: { time: '1000' }, game }), true);
    const back = loadState(store);
    assert.deepEqual(back.settings, { time: '1000' });
    assert.deepEqual(back.game.line, game.line);
    assert.equal(back.game.at, 1);
    assert.equal(back.game.evals[1].value, 3);
    const damaged = [
        { ...game, size: 19 },
        { ...game, line: [{ x: 7, y: 7 }, { x: 7, y: 7 }] },
        { ...game, line: [{ x: 15, y: 0 }] },
        { ...game, at: 3 },
        { ...game, evals: [{ value: 'x' }] },
        { ...game, rule: 2 },
    ];
    for (const g of damaged) {
        saveState(store, { settings: null, game: g });
        assert.equal(loadState(store).game, null, JSON.stringify(g));
    }
    store.raw.set([...store.raw.keys()][0], '{not json');
    assert.deepEqual(loadState(store), { settings: null, game: null });
    const full = { getItem: () => null, setItem: () => { throw new Error('quota'); } };
    assert.equal(saveState(full, { settings: {}, game }), false);
});

// An engine that keeps its record as the real one does and refuses what the
// real one would: a TURN or BOARD stone on a taken point, a TAKEBACK of any
// stone but the last. Its answer is the first free point from the top left.
class RecordingEngine {
    constructor(size) {
        this.size = size;
        this.record = [];
        this.sent = [];
    }
    answer() {
        for (let y = 0; y < this.size; ++y)
            for (let x = 0; x < this.size; ++x) if (!this.record.some((m) => m.x === x && m.y === y)) return { x, y };
        throw new Error('full');
    }
    play(m) {
        if (this.record.some((s) => s.x === m.x && s.y === m.y)) throw new Error(`ERROR Move error: ${m.x},${m.y}`);
        this.record.push({ x: m.x, y: m.y });
    }
    async restart() {
        this.sent.push('RESTART');
        this.record = [];
    }
    async begin() {
        this.sent.push('BEGIN');
        const a = this.answer();
        this.play(a);
        return a;
    }
    async turn(m) {
        this.sent.push(`TURN ${m.x},${m.y}`);
        this.play(m);
        const a = this.answer();
        this.play(a);
        return a;
    }
    async board(moves) {
        this.sent.push(`BOARD ${moves.length}`);
        this.record = [];
        for (const m of moves) this.play(m);
        const a = this.answer();
        this.play(a);
        return a;
    }
    async takeback(m) {
        this.sent.push(`TAKEBACK ${m.x},${m.y}`);
        const last = this.record[this.record.length - 1];
        if (!last || last.x !== m.x || last.y !== m.y) throw new Error(`ERROR Takeback error: ${m.x},${m.y}`);
        this.record.pop();
    }
    async send(line) {
        this.sent.push(line);
    }
}

test('the engine mirror follows the engine\'s record through searches, review and new lines', async () => {
    const { EngineMirror } = await import('../../web/js/engine-mirror.js');
    const engine = new RecordingEngine(15);
    const mirror = new EngineMirror(engine);
    mirror.emptied();
    const p = (x, y) => ({ x, y });
    let restored = 0;
    const restore = async () => {
        restored += 1;
    };
    // [step, what the engine must have been sent for it]
    const game = [p(7, 7)];
    const steps = [
        [async () => game.push(await mirror.search(game, 15)), ['TURN 7,7']],
        [async () => { game.push(p(3, 3)); game.push(await mirror.search(game, 15)); }, ['TURN 3,3']],
        // Stepping back two moves: taken back, no search.
        [async () => mirror.hold(game.slice(0, 2), restore), ['TAKEBACK 1,0', 'TAKEBACK 3,3']],
        // Stepping forward again: the engine is given the position by a
        // one-node search whose answer it takes back.
        [async () => mirror.hold(game, restore), ['INFO max_node 1', 'INFO compute_vcf 0', 'BOARD 4', 'TAKEBACK 2,0']],
        // A new line from move 2: the engine searches the new position whole.
        [async () => { const line = [game[0], game[1], p(9, 9)]; await mirror.search(line, 15); }, ['BOARD 3']],
        // A hint's answer taken back.
        [async () => mirror.takeBackAnswer(), ['TAKEBACK']],
        // Back to the empty board, stone by stone.
        [async () => mirror.hold([], restore), ['TAKEBACK', 'TAKEBACK', 'TAKEBACK']],
        // From a record the page no longer knows (after a refused command),
        // the empty board is a RESTART.
        [async () => { await mirror.search([p(1, 1)], 15); mirror.held = null; await mirror.hold([], restore); }, ['TURN 1,1', 'RESTART']],
    ];
    for (const [step, want] of steps) {
        engine.sent = [];
        await step();
        assert.deepEqual(mirror.held, engine.record, `after ${want.join(', ')}`);
        // The first lines name the way the page went; a leading TAKEBACK
        // only, as the one taken back depends on the fake's answers.
        const got = engine.sent.map((l, i) => (want[i] === 'TAKEBACK' ? l.split(' ')[0] : l));
        assert.deepEqual(got, want);
    }
    assert.equal(restored, 1, 'the search settings are sent again after the one-node search');
    // A reply on a taken point leaves the mirror unknown, never wrong.
    const liar = new RecordingEngine(15);
    liar.answer = () => p(7, 7);
    liar.play = function (m) {
        this.record.push(m);
    };
    const m2 = new EngineMirror(liar);
    m2.emptied();
    await assert.rejects(m2.search([p(7, 7)], 15), /not a free point/);
    assert.equal(m2.held, null);
});

test('record files: too big, unreadable, without a rule, past a five', async () => {
    const { readRecordFile } = await import('../../web/js/record-file.js');
    const { pastEnd } = await import('../../web/js/rules.js');
    const fileOf = (name, text, size = text.length) => ({ name, size, text: async () => text });
    const head = 'Piskvorky 15x15, 11:11, 0';
    let asked = 0;
    const answer = (rule) => async () => {
        asked += 1;
        return rule;
    };
    const cases = [
        [fileOf('big.psq', '', 5e6), answer(0), /it is 5\.0 MB; a game record is at most 64 kB/, 0],
        [fileOf('bad.psq', `${head}\n8,8,0\n8,8,0\n`), answer(0), /line 3: 8,8 was already played/, 0],
        [fileOf('norule.psq', `${head}\n8,8,0\n`), answer(null), /no rule was chosen/, 1],
        [fileOf('five.psq', `${head}\n1,1,0\n9,1,0\n2,1,0\n9,2,0\n3,1,0\n9,3,0\n4,1,0\n9,4,0\n5,1,0\n9,5,0\n-1\n0,Freestyle\n`), answer(0), /the game ended at move 9, yet the record goes on/, 0],
    ];
    for (const [file, ask, want, questions] of cases) {
        asked = 0;
        const r = await readRecordFile(file, ask);
        assert.match(r.error, want, file.name);
        assert.equal(asked, questions, `${file.name}: asked for the rule ${questions} times`);
    }
    asked = 0;
    const ok = await readRecordFile(fileOf('ask.psq', `${head}\n8,8,0\n9,9,0\n`), answer(4));
    assert.equal(asked, 1);
    assert.equal(ok.record.rule, 4);
    assert.equal(ok.record.moves.length, 2);
    // Black's sixth stone in a row at move 11 ends a free-style game, not an
    // exact-five one; white's stones are far apart.
    const black = [0, 1, 2, 3, 5, 4].map((x) => ({ x, y: 0 }));
    const white = [0, 2, 4, 6, 8, 10].map((x) => ({ x, y: 10 }));
    const record = black.flatMap((b, i) => [b, white[i]]);
    assert.match(pastEnd(record, 15, 0), /ended at move 11/);
    assert.equal(pastEnd(record, 15, 1), null);
    assert.equal(pastEnd(record.slice(0, 11), 15, 0), null, 'ending on the winning move is no fault');
});

test('the analysis plan: unvalued positions searched, the end of the game judged', () => {
    // Black's five on row 0 at move 9; white far apart.
    const black = [0, 1, 2, 3, 4].map((x) => ({ x, y: 0 }));
    const white = [0, 3, 6, 9].map((x) => ({ x, y: 10 }));
    const five = black.flatMap((b, i) => (i < 4 ? [b, white[i]] : [b]));
    const cases = [
        // [line, valued positions, rule, ends in a foul, expected plan]
        [five, [], 0, false, [1, 2, 3, 4, 5, 6, 7, 8].map((at) => [at, null]).concat([[9, BLACK]])],
        [five, [2, 4, 6, 8], 0, false, [[1, null], [3, null], [5, null], [7, null], [9, BLACK]]],
        // Under renju a line that ended in a foul is white's win at its last
        // move, whatever stands on the board.
        [five.slice(0, 3), [1, 2], 4, true, [[3, WHITE]]],
        [five, [1, 2, 3, 4, 5, 6, 7, 8, 9], 0, false, []],
    ];
    for (const [line, valued, rule, foul, want] of cases) {
        const r = newRecord(line);
        for (const at of valued) noteEvaluation(r, line, at, { value: 1, win: 0 }, 'play');
        const plan = analysisPlan(r, 15, rule, foul);
        assert.deepEqual(plan.map((p) => [p.at, p.judged ? p.judged.win : null]), want);
    }
});
