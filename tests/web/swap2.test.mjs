// The Swap2 opening on the board page, in headless Chromium with the
// WebAssembly engine behind it:
//
//   node tests/web/swap2.test.mjs [--web-dir DIR]
//
// Both ways round: the person places the first three stones and the engine
// answers each way it can (the openings below provoke each answer), or the
// engine places them and the person takes each choice. After every opening
// a move of the game proper is played and taken back (the opening's stones
// stay), and the engine's record, replayed
// from the protocol lines, must be the page's: every SWAP2BOARD list and
// every searched position a start of the page's record, the stones the
// engine placed the page's next ones, and at the end the very record. Any console error or warning fails the run.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import {
    Session,
    SLOW,
    root,
    option,
    stones,
    status,
    clickPoint,
    waitIdle,
    newGame,
    protocolLog,
    replayProtocol,
    sameMoves,
} from './page-session.mjs';

const webDir = path.resolve(option('--web-dir', path.join(root, 'build', 'web')));
const session = new Session(webDir);

before(async () => session.start());
after(async () => session.stop());

const COLOURS = ['black', 'white'];

async function startSwap2(page, opening, rule = '0') {
    // One thread: the engine's choices then follow from the position alone.
    await page.select('#threads', '1');
    await page.select('#opening', opening);
    await newGame(page, { rule, time: '300' });
}

async function place(page, p) {
    await clickPoint(page, p.x, p.y);
    await waitIdle(page);
}

async function choose(page, id) {
    await page.click(`#${id}`);
    await waitIdle(page);
}

async function visibleChoices(page) {
    return page.$$eval('#swap2 button', (list) =>
        document.getElementById('swap2').hidden ? [] : list.filter((b) => !b.hidden).map((b) => b.id),
    );
}

// The first free point of a spiral around (cx, cy).
function freeNear(list, cx, cy, size = 15) {
    const taken = new Set(list.map((m) => `${m.x},${m.y}`));
    for (let r = 0; r < size; ++r) {
        for (let dy = -r; dy <= r; ++dy) {
            for (let dx = -r; dx <= r; ++dx) {
                const x = cx + dx;
                const y = cy + dy;
                if (Math.max(Math.abs(dx), Math.abs(dy)) !== r || x < 0 || y < 0 || x >= size || y >= size) continue;
                if (!taken.has(`${x},${y}`)) return { x, y };
            }
        }
    }
    throw new Error('the board is full');
}

// Stones alternate black, white from the first, and the game goes on.
async function assertColours(page) {
    const list = await stones(page);
    list.forEach((s, i) => assert.equal(s.colour, COLOURS[i % 2], `stone ${i + 1} is ${COLOURS[i % 2]}`));
    return list;
}

// The engine never held or searched anything the page did not show.
async function assertSameRecord(page, what) {
    const log = await protocolLog(page);
    const { held, searches, swaps } = replayProtocol(log);
    const shown = (await stones(page)).map(({ x, y }) => ({ x, y }));
    assert.ok(sameMoves(held, shown), `${what}: the engine holds ${JSON.stringify(held)}, the page shows ${JSON.stringify(shown)}`);
    for (const s of [...searches, ...swaps]) {
        assert.ok(
            sameMoves(s.position, shown.slice(0, s.position.length)),
            `${what}: the engine was asked about ${JSON.stringify(s.position)}, not the page's record`,
        );
    }
    // The stones the engine placed are the page's next ones.
    for (const { position, answer } of swaps) {
        if (answer === 'SWAP') continue;
        const placed = answer.split(' ').map((p) => {
            const [x, y] = p.split(',').map(Number);
            return { x, y };
        });
        const at = position.length;
        assert.ok(
            sameMoves(placed, shown.slice(at, at + placed.length)),
            `${what}: the engine placed ${answer}, the page shows ${JSON.stringify(shown.slice(at, at + placed.length))}`,
        );
    }
    return { log, swaps };
}

// One move of the game proper by the person, and the engine's answer.
async function playOn(page, colour) {
    assert.match(await status(page), new RegExp(`Your move \\(${colour}\\)`));
    const before = await stones(page);
    const p = freeNear(before, 7, 7);
    await place(page, p);
    const after = await assertColours(page);
    assert.equal(after.length, before.length + 2, 'the person moved and the engine answered');
    assert.deepEqual({ x: after[before.length].x, y: after[before.length].y }, p);
    assert.equal(after[before.length].colour, colour);
    return before;
}

