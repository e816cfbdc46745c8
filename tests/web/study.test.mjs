// The board page as a place to study games, in headless Chromium with the
// WebAssembly engine behind it:
//
//   node tests/web/study.test.mjs [--screenshot FILE] [--web-dir DIR] [--psq FILE ...] [--psq-rule R]
//
// Opens tournament records (the shared one, and any given with --psq; R
// answers the page's question for files that do not name their rule) by the
// file picker and by dropping them on the board, reviews them by buttons,
// keys and clicks, saves them and reads the file back; branches a game and
// checks the engine's record against the page's after every step, from the
// protocol lines the page exchanged with the engine; checks the graph's
// values against the engine's own evaluation lines. Any console error or
// warning fails the run. With --screenshot FILE the page is photographed in
// a review with the graph.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, existsSync, unlinkSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
    Session,
    SLOW,
    root,
    option,
    stones,
    phase,
    status,
    reviewAt,
    clickPoint,
    hintPoint,
    waitIdle,
    newGame,
    setUp,
    dropFile,
    protocolLog,
    replayProtocol,
    sameMoves,
} from './page-session.mjs';

const webDir = path.resolve(option('--web-dir', path.join(root, 'build', 'web')));
const screenshotPath = option('--screenshot', null) && path.resolve(option('--screenshot', null));
const sharedPsq = path.resolve(root, 'tests', 'data', 'psq', 'gomocup2023-renju-0_0_1_2.psq');
const extraPsq = process.argv.flatMap((a, i) => (a === '--psq' && process.argv[i + 1] ? [process.argv[i + 1]] : []));
const psqRule = option('--psq-rule', '0');
const session = new Session(webDir);

before(async () => session.start());
after(async () => session.stop());

// The moves of a record file, read here independently of the page: x,y
// from 1 at the top left.
function movesOfFile(text) {
    return text
        .split(/\r?\n/)
        .slice(1)
        .filter((l) => /^\d+,\d+,-?\d+$/.test(l.trim()))
        .map((l) => {
            const [x, y] = l.split(',').map(Number);
            return { x: x - 1, y: y - 1 };
        });
}

async function pressKey(page, key) {
    // Pressed on the page, not in a text field or a choice.
    await page.evaluate(() => document.activeElement?.blur?.());
    await page.keyboard.press(key);
    await waitIdle(page);
}

async function openByPicker(page, file) {
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: SLOW }), page.click('#open-psq')]);
    await chooser.accept([file]);
    await page.waitForFunction(
        () => /^Opened /.test(document.getElementById('status').textContent) || document.getElementById('rule-dialog').open,
        { timeout: SLOW },
    );
    if (await page.$eval('#rule-dialog', (d) => d.open)) {
        await page.click(`#rule-dialog button[value="${psqRule}"]`);
        await page.waitForFunction(() => /^Opened /.test(document.getElementById('status').textContent), { timeout: SLOW });
    }
    await waitIdle(page);
}

// The engine holds exactly what the page shows, checked from the lines.
async function assertEngineHolds(page, what) {
    const { held } = replayProtocol(await protocolLog(page));
    const shown = (await stones(page)).map(({ x, y }) => ({ x, y }));
    assert.ok(sameMoves(held, shown), `${what}: the engine holds ${JSON.stringify(held)}, the page shows ${JSON.stringify(shown)}`);
}

function waitForDownload(dir, suffix) {
    const deadline = Date.now() + SLOW;
    return new Promise((resolve, reject) => {
        const look = () => {
            const done = readdirSync(dir).find((f) => f.endsWith(suffix));
            if (done) return resolve(path.join(dir, done));
            if (Date.now() > deadline) return reject(new Error(`no ${suffix} download in ${dir}`));
            setTimeout(look, 100);
        };
        look();
    });
}

