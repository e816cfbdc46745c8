// Plain data of the threat-sequence search: its move string and memo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace kestrelon {

// Hash of a memo key: h = h * 5 + unit over the units (wrapping in 32 bits),
// times the key length.
inline uint64_t memoHash(const std::u16string& key) {
    uint32_t h = 0;
    for (char16_t unit : key) h = h * 5u + uint32_t(unit);
    return uint64_t(key.size()) * uint64_t(h);
}

struct MemoHasher {
    std::size_t operator()(const std::u16string& key) const noexcept {
        return std::size_t(memoHash(key));
    }
};

using VcfMemo = std::unordered_map<std::u16string, int32_t, MemoHasher>;

} // namespace kestrelon
