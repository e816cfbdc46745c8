// Vector helpers: four 32-bit lanes at a time, and the few narrowing steps the
// board scans use. This is the only file that names processor intrinsics.
//
// Three forms, each giving the same results for every input:
//   - SSE2 (every x86-64): GCC vector lanes, with movemask and the saturating
//     packs for the bit masks;
//   - other processors (ARM64): the same GCC vector lanes, which the compiler
//     maps to the processor's own vectors, and plain loops for the masks;
//   - plain (KESTRELON_NO_SIMD, the CMake option KESTRELON_VECTOR=OFF): an
//     ordinary array of four ints, so that the scalar forms are built and
//     tested on x86-64 too.
#pragma once

#include <cstdint>
#include <cstring>

#if !defined(KESTRELON_NO_SIMD) && defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrelon {

#if defined(KESTRELON_NO_SIMD)

// Four lanes; a comparison gives -1 (all ones) for true and 0 for false, as
// the vector forms do.
struct Int4 {
    int32_t lane[4];

    constexpr int32_t& operator[](int i) { return lane[i]; }
    constexpr int32_t operator[](int i) const { return lane[i]; }
};

namespace simd_detail {
template <typename Op>
constexpr Int4 eachLane(Int4 a, Int4 b, Op op) {
    return Int4{{op(a[0], b[0]), op(a[1], b[1]), op(a[2], b[2]), op(a[3], b[3])}};
}
} // namespace simd_detail

constexpr Int4 operator&(Int4 a, Int4 b) {
    return simd_detail::eachLane(a, b, [](int32_t p, int32_t q) { return p & q; });
}
constexpr Int4 operator|(Int4 a, Int4 b) {
    return simd_detail::eachLane(a, b, [](int32_t p, int32_t q) { return p | q; });
}
constexpr Int4 operator==(Int4 a, Int4 b) {
    return simd_detail::eachLane(a, b, [](int32_t p, int32_t q) { return p == q ? -1 : 0; });
}
constexpr Int4 operator>(Int4 a, Int4 b) {
    return simd_detail::eachLane(a, b, [](int32_t p, int32_t q) { return p > q ? -1 : 0; });
}
constexpr Int4 operator~(Int4 a) {
    return Int4{{~a[0], ~a[1], ~a[2], ~a[3]}};
}
constexpr bool VECTOR_LANES = false;

#else

using Int4 = int32_t __attribute__((vector_size(16)));
constexpr bool VECTOR_LANES = true;

#endif

constexpr Int4 makeInt4(int32_t a, int32_t b, int32_t c, int32_t d) {
#if defined(KESTRELON_NO_SIMD)
    return Int4{{a, b, c, d}};
#else
    return Int4{a, b, c, d};
#endif
}

constexpr Int4 splatInt4(int32_t v) {
    return makeInt4(v, v, v, v);
}

// Four ints from any address (no alignment needed).
inline Int4 loadInt4(const void* p) {
    Int4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeInt4(void* p, Int4 v) {
    std::memcpy(p, &v, sizeof v);
}

// The greater of each pair of lanes.
inline Int4 maxInt4(Int4 a, Int4 b) {
    const Int4 above = a > b;
    return (above & a) | (~above & b);
}

// Bit i set where lane i has its sign bit set (a comparison's true lanes).
inline uint32_t laneMask(Int4 lanes) {
#if !defined(KESTRELON_NO_SIMD) && defined(__SSE2__)
    return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(__m128i(lanes))));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= uint32_t(lanes[i] < 0) << i;
    return bits;
#endif
}

// Bit i set where a[i] == b[i], for the first 16 ints.
inline uint32_t equalBits16(const int32_t* a, const int32_t* b) {
#if !defined(KESTRELON_NO_SIMD) && defined(__SSE2__)
    const auto same = [&](int i) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    };
    // Lane results are -1 or 0, which the saturating packs keep: sixteen of
    // them narrowed to bytes give one movemask.
    return uint32_t(_mm_movemask_epi8(
        _mm_packs_epi16(_mm_packs_epi32(same(0), same(4)), _mm_packs_epi32(same(8), same(12)))));
#else
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= uint32_t(a[i] == b[i]) << i;
    return bits;
#endif
}

// Bit i set where a[i] == b[i], for the first 4 ints.
inline uint32_t equalBits4(const int32_t* a, const int32_t* b) {
    return laneMask(loadInt4(a) == loadInt4(b));
}

// The cells holding 1 and the cells below 0, as bit i for cell i.
struct SignedCells {
    uint32_t ones;
    uint32_t negatives;
};

// For the first 16 ints.
inline SignedCells signedCells16(const int32_t* cells) {
#if !defined(KESTRELON_NO_SIMD) && defined(__SSE2__)
    const auto load = [cells](int i) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i));
    };
    // The saturating packs keep 1 as 1 (anything larger becomes at least 2)
    // and keep every sign.
    const __m128i bytes =
        _mm_packs_epi16(_mm_packs_epi32(load(0), load(4)), _mm_packs_epi32(load(8), load(12)));
    return {uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(1)))),
            uint32_t(_mm_movemask_epi8(bytes))};
#else
    SignedCells r{0, 0};
    for (int i = 0; i < 16; ++i) {
        r.ones |= uint32_t(cells[i] == 1) << i;
        r.negatives |= uint32_t(cells[i] < 0) << i;
    }
    return r;
#endif
}

// For the first 4 ints.
inline SignedCells signedCells4(const int32_t* cells) {
    const Int4 lanes = loadInt4(cells);
    return {laneMask(lanes == splatInt4(1)), laneMask(lanes)};
}

} // namespace kestrelon
