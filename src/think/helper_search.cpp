#include "think/helper_search.h"

#include <cstring>

#include "core/engine_state.h"
#include "eval/analysis.h"
#include "search/alphabeta.h"
#include "think/driver.h"

namespace kestrelon {

namespace {

// The helpers' spread over the depths: helper h searches iteration d unless
// ((d + moveCount + PHASE[i]) / SIZE[i]) is odd, i = h mod 20. The first two
// skip every other depth (in turn), the next four two in four, and so on, so
// that at any moment some helpers work a depth or two ahead of the main
// thread.
constexpr int SKIP_PATTERNS = 20;
constexpr int SKIP_SIZE[SKIP_PATTERNS] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                          3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SKIP_PHASE[SKIP_PATTERNS] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3,
                                           4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

uint64_t packResult(const SearchResult& result) {
    return uint64_t(uint32_t(int32_t(result.value))) << 32 | uint32_t(int32_t(result.move));
}

SearchResult unpackResult(uint64_t packed) {
    return {int16_t(int32_t(uint32_t(packed >> 32))), int16_t(int32_t(uint32_t(packed)))};
}

// The helper's part of the driver's set-up (prepareRoot), with the root
// moves the think thread's defence filter chose.
void prepareHelperRoot(const HelperOrder& order) {
    SearchWorker& w = worker();
    w.searchPly = 0;
    w.selectiveDepth = 0;
    updateAnalysis();
    std::memcpy(w.rootAllowed, order.rootAllowed, sizeof w.rootAllowed);
    w.rootAllowedCount = order.rootAllowedCount;
    w.bestResult = SearchResult{0, -1};
    for (int i = 0; i < rootListLength(); ++i)
        w.rootBestList[i] = RootBestEntry{-1, -WIN_SCORE, -1};
    w.iteration = 0;
}

// The first proven win is kept; later ones are no better to the driver.
void offerWin(const SearchResult& win) {
    uint64_t none = HELPER_WIN_NONE;
    if (engine.helperWin.compare_exchange_strong(none, packResult(win), std::memory_order_relaxed))
        requestStop();
}

} // namespace

bool helperSkipsIteration(int helperIndex, int iteration, int moveCount) {
    const int i = helperIndex % SKIP_PATTERNS;
    return (iteration + moveCount + SKIP_PHASE[i]) / SKIP_SIZE[i] % 2 != 0;
}

bool takeHelperWin(SearchResult& win) {
    const uint64_t packed = engine.helperWin.load(std::memory_order_relaxed);
    if (packed == HELPER_WIN_NONE) return false;
    win = unpackResult(packed);
    return true;
}

void helperSearch(const HelperOrder& order) {
    loadWindow(order.cut);
    resetSearchCounters(order.maxIterations, order.widthReference, order.widthNumerator,
                        order.widthDenominator);
    prepareHelperRoot(order);
    SearchWorker& w = worker();
    const int k = rootListLength();
    for (int iteration = 0; iteration <= w.maxIterations; ++iteration) {
        if (engine.maxDepth > 0 && iteration + 1 > engine.maxDepth) break;
        if (helperSkipsIteration(order.helperIndex, iteration, engine.moveCount)) continue;
        w.iteration = iteration;
        const SearchResult res = searchIteration();
        if (w.searchAborted.load(std::memory_order_relaxed)) break;
        w.bestResult = res;
        if (k == 0 && res.value >= PROVEN_SCORE && res.move >= 0) {
            offerWin(res);
            break;
        }
        if (res.value <= -PROVEN_SCORE) break;
    }
}

} // namespace kestrelon
