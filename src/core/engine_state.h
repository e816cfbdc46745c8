// The process-wide part of the engine, which every thread shares: the
// settings, the game record, the think control and the transposition table.
// It has static storage so that nothing is allocated per game or per move
// request. What one search thread reads and writes as it searches (the window,
// the analysis, the threat search's state, the driver's working state) is
// that thread's SearchWorker instead (core/search_worker.h). Only two
// process-wide things live elsewhere: where the answer lines go
// (core/output.h, which the bench and the tests redirect) and the random
// generator, whose state is per thread (core/random.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/platform.h"
#include "core/search_worker.h"
#include "core/think_request.h"
#include "core/transposition.h"
#include "core/types.h"

namespace kestrelon {

constexpr int GAME_RECORD_SIZE = MAX_CELLS;

// searchMode values.
constexpr int SEARCH_CLASSIC = 0;
constexpr int SEARCH_PRUNED = 1;

// helperWin holds a SearchResult as (value << 32 | move), both as unsigned
// 32-bit fields; all ones is no result (no move is -1 with value -1).
constexpr uint64_t HELPER_WIN_NONE = ~uint64_t(0);

// stopRequest values.
constexpr int STOP_NONE = 0;
constexpr int STOP_ASKED = 1;
constexpr int STOP_TIMER_ENDED = 2;

struct EngineState {
    // Settings, written by INFO, START, RECTSTART and KVLBEST.
    int64_t timeLeft = 30000000;
    int64_t timeoutTurn = 30000000;
    int staticWindow = 1;
    int computeVcf = 1;
    int64_t maxNode = 0;
    int exactFiveRule = 0;
    int renjuRule = 0;
    int boardSize = 0;
    int multiBestCount = 0;
    // Which search answers the move requests: the classic full-width one
    // (SEARCH_CLASSIC, the default) or the selective one (SEARCH_PRUNED).
    int searchMode = 0;
    // 0 or below: no limit. Counted as the iteration lines count, from 1.
    int64_t maxDepth = 0;
    // Nonzero: the searches report their progress for board programs (the
    // INFO PV blocks and the MESSAGE REALTIME lines).
    int showDetail = 0;
    // The table size asked for by INFO hash_size and the memory limit of INFO
    // max_memory, in bytes; 0 for none. The table in use follows from both.
    int64_t hashSizeBytes = 0;
    int64_t maxMemoryBytes = 0;

    // The YXNBEST count of the move request being served, 0 for an ordinary
    // request (which lists the KVLBEST count of moves, if any).
    int nbestCount = 0;
    // Threads of a search, 1 .. maxSearchThreads() (think/helper_threads.h):
    // the think thread and searchThreads - 1 helpers.
    int searchThreads = 1;

    // Game record: move codes in play order; even positions are the first player's.
    int gameMoves[GAME_RECORD_SIZE] = {};
    int moveCount = 0;

    // Think control. These fields are shared between the protocol loop, the
    // think thread and the timer thread, so they are atomics.
    std::atomic<int> thinking{0};
    // True from just before `thinking` falls until the answer line is out:
    // the process must not end in between, or the exit's flush of standard
    // output would race the think thread's and could write the line twice.
    std::atomic<bool> answerInFlight{false};
    std::atomic<int> stopRequest{STOP_NONE};
    std::atomic<int64_t> timeBudget{0}; // the timer thread reads it while the driver rewrites it
    int64_t searchStart = 0;
    int64_t reportStart = 0;
    // A search of several threads: the nodes its threads have counted so far
    // (each adds its own in batches, for the node limit), and the first
    // proven win a helper found at the root (HELPER_WIN_NONE until then).
    std::atomic<int64_t> sharedNodes{0};
    std::atomic<uint64_t> helperWin{HELPER_WIN_NONE};
    std::mutex stateMutex;
    // What the think thread is asked for; written by the loop before the
    // thread is woken, so handing the task publishes it.
    ThinkRequest request;
    // Started once (at process start, or by the first request that needs
    // them) and parked between moves.
    ParkedThread thinkWorker;
    ParkedThread timerWorker;

    // Zobrist keys and transposition table. The keys are written only by
    // START (never during a search); the table is read and written by every
    // search thread at once (core/transposition.h says how an entry stays
    // whole).
    uint64_t zobristKeys[2 * ZOBRIST_HALF] = {};
    // A store since the last clear. Every store of every thread would write
    // it: they read it first and write it only while it is false, so that
    // the line holding it is not passed between cores at every store.
    std::atomic<bool> tableTouched{false};
    uint8_t tableAge = 0; // entries of another age are stale
    TranspositionBucket transpositionTable[TABLE_BUCKETS];
    // The table in use is its first tableBucketMask + 1 buckets, a power of
    // two; the pages above them are given back to the system.
    uint64_t tableBucketMask = TABLE_BUCKET_MASK;
    PageFill tablePages; // the table's pages, given at process start
};

extern EngineState engine;

// Asks a running search to stop. A 2 (the timer thread has ended) is never
// lowered to 1: the search entry waits for the 2, and no thread would write it
// again.
inline void requestStop() {
    int expected = STOP_NONE;
    // The timer sleeps on the flag between its polls: woken, it ends the
    // search's timing at once instead of at its next poll.
    if (engine.stopRequest.compare_exchange_strong(expected, STOP_ASKED, std::memory_order_relaxed))
        wakeWordSleepers(engine.stopRequest);
}

// Empties the caches that the calling thread's analysis and threat search keep between
// calls: the next call builds them afresh from the window board. Each cache
// checks itself against the window and the rules, so nothing needs this for
// correctness; it exists so that a test can start from a known state and
// compare a cached answer with a fresh one.
inline void clearSearchCaches() {
    worker().keptLines.side = 0;
    worker().vcfRoot.side = 0;
}

// The length of the root's K-best list in the request being served; 0 is the
// ordinary search for one best move.
inline int rootListLength() {
    const int k = engine.nbestCount > 0 ? engine.nbestCount : engine.multiBestCount;
    return k < 0 ? 0 : k > ROOT_BEST_CAPACITY ? ROOT_BEST_CAPACITY : k;
}

// The rule in force, as the settings give it.
inline GameRule ruleInForce() {
    return {engine.exactFiveRule != 0, engine.renjuRule != 0};
}

// onlyExactFiveWins under the rule in force.
inline bool onlyExactFiveWins(int side) {
    return onlyExactFiveWins(ruleInForce(), side);
}

// The budget keeps 100 ms in reserve below the smaller limit. A manager may
// send any 64-bit value, so a limit near the most negative one stays there
// instead of wrapping round to a budget of centuries.
inline int64_t budgetBelow(int64_t byMatch) {
    constexpr int64_t RESERVE_MS = 100;
    const int64_t limit = byMatch < engine.timeoutTurn ? byMatch : engine.timeoutTurn;
    return limit < INT64_MIN + RESERVE_MS ? INT64_MIN : limit - RESERVE_MS;
}

// The time budget of a search, from the remaining match time and the turn limit.
inline int64_t base15() {
    return budgetBelow(engine.timeLeft / 15);
}

inline int64_t base7() {
    return budgetBelow(engine.timeLeft / 7);
}

} // namespace kestrelon
