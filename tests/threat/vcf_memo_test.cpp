// The threat search's memo against an ordered map: the same keys and values
// through growth of every array, emptying and reuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/vcf_state.h"
#include "threat/vcf.h"

namespace kestrelon {
namespace {

// Keys shaped like the search's (short, even lengths, units below 400) with
// now and then a long one, so that the unit arena grows unevenly.
std::u16string randomKey(std::mt19937& rng) {
    const std::size_t length = rng() % 16 == 0 ? 40 + rng() % 60 : 2 * (rng() % 6);
    std::u16string key(length, u'\0');
    for (char16_t& unit : key) unit = char16_t(rng() % 400);
    return key;
}

// The smallest power of two from the starting 1024 up that is at least size.
std::size_t expectedBuckets(std::size_t size) {
    std::size_t buckets = 1024;
    while (buckets < size) buckets *= 2;
    return buckets;
}

void expectSame(const VcfMemo& memo, const std::map<std::u16string, int32_t>& plain) {
    ASSERT_EQ(memo.size(), plain.size());
    for (const auto& [key, value] : plain) {
        const uint32_t slot = memo.find(key, memoHash(key));
        ASSERT_NE(slot, VcfMemo::NONE);
        ASSERT_EQ(memo.key(slot), key);
        ASSERT_EQ(memo.value(slot), value);
    }
}

TEST(VcfMemo, AgreesWithAnOrderedMapThroughGrowthAndEmptying) {
    std::mt19937 rng(4242);
    VcfMemo memo;
    // Rounds small and large: the last ones outgrow the starting entries
    // (65536) and units (2^20), and the small ones after them reuse the space.
    for (const int inserts : {10, 3000, 150000, 50, 200000, 7}) {
        memo.clear();
        std::map<std::u16string, int32_t> plain;
        std::vector<std::pair<uint32_t, std::u16string>> slots;
        for (int i = 0; i < inserts; ++i) {
            const std::u16string key = randomKey(rng);
            bool inserted = false;
            const uint32_t slot = memo.insert(key, memoHash(key), inserted);
            const bool fresh = plain.find(key) == plain.end();
            ASSERT_EQ(inserted, fresh);
            if (fresh) {
                ASSERT_EQ(memo.value(slot), 0);
                slots.emplace_back(slot, key);
            }
            // Values written through an index survive later inserts.
            const int32_t value = int32_t(rng());
            memo.value(slot) = value;
            plain[key] = value;
            ASSERT_EQ(memo.bucketCount(), expectedBuckets(memo.size()));
        }
        expectSame(memo, plain);
        for (const auto& [slot, key] : slots) ASSERT_EQ(memo.key(slot), key);
        EXPECT_EQ(memo.find(std::u16string(120, u'\x7'), memoHash(std::u16string(120, u'\x7'))),
                  VcfMemo::NONE);
    }
    memo.clear();
    EXPECT_EQ(memo.size(), 0u);
    EXPECT_EQ(memo.bucketCount(), 1024u);
    EXPECT_EQ(memo.find(u"", memoHash(u"")), VcfMemo::NONE);
}

// Keys equal in hash, length and all but content still stay apart.
TEST(VcfMemo, KeysWithTheSameHashStayApart) {
    VcfMemo memo;
    const std::u16string a = {1, 0};
    const std::u16string b = {0, 5}; // 1 * 5 + 0 == 0 * 5 + 5
    ASSERT_EQ(memoHash(a), memoHash(b));
    bool inserted = false;
    memo.value(memo.insert(a, memoHash(a), inserted)) = 11;
    ASSERT_TRUE(inserted);
    memo.value(memo.insert(b, memoHash(b), inserted)) = 22;
    ASSERT_TRUE(inserted);
    EXPECT_EQ(memo.value(memo.find(a, memoHash(a))), 11);
    EXPECT_EQ(memo.value(memo.find(b, memoHash(b))), 22);
    EXPECT_EQ(memo.size(), 2u);
}

} // namespace
} // namespace kestrelon
