// The table under stores and probes from several search threads at once: no
// thread may ever read an entry's key with another store's data.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/engine_state.h"
#include "core/random.h"
#include "search/tt.h"

namespace kestrelon {
namespace {

// Positions that all share one bucket, so that every store lands on the two
// entries every probe reads.
constexpr uint64_t BUCKET = 0x2468ACEull & TABLE_BUCKET_MASK;
constexpr int POSITIONS = 16;

uint64_t positionKey(int i) {
    return BUCKET | (uint64_t(i + 1) * 0x9E3779B97F4A7C15ull & ~TABLE_BUCKET_MASK);
}

// What each position's store holds: every field differs from position to
// position, so data from another store shows in any of them.
struct Stored {
    int value;
    int move;
    int depth;
};
Stored storedFor(int i) {
    return {1000 + 37 * i, 11 * i + 3, 5 + i};
}

int positionOf(uint64_t key) {
    for (int i = 0; i < POSITIONS; ++i)
        if (positionKey(i) == key) return i;
    return -1;
}

struct ThreadTally {
    int64_t hits = 0;       // probes that found their position's entry
    int64_t wholeReads = 0; // raw entries read back with a known key
    int64_t torn = 0;       // reads whose data was not their key's
};

// One search thread's part: stores and probes of the shared positions, each
// through its own worker as a search thread would.
void hammer(int seed, int rounds, ThreadTally& tally) {
    // A worker is megabytes: too large for a thread's stack.
    const auto own = std::make_unique<SearchWorker>();
    bindWorker(*own);
    uint32_t state = uint32_t(seed) * 2654435761u + 1;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const TranspositionBucket& bucket = bucketOf(BUCKET);
    for (int round = 0; round < rounds; ++round) {
        const int i = int(next() % POSITIONS);
        const Stored s = storedFor(i);
        worker().positionHash = positionKey(i);
        // Varying priorities move the positions between the two entries.
        storeEntry(s.value, s.move, BOUND_EXACT, s.depth, int(next() % 64));

        const int j = int(next() % POSITIONS);
        worker().positionHash = positionKey(j);
        int beta = WIN_SCORE;
        const ProbeOutcome probe = probeTable(0, -WIN_SCORE, beta, false);
        if (probe.cutoff) {
            ++tally.hits;
            if (probe.result.value != storedFor(j).value || probe.result.move != storedFor(j).move)
                ++tally.torn;
        }
        for (const StoredEntry& slot : bucket.entry) {
            const TranspositionEntry e = readEntry(slot);
            const int p = positionOf(e.key);
            if (p < 0) continue;
            ++tally.wholeReads;
            const Stored want = storedFor(p);
            if (e.value != want.value || e.move != want.move || e.depth != want.depth ||
                e.bound != BOUND_EXACT || e.age != engine.tableAge)
                ++tally.torn;
        }
    }
}

TEST(TableConcurrency, NoThreadEverReadsAKeyWithAnotherStoresData) {
    seedRandom(PROCESS_SEED);
    initHashing();
    engine.stopRequest.store(STOP_NONE, std::memory_order_relaxed);
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 200000;
    std::vector<ThreadTally> tallies(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) threads.emplace_back(hammer, t, ROUNDS, std::ref(tallies[t]));
    for (std::thread& t : threads) t.join();

    ThreadTally total;
    for (const ThreadTally& t : tallies) {
        total.hits += t.hits;
        total.wholeReads += t.wholeReads;
        total.torn += t.torn;
    }
    EXPECT_EQ(total.torn, 0);
    // The reads checked something: most probes found their position.
    EXPECT_GT(total.hits, THREADS * ROUNDS / 100);
    EXPECT_GT(total.wholeReads, THREADS * ROUNDS);
    initHashing(); // leaves the table empty for the tests after this one
}

// An entry reads back exactly as stored, whatever its fields hold, and a slot
// never written reads as the empty entry.
TEST(TableConcurrency, EveryFieldSurvivesTheStoredForm) {
    struct Case {
        uint64_t key;
        int16_t value;
        uint8_t bound;
        uint8_t age;
        uint8_t depth;
        uint16_t priority;
        int16_t move;
    };
    const Case cases[] = {
        {0, 0, BOUND_EMPTY, 0, 0, 0, 0},
        {1, -20001, BOUND_EXACT, 63, 255, 65535, -1},
        {~uint64_t(0), 20000, BOUND_UPPER, 1, 1, 1, 399},
        {0x8000000000000000ull, -32768, BOUND_LOWER, 32, 128, 32768, -32768},
        {0x123456789ABCDEFull, 32767, BOUND_EXACT, 17, 7, 4010, 224},
    };
    for (const Case& c : cases) {
        TranspositionEntry entry{};
        entry.key = c.key;
        entry.value = c.value;
        entry.bound = c.bound & 3;
        entry.age = c.age & 63;
        entry.depth = c.depth;
        entry.priority = c.priority;
        entry.move = c.move;
        StoredEntry slot{};
        writeEntry(slot, entry);
        const TranspositionEntry back = readEntry(slot);
        EXPECT_EQ(back.key, c.key);
        EXPECT_EQ(back.value, c.value);
        EXPECT_EQ(int(back.bound), int(c.bound));
        EXPECT_EQ(int(back.age), int(c.age));
        EXPECT_EQ(int(back.depth), int(c.depth));
        EXPECT_EQ(back.priority, c.priority);
        EXPECT_EQ(back.move, c.move);
        // The stored key word is not the key (unless the data is all zero):
        // a lone key word from another store never matches a probe.
        if (slot.data != 0) {
            EXPECT_NE(slot.check, c.key);
        }
    }
    const StoredEntry never{};
    const TranspositionEntry empty = readEntry(never);
    EXPECT_EQ(empty.key, 0u);
    EXPECT_EQ(int(empty.bound), BOUND_EMPTY);
}

} // namespace
} // namespace kestrelon
