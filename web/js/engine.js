// The engine in its worker, spoken to in protocol lines as a manager would.
//
// Commands go out one at a time: the engine drops every line but YXSTOP while
// it thinks, so each command waits for the reply of the one before. YXSTOP
// alone goes out at once.

export const READY_PREFIX = 'MESSAGE Kestrelon ';

// What a command waits for before the next may go out.
const REPLY_NONE = 0;
const REPLY_OK = 1; // START, RESTART, TAKEBACK: "OK" or "ERROR ..."
const REPLY_MOVE = 2; // BEGIN, TURN, BOARD: "x,y" or "ERROR ..."
const REPLY_FORBID = 3; // YXSHOWFORBID and ABOUT: "FORBID ....." (if known), then "name=..."
const REPLY_SWAP2 = 4; // SWAP2BOARD: "SWAP", stones "x,y x,y ..." or "ERROR ..."

export class Engine {
    // log: an array that receives every line sent ("> ...") and received
    // ("< ...") in order, for tests that replay the engine's record; or null.
    constructor(url, log = null) {
        this.log = log;
        this.listeners = new Set();
        this.queue = [];
        this.current = null;
        this.thinking = false;
        this.dead = null;
        this.readyResolve = null;
        this.ready = new Promise((resolve, reject) => {
            this.readyResolve = resolve;
            this.readyReject = reject;
        });
        try {
            this.worker = new Worker(url);
        } catch (e) {
            this.fail(`The engine could not be started: ${e.message}`);
            return;
        }
        this.worker.onmessage = (event) => this.receive(event.data);
        this.worker.onerror = (event) => {
            event.preventDefault();
            this.fail(`The engine stopped with an error: ${event.message || 'unknown error'}.`);
        };
    }

    // listener(kind, data): kind 'line' (every engine line), 'fatal'.
    on(listener) {
        this.listeners.add(listener);
    }

    emit(kind, data) {
        for (const listener of this.listeners) listener(kind, data);
    }

    fail(sentence) {
        if (this.dead) return;
        this.dead = sentence;
        this.thinking = false;
        this.readyReject(new Error(sentence));
        const pending = this.current ? [this.current, ...this.queue] : this.queue;
        this.current = null;
        this.queue = [];
        for (const c of pending) c.reject(new Error(sentence));
        this.emit('fatal', sentence);
    }

    receive(data) {
        if (data && typeof data.fatal === 'string') {
            this.fail(data.fatal);
            return;
        }
        if (!data || typeof data.line !== 'string') return;
        const line = data.line;
        this.log?.push(`< ${line}`);
        this.emit('line', line);
        if (line.startsWith(READY_PREFIX) && line.endsWith('is ready.')) {
            this.readyResolve(line);
            return;
        }
        const c = this.current;
        if (!c) return;
        if (c.reply === REPLY_OK && (line === 'OK' || line.startsWith('ERROR'))) {
            this.finish(line.startsWith('ERROR') ? new Error(line) : null, line);
        } else if (c.reply === REPLY_MOVE) {
            if (/^\d+,\d+$/.test(line)) {
                const [x, y] = line.split(',').map(Number);
                this.finish(null, { x, y });
            } else if (line.startsWith('ERROR')) {
                this.finish(new Error(line));
            }
        } else if (c.reply === REPLY_SWAP2) {
            if (line === 'SWAP' || /^\d+,\d+( \d+,\d+)*$/.test(line)) this.finish(null, line);
            else if (line.startsWith('ERROR')) this.finish(new Error(line));
        } else if (c.reply === REPLY_FORBID) {
            if (line.startsWith('FORBID')) c.forbidden = parseForbid(line);
            else if (line.startsWith('name=')) this.finish(null, c.forbidden ?? null);
        }
    }

    finish(error, value) {
        const c = this.current;
        this.current = null;
        this.thinking = false;
        if (error) c.reject(error);
        else c.resolve(value);
        this.pump();
    }

    pump() {
        while (!this.current && this.queue.length > 0 && !this.dead) {
            const c = this.queue.shift();
            for (const line of c.lines) this.post(line);
            if (c.reply === REPLY_NONE) {
                c.resolve();
                continue;
            }
            this.current = c;
            if (c.reply === REPLY_MOVE || c.reply === REPLY_SWAP2) this.thinking = true;
        }
    }

    post(line) {
        this.log?.push(`> ${line}`);
        this.worker.postMessage({ line });
    }

