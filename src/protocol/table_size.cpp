/*
 * Turns the hash and memory settings into a bucket count. Each setter stores its value in engine
 * and recomputes from both, so the final size does not depend on which came last.
 */
#include "protocol/table_size.h"

#include <algorithm>

#include "core/engine_state.h"
#include "search/tt.h"

namespace kestrelon {

namespace {

// Far beyond any table, and small enough that the KiB never overflow.
constexpr int64_t LARGEST_KIB_TAKEN = int64_t(1) << 40;

void applyTableSize() {
    const int64_t bytes = tableBytesFor(engine.hashSizeBytes, engine.maxMemoryBytes);
    setTableBuckets(uint64_t(bytes) / sizeof(TranspositionBucket));
}

} // namespace

int64_t tableBytesFor(int64_t requestBytes, int64_t memoryLimitBytes) {
    int64_t allowed = MAX_TABLE_BYTES;
    if (requestBytes > 0) allowed = std::min(allowed, requestBytes);
    if (memoryLimitBytes > 0)
        allowed = std::min(allowed, memoryLimitBytes - RESIDENT_OUTSIDE_TABLE_BYTES);
    // A limit of 100 MiB allows 76, so the doubling stops at 64; an allowance below 2 MiB, even a
    // negative one, leaves the minimum.
    int64_t bytes = MIN_TABLE_BYTES;
    while (bytes * 2 <= allowed) bytes *= 2;
    return bytes;
}

void setHashSize(int64_t kib) {
    engine.hashSizeBytes = kib > 0 ? std::min(kib, LARGEST_KIB_TAKEN) * 1024 : 0;
    applyTableSize();
}

void setMemoryLimit(int64_t bytes) {
    engine.maxMemoryBytes = std::max<int64_t>(bytes, 0);
    applyTableSize();
}

} // namespace kestrelon
