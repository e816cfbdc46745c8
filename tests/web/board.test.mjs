// The board page in headless Chromium, with the WebAssembly engine behind it.
//
//   node tests/web/board.test.mjs [--screenshot FILE] [--web-dir DIR]
//
// Serves the browser build with tools/serve-web on a loopback port, then plays
// and studies positions by clicks and keys as a person would. Any console
// error or warning, from the page or its workers, fails the run. With
// --screenshot FILE the page is photographed in play, with a hint and the
// engine's best moves shown.
// Lines starting "measure:" report load time, answer time and transfer size.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import http from 'node:http';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import {
    clickPoint,
    hintPoint,
    newGame as newGameAt,
    option,
    phase,
    root,
    setUp,
    SLOW,
    status,
    waitIdle,
} from './page-session.mjs';


const webDir = path.resolve(option('--web-dir', path.join(root, 'build', 'web')));
const screenshotPath = option('--screenshot', null) && path.resolve(option('--screenshot', null));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
// This suite's games give the engine half a second a move unless they say otherwise.
const newGame = (page, settings = {}) => newGameAt(page, { time: '500', ...settings });

let server = null;
let baseUrl = '';
let browser = null;
const problems = []; // console errors and warnings, failed requests

// ---- serving and the browser ------------------------------------------------

function startServer(port) {
    return new Promise((resolve, reject) => {
        const child = spawn(path.join(root, 'tools', 'serve-web'), [String(port), webDir], {
            env: { ...process.env, SERVE_WEB_QUIET: '1' },
            stdio: ['ignore', 'pipe', 'pipe'],
        });
        let said = '';
        const onData = (chunk) => {
            said += chunk;
            if (said.includes('Serving')) resolve(child);
        };
        child.stdout.on('data', onData);
        child.stderr.on('data', (chunk) => {
            said += chunk;
        });
        child.on('exit', (code) => reject(new Error(`serve-web exited (${code}): ${said.trim()}`)));
    });
}

before(async () => {
    assert.ok(existsSync(path.join(webDir, 'kestrelon.js')), `no browser build in ${webDir}`);
    // Ports 18400-18499: a few tries in case one is taken.
    let lastError = null;
    for (let attempt = 0; attempt < 8 && !server; ++attempt) {
        const port = 18400 + Math.floor(Math.random() * 100);
        try {
            server = await startServer(port);
            baseUrl = `http://127.0.0.1:${port}/`;
        } catch (e) {
            lastError = e;
        }
    }
    if (!server) throw lastError;
    browser = await puppeteer.launch({
        executablePath: chromiumPath,
        headless: true,
        args: ['--no-sandbox', '--no-first-run', '--disable-extensions'],
    });
});

after(async () => {
    if (browser) await browser.close();
    if (server) server.kill();
});

// Each page gets a context of its own: the page keeps the last game in its
// local storage, and one test's game must not open in the next.
async function freshPage() {
    const context = await browser.createBrowserContext();
    return context.newPage();
}

function watch(page, label) {
    const note = (where) => (message) => {
        const type = message.type();
        if (type === 'error' || type === 'warn' || type === 'warning') {
            problems.push(`${label} ${where} console ${type}: ${message.text()}`);
        }
    };
    page.on('console', note('page'));
    page.on('pageerror', (error) => problems.push(`${label} page error: ${error.message}`));
    page.on('requestfailed', (request) =>
        problems.push(`${label} request failed: ${request.url()} ${request.failure()?.errorText}`),
    );
    page.on('response', (response) => {
        if (response.status() >= 400) problems.push(`${label} HTTP ${response.status()}: ${response.url()}`);
    });
    page.on('workercreated', (worker) => worker.on('console', note(`worker ${worker.url()}`)));
}

