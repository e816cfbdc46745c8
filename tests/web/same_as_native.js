#!/usr/bin/env node
// The browser build is the same program as the native engine: fed the same
// lines, under a node limit, it writes the same lines. Only the clock may
// differ, so the elapsed times and speeds in the report lines are blanked on
// both sides before the transcripts are compared; every other character must
// agree, K-best lists and FORBID lines included. The bench, too, must search
// the same nodes.
//
//   node tests/web/same_as_native.js NATIVE_BINARY WEB_BUILD_DIR
//
// The WebAssembly module runs in this process with its pthreads on node's
// worker_threads, fed through the same push function the page's worker uses.
// Exit status 0 when every session agrees, 1 on the first difference, 2 when
// an engine does not answer. SHOW_TRANSCRIPT=1 prints the compared lines.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

const ANSWER_TIMEOUT_MS = 120000;

// A search that no clock ends: the node limit does, on both sides alike.
const UNTIMED = ['INFO timeout_turn 100000000', 'INFO timeout_match 1000000000'];

function board(stones) {
    return ['BOARD', ...stones, 'DONE'];
}

// Sessions follow one another on the same engine, as games do on a page.
const SESSIONS = [
    {
        name: 'free-style 15, a short game with a take-back',
        lines: ['START 15', ...UNTIMED, 'INFO rule 0', 'INFO max_node 30000', 'BEGIN',
                'TURN 8,8', 'TURN 6,6', 'YXSHOWFORBID', 'TAKEBACK', 'TAKEBACK', 'TURN 9,6',
                'ABOUT'],
    },
    {
        name: 'renju 15, K best, forbidden points',
        lines: ['START 15', ...UNTIMED, 'INFO rule 4', 'INFO max_node 40000', 'KVLBEST 5',
                ...board(['7,6,2', '6,7,2', '8,7,2', '7,8,2', '6,9,1', '9,9,1', '10,4,1']),
                'YXSHOWFORBID', 'TURN 3,3', 'YXSHOWFORBID', 'KVLBEST 0', 'TURN 11,11'],
    },
    {
        name: 'renju 15, the engine black beside its own forbidden points',
        lines: ['RESTART', 'INFO max_node 60000', 'KVLBEST 3',
                ...board(['3,2,1', '4,2,1', '5,2,1', '7,2,1', '8,2,1', '11,8,1', '11,9,1',
                          '10,11,1', '2,8,1', '4,9,1', '3,10,1', '7,7,2', '6,8,2', '12,5,2',
                          '2,6,2', '13,12,2', '1,9,2', '6,13,2', '10,1,2', '13,2,2',
                          '3,11,2', '9,6,2']),
                'YXSHOWFORBID', 'TURN 12,10', 'YXSHOWFORBID'],
    },
    {
        name: 'exact five 15, an opening',
        lines: ['START 15', ...UNTIMED, 'INFO rule 1', 'INFO max_node 50000', 'KVLBEST 0',
                ...board(['7,7,2', '8,8,1', '8,6,2', '6,8,1']), 'TURN 9,5', 'TURN 5,9',
                'YXSHOWFORBID'],
    },
    {
        name: 'free-style 20 (START clears exact five), a forced win',
        lines: ['START 20', ...UNTIMED, 'INFO max_node 50000',
                ...board(['9,9,1', '10,10,1', '11,11,1', '10,9,1', '5,5,2', '12,3,2',
                          '9,12,2', '14,14,2'])],
    },
    {
        name: 'free-style 20, a middle game with a K-best list',
        lines: ['START 20', ...UNTIMED, 'INFO rule 0', 'INFO max_node 80000', 'KVLBEST 8',
                ...board(['9,9,2', '10,10,1', '10,9,2', '8,9,1', '9,8,2', '9,10,1', '11,10,2',
                          '8,7,1', '12,11,2', '13,12,1']),
                'TURN 7,12', 'TAKEBACK', 'TAKEBACK', 'TURN 11,8'],
    },
];

// Lines after which an engine answers with one line that is no report.
function expectsAnswer(line) {
    const word = line.trim().split(/\s+/)[0].toUpperCase();
    return ['START', 'RESTART', 'RECTSTART', 'BEGIN', 'TURN', 'TAKEBACK', 'DONE', 'ABOUT',
            'YXSHOWFORBID'].includes(word);
}

function isReport(line) {
    return line.startsWith('MESSAGE') || line.startsWith('KVLBESTRESULT');
}

// The clock's part of a line: the elapsed time of an iteration line, and the
// time and speed of the summary.
function withoutClock(line) {
    return line
        .replace(/^(MESSAGE +\d+;\(-?\d+,-?\d+\) +-?\d+ ----------) +-?\d+$/, '$1 <ms>')
        .replace(/Time=-?\d+ms, speed=-?\d+/, 'Time=<ms>, speed=<n>');
}

// Lines as they arrive, and a wait for the next answer.
class Transcript {
    constructor(name) {
        this.name = name;
        this.lines = [];
        this.waiting = null;
        this.answers = 0;
        this.taken = 0;
    }
    add(line) {
        this.lines.push(line);
        if (!isReport(line)) ++this.answers;
        if (this.waiting) this.waiting();
    }
    // Waits for the next answer, or with ready set for the first line (the
    // ready line, which is a MESSAGE).
    async nextAnswer(ready = false) {
        const deadline = Date.now() + ANSWER_TIMEOUT_MS;
        while (ready ? this.lines.length === 0 : this.answers <= this.taken) {
            if (Date.now() > deadline) throw new Error(`${this.name}: no answer within ${ANSWER_TIMEOUT_MS} ms`);
            await new Promise((resolve) => {
                this.waiting = resolve;
                setTimeout(resolve, 100);
            });
            this.waiting = null;
        }
        if (!ready) ++this.taken;
    }
}

