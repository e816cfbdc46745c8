// Plain data of the Zobrist keys and the transposition table.
#pragma once

#include <cstdint>

namespace kestrelon {

constexpr int BOUND_EMPTY = 0;
constexpr int BOUND_EXACT = 1;
constexpr int BOUND_UPPER = 2; // no move raised alpha
constexpr int BOUND_LOWER = 3; // a beta cut-off

struct TranspositionEntry {
    uint64_t key;
    int16_t value;
    uint8_t bound : 2;
    uint8_t age : 6; // the table age when stored; any other age reads as empty
    uint8_t depth;
    uint16_t priority;
    int16_t move;
};

struct TranspositionBucket {
    TranspositionEntry entry[2];
};

constexpr int ZOBRIST_HALF = 401; // keys per colour; entry 400 is never used
constexpr uint64_t TABLE_BUCKETS = uint64_t(1) << 23;
constexpr uint64_t TABLE_BUCKET_MASK = TABLE_BUCKETS - 1;
constexpr int TABLE_AGES = 64; // the values the 6-bit age field holds

static_assert(sizeof(TranspositionEntry) == 16);
static_assert(sizeof(TranspositionBucket) * TABLE_BUCKETS == (uint64_t(256) << 20));

} // namespace kestrelon
