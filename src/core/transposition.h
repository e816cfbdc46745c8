// Plain data of the Zobrist keys and the transposition table.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/platform.h"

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
// the key it was stored with. Both words are read and written as relaxed
// atomics, which cost what plain loads and stores do.
//
// The words are plain integers, read and written only by loadRelaxed and
// storeRelaxed (core/platform.h): an atomic member would give the 256 MiB
// table a constructor, and a compiler may then build its zero initialiser
// word by word (clang does, taking gigabytes).
struct StoredEntry {
    uint64_t check; // key ^ data
    uint64_t data;  // the entry's fields after the key, as one word
};

// The two words of an entry.
struct EntryWords {
    uint64_t key;
    uint64_t data;
};

static_assert(sizeof(TranspositionEntry) == sizeof(EntryWords));
static_assert(std::is_trivially_default_constructible_v<StoredEntry>);

// The two words of an entry and back. A copy of the bytes, as std::bit_cast
// would be (which the browser build's library lacks); it compiles to moves.
inline EntryWords wordsOf(const TranspositionEntry& entry) {
    EntryWords words;
    std::memcpy(&words, &entry, sizeof words);
    return words;
}
inline TranspositionEntry entryOf(const EntryWords& words) {
    TranspositionEntry entry;
    std::memcpy(&entry, &words, sizeof entry);
    return entry;
}

inline void writeEntry(StoredEntry& slot, const TranspositionEntry& entry) {
    const EntryWords words = wordsOf(entry);
    storeRelaxed(slot.data, words.data);
    storeRelaxed(slot.check, words.key ^ words.data);
}

// The entry as stored, or (for a torn pair) an entry whose key is nobody's.
// A slot never written reads as the all-zero entry.
inline TranspositionEntry readEntry(const StoredEntry& slot) {
    const uint64_t check = loadRelaxed(slot.check);
    const uint64_t data = loadRelaxed(slot.data);
    return entryOf(EntryWords{check ^ data, data});
}

struct TranspositionBucket {
    StoredEntry entry[2];
};

constexpr int ZOBRIST_HALF = 401; // keys per colour; entry 400 is never used
constexpr uint64_t TABLE_BUCKETS = uint64_t(1) << 23;
constexpr uint64_t TABLE_BUCKET_MASK = TABLE_BUCKETS - 1;
constexpr int TABLE_AGES = 64; // the values the 6-bit age field holds

// The bucket of a position's hash: the one place that maps a hash to the
// table. The table in use may be its first mask + 1 buckets (INFO hash_size);
// the search passes the engine's mask (search/tt.h, bucketOf).
inline uint64_t bucketIndex(uint64_t hash, uint64_t mask = TABLE_BUCKET_MASK) {
    return hash & mask;
}

static_assert(sizeof(TranspositionEntry) == 16);
static_assert(sizeof(StoredEntry) == 16);
static_assert(sizeof(TranspositionBucket) * TABLE_BUCKETS == (uint64_t(256) << 20));

} // namespace kestrelon