    command(lines, reply) {
        if (this.dead) return Promise.reject(new Error(this.dead));
        return new Promise((resolve, reject) => {
            this.queue.push({ lines: Array.isArray(lines) ? lines : [lines], reply, resolve, reject });
            this.pump();
        });
    }

    send(line) {
        return this.command(line, REPLY_NONE);
    }

    start(size) {
        return this.command(`START ${size}`, REPLY_OK);
    }

    restart() {
        return this.command('RESTART', REPLY_OK);
    }

    takeback(m) {
        return this.command(`TAKEBACK ${m.x},${m.y}`, REPLY_OK);
    }

    begin() {
        return this.command('BEGIN', REPLY_MOVE);
    }

    turn(m) {
        return this.command(`TURN ${m.x},${m.y}`, REPLY_MOVE);
    }

    // The whole record, the side to move's stones as 1.
    board(moves) {
        const toMove = moves.length % 2;
        const lines = ['BOARD'];
        moves.forEach((m, i) => lines.push(`${m.x},${m.y},${i % 2 === toMove ? 1 : 2}`));
        lines.push('DONE');
        return this.command(lines, REPLY_MOVE);
    }

    // The Swap2 opening's stones so far (0, 3 or 5, in play order); the
    // answer line as the engine wrote it.
    swap2board(stones) {
        return this.command(['SWAP2BOARD', ...stones.map((m) => `${m.x},${m.y}`), 'DONE'], REPLY_SWAP2);
    }

    // Black's forbidden points, or null from an engine that does not list
    // them: ABOUT always answers, after the FORBID line if there is one, so
    // an engine that ignores the request cannot leave the page waiting.
    showForbid() {
        return this.command(['YXSHOWFORBID', 'ABOUT'], REPLY_FORBID);
    }

    // Only a search can be stopped; an idle engine would ignore it anyway.
    stop() {
        if (this.thinking && !this.dead) this.post('YXSTOP');
    }
}

// "FORBID 07070812." -> [{x: 7, y: 7}, {x: 8, y: 12}]
export function parseForbid(line) {
    const body = line.slice('FORBID'.length).trim().replace(/\.$/, '');
    const points = [];
    for (let i = 0; i + 4 <= body.length; i += 4) {
        points.push({ x: Number(body.slice(i, i + 2)), y: Number(body.slice(i + 2, i + 4)) });
    }
    return points;
}

// One line of the engine's thinking, or null if it carries none:
//   {kind: 'iteration', depth, x, y, value, ms}
//   {kind: 'summary', nodes, ms, speed, depth, selDepth, value}
//   {kind: 'vcf'}                       a forced win by fours was found
//   {kind: 'kbest', entries: [{x, y, value, depth}]}
export function parseThinking(line) {
    let m = /^MESSAGE\s+(\d+);\((\d+),(\d+)\)\s+(-?\d+)\s+-+\s+(\d+)\s*$/.exec(line);
    if (m) {
        return {
            kind: 'iteration',
            depth: Number(m[1]),
            x: Number(m[2]),
            y: Number(m[3]),
            value: Number(m[4]),
            ms: Number(m[5]),
        };
    }
    m =
        /^MESSAGE Nodes=(\d+), Time=(\d+)ms, speed=(\d+), depth=(\d+)-(\d+), Evaluation=(-?\d+)/.exec(
            line,
        );
    if (m) {
        return {
            kind: 'summary',
            nodes: Number(m[1]),
            ms: Number(m[2]),
            speed: Number(m[3]),
            depth: Number(m[4]),
            selDepth: Number(m[5]),
            value: Number(m[6]),
        };
    }
    if (/^MESSAGE Here it is!/.test(line)) return { kind: 'vcf' };
    if (line.startsWith('KVLBESTRESULT')) {
        const entries = [];
        for (const item of line.slice('KVLBESTRESULT'.length).trim().split(';')) {
            const parts = item.split(',').map(Number);
            if (parts.length !== 4 || parts.some(Number.isNaN)) continue;
            const [x, y, value, depth] = parts;
            // Padding when fewer moves were searched than asked for.
            if (x < 0 || y < 0 || value <= -20000) continue;
            entries.push({ x, y, value, depth });
        }
        return { kind: 'kbest', entries };
    }
    return null;
}

// Values at or beyond these are proven results for the side to move.
export const PROVEN = 15000;
