#include "think/helper_threads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "core/engine_state.h"
#include "core/platform.h"
#include "core/search_worker.h"
#include "think/helper_search.h"

namespace kestrelon {

namespace {

constexpr int MAX_HELPERS = MAX_SEARCH_THREADS - 1;

// A helper's worker and order belong to the think thread while the helper is
// parked (it writes the order before handing the task) and to the helper
// while it runs; the task hand-over and the busy count's release and acquire
// order the two.
struct HelperSlot {
    std::unique_ptr<SearchWorker> worker;
    ParkedThread thread;
    HelperOrder order;
};

HelperSlot helperSlots[MAX_HELPERS];
// Helpers started so far (they stay parked for good); written only between
// searches.
int helpersStarted = 0;
// Helpers handed the running search, and those of them not yet finished.
int helpersSearching = 0;
std::atomic<int> helpersBusy{0};

void runHelper(int index) {
    HelperSlot& slot = helperSlots[index];
    bindWorker(*slot.worker);
    helperSearch(slot.order);
    // Release: the think thread reads the worker's count after its acquire.
    if (helpersBusy.fetch_sub(1, std::memory_order_acq_rel) == 1) wakeWordSleepers(helpersBusy);
}

// A parked thread's task takes no argument, so each helper gets a task of
// its own index.
template <std::size_t... I>
constexpr std::array<void (*)(), sizeof...(I)> helperTasks(std::index_sequence<I...>) {
    return {[] { runHelper(int(I)); }...};
}
constexpr auto HELPER_TASKS = helperTasks(std::make_index_sequence<MAX_HELPERS>());

// A helper's worker, made once; null if the memory is not there.
SearchWorker* helperWorker(HelperSlot& slot) {
    if (!slot.worker) slot.worker.reset(new (std::nothrow) SearchWorker);
    return slot.worker.get();
}

} // namespace

int maxSearchThreads() {
    return std::min({hardwareThreads(), MAX_SEARCH_THREADS, PLATFORM_MAX_SEARCH_THREADS});
}

void setSearchThreads(int64_t requested) {
    const int wanted = int(std::clamp<int64_t>(requested, 1, maxSearchThreads()));
    while (helpersStarted < wanted - 1) {
        HelperSlot& slot = helperSlots[helpersStarted];
        if (!helperWorker(slot) ||
            !startParkedThread(slot.thread, HELPER_TASKS[helpersStarted], THINK_STACK_BYTES))
            break;
        ++helpersStarted;
    }
    engine.searchThreads = std::min(wanted, helpersStarted + 1);
}

void startHelpers() {
    engine.sharedNodes.store(0, std::memory_order_relaxed);
    engine.helperWin.store(HELPER_WIN_NONE, std::memory_order_relaxed);
    helpersSearching = std::min(engine.searchThreads - 1, helpersStarted);
    if (helpersSearching <= 0) {
        helpersSearching = 0;
        return;
    }
    const SearchWorker& root = worker();
    helpersBusy.store(helpersSearching, std::memory_order_relaxed);
    for (int i = 0; i < helpersSearching; ++i) {
        HelperOrder& order = helperSlots[i].order;
        order.helperIndex = i;
        order.cut = {root.windowSide, root.windowX0, root.windowY0};
        order.maxIterations = root.maxIterations;
        order.widthReference = root.widthReference;
        order.widthNumerator = root.widthNumerator;
        order.widthDenominator = root.widthDenominator;
        std::memcpy(order.rootAllowed, root.rootAllowed, sizeof order.rootAllowed);
        order.rootAllowedCount = root.rootAllowedCount;
        // Publishes the order, the record and the settings to the helper.
        handTask(helperSlots[i].thread);
    }
}

void finishHelpers() {
    if (helpersSearching == 0) return;
    requestStop();
    for (;;) {
        const int busy = helpersBusy.load(std::memory_order_acquire);
        if (busy == 0) break;
        sleepOneMillisecondOn(helpersBusy, busy);
    }
}

int64_t helperNodes() {
    int64_t nodes = 0;
    for (int i = 0; i < helpersSearching; ++i) nodes += helperSlots[i].worker->nodeCount;
    return nodes;
}

} // namespace kestrelon
