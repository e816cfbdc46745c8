#!/usr/bin/env node
// The engine worker as the board page sees it, in headless Chromium: one
// protocol line per message each way, the ready line first, lines posted
// before the module is ready kept in order, a message never carrying a
// second command, a stop that ends a search, and a plain {fatal} sentence
// when the page is not cross-origin isolated.
//
//   node tests/web/worker_contract.js WEB_BUILD_DIR
'use strict';

const {Chromium, serve} = require('./chromium');

const READY = 'MESSAGE Kestrelon 5.1.2 is ready.';
const WAIT_MS = 60000;

let failures = 0;
function check(condition, what, detail = '') {
    if (condition) return;
    ++failures;
    console.error(`FAILED: ${what}${detail ? '\n  ' + detail : ''}`);
}

// Page-side: a worker whose messages are kept in order.
const START_WORKER = `
    window.received = [];
    window.engine = new Worker('engine-worker.js');
    engine.onmessage = (event) => received.push(event.data);
    engine.onerror = (event) => received.push({workerError: String(event.message)});
    true`;

function isReport(message) {
    return typeof message.line === 'string' &&
        (message.line.startsWith('MESSAGE') || message.line.startsWith('KVLBESTRESULT'));
}

// Waits until the page has received more than `count` messages that are not
// report lines; returns all received so far.
async function answersAfter(page, count) {
    const deadline = Date.now() + WAIT_MS;
    for (;;) {
        const received = await page.evaluate('received');
        if (received.filter((m) => !isReport(m)).length > count) return received;
        if (Date.now() > deadline)
            throw new Error('no answer; received: ' + JSON.stringify(received));
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

function post(page, data) {
    return page.evaluate(`engine.postMessage(${JSON.stringify(data)}), true`);
}

async function isolatedPage(browser, url) {
    const page = await browser.open(url + 'engine-worker.js');
    check(await page.evaluate('self.crossOriginIsolated') === true, 'the served page is cross-origin isolated');
    await page.evaluate(START_WORKER);
    // Posted at once, long before the module has loaded.
    for (const line of ['START 15', 'INFO timeout_turn 100000000', 'INFO max_node 20000', 'BEGIN'])
        await post(page, {line});
    let received = await answersAfter(page, 1);
    check(JSON.stringify(received.slice(0, 3)) ===
              JSON.stringify([{line: READY}, {line: 'OK'}, {line: '7,7'}]),
          'the ready line, then the answers to lines posted before it, in order',
          JSON.stringify(received.slice(0, 3)));

    await post(page, {line: 'TURN 8,8'});
    await answersAfter(page, 2);
    // A message is one line: what follows a line break is no command.
    await post(page, {line: 'ABOUT\nYXSHOWFORBID'});
    // Not lines at all: ignored.
    for (const data of [{}, 'ABOUT', {line: 5}, null]) await post(page, data);
    await post(page, {line: 'YXSHOWFORBID'});
    received = await answersAfter(page, 4);
    const answers = received.filter((m) => !isReport(m));
    check(/^\d+,\d+$/.test(answers[2].line), 'TURN answered with a move', JSON.stringify(answers[2]));
    check(answers[3].line.startsWith('name="Kestrelon"') && answers[4].line === 'FORBID .',
          'ABOUT answered, then the FORBID line asked for on its own', JSON.stringify(answers.slice(3)));
    // A search that only a stop ends (no node limit, 100000 s per move).
    await post(page, {line: 'INFO max_node 0'});
    await post(page, {line: 'TURN 6,6'});
    await new Promise((resolve) => setTimeout(resolve, 500));
    check((await page.evaluate('received')).filter((m) => !isReport(m)).length === 5,
          'the search is still running half a second in');
    await post(page, {line: 'YXSTOP'});
    received = await answersAfter(page, 5);
    check(/^\d+,\d+$/.test(received.filter((m) => !isReport(m))[5].line),
          'YXSTOP is answered with a move');
    await new Promise((resolve) => setTimeout(resolve, 300));
    received = await page.evaluate('received');
    check(received.filter((m) => !isReport(m)).length === 6,
          'nothing answered the text after the line break or the messages without a line',
          JSON.stringify(received.filter((m) => !isReport(m)).slice(3)));
    for (const message of received)
        check(Object.keys(message).join() === 'line' && typeof message.line === 'string' &&
                  !/[\r\n]/.test(message.line),
              'every message is {line} without a line break', JSON.stringify(message));
    // The browser's own request for an icon the served file does not have
    // is no fault of the engine.
    const noise = page.console.filter(
        (entry) => ['error', 'warning', 'warn', 'exception', 'assert'].includes(entry.type) &&
                   !(entry.url || '').endsWith('/favicon.ico'));
    check(noise.length === 0, 'no error or warning in the console', JSON.stringify(noise));
}

async function plainPage(browser, url) {
    const page = await browser.open(url + 'engine-worker.js');
    check(await page.evaluate('self.crossOriginIsolated') === false, 'the plain server gives no isolation');
    await page.evaluate(START_WORKER);
    await post(page, {line: 'START 15'});
    const deadline = Date.now() + WAIT_MS;
    let received = [];
    while (received.length === 0 && Date.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, 50));
        received = await page.evaluate('received');
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
    received = await page.evaluate('received');
    check(received.length === 1 && typeof received[0].fatal === 'string' &&
              /cross-origin isolated/.test(received[0].fatal),
          'without isolation: one {fatal} sentence naming the cause, and nothing else',
          JSON.stringify(received));
}

async function main() {
    const directory = process.argv[2];
    if (!directory) {
        console.error('usage: worker_contract.js WEB_BUILD_DIR');
        process.exit(2);
    }
    const isolated = await serve(directory);
    const plain = await serve(directory, {isolated: false});
    const browser = Chromium.launch();
    try {
        await isolatedPage(browser, isolated.url);
        await plainPage(browser, plain.url);
    } catch (error) {
        ++failures;
        console.error('FAILED: ' + error.message);
    } finally {
        await browser.close();
        isolated.stop();
        plain.stop();
    }
    if (failures > 0) process.exit(1);
    console.log('engine worker: every check passed');
}

main();
