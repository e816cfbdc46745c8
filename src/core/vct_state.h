// Plain data of the threat search by threes (threat/vct.cpp): its memo.
#pragma once

#include <cstdint>

namespace kestrelon {

// A position the search has settled, for the count of threes it had left:
// a win holds with more threes too, a proven absence with fewer.
struct VctMemoEntry {
    uint64_t key = 0;
    uint32_t generation = 0; // the entry call that wrote it; 0 never matches
    int8_t threes = 0;
    int8_t won = 0;
    int16_t move = -1; // an attacker node's winning move, else -1
};

// Direct-mapped by the position key; every entry call starts a new
// generation, so nothing is ever swept.
constexpr int VCT_MEMO_BITS = 14;

struct VctMemo {
    VctMemoEntry entries[1 << VCT_MEMO_BITS];
    uint32_t generation = 0;
    int64_t lastNodes = 0; // positions the last entry call analysed
};

} // namespace kestrelon