// Undo takes the game's moves back, never the opening's stones.
async function undoToOpening(page, opening) {
    await page.click('#undo');
    await waitIdle(page);
    assert.ok(sameMoves(await stones(page), opening), 'Undo went back to the end of the opening');
    assert.equal(await page.$eval('#undo', (b) => b.disabled), true, 'the opening is not taken back');
    const { held } = replayProtocol(await protocolLog(page));
    assert.ok(sameMoves(held, opening), `after Undo the engine holds ${JSON.stringify(held)}`);
}

const pt = (x, y) => ({ x, y });

// The person opens; each opening provokes one of the engine's answers.
const YOU_OPEN = [
    { name: 'a strong black start: the engine takes black', three: [pt(7, 7), pt(0, 0), pt(8, 8)], answer: 'swap', you: 'white' },
    { name: 'black stones at the edge: the engine stays white and plays', three: [pt(0, 0), pt(7, 7), pt(0, 14)], answer: 1, you: 'black' },
    { name: 'a balanced start: two more stones, the person takes black', three: [pt(7, 7), pt(8, 7), pt(7, 9)], answer: 2, take: 'swap2-black', you: 'black' },
    { name: 'a balanced start: two more stones, the person takes white', three: [pt(7, 7), pt(8, 7), pt(7, 9)], answer: 2, take: 'swap2-white', you: 'white' },
    { name: 'renju: a strong black start', three: [pt(7, 7), pt(0, 0), pt(8, 8)], answer: 'swap', you: 'white', rule: '4' },
];

for (const row of YOU_OPEN) {
    test(`you open, ${row.name}`, { timeout: 4 * SLOW }, async () => {
        const { page } = await session.open(`swap2 you ${row.name}`);
        await startSwap2(page, 'swap2-you', row.rule);
        assert.match(await status(page), /^Swap2: place the first three stones \(black, white, black\): stone 1 of 3, black\./);
        assert.equal(await page.$eval('#undo', (b) => b.disabled), true, 'no undo in the opening');
        for (const [i, p] of row.three.entries()) {
            await place(page, p);
            if (i === 0) {
                // An occupied point is refused and nothing goes to the engine.
                const sent = (await protocolLog(page)).length;
                await place(page, p);
                assert.match(await status(page), /is taken\.$/);
                assert.equal((await stones(page)).length, 1);
                assert.equal((await protocolLog(page)).length, sent);
            }
        }
        let list = await assertColours(page);
        const { log, swaps } = await assertSameRecord(page, 'after the engine answered');
        assert.equal(swaps.length, 1);
        assert.ok(sameMoves(swaps[0].position, row.three), 'the engine got the three stones in play order');
        const answer = swaps[0].answer;
        if (row.answer === 'swap') {
            assert.equal(answer, 'SWAP');
            assert.equal(list.length, 3);
            assert.match(await status(page), /^Swap2: the engine swapped: it takes black, you play white\. Your move \(white\)\./);
        } else {
            assert.equal(answer.split(' ').length, row.answer, `the engine placed ${row.answer} stones: ${answer}`);
            assert.equal(list.length, 3 + row.answer);
        }
        if (row.answer === 1) {
            assert.match(await status(page), /^Swap2: the engine stays white and placed the fourth stone, you play black\./);
        }
        if (row.answer === 2) {
            assert.match(await status(page), /leaves the colour to you/);
            assert.deepEqual(await visibleChoices(page), ['swap2-black', 'swap2-white']);
            // The board takes no stone until the person has chosen.
            await place(page, freeNear(list, 7, 7));
            assert.equal((await stones(page)).length, 5);
            assert.match(await status(page), /^Swap2: choose first/);
            await choose(page, row.take);
            assert.deepEqual(await visibleChoices(page), []);
            list = await assertColours(page);
            // Taking black leaves white's sixth stone to the engine.
            assert.equal(list.length, row.you === 'black' ? 6 : 5);
        }
        if (row.rule === '4') {
            // Black's stones were placed with the forbidden points known.
            const asked = log.slice(0, log.indexOf('> SWAP2BOARD')).filter((l) => l === '> YXSHOWFORBID').length;
            assert.ok(asked >= 2, `forbidden points asked ${asked} times before the person's two black stones`);
        }
        const opening = await playOn(page, row.you);
        await assertSameRecord(page, 'in the game');
        await undoToOpening(page, opening);
    });
}

