// What one search thread owns: the window it searches, the analysis of it,
// the threat search's working state, and the driver's working state. Each
// search thread has its own worker and reaches only it (through worker());
// what all threads share is the EngineState (core/engine_state.h).
//
// A thread that has not been given a worker of its own (the think thread, the
// protocol loop, the bench and the tests) uses the main worker, so a
// one-thread search runs exactly as it would with no helpers at all. Helper
// threads of a parallel search each bind a worker of their own once, when
// they start (bindWorker), and keep it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/analysis_state.h"
#include "core/line_board.h"
#include "core/pruned_state.h"
#include "core/types.h"
#include "core/vcf_state.h"

namespace kestrelon {

constexpr int ROOT_BEST_CAPACITY = 400;

// The iterative deepening of a move request: at most this many iterations
// after the first, and the candidate count at which each move of a node costs
// a whole ply (fewer cost less).
constexpr int MOVE_MAX_ITERATIONS = 24;
constexpr int ROOT_WIDTH_REFERENCE = 60;

// The most threads a search runs on, whatever the machine: a worker per
// thread costs a few MiB once it has searched.
constexpr int MAX_SEARCH_THREADS = 64;

struct RootBestEntry {
    int move;
    int value;
    int iteration;
};

// What the principal search tells about its root moves, for the live reports
// of board programs: a root move is begun, a root move's value is in (and
// with it whether it is proven lost), a move has become the root's best.
enum class RootEvent { Searching, Done, Lost, NewBest };
using RootEventSink = void (*)(RootEvent event, int move); // move: a window index

// The blocks the analysis and the threat searches sweep start on a cache
// line of their own (the sweeps read them sixteen cells at a time).
constexpr std::size_t CACHE_LINE = 64;

struct SearchWorker {
    // Search window, rewritten for every move request. The searches place
    // and take back their stones on windowBoard.
    int windowSide = 0;
    // The board point of the window's (0, 0): what the reports add to a
    // window index to name a board point, as the move answer does.
    int windowX0 = 0;
    int windowY0 = 0;
    alignas(CACHE_LINE) int windowBoard[MAX_SIDE][MAX_SIDE] = {};
    int windowStones = 0;

    // Driver state.
    int deepeningTimeUp = 0;
    // This thread's nodes of the running search. A parallel search adds the
    // helpers' counts up once they have finished (think/helper_threads.h).
    int64_t nodeCount = 0;
    // The part of nodeCount already added to the shared count of a search of
    // several threads (EngineState::sharedNodes).
    int64_t nodesFlushed = 0;
    int nodeLimitHit = 0;
    // Raised by this thread's search once it sees a stop: it unwinds. Atomic
    // only because the threat search and the principal search read it with
    // the same relaxed loads as the stop flag.
    std::atomic<bool> searchAborted{false};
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
    // Set by the think thread on its own worker for a request whose root
    // moves are reported as they are searched; null (the default, the
    // bench's and every helper thread's) reports nothing.
    RootEventSink rootEventSink = nullptr;
    int reportedBest = -1; // the root's best move as the live reports last named it, -1 for none

    // Incremental board analysis.
    alignas(CACHE_LINE) AnalysisState analysis = {};
    std::vector<int> doubleThreeList;
    std::vector<int> previousDoubleThreeList;

    // The principal search's per-ply copies of the analysis, and the journal
    // that spares most of them.
    alignas(CACHE_LINE) AnalysisState analysisSnapshots[SNAPSHOT_PLIES + 1];
    alignas(CACHE_LINE) AnalysisJournal analysisJournal;
    // The working lists of an update, and the line board it keeps as a cache
    // between updates.
    alignas(CACHE_LINE) AnalysisUpdateWork analysisWork;
    alignas(CACHE_LINE) KeptLineBoard keptLines;

    // Threat-sequence search.
    VcfMemo vcfMemo;
    std::u16string vcfMoveString;
    alignas(CACHE_LINE) LineBoard vcfLines = {};
    alignas(CACHE_LINE) VcfLineMasks vcfMasks = {};
    int vcfComplete = 0;
    // Caches of its entry calls: the memo key buffer of each remaining depth
    // (they keep their capacity, so building a key does not allocate), and
    // whether vcfLines and vcfMasks hold the running entry call's root.
    std::u16string vcfKeyBuffers[VCF_KEY_BUFFERS];
    bool vcfRootLinesReady = false;
    // A cache of the last entry call's root, which the next one updates.
    alignas(CACHE_LINE) VcfRootCopy vcfRoot;
};

// The worker of the think thread (and of every thread not bound to another).
// Static storage: its arrays cost resident memory only once written.
extern SearchWorker mainWorker;

// The calling thread's worker. Constant-initialised, so reading it costs one
// thread-local load and no initialisation check.
inline thread_local constinit SearchWorker* boundWorker = &mainWorker;

inline SearchWorker& worker() {
    return *boundWorker;
}

// Makes w the calling thread's worker for good: a helper thread's first step.
inline void bindWorker(SearchWorker& w) {
    boundWorker = &w;
}

} // namespace kestrelon