test('tournament records: opened, reviewed to the end, saved and read back to the same moves', { timeout: 6 * SLOW }, async () => {
    const files = [sharedPsq, ...extraPsq];
    for (const file of files) {
        const text = readFileSync(file, 'utf8');
        const want = movesOfFile(text);
        const downloads = mkdtempSync(path.join(os.tmpdir(), 'kestrelon-psq-'));
        const { page } = await session.open(`psq ${path.basename(file)}`, { downloads });
        await openByPicker(page, file);
        assert.deepEqual(await reviewAt(page), { at: want.length, length: want.length });
        const shown = await stones(page);
        assert.ok(sameMoves(shown, want), 'the whole game is on the board');
        const named = /\n-?\d+,(Renju|Freestyle|Standard)\s*$/i.exec(text);
        const rule = named ? { renju: '4', freestyle: '0', standard: '1' }[named[1].toLowerCase()] : psqRule;
        assert.equal(await page.$eval('#rule', (e) => e.value), rule, 'the rule the file names, or the one answered');
        // Back to the start by key, then forward move by move, alternately by
        // button and by key, to the end.
        await pressKey(page, 'Home');
        assert.deepEqual(await reviewAt(page), { at: 0, length: want.length });
        assert.equal((await stones(page)).length, 0);
        for (let k = 1; k <= want.length; ++k) {
            if (k % 2) {
                await page.click('#forward');
                await waitIdle(page);
            } else {
                await pressKey(page, 'PageDown');
            }
            const list = await stones(page);
            assert.equal(list.length, k, `move ${k} shown`);
            assert.deepEqual([list[k - 1].x, list[k - 1].y], [want[k - 1].x, want[k - 1].y], `move ${k} where the file has it`);
            assert.equal(list[k - 1].colour, k % 2 ? 'black' : 'white');
        }
        assert.equal(await page.$eval('#forward', (e) => e.disabled), true, 'no step beyond the end');
        // A move of the list goes there; Page Up steps back.
        await page.click('#moves button[data-move="10"]');
        await waitIdle(page);
        assert.equal((await reviewAt(page)).at, 10);
        assert.equal(await page.$eval('#moves [aria-current]', (e) => e.dataset.move), '10');
        await pressKey(page, 'PageUp');
        assert.equal((await reviewAt(page)).at, 9);
        await pressKey(page, 'End');
        assert.equal((await reviewAt(page)).at, want.length);
        await page.click('#save-psq');
        const saved = readFileSync(await waitForDownload(downloads, '.psq'), 'utf8');
        assert.deepEqual(movesOfFile(saved), want, 'the saved file holds the same moves');
        // And the page reads its own file back, dropped on the board.
        await newGame(page);
        await dropFile(page, 'saved.psq', saved);
        await page.waitForFunction(() => /^Opened saved.psq/.test(document.getElementById('status').textContent), {
            timeout: SLOW,
        });
        await waitIdle(page);
        assert.ok(sameMoves(await stones(page), want), 'read back to the same moves');
        await page.close();
    }
});

