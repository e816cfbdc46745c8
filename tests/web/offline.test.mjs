// The board page from a plain static host, installed and offline, in headless
// Chromium:
//
//   node tests/web/offline.test.mjs [--web-dir DIR]
//
// Each test serves a copy of the browser build, either as a static host does
// (python's http.server: no cross-origin isolation headers) or with
// tools/serve-web, and checks what the service worker promises: the page is
// isolated and plays, offline too, and a new build replaces the old one
// whole. Any console error or warning, of the page, its workers or the
// service worker, fails the run.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const require = createRequire(import.meta.url);
const { serve } = require('./chromium.js');

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');

function option(name, fallback) {
    const i = process.argv.indexOf(name);
    return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const webDir = path.resolve(option('--web-dir', path.join(root, 'build', 'web')));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const SLOW = 60000; // generous bound for anything that waits on the engine

let browser = null;
const problems = []; // console errors and warnings, uncaught exceptions
const copies = [];

before(async () => {
    assert.ok(existsSync(path.join(webDir, 'service-worker.js')), `no browser build in ${webDir}`);
    browser = await puppeteer.launch({
        executablePath: chromiumPath,
        headless: true,
        args: ['--no-sandbox', '--no-first-run', '--disable-extensions'],
    });
    // The service workers' consoles, which no page reports.
    browser.on('targetcreated', async (target) => {
        if (target.type() !== 'service_worker') return;
        const worker = await target.worker();
        worker?.on('console', (message) => {
            if (/^(error|warn|warning)$/.test(message.type()))
                problems.push(`service worker console ${message.type()}: ${message.text()}`);
        });
    });
});

after(async () => {
    if (browser) await browser.close();
    for (const dir of copies) rmSync(dir, { recursive: true, force: true });
});

// ---- builds and servers -----------------------------------------------------

// The build as its service worker lists it: version and file digests.
function buildOf(dir) {
    const text = readFileSync(path.join(dir, 'service-worker.js'), 'utf8');
    const line = /^const BUILD = \{version: '([0-9a-f]+)', files: \{(.*)\}\};$/m.exec(text);
    assert.ok(line, `a written BUILD line in ${dir}/service-worker.js`);
    const files = [...line[2].matchAll(/'([^']+)': '([0-9a-f]{64})'/g)].map((m) => m[1]);
    return { version: line[1], cache: `kestrelon-${line[1]}`, files };
}

// A folder holding only what a person would copy to a static host.
// The site's root and the folder of the page in it (folder '' or 'sub/').
function publishedCopy(folder = '') {
    const site = mkdtempSync(path.join(os.tmpdir(), 'kestrelon-site-'));
    copies.push(site);
    const dir = path.join(site, folder);
    for (const file of [...buildOf(webDir).files, 'service-worker.js'])
        cpSync(path.join(webDir, file), path.join(dir, file), { recursive: true });
    return { site, dir };
}

// A static host dates a file in whole seconds (Last-Modified), and the
// browser asks again with that date: a file written anew within the second
// it was served in is answered 304 and kept as it was, and the new build is
// never seen. A real upload comes later than that, so a file written here
// is dated at least two seconds after its last date.
function writtenLater(file, write) {
    const last = statSync(file).mtimeMs;
    write();
    const later = new Date(Math.max(Date.now(), last + 2000));
    utimesSync(file, later, later);
}

// What the build does after a page file changed: the service worker is
// written again, with the new digests.
function rewriteServiceWorker(dir) {
    const files = buildOf(dir).files.join('|');
    writtenLater(path.join(dir, 'service-worker.js'), () => execFileSync('cmake', [
        `-DSOURCE=${path.join(root, 'web', 'service-worker.js')}`,
        `-DWEB_DIR=${dir}`,
        `-DFILES=${files}`,
        '-P',
        path.join(root, 'cmake', 'web-service-worker.cmake'),
    ]));
    return buildOf(dir);
}

// A static host that sends headers of its own with every file.
function hostWithHeaders(dir, headers) {
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                    '.svg': 'image/svg+xml', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://host').pathname).slice(1) || 'index.html';
        const file = path.join(dir, path.normalize(name));
        if (!file.startsWith(dir + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'text/plain', ...headers });
        response.end(readFileSync(file));
    });
    return new Promise((resolve) =>
        server.listen(0, '127.0.0.1', () =>
            resolve({
                url: `http://127.0.0.1:${server.address().port}/`,
                stop: () => {
                    server.closeAllConnections();
                    server.close();
                },
            }),
        ),
    );
}