async function openPage(label, viewport = { width: 1200, height: 860 }) {
    const page = await freshPage();
    await page.setViewport(viewport);
    watch(page, label);
    await page.goto(baseUrl, { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('app').dataset.phase === 'idle', {
        timeout: SLOW,
    });
    readyTimes.push(await page.evaluate(() => window.kestrelonStats.readyMs));
    return page;
}

// Opening to playable, of every page the tests open.
const readyTimes = [];

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

// ---- reading and using the page ---------------------------------------------

function stones(page) {
    return page.$$eval('#board .stone', (list) =>
        list.map((s) => ({
            x: Number(s.dataset.x),
            y: Number(s.dataset.y),
            n: Number(s.dataset.n),
            colour: s.classList.contains('black') ? 'black' : 'white',
        })),
    );
}

// Until the engine has begun a search.
async function waitThinking(page) {
    await page.waitForFunction(() => document.getElementById('app').dataset.phase === 'thinking', {
        timeout: SLOW,
    });
}

function marks(page, selector) {
    return page.$$eval(selector, (list) =>
        list.map((g) => ({ x: Number(g.dataset.x), y: Number(g.dataset.y), value: g.dataset.value })),
    );
}

// Five or more of one colour in a line, found independently of the page.
function hasFive(list, colour) {
    const own = new Set(list.filter((s) => s.colour === colour).map((s) => `${s.x},${s.y}`));
    for (const s of list) {
        if (s.colour !== colour) continue;
        for (const [dx, dy] of [
            [1, 0],
            [0, 1],
            [1, 1],
            [1, -1],
        ]) {
            let k = 1;
            while (own.has(`${s.x + k * dx},${s.y + k * dy}`)) k += 1;
            if (k >= 5) return true;
        }
    }
    return false;
}

// Asserts that the record grew by the one move `before` lacked, at a free
// point on the board, of the colour whose turn it was.
function assertOneNewMove(before, afterList, size) {
    assert.equal(afterList.length, before.length + 1, 'exactly one new stone');
    const added = afterList.find((s) => s.n === before.length + 1);
    assert.ok(added, 'the new stone carries the next move number');
    assert.ok(added.x >= 0 && added.y >= 0 && added.x < size && added.y < size, 'on the board');
    assert.ok(!before.some((s) => s.x === added.x && s.y === added.y), 'on a free point');
    assert.equal(added.colour, before.length % 2 === 0 ? 'black' : 'white', 'of the colour to move');
    return added;
}

// ---- the tests ----------------------------------------------------------------

test('served without isolation, the page says plainly that threads are missing', { timeout: SLOW }, async () => {
    // A plain static server: no cross-origin headers, so no shared memory,
    // in a browser without service workers, which would otherwise supply
    // the headers (offline.test.mjs tests that).
    const plain = http.createServer((request, response) => {
        const name = new URL(request.url, 'http://x').pathname.slice(1) || 'index.html';
        const file = path.join(webDir, path.normalize(name));
        if (!file.startsWith(webDir) || !existsSync(file)) {
            response.writeHead(404);
            response.end();
            return;
        }
        const types = { '.html': 'text/html', '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png' };
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'text/javascript' });
        response.end(readFileSync(file));
    });
    await new Promise((resolve) => plain.listen(0, '127.0.0.1', resolve));
    const page = await freshPage();
    watch(page, 'plain');
    await page.evaluateOnNewDocument(() => {
        delete Navigator.prototype.serviceWorker;
    });
    try {
        await page.goto(`http://127.0.0.1:${plain.address().port}/`, { waitUntil: 'load' });
        await page.waitForFunction(() => document.getElementById('app').dataset.phase === 'fatal', { timeout: SLOW });
        assert.equal(await page.$eval('#fatal', (e) => e.hidden), false);
        const said = await page.$eval('#fatal', (e) => e.textContent);
        assert.match(said, /threads/);
        // What helps: the worker that isolates the page, on an address
        // where browsers run one; not a server only this machine has.
        assert.match(said, /allows service workers/);
        assert.match(said, /over https or from this machine/);
        assert.doesNotMatch(said, /serve-web/);
        assert.equal(await page.$eval('#new', (e) => e.disabled), true);
        await clickPoint(page, 7, 7);
        assert.equal((await stones(page)).length, 0);
    } finally {
        await page.close();
        plain.close();
    }
});