test('untrusted files: each fault said with its place, the game untouched', { timeout: 3 * SLOW }, async () => {
    const { page } = await session.open('bad files');
    await setUp(page, 'h8 i9 j8');
    const before = await stones(page);
    const head = 'Piskvorky 15x15, 11:11, 0';
    const cases = [
        ['off.psq', `${head}\n8,8,0\n16,3,0\n`, /Cannot open off.psq: line 3: 16,3 is off a 15 x 15 board/],
        ['twice.psq', `${head}\n8,8,0\n9,9,0\n8,8,0\n`, /Cannot open twice.psq: line 4: 8,8 was already played on line 2/],
        ['damaged.psq', `${head}\n8,8,0\n9;9\n10,10,0\n`, /Cannot open damaged.psq: line 3: "9;9" is not a move/],
        ['size.psq', 'Piskvorky 19x19, 11:11, 0\n8,8,0\n', /Cannot open size.psq: line 1: a 19 x 19 board/],
        ['big.psq', `${head}\n${'8,8,0\n'.repeat(300000)}`, /Cannot open big.psq: it is 1\.\d MB; a game record is at most 64 kB/],
        ['past-five.psq', `${head}\n1,1,0\n8,1,0\n2,1,0\n8,2,0\n3,1,0\n8,3,0\n4,1,0\n8,4,0\n5,1,0\n8,5,0\n-1\n0,Freestyle\n`, /the game ended at move 9, yet the record goes on/],
        ['picture.png', '\x89PNG\r\n', /line 1: .* is not a "Piskvorky WxH, a:b, c" header/],
    ];
    for (const [name, text, want] of cases) {
        await dropFile(page, name, text);
        await page.waitForFunction((n) => document.getElementById('status').textContent.includes(`Cannot open ${n}`), { timeout: SLOW }, name);
        const said = await status(page);
        assert.match(said, want, name);
        assert.match(said, /The game is unchanged\.$/);
        assert.deepEqual(await stones(page), before, `${name}: the game is untouched`);
    }
    // A file that does not name its rule: the page asks, and Cancel keeps
    // the game.
    const noRule = `${head}\n8,8,0\n9,9,0\n7,9,0\n`;
    await dropFile(page, 'norule.psq', noRule);
    await page.waitForSelector('#rule-dialog[open]', { timeout: SLOW });
    await page.click('#rule-dialog button[value="cancel"]');
    await page.waitForFunction(() => /no rule was chosen/.test(document.getElementById('status').textContent), { timeout: SLOW });
    assert.deepEqual(await stones(page), before);
    await dropFile(page, 'norule.psq', noRule);
    await page.waitForSelector('#rule-dialog[open]', { timeout: SLOW });
    await page.click('#rule-dialog button[value="1"]');
    await page.waitForFunction(() => /^Opened norule.psq/.test(document.getElementById('status').textContent), { timeout: SLOW });
    await waitIdle(page);
    assert.equal(await page.$eval('#rule', (e) => e.value), '1');
    assert.deepEqual((await stones(page)).map((s) => [s.x, s.y]), [[7, 7], [8, 8], [6, 8]]);
    await page.close();
});

test('review and a new line: the engine\'s record never parts from the page\'s', { timeout: 4 * SLOW }, async () => {
    const { page } = await session.open('branch');
    await newGame(page, { rule: '4', time: '100' });
    // Six moves of mine, each the one the engine would play for me, and each
    // answered: moves of no account would let the engine make five before the
    // game has the twelve moves the review below steps through.
    for (let i = 0; i < 6; ++i) {
        await page.click('#analyse-position');
        await waitIdle(page);
        const [x, y] = await hintPoint(page);
        await clickPoint(page, x, y);
        await waitIdle(page);
        await assertEngineHolds(page, `after my move at ${x},${y}`);
    }
    const game = await stones(page);
    assert.equal(game.length, 12);
    // Stepping back in renju keeps the engine on the position shown, for the
    // forbidden points of black's turns.
    for (const key of ['PageUp', 'PageUp', 'PageUp', 'PageUp']) {
        await pressKey(page, key);
        if ((await page.$eval('#app', (e) => e.dataset.toMove)) === 'black') await assertEngineHolds(page, `review ${key}`);
    }
    assert.deepEqual(await reviewAt(page), { at: 8, length: 12 });
    assert.match(await status(page), /Move 8 of 12 \(black to move\)/);
    // The engine studies the position shown, and the record stays as it was.
    await page.click('#analyse-position');
    await waitIdle(page);
    assert.match(await status(page), /^The engine would play [a-o]\d+/);
    const ring = await hintPoint(page);
    assert.ok(!game.slice(0, 8).some((s) => s.x === ring[0] && s.y === ring[1]), 'its move is a free point');
    assert.deepEqual(await reviewAt(page), { at: 8, length: 12 });
    await assertEngineHolds(page, 'after studying the reviewed position');
    assert.ok(await page.$('#graph .graph-point[data-move="8"]'), 'the study valued the position');
    // A move there starts a new line; the engine answers it.
    const free = [[0, 0], [14, 14], [0, 14]].find(([x, y]) => !game.some((s) => s.x === x && s.y === y));
    await clickPoint(page, free[0], free[1]);
    await waitIdle(page);
    const branch = await stones(page);
    assert.equal(branch.length, 10);
    assert.deepEqual([branch[8].x, branch[8].y], free);
    assert.ok(sameMoves(branch.slice(0, 8), game.slice(0, 8)));
    assert.deepEqual(await reviewAt(page), { at: 10, length: 10 });
    assert.match(await status(page), /new line from move 9; the old one had 12 moves/);
    await assertEngineHolds(page, 'after the new line');
    assert.equal(await page.$eval('#drop-line', (e) => e.hidden), false);
    // Undo brings the old game back, at the branch point.
    await page.click('#undo');
    await waitIdle(page);
    assert.deepEqual(await reviewAt(page), { at: 8, length: 12 });
    assert.match(await status(page), /old line is back/);
    await pressKey(page, 'End');
    assert.ok(sameMoves(await stones(page), game), 'the old game, whole');
    // Playing on at its end: the engine, whatever it held, searches the
    // page's position.
    const next = [[0, 0], [14, 14], [0, 14], [14, 0]].find(([x, y]) => !game.some((s) => s.x === x && s.y === y));
    await clickPoint(page, next[0], next[1]);
    await waitIdle(page);
    await assertEngineHolds(page, 'playing on after the undo');
    const { searches } = replayProtocol(await protocolLog(page));
    const last = searches[searches.length - 1];
    assert.ok(sameMoves(last.position, [...game, { x: next[0], y: next[1] }]), 'the last search was of the page\'s position');
    // A new line again, dropped this time: no undo brings it back.
    await pressKey(page, 'Home');
    await clickPoint(page, 5, 5);
    await waitIdle(page);
    assert.equal(await page.$eval('#drop-line', (e) => e.hidden), false);
    await page.click('#drop-line');
    assert.equal(await page.$eval('#drop-line', (e) => e.hidden), true);
    assert.equal((await reviewAt(page)).length, 2);
    await page.close();
});

