// Plain data of the threat-sequence search: its move string and memo.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/line_board.h"

namespace kestrelon {

// Key buffers of the threat search, one per remaining depth below this.
constexpr int VCF_KEY_BUFFERS = 16;

// The threat search's masks of its line board (worker().vcfLines), kept up to
// date by its node step (threat/vcf_lines.h).
// Per record line and side (bit p for line position p).
struct VcfLineMasks {
    uint32_t stones[2][LINE_RECORDS];
    // Positions of the line that lie inside the window (the rest are OFF_BOARD).
    uint32_t inside[LINE_RECORDS];
    // Own stones standing in a window of five positions that holds four own
    // stones and one empty cell: the only stones with a five point on the line.
    uint32_t fourStones[2][LINE_RECORDS];
    // Empty cells where an own stone completes such a window.
    uint32_t fourMakers[2][LINE_RECORDS];
    // Empty cells where an own stone makes an open four.
    uint32_t openFourMakers[2][LINE_RECORDS];
    // Per side, the lines on which each of the three masks above is not empty.
    uint64_t fourStoneLines[2][2];
    uint64_t fourMakerLines[2][2];
    uint64_t openFourMakerLines[2][2];
    // Per side: only exactly five wins.
    bool strict[2];
};

// A cache of the threat search's entry calls (threat/vcf_root.cpp): the last
// root position, whose line board and masks are brought up to date cell by
// cell for the next root instead of built afresh. side 0 marks it empty
// (clearSearchCaches).
struct VcfRootCopy {
    int side = 0; // 0: nothing built yet
    int exactFiveRule = 0;
    int renjuRule = 0;
    int board[MAX_SIDE][MAX_SIDE];
    LineBoard lines; // the cells buildLineBoard writes for this side
    VcfLineMasks masks;
};

// The memo of the threat search: move-set key -> value, with the behaviour of
// a hash map that only ever inserts (find, insert if absent, size, clear), but
// without a heap allocation per entry. Keys live in one flat arena of units,
// entries in one array, both reached by index; buckets are chains through the
// entries, and the bucket array doubles once the entries outnumber it (a load
// factor of 1). Every entry call of the search empties the memo, so emptying
// is a count reset plus a new generation: a bucket head stamped with an older
// generation reads as empty, and no array is swept. The arrays only ever grow,
// by doubling, when one search needs more than any before it; after the first
// few searches nothing is allocated at all. The caller hashes the keys (the
// threat search's memoHash); equal keys must be given equal hashes.
class VcfMemo {
  public:
    static constexpr uint32_t NONE = UINT32_MAX;

    // The entry and unit arrays are left uninitialised: a page of them costs
    // resident memory only once a search has written to it.
    VcfMemo()
        : entries(new Entry[START_ENTRIES]), units(new char16_t[START_UNITS]),
          entryCapacity(START_ENTRIES), unitCapacity(START_UNITS) {
        heads.resize(START_BUCKETS * 2);
        clear();
    }

    std::size_t size() const { return count; }
    std::size_t bucketCount() const { return std::size_t(1) << bucketBits; }

    // Empties the memo and goes back to a small bucket array, so that the
    // short searches most entry calls are touch little memory.
    void clear() {
        count = 0;
        unitCount = 0;
        bucketBits = START_BUCKET_BITS;
        nextGeneration();
    }

    // The index of key's entry, or NONE.
    uint32_t find(const std::u16string& key, uint64_t hash) const {
        return findHashed(key, hash, bucketOf(hash));
    }

    // The index of key's entry, made with value 0 if absent (inserted tells).
    // The index stays valid until clear; a reference into the memo does not
    // (a later insert may grow the arrays).
    uint32_t insert(const std::u16string& key, uint64_t hash, bool& inserted) {
        const uint32_t found = findHashed(key, hash, bucketOf(hash));
        inserted = found == NONE;
        return inserted ? append(key, hash) : found;
    }

    int32_t& value(uint32_t index) { return entries[index].value; }
    int32_t value(uint32_t index) const { return entries[index].value; }
    // Entries are indexed 0 .. size() - 1 in insertion order.
    std::u16string_view key(uint32_t index) const {
        const Entry& e = entries[index];
        return {units.get() + e.keyOffset, e.keyLength};
    }