test('the page loads isolated, with the engine ready and an empty board', { timeout: SLOW }, async () => {
    const page = await freshPage();
    watch(page, 'load');
    const urls = new Set();
    page.on('request', (request) => urls.add(request.url()));
    await page.goto(baseUrl, { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('app').dataset.phase === 'idle', {
        timeout: SLOW,
    });
    assert.equal(await page.evaluate(() => window.crossOriginIsolated), true);
    assert.equal(await page.$eval('#fatal', (e) => e.hidden), true);
    assert.equal((await stones(page)).length, 0);
    assert.match(await status(page), /Your move \(black\)/);
    const labels = await page.$$eval('#board .label', (list) => list.map((t) => t.textContent));
    for (const edge of ['a', 'o', '1', '15']) assert.ok(labels.includes(edge), `edge label ${edge}`);
    const readyMs = await page.evaluate(() => window.kestrelonStats.readyMs);
    console.log(`measure: page open to playable board ${readyMs.toFixed(0)} ms`);
    // What a first visit transfers, compressed as a server would: the page's
    // files and the engine's, as they lie in the build.
    const loaded = [...urls].filter((u) => u.startsWith(baseUrl)).map((u) => new URL(u).pathname.slice(1) || 'index.html');
    const files = new Set([...loaded, 'engine-worker.js', 'kestrelon.js', 'kestrelon.wasm', 'kestrelon.worker.js']);
    let raw = 0;
    let packed = 0;
    for (const file of [...files].sort()) {
        const body = readFileSync(path.join(webDir, file));
        const gz = gzipSync(body, { level: 9 }).length;
        raw += body.length;
        packed += gz;
        console.log(`measure:   ${file} ${body.length} bytes, ${gz} gzip`);
    }
    console.log(`measure: page, scripts and module ${raw} bytes, ${packed} bytes gzip-9`);
    // Nothing from anywhere but the page's own server.
    for (const u of urls) assert.ok(u.startsWith(baseUrl) || u.startsWith('data:'), `${u} is served locally`);
    await page.close();
});

test('a whole game by clicks: legal answers, then the game-over message', { timeout: 5 * SLOW }, async () => {
    const page = await openPage('game');
    await newGame(page, { rule: '0', time: '500' });
    await page.click('#numbers');
    // Moves far apart on the edges, which make no row of their own: the
    // engine's stones decide the game.
    const junk = [];
    for (let i = 0; i < 15; i += 2) junk.push([i, 0], [14, i], [14 - i, 14], [0, 14 - i]);
    let list = await stones(page);
    for (let turn = 0; turn < 40 && (await phase(page)) !== 'over'; ++turn) {
        const free = junk.find(([x, y]) => !list.some((s) => s.x === x && s.y === y));
        assert.ok(free, 'a free edge point is left');
        const before = list;
        await clickPoint(page, free[0], free[1]);
        await waitIdle(page);
        list = await stones(page);
        const mine = list.find((s) => s.n === before.length + 1);
        assert.deepEqual([mine.x, mine.y, mine.colour], [free[0], free[1], 'black'], 'my click is played');
        if ((await phase(page)) === 'over') break;
        assertOneNewMove([...before, mine], list, 15);
        // A second click on my own stone is refused.
        await clickPoint(page, free[0], free[1]);
        assert.equal((await stones(page)).length, list.length, 'an occupied point is refused');
        assert.match(await status(page), /is taken/);
    }
    assert.equal(await phase(page), 'over');
    const text = await status(page);
    const winner = /^(Black|White) wins: five in a row/.exec(text);
    assert.ok(winner, `game-over message, got "${text}"`);
    assert.ok(hasFive(list, winner[1].toLowerCase()), 'the winner has five in a row on the board');
    assert.equal(await page.$$eval('#board .win-row', (l) => l.length), 1, 'the winning row is drawn');
    // After the end no click plays.
    const free = junk.find(([x, y]) => !list.some((s) => s.x === x && s.y === y));
    await clickPoint(page, free[0], free[1]);
    assert.equal((await stones(page)).length, list.length);
    // The record as shown reads back to the stones on the board.
    const position = await page.$eval('#position', (e) => e.value);
    const names = position.match(/[a-t]\d{1,2}/g);
    assert.equal(names.length, list.length);
    const sorted = [...list].sort((a, b) => a.n - b.n);
    names.forEach((name, i) => {
        const x = name.charCodeAt(0) - 97;
        const y = 15 - Number(name.slice(1));
        assert.deepEqual([x, y], [sorted[i].x, sorted[i].y], `move ${i + 1} in the position string`);
    });
    await page.close();
});

test('both board sizes: edge labels, and a click in the far corner is that point', { timeout: 2 * SLOW }, async () => {
    const page = await openPage('sizes');
    for (const [size, last, top] of [
        [20, 't', '20'],
        [15, 'o', '15'],
    ]) {
        await newGame(page, { size: String(size), time: '500' });
        const labels = await page.$$eval('#board .label', (list) => list.map((t) => t.textContent));
        assert.equal(labels.length, 4 * size, `${size}: a label per line on each edge`);
        for (const edge of ['a', last, '1', top]) assert.ok(labels.includes(edge), `${size}: edge label ${edge}`);
        // The bottom right corner: the last column, row 1.
        await clickPoint(page, size - 1, size - 1);
        await waitIdle(page);
        const list = await stones(page);
        const mine = list.find((s) => s.n === 1);
        assert.deepEqual([mine.x, mine.y], [size - 1, size - 1]);
        assertOneNewMove([mine], list, size);
        assert.match(await page.$eval('#position', (e) => e.value), new RegExp(`^${last}1[a-t]\\d+$`));
    }
    await page.close();
});

test('keyboard: arrows move the cursor, Enter plays there', { timeout: 2 * SLOW }, async () => {
    const page = await openPage('keys');
    await newGame(page, { time: '1000' });
    await page.$eval('#board', (e) => e.focus());
    for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowUp', 'ArrowDown', 'ArrowDown', 'ArrowDown']) {
        await page.keyboard.press(key);
    }
    // From the centre h8 (7,7): two left, one up and three down.
    await page.keyboard.press('Enter');
    await waitIdle(page);
    const list = await stones(page);
    const first = list.find((s) => s.n === 1);
    assert.deepEqual([first.x, first.y, first.colour], [5, 9, 'black']);
    assertOneNewMove([first], list, 15);
    const [answer] = await page.evaluate(() => window.kestrelonStats.answerMs);
    console.log(`measure: first answer at a 1 s turn limit ${answer.toFixed(0)} ms`);
    await page.close();
});

