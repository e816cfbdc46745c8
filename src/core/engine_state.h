// The one process-wide record of the engine. Every subsystem reads and writes
// its fields directly; it has static storage so that nothing is allocated per
// game or per move request. It holds everything a search reads and writes:
// the settings, the game record, the window, the driver's and the searches'
// working state, and the caches they keep from call to call (emptied by
// clearSearchCaches). Only two process-wide things live elsewhere: where the
// answer lines go (core/output.h, which the bench and the tests redirect) and
// the random generator, whose state is per thread (core/random.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/analysis_state.h"
#include "core/line_board.h"
#include "core/platform.h"
#include "core/pruned_state.h"
#include "core/transposition.h"
#include "core/types.h"
#include "core/vcf_state.h"

namespace kestrelon {

constexpr int GAME_RECORD_SIZE = MAX_CELLS;
constexpr int ROOT_BEST_CAPACITY = 400;

// The iterative deepening of a move request: at most this many iterations
// after the first, and the candidate count at which each move of a node costs
// a whole ply (fewer cost less).
constexpr int MOVE_MAX_ITERATIONS = 24;
constexpr int ROOT_WIDTH_REFERENCE = 60;

// searchMode values.
constexpr int SEARCH_CLASSIC = 0;
constexpr int SEARCH_PRUNED = 1;

// stopRequest values.
constexpr int STOP_NONE = 0;
constexpr int STOP_ASKED = 1;
constexpr int STOP_TIMER_ENDED = 2;

struct RootBestEntry {
    int move;
    int value;
    int iteration;
};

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

    // Game record: move codes in play order; even positions are the first player's.
    int gameMoves[GAME_RECORD_SIZE] = {};
    int moveCount = 0;

    // Search window, rewritten by the think thread for every move request.
    int windowSide = 0;
    // The board point of the window's (0, 0): what the reports add to a
    // window index to name a board point, as the move answer does.
    int windowX0 = 0;
    int windowY0 = 0;
    int windowBoard[MAX_SIDE][MAX_SIDE] = {};
    int windowStones = 0;

    // Think control. These fields are shared between the protocol loop, the
    // think thread and the timer thread, so they are atomics.
    std::atomic<int> thinking{0};
    // True from just before `thinking` falls until the answer line is out:
    // the process must not end in between, or the exit's flush of standard
    // output would race the think thread's and could write the line twice.
    std::atomic<bool> answerInFlight{false};
    std::atomic<int> stopRequest{STOP_NONE};
    std::atomic<bool> searchAborted{false};
    std::atomic<int64_t> timeBudget{0}; // the timer thread reads it while the driver rewrites it
    int deepeningTimeUp = 0;
    int64_t searchStart = 0;
    int64_t reportStart = 0;
    int64_t nodeCount = 0;
    int nodeLimitHit = 0;
    std::mutex stateMutex;
    // Started once (at process start, or by the first request that needs
    // them) and parked between moves.
    ParkedThread thinkWorker;
    ParkedThread timerWorker;

    // Driver state.
    uint64_t positionHash = 0;
    SearchResult bestResult{0, -1};
    int iteration = 0;
    int maxIterations = MOVE_MAX_ITERATIONS;
    int widthReference = ROOT_WIDTH_REFERENCE;
    int widthNumerator = 1;
    int widthDenominator = 1;
    int searchPly = 0;
    int selectiveDepth = 0;
    int rootAllowed[MAX_SIDE][MAX_SIDE] = {};
    int rootAllowedCount = 0;
    RootBestEntry rootBestList[ROOT_BEST_CAPACITY] = {};
    // The selective search's principal lines and move-order memory.
    PrunedSearchState pruned;

    // Zobrist keys and transposition table.
    uint64_t zobristKeys[2 * ZOBRIST_HALF] = {};
    bool tableTouched = false; // a store since the last clear
    uint8_t tableAge = 0;      // entries of another age are stale
    TranspositionBucket transpositionTable[TABLE_BUCKETS];
    PageFill tablePages; // the table's pages, given at process start

    // Incremental board analysis.
    AnalysisState analysis = {};
    std::vector<int> doubleThreeList;
    std::vector<int> previousDoubleThreeList;

    // The principal search's per-ply copies of the analysis, and the journal
    // that spares most of them.
    AnalysisState analysisSnapshots[SNAPSHOT_PLIES + 1];
    AnalysisJournal analysisJournal;
    // The working lists of an update, and the line board it keeps as a cache
    // between updates.
    AnalysisUpdateWork analysisWork;
    KeptLineBoard keptLines;

    // Threat-sequence search.
    VcfMemo vcfMemo;
    std::u16string vcfMoveString;
    LineBoard vcfLines = {};
    VcfLineMasks vcfMasks = {};
    int vcfComplete = 0;
    // Caches of its entry calls: the memo key buffer of each remaining depth
    // (they keep their capacity, so building a key does not allocate), and
    // whether vcfLines and vcfMasks hold the running entry call's root.
    std::u16string vcfKeyBuffers[VCF_KEY_BUFFERS];
    bool vcfRootLinesReady = false;
    // A cache of the last entry call's root, which the next one updates.
    VcfRootCopy vcfRoot;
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

// Empties the caches that the analysis and the threat search keep between
// calls: the next call builds them afresh from the window board. Each cache
// checks itself against the window and the rules, so nothing needs this for
// correctness; it exists so that a test can start from a known state and
// compare a cached answer with a fresh one.
inline void clearSearchCaches() {
    engine.keptLines.side = 0;
    engine.vcfRoot.side = 0;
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