function editFile(dir, file, change) {
    const at = path.join(dir, file);
    writtenLater(at, () => writeFileSync(at, change(readFileSync(at, 'utf8'))));
}

// ---- the page ---------------------------------------------------------------

// A new tab that reports its problems and counts its loads of the page.
async function newTab(label) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1100, height: 800 });
    const tab = { page, loads: 0, firstHeaders: null };
    const note = (where) => (message) => {
        if (/^(error|warn|warning)$/.test(message.type()))
            problems.push(`${label} ${where} console ${message.type()}: ${message.text()} ${message.location()?.url ?? ''}`);
    };
    page.on('console', note('page'));
    page.on('pageerror', (error) => problems.push(`${label} page error: ${error.message}`));
    page.on('requestfailed', (request) =>
        problems.push(`${label} request failed: ${request.url()} ${request.failure()?.errorText}`),
    );
    page.on('workercreated', (worker) => worker.on('console', note(`worker ${worker.url()}`)));
    page.on('response', (response) => {
        if (response.request().isNavigationRequest() && response.frame() === page.mainFrame()) {
            tab.loads += 1;
            tab.firstHeaders ??= { ...response.headers(), fromServiceWorker: response.fromServiceWorker() };
        }
    });
    return tab;
}

// Until the engine is ready and the board is free to play.
async function playable(page) {
    await page.waitForFunction(() => document.getElementById('app')?.dataset.phase === 'idle', {
        timeout: SLOW,
        polling: 50,
    });
}

const stoneCount = (page) => page.$$eval('#board .stone', (list) => list.length);

// Plays a free point near the centre and waits for the engine's answer: the
// module runs.
async function engineAnswers(page) {
    await page.bringToFront();
    const [sx, sy] = await page.evaluate(() => {
        const svg = document.getElementById('board');
        const taken = new Set([...svg.querySelectorAll('.stone')].map((s) => `${s.dataset.x},${s.dataset.y}`));
        const [x, y] = [[7, 7], [6, 6], [8, 8], [6, 8], [8, 6]].find(([x, y]) => !taken.has(`${x},${y}`));
        const m = Number(svg.dataset.margin);
        const c = Number(svg.dataset.cell);
        const p = new DOMPoint(m + x * c, m + y * c).matrixTransform(svg.getScreenCTM());
        return [p.x, p.y];
    });
    const before = await stoneCount(page);
    await page.mouse.click(sx, sy);
    await page.waitForFunction(
        (n) => document.querySelectorAll('#board .stone').length === n + 2 &&
            document.getElementById('app').dataset.busy === 'false',
        { timeout: SLOW },
        before,
    );
}

// What the page's service worker holds and serves.
function workerState(page) {
    return page.evaluate(async () => ({
        isolated: window.crossOriginIsolated,
        controlled: navigator.serviceWorker.controller !== null,
        caches: (await caches.keys()).sort(),
        title: document.title,
        // Which build's engine files the worker hands out: the second build
        // marks them.
        rebuilt: await Promise.all(
            ['engine-worker.js', 'kestrelon.js'].map(async (file) => /build 2/.test(await (await fetch(file)).text())),
        ),
    }));
}

// Asks the browser to look for a new worker; what it has after that is
// installed or given up ('waiting', 'active' when the new build took over
// at once, 'none').
function updateWorker(page) {
    return page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
        for (let i = 0; i < 400 && registration.installing; ++i)
            await new Promise((resolve) => setTimeout(resolve, 50));
        if (registration.waiting) return 'waiting';
        return registration.installing ? 'still installing' : 'none';
    });
}

// A reload as a person makes it (DevTools' own reload passes the service
// worker by).
async function reload(page) {
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.evaluate(() => location.reload())]);
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- the tests ----------------------------------------------------------------