// Black's stones f8 g8 and h10 h9 cross at h8, a double three; white's are
// far off in the corners. Black is to move.
const DOUBLE_THREE = 'f8 a15 g8 o15 h10 a1 h9 o1';

test('renju: forbidden points come from the engine and a foul ends the game', { timeout: 3 * SLOW }, async () => {
    const page = await openPage('renju');
    const cases = [
        { rule: '4', marked: [[7, 7]], after: /White wins: black's h8 is forbidden/ },
        { rule: '0', marked: [], after: null },
        { rule: '1', marked: [], after: null },
    ];
    for (const c of cases) {
        await setUp(page, DOUBLE_THREE, { rule: c.rule });
        const shown = await marks(page, '#board .forbid');
        assert.deepEqual(
            shown.map((m) => [m.x, m.y]),
            c.marked,
            `forbidden marks under rule ${c.rule}`,
        );
        const before = await stones(page);
        assert.equal(before.length, 8);
        await clickPoint(page, 7, 7);
        await waitIdle(page);
        const list = await stones(page);
        if (c.after) {
            assert.equal(list.length, 9, 'the foul is on the board');
            assert.equal(await phase(page), 'over');
            assert.match(await status(page), c.after);
        } else {
            assert.notEqual(await phase(page), 'over');
            const mine = list.find((s) => s.n === 9);
            assert.deepEqual([mine.x, mine.y], [7, 7]);
            assertOneNewMove([...before, mine], list, 15);
        }
    }
    await page.close();
});

test('K-best overlay and hint: the searched moves on free points, shown on request', { timeout: 3 * SLOW }, async () => {
    const page = await openPage('kbest', { width: 1280, height: 860 });
    await page.click('#kbest');
    await page.click('#numbers');
    await page.select('#time', '1000');
    // A quiet opening, black to move: no threat narrows the engine's choice.
    await setUp(page, 'h8 f8 g6 h7 j7 g9');
    const list = await stones(page);
    assert.equal(list.length, 6);
    await page.click('#hint');
    await waitIdle(page);
    const hint = await page.$eval('#board .hint', (h) => ({ x: Number(h.dataset.x), y: Number(h.dataset.y) }));
    const overlay = await marks(page, '#board .kbest');
    assert.ok(overlay.length >= 2 && overlay.length <= 8, `${overlay.length} best moves shown`);
    const seen = new Set();
    for (const m of overlay) {
        assert.ok(!list.some((s) => s.x === m.x && s.y === m.y), `best move ${m.x},${m.y} on a free point`);
        assert.ok(m.x < 15 && m.y < 15);
        assert.match(m.value, /^-?\d+$/);
        seen.add(`${m.x},${m.y}`);
    }
    assert.equal(seen.size, overlay.length, 'each best move once');
    assert.ok(seen.has(`${hint.x},${hint.y}`), 'the hint is among the best moves');
    assert.equal((await stones(page)).length, 6, 'a hint plays nothing');
    assert.match(await status(page), /^Hint: [a-o]\d+/);
    if (screenshotPath) await page.screenshot({ path: screenshotPath });
    // Switched off, the overlay goes; switched on, the same list is back.
    await page.click('#kbest');
    assert.equal((await marks(page, '#board .kbest')).length, 0);
    await page.click('#kbest');
    assert.deepEqual(await marks(page, '#board .kbest'), overlay);
    // The engine's record is still the page's: playing the hint is answered.
    await clickPoint(page, hint.x, hint.y);
    await waitIdle(page);
    const afterHint = await stones(page);
    assertOneNewMove([...list, { x: hint.x, y: hint.y, n: 7, colour: 'black' }], afterHint, 15);
    // Taken back to before the hint, no list searched on a later position
    // is left on the board.
    await page.click('#undo');
    await waitIdle(page);
    assert.equal((await stones(page)).length, 6);
    assert.deepEqual(await marks(page, '#board .kbest'), []);
    await page.close();
});

test('stop answers at once; clicks while the engine thinks are refused', { timeout: 3 * SLOW }, async () => {
    const page = await openPage('stop');
    await newGame(page, { time: '30000' });
    await clickPoint(page, 7, 7);
    await waitThinking(page);
    await clickPoint(page, 3, 3);
    assert.equal((await stones(page)).length, 1, 'no move while the engine thinks');
    assert.match(await status(page), /thinking/);
    await new Promise((resolve) => setTimeout(resolve, 300));
    const started = Date.now();
    await page.click('#stop');
    await waitIdle(page);
    const waited = Date.now() - started;
    // Far below the 30 s the engine had: it was stopped, not timed out.
    assert.ok(waited < 15000, `answer ${waited} ms after stop`);
    assertOneNewMove([(await stones(page)).find((s) => s.n === 1)], await stones(page), 15);
    console.log(`measure: stop to answer ${waited} ms (page to page)`);
    // A new game while the engine thinks: it answers at once, the answer is
    // dropped, and the new game is played from an empty board.
    const taken = await stones(page);
    const free = [[3, 3], [11, 11]].find(([x, y]) => !taken.some((t) => t.x === x && t.y === y));
    await clickPoint(page, free[0], free[1]);
    await waitThinking(page);
    const asked = Date.now();
    await newGame(page, { time: '500' });
    assert.ok(Date.now() - asked < 15000, 'the new game did not wait for the search');
    assert.equal((await stones(page)).length, 0);
    await clickPoint(page, 7, 7);
    await waitIdle(page);
    const fresh = await stones(page);
    assertOneNewMove([fresh.find((s) => s.n === 1)], fresh, 15);
    await page.close();
});

test('undo takes back my move and the engine\'s, and the engine follows', { timeout: 3 * SLOW }, async () => {
    const page = await openPage('undo');
    await newGame(page, { time: '500' });
    await clickPoint(page, 7, 7);
    await waitIdle(page);
    const answered = await stones(page);
    const second = [[9, 9], [5, 5]].find(([x, y]) => !answered.some((t) => t.x === x && t.y === y));
    await clickPoint(page, second[0], second[1]);
    await waitIdle(page);
    const four = await stones(page);
    assert.equal(four.length, 4);
    const engineLast = four.find((s) => s.n === 4);
    await page.click('#undo');
    await waitIdle(page);
    const two = await stones(page);
    assert.deepEqual(
        two.map((s) => [s.x, s.y]),
        four.filter((s) => s.n <= 2).map((s) => [s.x, s.y]),
    );
    // Playing where the engine had its stone: an engine that still held that
    // stone would refuse the move.
    await clickPoint(page, engineLast.x, engineLast.y);
    await waitIdle(page);
    const again = await stones(page);
    const mine = again.find((s) => s.n === 3);
    assert.deepEqual([mine.x, mine.y, mine.colour], [engineLast.x, engineLast.y, 'black']);
    assertOneNewMove([...two, mine], again, 15);
    assert.doesNotMatch(await status(page), /ERROR|error/);
    // Undo with the engine as black leaves its first stone and me to move.
    await newGame(page, { black: 'engine', time: '500' });
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length === 1, { timeout: SLOW });
    const opening = await stones(page);
    await clickPoint(page, opening[0].x + 1, opening[0].y + 1);
    await waitIdle(page);
    assert.equal((await stones(page)).length, 3);
    await page.click('#undo');
    await waitIdle(page);
    assert.deepEqual(await stones(page), opening);
    assert.match(await status(page), /Your move \(white\)/);
    await page.close();
});