test('the graph: values of the engine\'s own searches, analysis fills the rest, blunders marked', { timeout: 6 * SLOW }, async () => {
    const { page } = await session.open('graph');
    // Long enough for the search for fours to finish on a loaded machine.
    await page.select('#time', '1000');
    // Black's open three f1 g1 h1 on the edge, black to move: a win by
    // fours. I throw it away in a corner, and white blocks. The three lies on
    // the edge under white's f2 g2 so that, after either block, nothing is
    // left to win: a three in the centre keeps winning chances that a
    // deeper search (a faster machine, more threads) finds or misses, and
    // the marks with it.
    await setUp(page, 'f1 f2 g1 g2 h1 a15');
    await clickPoint(page, 14, 0);
    await waitIdle(page);
    const during = await page.$$eval('#graph .graph-point', (l) => l.map((p) => Number(p.dataset.move)));
    assert.ok(during.includes(6) && during.includes(7), `the searches of play valued moves 6 and 7, got ${during}`);
    const line = (await reviewAt(page)).length;
    assert.equal(line, 8);
    await page.click('#analyse-game');
    await waitIdle(page, 3 * SLOW);
    assert.match(await page.$eval('#analyse-text', (e) => e.textContent), /^Analysed \d+ positions/);
    const points = await page.$$eval('#graph .graph-point', (l) =>
        l.map((p) => ({ k: Number(p.dataset.move), value: Number(p.dataset.value), win: p.dataset.win })),
    );
    assert.deepEqual(points.map((p) => p.k), [1, 2, 3, 4, 5, 6, 7, 8], 'one point per move');
    // Each against the engine's last search of that position, turned to
    // black's side.
    const { searches } = replayProtocol(await protocolLog(page));
    const moves = (await stones(page)).map(({ x, y }) => ({ x, y }));
    for (const p of points) {
        const position = moves.slice(0, p.k);
        const s = [...searches].reverse().find((q) => sameMoves(q.position, position));
        assert.ok(s, `move ${p.k}: the engine searched the position`);
        const sign = p.k % 2 === 0 ? 1 : -1; // black is to move after an even count
        const winFor = s.win ? (s.win > 0 === (sign > 0) ? 'black' : 'white') : s.value >= 15000 ? (sign > 0 ? 'black' : 'white') : s.value <= -15000 ? (sign > 0 ? 'white' : 'black') : '';
        assert.equal(p.win, winFor, `move ${p.k}: a forced win as the engine found it`);
        // (+ 0 reads a level -0 as the page's 0.)
        if (s.value !== null) assert.equal(p.value, sign * s.value + 0, `move ${p.k}: the engine's Evaluation`);
    }
    // Black to move with the open three: black wins by force, on the edge.
    assert.equal(points[5].win, 'black');
    const top = await page.$eval('#graph .graph-point[data-move="6"]', (e) => Number(e.getAttribute('y')));
    assert.ok(top < 10, `the forced win is drawn at the top edge (y ${top})`);
    // The corner move threw it away: marked in the list and on the graph.
    assert.equal(points[6].win, '', 'white holds after the block point');
    const listed = await page.$$eval('#moves .blunder', (l) => l.map((b) => b.dataset.move));
    assert.ok(listed.includes('7'), `move 7 is marked, got ${listed}`);
    assert.ok(!listed.includes('8'), 'the block is not a blunder');
    assert.deepEqual(await page.$$eval('#graph .graph-blunder', (l) => l.map((b) => b.dataset.move)), listed);
    // The current move is marked; a click on a point goes there.
    assert.equal(await page.$eval('#graph .graph-current', (e) => e.dataset.move), '8');
    const [gx, gy] = await page.$eval('#graph .graph-point[data-move="3"]', (e) => {
        const r = e.getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2];
    });
    await page.mouse.click(gx, gy);
    await waitIdle(page);
    assert.equal((await reviewAt(page)).at, 3);
    assert.equal(await page.$eval('#graph .graph-current', (e) => e.dataset.move), '3');
    await page.close();
});

