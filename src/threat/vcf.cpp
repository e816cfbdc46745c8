// The threat search entry: switches, iterative deepening over the depth limit
// and the memo of move sets already searched.
#include "threat/vcf.h"

#include <algorithm>
#include <optional>

#include "core/engine_state.h"

namespace kestrelon {

namespace {

// The iteration depth of an entry call: 8 (the side to move) runs five
// iterations, anything shallower at most four.
constexpr int MAX_ROOT_DEPTH = 5;
constexpr int DEEPEST_REQUEST = 8;
constexpr int MAX_ITERATION_DEPTH = 4;
// The deepest iteration vcfSearchToFours runs: each remaining depth below
// this has its own key buffer.
constexpr int MAX_FOURS_DEPTH = VCF_KEY_BUFFERS - 1;

// Insertion sort over the positions first, first + 2, ...: at most four units,
// so nothing faster is worth its code.
void sortEveryOther(std::u16string& s, std::size_t first) {
    for (std::size_t i = first + 2; i < s.size(); i += 2) {
        const char16_t unit = s[i];
        std::size_t j = i;
        for (; j >= first + 2 && s[j - 2] > unit; j -= 2) s[j] = s[j - 2];
        s[j] = unit;
    }
}

VcfResult searchWithDepth(bool isRoot, int side, int remaining);

// Steps of an entry call before its own iteration: runs the shallower
// iterations and sets up the root of this one. Returns the result to hand back
// at once, or nothing to go on and search the root node with the given depth.
//
// worker().vcfRootLinesReady tells whether vcfLines and the line masks hold the
// root position of the running entry call. Every iteration takes back all its
// stones, so only the first iteration of an entry call needs to build them;
// the later ones would build exactly the same. A shallower call stopped before
// it built anything leaves the flag clear, and the caller builds instead.
std::optional<VcfResult> runShallowerIterations(int side, int depth) {
    worker().vcfMemo.clear();
    worker().vcfRootLinesReady = false;
    const VcfResult shallower = searchWithDepth(true, side, depth - 1);
    if (shallower.isWin()) return shallower;
    // The shallower iteration never met its depth limit: nothing deeper exists.
    if (worker().vcfComplete) return VcfResult::noWin();
    worker().vcfComplete = 1;
    worker().vcfMoveString.clear();
    if (!worker().vcfRootLinesReady) {
        setUpVcfRoot();
        worker().vcfRootLinesReady = true;
    }
    return std::nullopt;
}

} // namespace

void canonicalKeyInto(const std::u16string& moves, std::u16string& key) {
    key.assign(moves);
    sortEveryOther(key, 0);
    sortEveryOther(key, 1);
}

std::u16string canonicalKey(const std::u16string& moves) {
    std::u16string key;
    canonicalKeyInto(moves, key);
    return key;
}

namespace {

// A call with its remaining depth settled: an entry call (isRoot) runs the
// iterations below it first, each an entry call one four shallower.
VcfResult searchWithDepth(bool isRoot, int side, int remaining) {
    const int n = worker().windowSide;
    if (engine.computeVcf == 0) return VcfResult::undecided();
    if (engine.stopRequest.load(std::memory_order_relaxed) != STOP_NONE) {
        worker().searchAborted.store(true, std::memory_order_relaxed);
        return VcfResult::undecided();
    }
    if (worker().searchAborted.load(std::memory_order_relaxed)) return VcfResult::undecided();

    // A negative request is read as 0: it would otherwise deepen downwards for ever.
    if (remaining <= 0) {
        worker().vcfComplete = 0;
        return VcfResult::undecided();
    }
    if (isRoot)
        if (const std::optional<VcfResult> settled = runShallowerIterations(side, remaining))
            return *settled;

    // The remaining depths of the calls on one chain all differ (each level
    // lowers it by one, and the shallower iterations have returned before a
    // deeper one computes its key), so each active call owns the key buffer of
    // its depth.
    std::u16string spare;
    std::u16string& key = remaining < VCF_KEY_BUFFERS ? worker().vcfKeyBuffers[remaining] : spare;
    canonicalKeyInto(worker().vcfMoveString, key);
    // The entry is made at the lookup, so that the store at the end needs no
    // second one. Until then nobody can meet it: the keys of the nodes below
    // are longer, and the node stores its result on every path.
    bool inserted = false;
    const uint32_t slot = worker().vcfMemo.insert(key, memoHash(key), inserted);
    if (!inserted) {
        const int32_t value = worker().vcfMemo.value(slot);
        const VcfResult stored = VcfResult::fromMemoCode(value & 0xFFFF, n);
        // Only a proven absence of a win is ever met here; a win travels
        // straight up to the entry call.
        if (!stored.isUndecided()) return stored;
        // An undecided entry is final only for the depth it was computed with.
        if ((value >> 16) == remaining) return stored;
    }

    // The deeper calls may grow the memo's arrays, so the node works on a copy
    // of its value and stores it back by index.
    int32_t entry = worker().vcfMemo.value(slot);
    const int move = expandVcfNode(side, remaining, entry);
    if (move != VCF_NO_WIN) {
        worker().vcfMemo.value(slot) = entry;
        return VcfResult::winAt(move);
    }
    const VcfResult result = worker().vcfComplete ? VcfResult::noWin() : VcfResult::undecided();
    worker().vcfMemo.value(slot) = int32_t((remaining << 16) | result.memoCode(n));
    return result;
}

} // namespace

VcfResult vcfSearch(bool isRoot, int side, int depth) {
    // An entry call's request is capped.
    if (isRoot)
        return searchWithDepth(true, side,
                               depth == DEEPEST_REQUEST ? MAX_ROOT_DEPTH
                                                        : std::min(depth, MAX_ITERATION_DEPTH));
    return searchWithDepth(false, side, depth);
}

VcfResult vcfSearchToFours(int side, int fours) {
    return searchWithDepth(true, side, std::min(fours, MAX_FOURS_DEPTH));
}

} // namespace kestrelon