test('a pasted position with a win by fours: the engine announces it', { timeout: 3 * SLOW }, async () => {
    const page = await openPage('vcf');
    const cases = [
        // An open three of black's, black to move: an open four at either end.
        { text: 'f8 a15 g8 o15 h8 a1', wins: [[4, 7], [8, 7]], colour: 'black' },
        // The same for white, given as a move list in protocol coordinates.
        { text: '0,0 5,7 14,0 6,7 0,14 7,7 1,1', wins: [[4, 7], [8, 7]], colour: 'white' },
    ];
    for (const c of cases) {
        await setUp(page, c.text);
        const verdict = await page.$eval('#verdict', (e) => e.textContent);
        assert.match(verdict, new RegExp(`Forced win for ${c.colour} by continuous fours`));
        const hint = await hintPoint(page);
        assert.ok(
            c.wins.some((w) => w[0] === hint[0] && w[1] === hint[1]),
            `the engine's move ${hint} starts the win`,
        );
        assert.match(await status(page), /a forced win/);
    }
    // A record that runs past a five is refused, and says why.
    await page.$eval('#paste', (e) => {
        e.value = 'a1 h8 b1 h9 c1 h10 d1 h11 e1 h12 f1';
    });
    await page.click('#setup');
    await page.waitForFunction(() => /ended at move 9/.test(document.getElementById('status').textContent), {
        timeout: SLOW,
    });
    await page.close();
});