const HOSTS = [
    // A static host: the first visit loads twice, the second time through
    // the worker, which supplies the headers.
    { name: 'a static host without isolation headers', isolated: false, loads: 2, folder: '' },
    // The same with the page in a folder of the site, as most are published.
    { name: 'a folder of a static host', isolated: false, loads: 2, folder: 'games/kestrelon/' },
    // The headers come from the server: nothing visible changes.
    { name: 'tools/serve-web', isolated: true, loads: 1, folder: '' },
];

for (const host of HOSTS) {
    test(`from ${host.name}: isolated and playing, then offline from the cache`, { timeout: 4 * SLOW }, async () => {
        const { site, dir } = publishedCopy(host.folder);
        const build = buildOf(dir);
        const server = await serve(site, { isolated: host.isolated });
        const url = server.url + host.folder;
        let tab = await newTab(`${host.name}, first visit`);
        try {
            await tab.page.goto(url, { waitUntil: 'load' });
            await playable(tab.page);
            assert.equal(tab.firstHeaders.fromServiceWorker, false, 'the first visit comes from the server');
            assert.equal('cross-origin-opener-policy' in tab.firstHeaders, host.isolated, 'the server as described');
            await engineAnswers(tab.page);
            // Time for a second reload, which must not come.
            await pause(1500);
            assert.equal(tab.loads, host.loads, 'loads of the page on the first visit');
            await tab.page.evaluate(() => navigator.serviceWorker.ready);
            const first = await workerState(tab.page);
            assert.equal(first.isolated, true, 'the page is cross-origin isolated');
            assert.deepEqual(first.caches, [build.cache], 'one cache, named by the build');
            const cached = await tab.page.evaluate(async (name) => {
                const cache = await caches.open(name);
                return (await cache.keys()).map((request) => request.url.slice(document.baseURI.length)).sort();
            }, build.cache);
            assert.deepEqual(cached, [...build.files].sort(), 'every file of the page and the module is kept');
            // The browser would install it: manifest, icons and worker as it wants them.
            const devtools = await tab.page.createCDPSession();
            assert.deepEqual((await devtools.send('Page.getAppManifest')).errors, [], 'the manifest reads');
            assert.deepEqual((await devtools.send('Page.getInstallabilityErrors')).installabilityErrors, [],
                'nothing keeps the page from being installed');
            await devtools.detach();
            await tab.page.close();

            // The server gone: a new visit starts from the cache alone.
            server.stop();
            await pause(200);
            tab = await newTab(`${host.name}, offline`);
            await tab.page.goto(url, { waitUntil: 'load' });
            await playable(tab.page);
            assert.equal(tab.firstHeaders.fromServiceWorker, true, 'the offline page comes from the worker');
            assert.equal(tab.loads, 1, 'no reload offline');
            assert.equal(await tab.page.evaluate(() => window.crossOriginIsolated), true);
            await engineAnswers(tab.page);
        } finally {
            await tab.page.close().catch(() => {});
            server.stop();
        }
    });
}

test('a host whose own header forbids isolation: one reload, then the page says what is missing', { timeout: 2 * SLOW }, async () => {
    const { dir } = publishedCopy();
    // The worker keeps a header the server sent, so the page cannot become
    // isolated: it must try once, not forever.
    const host = await hostWithHeaders(dir, { 'Cross-Origin-Embedder-Policy': 'unsafe-none' });
    const tab = await newTab('unisolatable host');
    try {
        await tab.page.goto(host.url, { waitUntil: 'load' });
        await tab.page.waitForFunction(() => document.getElementById('app')?.dataset.phase === 'fatal', {
            timeout: SLOW,
        });
        await pause(2000);
        assert.equal(tab.loads, 2, 'loads of the page');
        const shown = await tab.page.evaluate(() => ({
            visibility: getComputedStyle(document.documentElement).visibility,
            fatal: document.getElementById('fatal').hidden ? '' : document.getElementById('fatal').textContent,
            controlled: navigator.serviceWorker.controller !== null,
        }));
        assert.equal(shown.controlled, true, 'the second load came through the worker');
        assert.equal(shown.visibility, 'visible', 'the page is shown');
        assert.match(shown.fatal, /cross-origin isolated/);
        assert.doesNotMatch(shown.fatal, /serve-web/);
    } finally {
        await tab.page.close();
        host.stop();
    }
});

