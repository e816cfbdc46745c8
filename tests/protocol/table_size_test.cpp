#include "protocol/table_size.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/engine_state.h"
#include "protocol/settings.h"
#include "search/tt.h"

namespace kestrelon {
namespace {

constexpr int64_t MIB = int64_t(1) << 20;

TEST(TableSize, LargestPowerOfTwoWithinTheRequestAndTheMemoryLimit) {
    const struct {
        int64_t request, limit, expected;
    } cases[] = {
        {0, 0, 256 * MIB},
        {256 * MIB, 0, 256 * MIB},
        {512 * MIB, 0, 256 * MIB}, // more than the engine has
        {INT64_MAX, 0, 256 * MIB},
        {3 * MIB, 0, 2 * MIB},
        {MIB, 0, MIB},
        {MIB - 1, 0, MIB}, // never below 1 MiB
        {1, 0, MIB},
        {64 * MIB + 1, 0, 64 * MIB},
        // The limit leaves room for what lies outside the table.
        {0, 100000000, 64 * MIB},
        {0, 350000000, 256 * MIB},
        {0, 256 * MIB + RESIDENT_OUTSIDE_TABLE_BYTES, 256 * MIB},
        {0, 256 * MIB + RESIDENT_OUTSIDE_TABLE_BYTES - 1, 128 * MIB},
        {0, 10000000, MIB}, // below the engine's own need: the smallest table
        {0, INT64_MAX, 256 * MIB},
        {16 * MIB, 100000000, 16 * MIB},
        {128 * MIB, 100000000, 64 * MIB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tableBytesFor(c.request, c.limit), c.expected)
            << "request " << c.request << ", limit " << c.limit;
}

// The settings through INFO, and what the table then uses.
TEST(TableSize, InfoKeysResizeTheTableInUse) {
    const struct {
        const char* line;
        int64_t bytesInUse;
    } steps[] = {
        {"INFO hash_size 1024", MIB},
        {"INFO hash_size 262144", 256 * MIB},
        {"INFO hash_size 524288", 256 * MIB},
        {"INFO hash_size 3000", 2 * MIB},
        {"INFO max_memory 100000000", 2 * MIB}, // the request is the smaller
        {"INFO hash_size 0", 64 * MIB},         // the limit is
        {"INFO max_memory 0", 256 * MIB},
        {"INFO hash_size -5", 256 * MIB},
        {"INFO max_memory 350000000", 256 * MIB},
        {"INFO max_memory -1", 256 * MIB},
        {"INFO hash_size 8e3", 256 * MIB}, // not a whole number: ignored
    };
    for (const auto& step : steps) {
        infoCommand(step.line);
        EXPECT_EQ(int64_t(tableBucketsInUse() * sizeof(TranspositionBucket)), step.bytesInUse)
            << step.line;
    }
}

TEST(TableSize, ASmallerTableKeepsTheEntriesOfItsBucketsAndEmptiesTheRest) {
    initHashing();
    setTableBuckets(TABLE_BUCKETS);
    const uint64_t low = 5, high = TABLE_BUCKETS - 3; // a bucket kept, one given back
    for (uint64_t hash : {low, high}) {
        worker().positionHash = hash;
        engine.stopRequest.store(STOP_NONE);
        storeEntry(42, 7, BOUND_EXACT, 3, 30);
        ASSERT_EQ(storedMove(hash), 7);
    }
    setTableBuckets(1024);
    EXPECT_EQ(tableBucketsInUse(), 1024u);
    EXPECT_EQ(storedMove(low), 7);
    EXPECT_EQ(&bucketOf(high), &engine.transpositionTable[high & 1023]);
    // Given back and taken again: it reads as empty.
    setTableBuckets(TABLE_BUCKETS);
    EXPECT_EQ(storedMove(high), -1);
    EXPECT_EQ(readEntry(engine.transpositionTable[high].entry[0]).key, 0u);
    EXPECT_EQ(storedMove(low), 7);
    // YXHASHCLEAR's clear empties the part in use.
    clearTable();
    EXPECT_EQ(storedMove(low), -1);
}

} // namespace
} // namespace kestrelon
