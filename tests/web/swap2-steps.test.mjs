// The Swap2 opening's steps in node: the engine's SWAP2BOARD answers as the
// page reads and checks them, and where each answer or choice leads.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readAnswer, afterAnswer, afterChoice, TAKE_BLACK, TAKE_WHITE, PLACE_TWO } from '../../web/js/swap2.js';
import { BLACK, WHITE } from '../../web/js/rules.js';

const pt = (x, y) => ({ x, y });
const THREE = [pt(7, 7), pt(8, 7), pt(7, 9)];
const FIVE = [...THREE, pt(6, 6), pt(9, 9)];

test('SWAP2BOARD answers: read when they fit the stones given, refused otherwise', () => {
    const cases = [
        // given, line, expected (stones, swap, or a fragment of the error)
        [[], '7,7 8,6 9,9', { stones: [pt(7, 7), pt(8, 6), pt(9, 9)] }],
        [[], 'SWAP', /SWAP to 0 stones/],
        [[], '7,7 8,6', /placed 2 stones after 0/],
        [[], '7,7 7,7 9,9', /7,7, which is not a free point/],
        [THREE, 'SWAP', { swap: true }],
        [THREE, ' 6,6 ', { stones: [pt(6, 6)] }],
        [THREE, '6,6 9,9', { stones: [pt(6, 6), pt(9, 9)] }],
        [THREE, '6,6 9,9 1,1', /placed 3 stones after 3/],
        [THREE, '8,7', /8,7, which is not a free point/],
        [THREE, '6,6 6,6', /6,6, which is not a free point/],
        [THREE, '15,3', /off the board/],
        [THREE, 'swap', /no Swap2 answer/],
        [THREE, '6,6,1', /no Swap2 answer/],
        [FIVE, 'SWAP', { swap: true }],
        [FIVE, '10,10', { stones: [pt(10, 10)] }],
        [FIVE, '10,10 11,11', /placed 2 stones after 5/],
        [THREE.slice(0, 2), 'SWAP', /no Swap2 answer follows 2 stones/],
    ];
    for (const [given, line, want] of cases) {
        const got = readAnswer(line, given, 15);
        if (want instanceof RegExp) assert.match(got.error ?? '', want, `${given.length} stones, "${line}"`);
        else assert.deepEqual(got, want, `${given.length} stones, "${line}"`);
    }
});

test('each answer and choice leads to the colours or the next step', () => {
    const one = { stones: [pt(1, 1)] };
    const two = { stones: [pt(1, 1), pt(2, 2)] };
    const three = { stones: [pt(1, 1), pt(2, 2), pt(3, 3)] };
    assert.deepEqual(afterAnswer(0, three), { choices: [TAKE_BLACK, TAKE_WHITE, PLACE_TWO] });
    assert.deepEqual(afterAnswer(3, { swap: true }), { human: WHITE });
    assert.deepEqual(afterAnswer(3, one), { human: BLACK });
    assert.deepEqual(afterAnswer(3, two), { choices: [TAKE_BLACK, TAKE_WHITE] });
    assert.deepEqual(afterAnswer(5, { swap: true }), { human: WHITE });
    assert.deepEqual(afterAnswer(5, one), { human: BLACK });
    assert.deepEqual(afterChoice(TAKE_BLACK, 3), { human: BLACK });
    assert.deepEqual(afterChoice(TAKE_WHITE, 5), { human: WHITE });
    assert.deepEqual(afterChoice(PLACE_TWO, 3), { until: 5 });
    assert.throws(() => afterChoice(PLACE_TWO, 5), /no Swap2 choice/);
});