test('analysis of a long game: a progress bar, and Stop ends it part way', { timeout: 4 * SLOW }, async () => {
    const { page } = await session.open('analysis stop');
    await openByPicker(page, sharedPsq);
    const total = (await reviewAt(page)).length;
    await page.select('#time', '5000');
    await page.click('#analyse-game');
    await page.waitForFunction(() => Number(document.getElementById('analyse-progress').value) >= 2, { timeout: SLOW });
    assert.equal(await page.$eval('#analyse-progress', (e) => e.hidden), false);
    await page.click('#stop');
    await waitIdle(page);
    const said = await page.$eval('#analyse-text', (e) => e.textContent);
    const m = /^Analysis stopped after (\d+) of (\d+) positions/.exec(said);
    assert.ok(m, said);
    assert.ok(Number(m[1]) < total);
    assert.equal(await page.$eval('#analyse-progress', (e) => e.hidden), true);
    const valued = await page.$$eval('#graph .graph-point', (l) => l.length);
    assert.ok(valued >= 2 && valued < total, `${valued} of ${total} valued`);
    // The page's own time setting is back for play.
    const log = await protocolLog(page);
    const turns = log.filter((l) => l.startsWith('> INFO timeout_turn'));
    assert.equal(turns[turns.length - 1], '> INFO timeout_turn 5000');
    await page.close();
});

