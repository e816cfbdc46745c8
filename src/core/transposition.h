// Plain data of the Zobrist keys and the transposition table.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace kestrelon {

constexpr int BOUND_EMPTY = 0;
constexpr int BOUND_EXACT = 1;
constexpr int BOUND_UPPER = 2; // no move raised alpha
constexpr int BOUND_LOWER = 3; // a beta cut-off

// An entry as the search reads and writes it.
struct TranspositionEntry {
    uint64_t key;
    int16_t value;
    uint8_t bound : 2;
    uint8_t age : 6; // the table age when stored; any other age reads as empty
    uint8_t depth;
    uint16_t priority;
    int16_t move;
};

// An entry as the table holds it. Every search thread reads and writes the
// table at once, and nothing orders one thread's store of an entry against
// another's: a reader may see the two words of one store, or one word of one
// store with the other of another. So the key is never stored as it is but
// XORed with the data word. A reader rebuilds the key from both words, and a
// torn pair rebuilds a key no position has (short of a 2^-64 coincidence, as
// likely as two positions sharing a key): it reads as another position's
// entry, that is, as a miss. The entry's data is thus always used whole, with
// the key it was stored with. Both words are relaxed atomics, which cost what
// plain loads and stores do.
struct StoredEntry {
    std::atomic<uint64_t> check; // key ^ data
    std::atomic<uint64_t> data;  // the entry's fields after the key, as one word
};

// The two words of an entry.
struct EntryWords {
    uint64_t key;
    uint64_t data;
};

static_assert(sizeof(TranspositionEntry) == sizeof(EntryWords));
static_assert(std::atomic<uint64_t>::is_always_lock_free);

inline void writeEntry(StoredEntry& slot, const TranspositionEntry& entry) {
    const EntryWords words = std::bit_cast<EntryWords>(entry);
    slot.data.store(words.data, std::memory_order_relaxed);
    slot.check.store(words.key ^ words.data, std::memory_order_relaxed);
}

// The entry as stored, or (for a torn pair) an entry whose key is nobody's.
// A slot never written reads as the all-zero entry.
inline TranspositionEntry readEntry(const StoredEntry& slot) {
    const uint64_t check = slot.check.load(std::memory_order_relaxed);
    const uint64_t data = slot.data.load(std::memory_order_relaxed);
    return std::bit_cast<TranspositionEntry>(EntryWords{check ^ data, data});
}

struct TranspositionBucket {
    StoredEntry entry[2];
};

constexpr int ZOBRIST_HALF = 401; // keys per colour; entry 400 is never used
constexpr uint64_t TABLE_BUCKETS = uint64_t(1) << 23;
constexpr uint64_t TABLE_BUCKET_MASK = TABLE_BUCKETS - 1;
constexpr int TABLE_AGES = 64; // the values the 6-bit age field holds

// The bucket of a position's hash: the one place that maps a hash to the table.
inline uint64_t bucketIndex(uint64_t hash) {
    return hash & TABLE_BUCKET_MASK;
}

static_assert(sizeof(TranspositionEntry) == 16);
static_assert(sizeof(StoredEntry) == 16);
static_assert(sizeof(TranspositionBucket) * TABLE_BUCKETS == (uint64_t(256) << 20));

} // namespace kestrelon