// The engine opens; the person takes each choice. Placing two more stones
// with black strong provokes SWAP, with white strong the engine's move.
const ENGINE_OPENS = [
    { name: 'the person takes black', take: 'swap2-black', you: 'black', stones: 4 },
    { name: 'the person takes white', take: 'swap2-white', you: 'white', stones: 3 },
    { name: 'two more stones, black strong: the engine takes black', place: 'black', answer: 'SWAP', you: 'white', stones: 5 },
    { name: 'two more stones, white strong: the engine stays white', place: 'white', answer: 1, you: 'black', stones: 6 },
];

// The 4th (white) and 5th (black) stones: beside the side's own stones to
// make it strong, in a far corner to make it weak.
function twoStones(three, strong) {
    const [b1, w2, b3] = three;
    const corner = (m) => pt(m.x < 7 ? 14 : 0, m.y < 7 ? 14 : 0);
    if (strong === 'black') {
        const white = freeNear(three, corner(b1).x, corner(b1).y);
        // Between or beside the two black stones.
        const black = freeNear([...three, white], Math.round((b1.x + b3.x) / 2), Math.round((b1.y + b3.y) / 2));
        return [white, black];
    }
    const white = freeNear(three, w2.x + (w2.x - b1.x > 0 ? 1 : -1), w2.y);
    return [white, freeNear([...three, white], corner(w2).x, corner(w2).y)];
}

for (const row of ENGINE_OPENS) {
    test(`the engine opens, ${row.name}`, { timeout: 4 * SLOW }, async () => {
        const { page } = await session.open(`swap2 engine ${row.name}`);
        await startSwap2(page, 'swap2-engine');
        let list = await assertColours(page);
        assert.equal(list.length, 3);
        assert.match(await status(page), /^Swap2: the engine placed the first three stones\./);
        assert.deepEqual(await visibleChoices(page), ['swap2-black', 'swap2-white', 'swap2-place']);
        assert.equal(
            await page.evaluate(() => document.activeElement?.id),
            'swap2-black',
            'the choice has the keyboard focus',
        );
        const three = list.map(({ x, y }) => ({ x, y }));
        let { swaps } = await assertSameRecord(page, 'after the engine opened');
        assert.equal(swaps.length, 1);
        assert.deepEqual(swaps[0].position, []);
        if (row.take) {
            await choose(page, row.take);
        } else {
            // By keyboard: the choice, then the stones by arrows and Enter.
            await page.focus('#swap2-place');
            await page.keyboard.press('Enter');
            await waitIdle(page);
            assert.deepEqual(await visibleChoices(page), []);
            assert.match(await status(page), /^Swap2: place the fourth stone \(white\)/);
            const [white, black] = twoStones(three, row.place);
            await place(page, white);
            assert.match(await status(page), /^Swap2: place the fifth stone \(black\)/);
            await place(page, black);
            list = await assertColours(page);
            ({ swaps } = await assertSameRecord(page, 'after the engine chose'));
            assert.equal(swaps.length, 2);
            assert.ok(sameMoves(swaps[1].position, [...three, white, black]), 'the engine got the five stones');
            if (row.answer === 'SWAP') assert.equal(swaps[1].answer, 'SWAP');
            else assert.match(swaps[1].answer, /^\d+,\d+$/);
        }
        list = await assertColours(page);
        assert.equal(list.length, row.stones);
        const opening = await playOn(page, row.you);
        await assertSameRecord(page, 'in the game');
        await undoToOpening(page, opening);
    });
}

test('an opening cut short by a reload is not kept: a new one starts', { timeout: 2 * SLOW }, async () => {
    const { page, context } = await session.open('swap2 reload');
    await startSwap2(page, 'swap2-you');
    await place(page, pt(7, 7));
    await place(page, pt(8, 8));
    await page.close();
    const again = (await session.open('swap2 reloaded', { context })).page;
    assert.equal(await again.$eval('#opening', (e) => e.value), 'swap2-you', 'the choice is kept');
    assert.deepEqual(await stones(again), []);
    assert.match(await status(again), /^Swap2: place the first three stones/);
    await place(again, pt(7, 7));
    assert.equal((await stones(again)).length, 1);
});

test('no console error or warning', () => {
    assert.deepEqual(session.problems, []);
});