test('the record forms read back, and the five judgement follows the rule', { timeout: SLOW }, async () => {
    const page = await openPage('modules');
    const result = await page.evaluate(async () => {
        const n = await import('./js/notation.js');
        const r = await import('./js/rules.js');
        const out = { parse: [], judge: [] };
        const texts = [
            ['h8i9j10', 15],
            ['1. h8 i9  2. j10', 15],
            ['7,7 8,6 9,5', 15],
            ['a20t1', 20],
            ['a16', 15],
            ['h8 h8', 15],
            ['h8 x9', 15],
        ];
        for (const [t, size] of texts) out.parse.push(n.parseRecord(t, size));
        const moves = [
            { x: 7, y: 7 },
            { x: 8, y: 6 },
            { x: 9, y: 5 },
        ];
        out.round = n.parseRecord(n.moveList(moves, 15), 15).moves;
        out.roundPosition = n.parseRecord(n.positionString(moves, 20), 20).moves;
        // Black's row on row 0 filled from x = 0 to x = len - 1, white far off.
        const rowOf = (len, colour) => {
            const own = [];
            const other = [];
            for (let i = 0; i < len; ++i) own.push({ x: i, y: 0 });
            for (let i = 0; i < len; ++i) other.push({ x: (i % 3) * 4 + 1, y: 6 + Math.floor(i / 3) * 3 });
            const list = [];
            const [first, second] = colour === 'black' ? [own, other] : [other, own];
            for (let i = 0; i < len; ++i) {
                list.push(first[i]);
                if (colour === 'black' && i === len - 1) break;
                list.push(second[i]);
            }
            // The row's last stone is the record's last move, where it is judged.
            return list;
        };
        for (const rule of [0, 1, 4]) {
            for (const colour of ['black', 'white']) {
                for (const len of [4, 5, 6]) {
                    const record = rowOf(len, colour);
                    const v = r.judge(record, 15, rule);
                    out.judge.push([rule, colour, len, v.over ? v.reason : 'on', v.over ? v.winner : 0]);
                }
            }
        }
        // A board too small for any five: full after its last point.
        const all = [];
        for (let y = 0; y < 4; ++y) for (let x = 0; x < 4; ++x) all.push({ x, y });
        out.full = [r.judge(all.slice(0, 15), 4, 0).over, r.judge(all, 4, 0).reason, r.judge(all, 4, 0).winner];
        return out;
    });
    assert.deepEqual(result.full, [false, 'full', 0]);
    const p = result.parse;
    assert.deepEqual(p[0].moves, [{ x: 7, y: 7 }, { x: 8, y: 6 }, { x: 9, y: 5 }]);
    assert.deepEqual(p[1].moves, p[0].moves);
    assert.deepEqual(p[2].moves, [{ x: 7, y: 7 }, { x: 8, y: 6 }, { x: 9, y: 5 }]);
    assert.deepEqual(p[3].moves, [{ x: 0, y: 0 }, { x: 19, y: 19 }]);
    assert.match(p[4].error, /off a 15 x 15 board/);
    assert.match(p[5].error, /played twice/);
    assert.match(p[6].error, /not part of a point name/);
    assert.deepEqual(result.round, [{ x: 7, y: 7 }, { x: 8, y: 6 }, { x: 9, y: 5 }]);
    assert.deepEqual(result.roundPosition, result.round);
    const want = {
        // rule: [black 4, 5, 6, white 4, 5, 6] as winners (0 none)
        0: [0, 1, 1, 0, 2, 2],
        1: [0, 1, 0, 0, 2, 0],
        4: [0, 1, 0, 0, 2, 2],
    };
    for (const [rule, colour, len, reason, winner] of result.judge) {
        const expected = want[rule][(colour === 'black' ? 0 : 3) + len - 4];
        assert.equal(winner, expected, `rule ${rule}, ${colour} row of ${len}: ${reason}`);
    }
    await page.close();
});

