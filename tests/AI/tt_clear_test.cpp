// A new game clears exactly what the searches stored: through the list of
// touched buckets, or all of the table once the list has overflowed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AI/tt.h"
#include "core/engine_state.h"

namespace kestrelon {
namespace {

bool tableEmptyAt(uint64_t hash) {
    for (const TranspositionEntry& e : engine.transpositionTable[hash & TABLE_BUCKET_MASK].entry)
        if (e.key != 0 || e.bound != BOUND_EMPTY || e.value != 0 || e.move != 0 || e.depth != 0 ||
            e.priority != 0)
            return false;
    return true;
}

void storeAt(uint64_t hash) {
    engine.positionHash = hash;
    storeEntry(11, 5, BOUND_LOWER, 3, 40);
}

// Hashes spread over the table, both entries of some buckets filled.
std::vector<uint64_t> spreadHashes(int count) {
    std::vector<uint64_t> hashes;
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < count; ++i) {
        h = h * 6364136223846793005ull + 1442695040888963407ull;
        hashes.push_back(h);
    }
    return hashes;
}

TEST(TableClear, NewGameEmptiesEveryBucketTheSearchesWrote) {
    engine.stopRequest.store(STOP_NONE);
    initHashing();
    for (int count : {1, 1000, TOUCHED_BUCKET_CAPACITY + 100}) {
        const std::vector<uint64_t> hashes = spreadHashes(count);
        for (uint64_t h : hashes) storeAt(h);
        storeAt(hashes[0]); // a second entry in a bucket already listed
        ASSERT_FALSE(tableEmptyAt(hashes.back()));
        initHashing();
        EXPECT_FALSE(engine.tableTouched);
        int left = 0;
        for (uint64_t h : hashes) left += tableEmptyAt(h) ? 0 : 1;
        EXPECT_EQ(left, 0) << count << " stores";
    }
}

} // namespace
} // namespace kestrelon