function splitLines(onLine) {
    let rest = '';
    return (chunk) => {
        rest += chunk;
        let end;
        while ((end = rest.indexOf('\n')) >= 0) {
            onLine(rest.slice(0, end));
            rest = rest.slice(end + 1);
        }
    };
}

function startNative(binary) {
    const transcript = new Transcript('native');
    const child = childProcess.spawn(binary, [], {stdio: ['pipe', 'pipe', 'inherit']});
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', splitLines((line) => transcript.add(line)));
    return {
        transcript,
        send: (line) => child.stdin.write(line + '\n'),
        stop: () => child.kill(),
    };
}

async function startWeb(directory) {
    const transcript = new Transcript('web');
    const createKestrelon = require(path.resolve(directory, 'kestrelon.js'));
    const module = await createKestrelon({
        // This emscripten would fetch the file by URL where fetch exists, as
        // it does in node 18 and later; handing it the bytes avoids that.
        wasmBinary: fs.readFileSync(path.join(directory, 'kestrelon.wasm')),
        print: (text) => transcript.add(text),
        printErr: (text) => process.stderr.write(`web engine: ${text}\n`),
    });
    return {
        transcript,
        send: (line) => module.ccall('kestrelon_push_line', null, ['string'], [line]),
        stop: () => {},
    };
}

async function play(engine, sessions) {
    const marks = [];
    await engine.transcript.nextAnswer(true);
    for (const session of sessions) {
        marks.push({name: session.name, at: engine.transcript.lines.length});
        for (const line of session.lines) {
            engine.send(line);
            if (expectsAnswer(line)) await engine.transcript.nextAnswer();
        }
    }
    return marks;
}

function sessionAt(marks, index) {
    let name = 'start-up';
    for (const mark of marks) if (mark.at <= index) name = mark.name;
    return name;
}

// The bench positions, searched to their node limits by both builds: the
// module runs its main with the argument "bench", in a node process of its
// own (the engine under test holds this one's module). Only the speed line
// differs.
function benchLines(binary, directory) {
    const run = (command, args) => {
        const result = childProcess.spawnSync(command, args, {encoding: 'utf8', timeout: ANSWER_TIMEOUT_MS});
        if (result.status !== 0) throw new Error(`${command} bench failed: ${result.stderr || result.error}`);
        return result.stdout.split('\n').filter((line) => line && !line.startsWith('Nodes/second'));
    };
    const child = `
        const dir = ${JSON.stringify(path.resolve(directory))};
        require(dir + '/kestrelon.js')({
            arguments: ['bench'],
            wasmBinary: require('fs').readFileSync(dir + '/kestrelon.wasm'),
            print: (text) => {
                console.log(text);
                if (text.startsWith('Nodes/second')) process.exit(0);
            },
        });`;
    return {native: run(binary, ['bench']), web: run(process.execPath, ['-e', child])};
}

function firstDifference(a, b) {
    for (let i = 0; i < Math.max(a.length, b.length); ++i) if (a[i] !== b[i]) return i;
    return -1;
}

async function main() {
    const [binary, directory] = process.argv.slice(2);
    if (!binary || !directory) {
        console.error('usage: same_as_native.js NATIVE_BINARY WEB_BUILD_DIR');
        process.exit(2);
    }
    const native = startNative(binary);
    const web = await startWeb(directory);
    let marks;
    try {
        marks = await play(native, SESSIONS);
        await play(web, SESSIONS);
    } catch (error) {
        console.error(error.message);
        process.exit(2);
    }
    native.stop();
    const a = native.transcript.lines.map(withoutClock);
    const b = web.transcript.lines.map(withoutClock);
    const i = firstDifference(a, b);
    if (i >= 0) {
        console.error(`line ${i + 1} differs (${sessionAt(marks, i)}):`);
        console.error(`  native: ${a[i] === undefined ? '(none)' : a[i]}`);
        console.error(`  web:    ${b[i] === undefined ? '(none)' : b[i]}`);
        process.exit(1);
    }
    const bench = benchLines(binary, directory);
    const j = firstDifference(bench.native, bench.web);
    if (j >= 0 || bench.native.length < 2) {
        console.error(`bench line ${j + 1} differs:`);
        console.error(`  native: ${bench.native[j]}`);
        console.error(`  web:    ${bench.web[j]}`);
        process.exit(1);
    }
    if (process.env.SHOW_TRANSCRIPT) console.log(a.join('\n'));
    const searches = a.filter((line) => line.startsWith('MESSAGE Nodes=')).length;
    const lists = a.filter((line) => line.startsWith('KVLBESTRESULT')).length;
    const forbids = a.filter((line) => line.startsWith('FORBID')).length;
    console.log(`${SESSIONS.length} sessions, ${a.length} lines alike ` +
                `(${searches} searches, ${lists} K-best lists, ${forbids} FORBID lines); ` +
                `bench alike: ${bench.native[bench.native.length - 1]}`);
    process.exit(0);
}

main();