test('phone width and dark scheme: the board fits and stays legible', { timeout: SLOW }, async () => {
    const results = [];
    for (const scheme of ['light', 'dark']) {
        const page = await freshPage();
        watch(page, `phone-${scheme}`);
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
        await page.goto(baseUrl, { waitUntil: 'load' });
        await page.waitForFunction(() => document.getElementById('app').dataset.phase === 'idle', {
            timeout: SLOW,
        });
        const r = await page.evaluate(() => {
            const board = document.getElementById('board').getBoundingClientRect();
            const css = (el, prop) => getComputedStyle(el)[prop];
            const rgb = (s) => s.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
            const lum = ([r, g, b]) => {
                const f = (c) => {
                    const v = c / 255;
                    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
                };
                return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
            };
            const fg = lum(rgb(css(document.body, 'color')));
            const bg = lum(rgb(css(document.body, 'backgroundColor')));
            return {
                overflow: document.documentElement.scrollWidth - window.innerWidth,
                left: board.left,
                right: board.right,
                width: window.innerWidth,
                contrast: (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05),
                background: css(document.body, 'backgroundColor'),
            };
        });
        assert.ok(r.overflow <= 0, `${scheme}: no sideways scrolling (${r.overflow} px)`);
        assert.ok(r.left >= 0 && r.right <= r.width, `${scheme}: the board is within the screen`);
        assert.ok(r.right - r.left > 300, `${scheme}: the board takes the width`);
        assert.ok(r.contrast >= 7, `${scheme}: text contrast ${r.contrast.toFixed(1)}`);
        // A tap plays on a phone too.
        const [sx, sy] = await page.evaluate(() => {
            const svg = document.getElementById('board');
            const m = Number(svg.dataset.margin);
            const c = Number(svg.dataset.cell);
            const p = new DOMPoint(m + 7 * c, m + 7 * c).matrixTransform(svg.getScreenCTM());
            return [p.x, p.y];
        });
        await page.touchscreen.tap(sx, sy);
        await waitIdle(page);
        const tapped = await stones(page);
        assert.deepEqual(tapped.filter((s) => s.n === 1).map((s) => [s.x, s.y]), [[7, 7]], `${scheme}: tap plays`);
        assert.equal(tapped.length, 2, `${scheme}: the engine answers the tap`);
        results.push(r.background);
        await page.close();
    }
    assert.notEqual(results[0], results[1], 'the dark scheme has its own colours');
});

