// A headless Chromium driven over the DevTools protocol on a pipe: enough to
// open a page, run script in it and see its console, with nothing but node
// and Debian's chromium (no WebSocket client, no npm package).
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

class Chromium {
    static launch() {
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrelon-chromium-'));
        const args = ['--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
                      '--no-first-run', '--no-default-browser-check', '--disable-gpu',
                      '--disable-extensions', 'about:blank'];
        // The sandbox needs an unprivileged user; CI runs as root.
        if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
        const child = childProcess.spawn(process.env.CHROMIUM || 'chromium', args,
                                         {stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe']});
        return new Chromium(child, profile);
    }

    constructor(child, profile) {
        this.child = child;
        this.profile = profile;
        this.nextId = 0;
        this.pending = new Map();
        this.listeners = [];
        this.exited = new Promise((resolve) => child.on('exit', resolve));
        let rest = Buffer.alloc(0);
        child.stdio[4].on('data', (chunk) => {
            rest = Buffer.concat([rest, chunk]);
            let end;
            while ((end = rest.indexOf(0)) >= 0) {
                this.receive(JSON.parse(rest.subarray(0, end).toString('utf8')));
                rest = rest.subarray(end + 1);
            }
        });
    }

    receive(message) {
        if (message.id !== undefined && this.pending.has(message.id)) {
            const {resolve, reject, method} = this.pending.get(message.id);
            this.pending.delete(message.id);
            if (message.error) reject(new Error(`${method}: ${message.error.message}`));
            else resolve(message.result);
            return;
        }
        for (const listener of this.listeners) listener(message);
    }

    send(method, params = {}, sessionId = undefined) {
        const id = ++this.nextId;
        const message = {id, method, params};
        if (sessionId) message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            this.pending.set(id, {resolve, reject, method});
            this.child.stdio[3].write(JSON.stringify(message) + '\0');
        });
    }

    // A new tab at url. console holds the console calls, log entries and
    // uncaught exceptions ({type, text}) of its document and of every worker
    // it starts.
    async open(url) {
        const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
        const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
        const page = new Page(this, sessionId);
        await this.send('Runtime.enable', {}, sessionId);
        await this.send('Log.enable', {}, sessionId);
        await this.send('Page.enable', {}, sessionId);
        await page.attachWorkers(sessionId);
        const loaded = page.waitFor('Page.loadEventFired');
        await this.send('Page.navigate', {url}, sessionId);
        await loaded;
        return page;
    }

    async close() {
        // Closed by the protocol, the browser ends its helper processes
        // before it exits; a kill is the fallback.
        const timer = setTimeout(() => this.child.kill(), 5000);
        this.send('Browser.close').catch(() => {});
        await this.exited;
        clearTimeout(timer);
        try {
            fs.rmSync(this.profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
        } catch (error) {
            // A helper still writing its last file: the directory is temporary.
        }
    }
}

class Page {
    constructor(browser, sessionId) {
        this.browser = browser;
        this.sessionId = sessionId;
        this.console = [];
        // The page's session and those of its workers, the workers' own
        // workers included: their consoles are the page's too.
        const sessions = new Set([sessionId]);
        this.attachWorkers = (session) =>
            browser.send('Target.setAutoAttach',
                         {autoAttach: true, waitForDebuggerOnStart: false, flatten: true}, session);
        browser.listeners.push((message) => {
            if (!sessions.has(message.sessionId)) return;
            const params = message.params;
            if (message.method === 'Target.attachedToTarget') {
                sessions.add(params.sessionId);
                browser.send('Runtime.enable', {}, params.sessionId).catch(() => {});
                this.attachWorkers(params.sessionId).catch(() => {});
                return;
            }
            if (message.method === 'Runtime.consoleAPICalled')
                this.console.push({type: params.type,
                                   text: params.args.map((a) => a.value ?? a.description).join(' ')});
            else if (message.method === 'Runtime.exceptionThrown')
                this.console.push({type: 'exception', text: params.exceptionDetails.text +
                    ' ' + (params.exceptionDetails.exception?.description ?? '')});
            else if (message.method === 'Log.entryAdded')
                this.console.push({type: params.entry.level, text: params.entry.text,
                                   url: params.entry.url});
        });
    }

    waitFor(method) {
        return new Promise((resolve) => {
            const listener = (message) => {
                if (message.sessionId !== this.sessionId || message.method !== method) return;
                this.browser.listeners.splice(this.browser.listeners.indexOf(listener), 1);
                resolve(message.params);
            };
            this.browser.listeners.push(listener);
        });
    }

    // Runs an expression (a promise is awaited) in the page; returns its value.
    async evaluate(expression) {
        const result = await this.browser.send(
            'Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true},
            this.sessionId);
        if (result.exceptionDetails)
            throw new Error('in the page: ' + (result.exceptionDetails.exception?.description ??
                                               result.exceptionDetails.text));
        return result.result.value;
    }
}

// Starts a static server for directory on a free port of 127.0.0.1: with
// isolation, tools/serve-web; without, python's plain one. Resolves to
// {url, stop}.
function serve(directory, {isolated = true} = {}) {
    const root = path.join(__dirname, '..', '..');
    const command = isolated
        ? [path.join(root, 'tools', 'serve-web'), '0', directory]
        : ['-m', 'http.server', '--bind', '127.0.0.1', '--directory', directory, '0'];
    const child = childProcess.spawn('python3', command, {
        stdio: ['ignore', 'pipe', 'ignore'],
        env: {...process.env, SERVE_WEB_QUIET: '1', PYTHONUNBUFFERED: '1'},
    });
    return new Promise((resolve, reject) => {
        let text = '';
        child.stdout.on('data', (chunk) => {
            text += chunk;
            const found = text.match(/127\.0\.0\.1(?::| port )(\d+)/);
            if (found) resolve({url: `http://127.0.0.1:${found[1]}/`, stop: () => child.kill()});
        });
        child.on('exit', () => reject(new Error(`server for ${directory} ended: ${text}`)));
    });
}

module.exports = {Chromium, serve};