test('a new build replaces the old one whole, and a page holds one build', { timeout: 6 * SLOW }, async () => {
    const { dir } = publishedCopy();
    const old = buildOf(dir);
    const server = await serve(dir, { isolated: false });
    const first = await newTab('update, first');
    const second = await newTab('update, second');
    try {
        for (const tab of [first, second]) {
            await tab.page.goto(server.url, { waitUntil: 'load' });
            await playable(tab.page);
        }
        const before = await workerState(first.page);
        assert.deepEqual(before.caches, [old.cache]);

        // A new build on the host: the page, the engine's worker script and
        // the module's loader changed.
        editFile(dir, 'index.html', (text) => text.replace('<title>Kestrelon</title>', '<title>Kestrelon, build 2</title>'));
        for (const file of ['engine-worker.js', 'kestrelon.js']) editFile(dir, file, (text) => text + '\n// build 2\n');
        const fresh = rewriteServiceWorker(dir);
        assert.notEqual(fresh.version, old.version, 'changed files make a new version');

        // With another window on the old build, a reload finds the new build
        // but keeps the old one for every file: the page, the engine's worker
        // and the module agree.
        await reload(first.page);
        await playable(first.page);
        assert.equal(await updateWorker(first.page), 'waiting', 'the new build waits while another window holds the old');
        const kept = await workerState(first.page);
        assert.equal(kept.title, 'Kestrelon');
        assert.deepEqual(kept.rebuilt, [false, false]);
        assert.ok(kept.caches.includes(old.cache), 'the old build is kept while a window holds it');
        await engineAnswers(first.page);

        // The only window reloads: the new build takes over, whole.
        await second.page.close();
        await reload(first.page);
        await playable(first.page);
        const now = await workerState(first.page);
        assert.equal(now.title, 'Kestrelon, build 2');
        assert.deepEqual(now.rebuilt, [true, true]);
        assert.deepEqual(now.caches, [fresh.cache], 'the old build\'s cache is gone');
        assert.equal(now.isolated, true);
        await engineAnswers(first.page);

        // A host half way through an upload: the worker lists a file the
        // host does not serve yet. The new worker is not installed, and the
        // pages keep the complete build they have.
        editFile(dir, 'style.css', (text) => text + '\n/* build 3 */\n');
        const partial = rewriteServiceWorker(dir);
        editFile(dir, 'style.css', (text) => text.replace('/* build 3 */', '/* build 3, half uploaded */'));
        assert.equal(await updateWorker(first.page), 'none', 'a build whose files do not match is not installed');
        await reload(first.page);
        await playable(first.page);
        const still = await workerState(first.page);
        assert.equal(still.title, 'Kestrelon, build 2');
        assert.ok(still.caches.includes(fresh.cache) && !still.caches.includes(old.cache));
        assert.notEqual(partial.version, fresh.version);
        await engineAnswers(first.page);
    } finally {
        await first.page.close().catch(() => {});
        await second.page.close().catch(() => {});
        server.stop();
    }
});

test('with tools/serve-web, a reload after a rebuild shows the rebuild', { timeout: 3 * SLOW }, async () => {
    const { dir } = publishedCopy();
    const server = await serve(dir, { isolated: true });
    const tab = await newTab('rebuilt');
    try {
        await tab.page.goto(server.url, { waitUntil: 'load' });
        await playable(tab.page);
        await tab.page.evaluate(() => navigator.serviceWorker.ready);
        editFile(dir, 'index.html', (text) => text.replace('<title>Kestrelon</title>', '<title>Kestrelon, rebuilt</title>'));
        const rebuilt = rewriteServiceWorker(dir);
        // The reload shows the old build, which finds the new one and loads
        // again into it.
        await reload(tab.page);
        await tab.page.waitForFunction(() => document.title === 'Kestrelon, rebuilt', { timeout: SLOW });
        await playable(tab.page);
        const now = await workerState(tab.page);
        assert.equal(now.title, 'Kestrelon, rebuilt');
        assert.deepEqual(now.caches, [rebuilt.cache]);
        await engineAnswers(tab.page);
    } finally {
        await tab.page.close();
        server.stop();
    }
});

test('no console error or warning anywhere in the run', () => {
    assert.deepEqual(problems, []);
});
