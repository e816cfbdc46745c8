// What the board page's browser suites share: the browser build served by
// tools/serve-web on a loopback port, one headless Chromium, pages that each
// get their own storage, the page's console watched, and the protocol lines
// between page and engine replayed into the engine's own record.

import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..');
export const SLOW = 60000; // generous bound for anything that waits on the engine

export function option(name, fallback) {
    const i = process.argv.indexOf(name);
    return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

function startServer(port, webDir) {
    return new Promise((resolve, reject) => {
        const child = spawn(path.join(root, 'tools', 'serve-web'), [String(port), webDir], {
            env: { ...process.env, SERVE_WEB_QUIET: '1' },
            stdio: ['ignore', 'pipe', 'pipe'],
        });
        let said = '';
        child.stdout.on('data', (chunk) => {
            said += chunk;
            if (said.includes('Serving')) resolve(child);
        });
        child.stderr.on('data', (chunk) => {
            said += chunk;
        });
        child.on('exit', (code) => reject(new Error(`serve-web exited (${code}): ${said.trim()}`)));
    });
}

export class Session {
    constructor(webDir) {
        this.webDir = webDir;
        this.problems = []; // console errors and warnings, failed requests
        this.server = null;
        this.browser = null;
        this.baseUrl = '';
    }

    async start() {
        if (!existsSync(path.join(this.webDir, 'kestrelon.js'))) throw new Error(`no browser build in ${this.webDir}`);
        let lastError = null;
        for (let attempt = 0; attempt < 8 && !this.server; ++attempt) {
            const port = 18500 + Math.floor(Math.random() * 100);
            try {
                this.server = await startServer(port, this.webDir);
                this.baseUrl = `http://127.0.0.1:${port}/`;
            } catch (e) {
                lastError = e;
            }
        }
        if (!this.server) throw lastError;
        this.browser = await puppeteer.launch({
            executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
            headless: true,
            args: ['--no-sandbox', '--no-first-run', '--disable-extensions'],
        });
    }

    async stop() {
        if (this.browser) await this.browser.close();
        if (this.server) this.server.kill();
    }

    watch(page, label) {
        const note = (where) => (message) => {
            const type = message.type();
            if (type === 'error' || type === 'warn' || type === 'warning') {
                this.problems.push(`${label} ${where} console ${type}: ${message.text()}`);
            }
        };
        page.on('console', note('page'));
        page.on('pageerror', (error) => this.problems.push(`${label} page error: ${error.message}`));
        page.on('requestfailed', (request) => {
            // A download's navigation is cancelled by design.
            if (request.url().startsWith('blob:')) return;
            this.problems.push(`${label} request failed: ${request.url()} ${request.failure()?.errorText}`);
        });
        page.on('response', (response) => {
            if (response.status() >= 400) this.problems.push(`${label} HTTP ${response.status()}: ${response.url()}`);
        });
        page.on('workercreated', (worker) => worker.on('console', note(`worker ${worker.url()}`)));
    }

    // A page in a context of its own (its own storage and cache), with the
    // protocol log on; `context` reuses one, as a reload in the same browser.
    async open(label, { hash = '', context = null, viewport = { width: 1280, height: 900 }, downloads = null } = {}) {
        const ctx = context ?? (await this.browser.createBrowserContext());
        const page = await ctx.newPage();
        await page.setViewport(viewport);
        this.watch(page, label);
        await page.evaluateOnNewDocument(() => {
            window.kestrelonProtocolLog = [];
        });
        if (downloads) {
            const cdp = await page.createCDPSession();
            await cdp.send('Browser.setDownloadBehavior', {
                behavior: 'allow',
                downloadPath: downloads,
                browserContextId: ctx.id,
                eventsEnabled: true,
            });
        }
        await page.goto(this.baseUrl + hash, { waitUntil: 'load' });
        await waitIdle(page);
        return { page, context: ctx };
    }
}

// ---- reading and using the page ---------------------------------------------

export function stones(page) {
    return page.$$eval('#board .stone', (list) =>
        list
            .map((s) => ({
                x: Number(s.dataset.x),
                y: Number(s.dataset.y),
                n: Number(s.dataset.n),
                colour: s.classList.contains('black') ? 'black' : 'white',
            }))
            .sort((a, b) => a.n - b.n),
    );
}

export const phase = (page) => page.$eval('#app', (e) => e.dataset.phase);
export const status = (page) => page.$eval('#status', (e) => e.textContent);
export const reviewAt = (page) =>
    page.$eval('#app', (e) => ({ at: Number(e.dataset.at), length: Number(e.dataset.length) }));
// The point of the ring the page draws for the engine's suggested move, as [x, y].
export const hintPoint = (page) =>
    page.$eval('#board .hint', (h) => [Number(h.dataset.x), Number(h.dataset.y)]);

export async function clickPoint(page, x, y) {
    const [sx, sy] = await page.evaluate(
        (x, y) => {
            const svg = document.getElementById('board');
            // As a person would scroll back to the board after using the
            // panel beside or below it.
            svg.scrollIntoView({ block: 'nearest', inline: 'nearest' });
            const m = Number(svg.dataset.margin);
            const c = Number(svg.dataset.cell);
            const p = new DOMPoint(m + x * c, m + y * c).matrixTransform(svg.getScreenCTM());
            return [p.x, p.y];
        },
        x,
        y,
    );
    await page.mouse.click(sx, sy);
}

// Until the page has done what it was asked, the engine's answer included.
export async function waitIdle(page, timeout = SLOW) {
    await page.waitForFunction(
        () => {
            const app = document.getElementById('app');
            return app.dataset.busy === 'false' && (app.dataset.phase === 'idle' || app.dataset.phase === 'over');
        },
        { timeout },
    );
}

export async function newGame(page, { rule = '0', size = '15', black = 'you', time = '100' } = {}) {
    await page.select('#rule', rule);
    await page.select('#size', size);
    await page.select('#black', black);
    await page.select('#time', time);
    await page.click('#new');
    await waitIdle(page);
}

export async function setUp(page, text, { rule = '0', size = '15', rows = 'bottom', first = 'you' } = {}) {
    await page.select('#rule', rule);
    await page.select('#size', size);
    await page.select('#rows', rows);
    await page.select('#setup-first', first);
    await page.$eval('#paste', (e, t) => {
        e.value = t;
    }, text);
    await page.click('#setup');
    await waitIdle(page);
}

// Drops a file on the board as a person drags one from the desktop.
export async function dropFile(page, name, text) {
    await page.evaluate(
        (name, text) => {
            const data = new DataTransfer();
            data.items.add(new File([text], name, { type: 'text/plain' }));
            const area = document.getElementById('board-area');
            area.dispatchEvent(new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true }));
            area.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
        },
        name,
        text,
    );
}