test('links and position strings: both row conventions, a link opens the position', { timeout: 3 * SLOW }, async () => {
    const { page, context } = await session.open('links');
    // Rows from the top: h8i7j8 is h8 i9 j8 in the board's own names.
    await setUp(page, 'h8i7j8', { rule: '4', rows: 'top' });
    assert.deepEqual((await stones(page)).map((s) => [s.x, s.y]), [[7, 7], [8, 6], [9, 7]]);
    assert.equal(await page.$eval('#position', (e) => e.value), 'h8i7j8');
    assert.match(await page.$eval('#position-label', (e) => e.textContent), /from the top/);
    await page.select('#rows', 'bottom');
    assert.equal(await page.$eval('#position', (e) => e.value), 'h8i9j8');
    assert.match(await page.$eval('#position-label', (e) => e.textContent), /from the bottom/);
    await page.click('#copy-position');
    await page.waitForFunction(() => /position string \(rows counted from the bottom\)/.test(document.getElementById('status').textContent), { timeout: SLOW });
    const link = await page.$eval('#link', (e) => e.value);
    assert.match(link, /#renju\/15\/h8i9j8$/);
    await page.click('#copy-link');
    await page.waitForFunction(() => /The link is (copied|selected)/.test(document.getElementById('status').textContent), { timeout: SLOW });
    // Opened in another browser, the link sets the position up.
    const other = await session.open('link opened', { hash: link.slice(link.indexOf('#')) });
    assert.deepEqual((await stones(other.page)).map((s) => [s.x, s.y]), [[7, 7], [8, 6], [9, 7]]);
    assert.equal(await other.page.$eval('#rule', (e) => e.value), '4');
    assert.match(await status(other.page), /Opened the linked position: 3 moves, white to move/);
    // A link changed in the address bar is followed; a bad one is refused.
    await other.page.evaluate(() => {
        window.location.hash = '#free/20/a1t20';
    });
    await other.page.waitForFunction(() => document.getElementById('board').dataset.size === '20', { timeout: SLOW });
    await waitIdle(other.page);
    assert.deepEqual((await stones(other.page)).map((s) => [s.x, s.y]), [[0, 19], [19, 0]]);
    await other.page.evaluate(() => {
        window.location.hash = '#renju/15/h8h8';
    });
    await other.page.waitForFunction(() => /Cannot open the link: h8 is played twice/.test(document.getElementById('status').textContent), { timeout: SLOW });
    assert.equal((await stones(other.page)).length, 2, 'the game is untouched');
    await other.page.close();
    await page.close();
    assert.ok(context);
});

test('levels, time, threads and who moves first reach the engine', { timeout: 3 * SLOW }, async () => {
    const { page } = await session.open('levels');
    const threads = await page.evaluate(() => navigator.hardwareConcurrency);
    const want = String(Math.max(1, Math.floor(threads / 2)));
    assert.equal(await page.$eval('#threads', (e) => e.value), want, 'half the hardware threads by default');
    const cases = [
        { strength: 'beginner', nodes: 300, vcf: 0 },
        { strength: 'club', nodes: 30000, vcf: 1 },
        { strength: 'full', nodes: 0, vcf: 1 },
    ];
    for (const c of cases) {
        await page.select('#strength', c.strength);
        await page.select('#threads', '1');
        await newGame(page, { time: '300' });
        await clickPoint(page, 7, 7);
        await waitIdle(page);
        const log = await protocolLog(page);
        const last = (prefix) => log.filter((l) => l.startsWith(`> INFO ${prefix} `)).pop();
        assert.equal(last('max_node'), `> INFO max_node ${c.nodes}`, c.strength);
        assert.equal(last('compute_vcf'), `> INFO compute_vcf ${c.vcf}`, c.strength);
        assert.equal(last('timeout_turn'), '> INFO timeout_turn 300');
        assert.equal(last('thread_num'), '> INFO thread_num 1');
        // The page plays with the selective search; the node limits of its
        // levels hold there too (below).
        assert.equal(last('search_mode'), '> INFO search_mode 1', c.strength);
        const { searches } = replayProtocol(log);
        const s = searches[searches.length - 1];
        if (c.nodes > 0) assert.ok(s.nodes <= c.nodes * 2, `${c.strength}: ${s.nodes} nodes searched`);
    }
    // A game with four threads (or as many as the browser has): every
    // answer a legal move of the colour to move.
    const four = String(Math.min(4, threads));
    await page.select('#threads', four);
    await newGame(page, { time: '300' });
    for (const [x, y] of [[7, 7], [2, 2], [12, 2], [2, 12], [12, 12]]) {
        const before = await stones(page);
        if (before.some((s) => s.x === x && s.y === y) || (await phase(page)) === 'over') continue;
        await clickPoint(page, x, y);
        await waitIdle(page);
        const list = await stones(page);
        if ((await phase(page)) === 'over') break;
        assert.equal(list.length, before.length + 2, `my move at ${x},${y} and the engine's answer`);
        const answer = list[list.length - 1];
        assert.ok(!before.some((s) => s.x === answer.x && s.y === answer.y) && !(answer.x === x && answer.y === y));
        assert.equal(answer.colour, 'white');
    }
    const threadLines = (await protocolLog(page)).filter((l) => l.startsWith('> INFO thread_num'));
    assert.equal(threadLines[threadLines.length - 1], `> INFO thread_num ${four}`);
    // Who moves first in a set-up position: the engine takes the side to move.
    await setUp(page, 'h8 i9 j8', { first: 'engine' });
    const list = await stones(page);
    assert.equal(list.length, 4, 'the engine played white');
    assert.equal(list[3].colour, 'white');
    assert.match(await status(page), /Your move \(black\)/);
    await setUp(page, 'h8 i9 j8', { first: 'you' });
    assert.equal((await stones(page)).length, 3);
    assert.match(await status(page), /Your move \(white\)/);
    await page.close();
});

test('a reload keeps the game, the review position and the settings; New game clears the game only', { timeout: 3 * SLOW }, async () => {
    const { page, context } = await session.open('reload');
    await page.select('#strength', 'novice');
    await page.click('#numbers');
    await newGame(page, { time: '300' });
    for (const [x, y] of [[7, 7], [2, 2], [12, 2]]) {
        const list = await stones(page);
        await clickPoint(page, list.some((s) => s.x === x && s.y === y) ? x + 1 : x, y);
        await waitIdle(page);
    }
    const game = await stones(page);
    await pressKey(page, 'PageUp');
    await pressKey(page, 'PageUp');
    await page.reload({ waitUntil: 'load' });
    await waitIdle(page);
    assert.deepEqual(await reviewAt(page), { at: game.length - 2, length: game.length });
    assert.match(await status(page), /last game is back, at move 4 of 6/);
    await pressKey(page, 'End');
    assert.deepEqual(await stones(page), game);
    assert.equal(await page.$eval('#strength', (e) => e.value), 'novice');
    assert.equal(await page.$eval('#time', (e) => e.value), '300');
    assert.equal(await page.$eval('#numbers', (e) => e.checked), true);
    await page.click('#new');
    await waitIdle(page);
    assert.equal((await stones(page)).length, 0);
    assert.equal(await page.$eval('#strength', (e) => e.value), 'novice');
    await page.close();
    assert.ok(context);
});

test('board pictures: SVG and PNG downloads, with move numbers when shown', { timeout: 2 * SLOW }, async () => {
    const downloads = mkdtempSync(path.join(os.tmpdir(), 'kestrelon-picture-'));
    const { page } = await session.open('pictures', { downloads });
    await setUp(page, 'h8 i9 j8 k7');
    const texts = (svg) => (svg.match(/<text/g) || []).length;
    await page.click('#save-svg');
    const plainFile = await waitForDownload(downloads, '.svg');
    const plain = readFileSync(plainFile, 'utf8');
    unlinkSync(plainFile);
    await page.click('#numbers');
    await page.click('#save-svg');
    const svg = readFileSync(await waitForDownload(downloads, '.svg'), 'utf8');
    assert.match(svg, /^<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    assert.equal(texts(svg), texts(plain) + 4, 'a number on each of the four stones');
    for (const k of [1, 2, 3, 4]) assert.match(svg, new RegExp(`font-weight="700"[^>]*>${k}</text>`), `move number ${k}`);
    assert.equal((svg.match(/data-n="/g) || []).length, 4, 'four stones');
    assert.doesNotMatch(svg, /class=/, 'colours are written in, no style sheet needed');
    assert.match(svg, /fill="rgb\(/);
    await page.click('#save-png');
    const png = readFileSync(await waitForDownload(downloads, '.png'));
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    const width = png.readUInt32BE(16);
    assert.ok(width >= 2 * 500, `a PNG of ${width} px across`);
    await page.close();
});

test('cold start to playable, and a photograph of a review with the graph', { timeout: 4 * SLOW }, async () => {
    const { page } = await session.open('cold');
    const readyMs = await page.evaluate(() => window.kestrelonStats.readyMs);
    console.log(`measure: cold cache, page open to playable ${readyMs.toFixed(0)} ms`);
    if (screenshotPath) {
        await page.select('#time', '300');
        await page.click('#numbers');
        await openByPicker(page, sharedPsq);
        await page.click('#analyse-game');
        await waitIdle(page, 3 * SLOW);
        await page.click('#moves button[data-move="30"]');
        await waitIdle(page);
        await page.evaluate(() => {
            document.activeElement?.blur?.();
            window.scrollTo(0, 0);
        });
        await page.screenshot({ path: screenshotPath });
    }
    assert.ok(existsSync(webDir));
    await page.close();
});

test('no console error or warning anywhere in the run', () => {
    assert.deepEqual(session.problems, []);
});