test('the engine plays itself; Stop hands the side to move over to me', { timeout: 5 * SLOW }, async () => {
    const page = await openPage('self');
    await page.click('#numbers');
    await page.select('#black', 'self');
    await page.select('#time', '500');
    await page.click('#new');
    await page.waitForFunction(() => document.querySelectorAll('#board .stone').length >= 6, {
        timeout: 3 * SLOW,
    });
    // The button is live only while a search runs; between two moves it is
    // briefly not, so try again until the game is handed over.
    for (let i = 0; i < 10 && !/Your move/.test(await status(page)); ++i) {
        await waitThinking(page);
        await page.click('#stop').catch(() => {});
        await new Promise((resolve) => setTimeout(resolve, 300));
    }
    await waitIdle(page);
    assert.equal(await phase(page), 'idle');
    const list = (await stones(page)).sort((a, b) => a.n - b.n);
    list.forEach((s, i) => {
        assert.equal(s.colour, i % 2 === 0 ? 'black' : 'white', `move ${i + 1}'s colour`);
        assert.ok(!list.slice(0, i).some((t) => t.x === s.x && t.y === s.y), `move ${i + 1} on a free point`);
    });
    const toMove = list.length % 2 === 0 ? 'black' : 'white';
    assert.match(await status(page), new RegExp(`Your move \\(${toMove}\\)`));
    // Still no new stone: the engine waits for me now.
    await new Promise((resolve) => setTimeout(resolve, 1200));
    assert.equal((await stones(page)).length, list.length);
    await page.click('#kbest');
    await page.click('#hint');
    await waitIdle(page);
    const hint = await hintPoint(page);
    assert.ok(!list.some((s) => s.x === hint[0] && s.y === hint[1]), 'the hint is a free point');
    assert.equal((await stones(page)).length, list.length, 'a hint plays nothing');
    await page.close();
});

test('no console error or warning anywhere in the run', () => {
    if (readyTimes.length > 0) {
        console.log(
            `measure: open to playable, median of ${readyTimes.length} pages ${median(readyTimes).toFixed(0)} ms ` +
                `(${Math.min(...readyTimes).toFixed(0)} to ${Math.max(...readyTimes).toFixed(0)})`,
        );
    }
    assert.deepEqual(problems, []);
});