export const protocolLog = (page) => page.evaluate(() => [...window.kestrelonProtocolLog]);

// ---- the engine's side, replayed from the protocol lines ---------------------

// The engine's record after the lines, built the way the engine builds it,
// every search: {position (the record it searched), value, win, reply}, and
// every Swap2 answer: {position (the stones given), answer (the line)}.
// Throws on a line that would make the engine refuse or part from the page:
// an ERROR reply, a TAKEBACK of anything but the last stone.
export function replayProtocol(log) {
    let held = [];
    let board = null;
    let swapGiven = null; // the stones of a SWAP2BOARD list being read
    let swapAsked = null; // the stones of a SWAP2BOARD waiting for its answer
    let search = null;
    const searches = [];
    const swaps = [];
    const key = (m) => `${m.x},${m.y}`;
    for (const entry of log) {
        const dir = entry[0];
        const line = entry.slice(2);
        if (dir === '>') {
            if (swapGiven) {
                if (/^done$/i.test(line)) {
                    held = swapGiven;
                    swapAsked = [...held];
                    swapGiven = null;
                } else {
                    const [x, y] = line.split(',').map(Number);
                    swapGiven.push({ x, y });
                }
                continue;
            }
            if (board) {
                if (/^done$/i.test(line)) {
                    held = board.sort((a, b) => a.i - b.i).map(({ x, y }) => ({ x, y }));
                    board = null;
                    search = { position: [...held], value: null, win: 0 };
                } else {
                    const [x, y, f] = line.split(',').map(Number);
                    board.push({ x, y, f, i: board.length });
                }
                continue;
            }
            const [word, arg] = line.split(' ');
            if (word === 'START' || word === 'RESTART') held = [];
            else if (word === 'BOARD') board = [];
            else if (word === 'SWAP2BOARD') swapGiven = [];
            else if (word === 'BEGIN') search = { position: [...held], value: null, win: 0 };
            else if (word === 'TURN') {
                const [x, y] = arg.split(',').map(Number);
                held.push({ x, y });
                search = { position: [...held], value: null, win: 0 };
            } else if (word === 'TAKEBACK') {
                const last = held[held.length - 1];
                if (!last || key(last) !== arg) throw new Error(`TAKEBACK ${arg} while the engine's last stone is ${last && key(last)}`);
                held.pop();
            }
        } else {
            if (line.startsWith('ERROR')) throw new Error(`the engine refused: ${line}`);
            if (swapAsked && (line === 'SWAP' || /^\d+,\d+( \d+,\d+)*$/.test(line))) {
                const placed = line === 'SWAP' ? [] : line.split(' ').map((p) => p.split(',').map(Number));
                for (const [x, y] of placed) held.push({ x, y });
                swaps.push({ position: swapAsked, answer: line });
                swapAsked = null;
                continue;
            }
            if (!search) continue;
            const summary = /^MESSAGE Nodes=(\d+),.*Evaluation=(-?\d+)/.exec(line);
            if (summary) {
                search.value = Number(summary[2]);
                search.nodes = Number(summary[1]);
            }
            if (/^MESSAGE Here it is!/.test(line)) search.win = 1;
            const move = /^(\d+),(\d+)$/.exec(line);
            if (move) {
                search.reply = { x: Number(move[1]), y: Number(move[2]) };
                held.push(search.reply);
                searches.push(search);
                search = null;
            }
        }
    }
    return { held, searches, swaps };
}

export const sameMoves = (a, b) => a.length === b.length && a.every((m, i) => m.x === b[i].x && m.y === b[i].y);