  private:
    struct Entry {
        uint64_t hash; // the key's hash: most mismatches end here
        uint32_t keyOffset;
        uint32_t keyLength;
        uint32_t next; // the next entry of the bucket, or NONE
        int32_t value;
    };

    static constexpr uint32_t START_BUCKET_BITS = 10;
    static constexpr std::size_t START_BUCKETS = std::size_t(1) << START_BUCKET_BITS;
    static constexpr std::size_t START_ENTRIES = 1 << 16;
    static constexpr std::size_t START_UNITS = 1 << 20;

    // The threat search's hash multiplies by the key length, which is mostly
    // even, so its low bits are poor: the bucket comes from the top bits of a
    // Fibonacci product.
    uint32_t bucketOf(uint64_t hash) const {
        return uint32_t((hash * 0x9E3779B97F4A7C15ull) >> (64 - bucketBits));
    }

    // heads holds (generation, first entry) pairs.
    uint32_t headOf(uint32_t bucket) const {
        return heads[2 * bucket] == generation ? heads[2 * bucket + 1] : NONE;
    }
    void setHead(uint32_t bucket, uint32_t index) {
        heads[2 * bucket] = generation;
        heads[2 * bucket + 1] = index;
    }

    uint32_t findHashed(const std::u16string& key, uint64_t hash, uint32_t bucket) const {
        for (uint32_t i = headOf(bucket); i != NONE; i = entries[i].next) {
            const Entry& e = entries[i];
            if (e.hash == hash && e.keyLength == key.size() &&
                std::memcmp(units.get() + e.keyOffset, key.data(), key.size() * sizeof(char16_t)) ==
                    0)
                return i;
        }
        return NONE;
    }

    uint32_t append(const std::u16string& key, uint64_t hash) {
        if (count == entryCapacity) grow(entries, entryCapacity, count);
        while (unitCount + key.size() > unitCapacity) grow(units, unitCapacity, unitCount);
        const uint32_t index = count++;
        Entry& e = entries[index];
        e.keyOffset = unitCount;
        e.keyLength = uint32_t(key.size());
        e.hash = hash;
        e.value = 0;
        std::memcpy(units.get() + unitCount, key.data(), key.size() * sizeof(char16_t));
        unitCount += uint32_t(key.size());
        if (count > bucketCount())
            growBuckets();
        else
            link(index, bucketOf(hash));
        return index;
    }

    void link(uint32_t index, uint32_t bucket) {
        entries[index].next = headOf(bucket);
        setHead(bucket, index);
    }

    // Doubles the bucket array and relinks every entry (the new one included).
    // The bucket chains keep no order anybody reads, so any relinking will do.
    void growBuckets() {
        ++bucketBits;
        if (heads.size() < 2 * bucketCount()) heads.resize(2 * bucketCount());
        nextGeneration();
        for (uint32_t i = 0; i < count; ++i) link(i, bucketOf(entries[i].hash));
    }

    // Doubles an array, keeping its first used elements.
    template <typename T>
    static void grow(std::unique_ptr<T[]>& array, std::size_t& capacity, std::size_t used) {
        std::unique_ptr<T[]> larger(new T[2 * capacity]);
        std::copy(array.get(), array.get() + used, larger.get());
        array = std::move(larger);
        capacity *= 2;
    }

    void nextGeneration() {
        if (++generation != 0) return;
        // Every 2^32 generations the stamps would repeat: start afresh.
        std::fill(heads.begin(), heads.end(), 0u);
        generation = 1;
    }

    std::unique_ptr<Entry[]> entries;
    std::unique_ptr<char16_t[]> units;
    std::size_t entryCapacity;
    std::size_t unitCapacity;
    // Stamped, so never left uninitialised: a stray stamp could match.
    std::vector<uint32_t> heads;
    uint32_t count = 0;
    uint32_t unitCount = 0;
    uint32_t bucketBits = START_BUCKET_BITS;
    uint32_t generation = 0;
};

} // namespace kestrelon
