// The engine's Web Worker: loads the WebAssembly engine (kestrelon.js,
// kestrelon.wasm, kestrelon.worker.js, all beside this file) and passes
// protocol lines both ways, as a tournament manager's pipes would.
//
// The page's side of the contract:
//   const engine = new Worker('engine-worker.js');
//   engine.postMessage({line: 'START 15'});   one protocol line, no newline
//   engine.onmessage = (event) => ...
//     {line: '...'}    every line the engine writes, in order, without its
//                      newline; the first is "MESSAGE Kestrelon 5.1.2 is ready."
//     {fatal: '...'}   the engine cannot start (the page is not cross-origin
//                      isolated so threads are missing, the browser refused
//                      the memory, or a file failed to load): a plain sentence
//                      to show. No line follows it.
// Lines the page posts before the engine is ready are kept and handed over in
// order once it is. The engine lives as long as the worker: a new game is
// START or RESTART, not a new worker.
'use strict';

let engine = null; // the module, once it runs
let waiting = []; // lines posted before that
let failed = false;

function fail(sentence) {
    if (failed) return;
    failed = true;
    waiting = [];
    self.postMessage({fatal: sentence});
}

function pushLine(line) {
    engine.ccall('kestrelon_push_line', null, ['string'], [line]);
}

self.onmessage = (event) => {
    const data = event.data;
    if (failed || !data || typeof data.line !== 'string') return;
    // One message is one line: anything after a line break is not sent, so a
    // message can never smuggle in a second command.
    const line = data.line.split(/\r|\n/, 1)[0];
    if (engine) pushLine(line);
    else waiting.push(line);
};

function explainFailure(reason) {
    const text = String(reason && reason.message ? reason.message : reason);
    if (reason instanceof RangeError || /memory/i.test(text))
        return 'The browser refused the memory the engine needs (about 320 MiB): ' + text;
    if (/magic word|fetch|404/i.test(text))
        return 'The engine could not be loaded: kestrelon.wasm is missing or damaged (' + text + ').';
    return 'The engine could not start: ' + text;
}

function start() {
    if (typeof SharedArrayBuffer === 'undefined' || self.crossOriginIsolated === false) {
        fail('The engine needs threads, which this browser allows only on a cross-origin ' +
             'isolated page (served with the headers Cross-Origin-Opener-Policy: same-origin ' +
             'and Cross-Origin-Embedder-Policy: require-corp).');
        return;
    }
    try {
        importScripts('kestrelon.js');
    } catch (error) {
        fail('The engine could not be loaded: ' + error.message);
        return;
    }
    let starting;
    try {
        starting = createKestrelon({
            // The pthreads' workers load the same script; inside a worker
            // the loader cannot find its own address by itself.
            mainScriptUrlOrBlob: 'kestrelon.js',
            print: (text) => self.postMessage({line: text}),
            printErr: (text) => console.warn('engine: ' + text),
            onAbort: (reason) => fail(explainFailure(reason)),
        });
    } catch (error) {
        // The memory is made before anything else, synchronously.
        fail(explainFailure(error));
        return;
    }
    starting.then((module) => {
        if (failed) return;
        engine = module;
        for (const line of waiting) pushLine(line);
        waiting = [];
    }, (reason) => fail(explainFailure(reason)));
}

start();
