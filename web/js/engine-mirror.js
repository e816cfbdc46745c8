// The page's copy of the record the engine holds. With it the page sends
// what a tournament manager would: TURN when the engine holds the position
// but its last move, TAKEBACK when the person steps back over moves the
// engine holds, and the whole BOARD only where the records part.

import { readAnswer } from './swap2.js';

function sameStart(a, b, length) {
    if (!a || a.length < length || b.length < length) return false;
    for (let i = 0; i < length; ++i) if (a[i].x !== b[i].x || a[i].y !== b[i].y) return false;
    return true;
}

export class EngineMirror {
    constructor(engine) {
        this.engine = engine;
        this.held = null; // the engine's record, null when unknown
    }

    // After START or RESTART, which empty the engine's record.
    emptied() {
        this.held = [];
    }

    holds(moves) {
        return this.held !== null && this.held.length === moves.length && sameStart(this.held, moves, moves.length);
    }

    // Takes back the engine's stones beyond the first k, if it holds
    // `moves`' first k; otherwise leaves it be. True if it then holds them.
    async shortenTo(moves, k) {
        const held = this.held;
        if (held === null || held.length < k || !sameStart(held, moves, k)) return false;
        while (held.length > k) {
            await this.engine.takeback(held[held.length - 1]);
            held.pop();
        }
        return true;
    }

    // The engine's move for the side to move in `moves` on a board of
    // `size`; afterwards the engine holds `moves` and its answer.
    async search(moves, size) {
        const n = moves.length;
        const known = this.held;
        let reply;
        try {
            if (n === 0) {
                if (known === null || known.length > 0) await this.engine.restart();
                reply = await this.engine.begin();
            } else if (known !== null && known.length === n - 1 && sameStart(known, moves, n - 1)) {
                reply = await this.engine.turn(moves[n - 1]);
            } else {
                reply = await this.engine.board(moves);
            }
        } catch (e) {
            this.held = null;
            throw e;
        }
        const taken = moves.some((m) => m.x === reply.x && m.y === reply.y);
        if (reply.x >= size || reply.y >= size || taken) {
            this.held = null;
            throw new Error(`The engine answered ${reply.x},${reply.y}, which is not a free point.`);
        }
        this.held = [...moves.map((m) => ({ x: m.x, y: m.y })), reply];
        return reply;
    }

    // The engine's Swap2 answer to the opening's `stones` on a board of
    // `size`, checked: {swap: true} or {stones}. The engine then holds the
    // stones given and those it placed.
    async swap2(stones, size) {
        let answer;
        try {
            const line = await this.engine.swap2board(stones);
            answer = readAnswer(line, stones, size);
        } catch (e) {
            this.held = null;
            throw e;
        }
        if (answer.error) {
            this.held = null;
            throw new Error(`Swap2: ${answer.error}`);
        }
        this.held = [...stones, ...(answer.stones ?? [])].map((m) => ({ x: m.x, y: m.y }));
        return answer;
    }

    // Takes back the engine's answer to a search whose move is only shown.
    async takeBackAnswer() {
        const last = this.held[this.held.length - 1];
        await this.engine.takeback(last);
        this.held.pop();
    }

    // Makes the engine hold `moves` without a move for either side: by
    // taking moves back where it holds a longer record, else by setting the
    // position up with a one-node search whose answer is taken back.
    // `restore` sends the search settings again afterwards.
    async hold(moves, restore) {
        if (this.holds(moves)) return;
        if (this.held !== null && this.held.length > moves.length && (await this.shortenTo(moves, moves.length))) return;
        if (moves.length === 0) {
            await this.engine.restart();
            this.held = [];
            return;
        }
        this.held = null;
        await this.engine.send('INFO max_node 1');
        await this.engine.send('INFO compute_vcf 0');
        try {
            const reply = await this.engine.board(moves);
            await this.engine.takeback(reply);
            this.held = moves.map((m) => ({ x: m.x, y: m.y }));
        } finally {
            await restore();
        }
    }
}
