// The size of the transposition table, from INFO hash_size and INFO
// max_memory.
#pragma once

#include <cstdint>

namespace kestrelon {

// The largest table is the whole static one, 256 MiB; the smallest 1 MiB.
constexpr int64_t MAX_TABLE_BYTES = int64_t(256) << 20;
constexpr int64_t MIN_TABLE_BYTES = int64_t(1) << 20;
// log2 of MAX_TABLE_BYTES in KiB, as YXSHOWINFO states the largest table.
constexpr int MAX_TABLE_LOG2_KIB = 18;
static_assert((int64_t(1) << MAX_TABLE_LOG2_KIB) * 1024 == MAX_TABLE_BYTES);

// What the engine holds resident besides the table, with room to spare: its
// code, stacks, the analysis snapshots and journal, the threat search's memo.
// A memory limit is met by a table no larger than the limit less this.
constexpr int64_t RESIDENT_OUTSIDE_TABLE_BYTES = int64_t(24) << 20;

// The table's size for a hash_size request (bytes, 0 for none) under a
// memory limit (bytes, 0 for none): the largest power of two within both,
// held to MIN_TABLE_BYTES .. MAX_TABLE_BYTES.
int64_t tableBytesFor(int64_t requestBytes, int64_t memoryLimitBytes);

// INFO hash_size (KiB) and INFO max_memory (bytes); 0 or below withdraws
// the request or the limit. Either resizes the table in use.
void setHashSize(int64_t kib);
void setMemoryLimit(int64_t bytes);

} // namespace kestrelon
