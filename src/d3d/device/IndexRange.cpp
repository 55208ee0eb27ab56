/*
 * Finds the smallest and largest index in a run of 16- or 32-bit indices, and tests such a range
 * against a draw's vertices. ScanIndexRange picks the AVX2 scan when the processor supports it and
 * the scalar scan otherwise; the AVX2 scan itself ends in the scalar one for its leftover indices.
 * An empty range, with Smallest above Largest, is the starting value throughout, so zero indices
 * need no special case.
 */
#include "d3d/device/IndexRange.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FELVARO_HAVE_AVX2_INDEX_SCAN 1
#include <immintrin.h>
#endif

namespace felvaro::device {

namespace {

template <typename Index> UINT ReadIndexAt(const BYTE* indices, size_t position) {
    Index index;
    // The copy avoids a misaligned read, as the indices may start at any byte.
    std::memcpy(&index, indices + position * sizeof(Index), sizeof index);
    return index;
}

// The range passed in is widened rather than replaced, which lets a caller continue a scan begun
// elsewhere.
template <typename Index>
IndexRange ScanScalar(const BYTE* indices, size_t first, size_t count, IndexRange range) {
    for (size_t position = first; position < count; ++position) {
        const UINT index = ReadIndexAt<Index>(indices, position);
        range.Smallest = std::min(range.Smallest, index);
        range.Largest = std::max(range.Largest, index);
    }
    return range;
}

#if FELVARO_HAVE_AVX2_INDEX_SCAN

// Lets these functions use AVX2 instructions even when the rest of the program is built without
// them, so they may run only after HasAvx2 has returned true.
#define FELVARO_AVX2 __attribute__((target("avx2")))

// The lanes' minimum and maximum of 16-bit (Width 2) or 32-bit (Width 4) unsigned values.
template <UINT Width> FELVARO_AVX2 inline __m256i LaneMin(__m256i a, __m256i b) {
    return Width == 2 ? _mm256_min_epu16(a, b) : _mm256_min_epu32(a, b);
}
template <UINT Width> FELVARO_AVX2 inline __m256i LaneMax(__m256i a, __m256i b) {
    return Width == 2 ? _mm256_max_epu16(a, b) : _mm256_max_epu32(a, b);
}

template <typename Index> FELVARO_AVX2 IndexRange ScanAvx2(const BYTE* indices, size_t count) {
    constexpr UINT width = sizeof(Index);
    constexpr size_t lanes = 32 / width;
    IndexRange range;
    size_t position = 0;
    if (count >= lanes) {
        // All bits set is the largest unsigned value in 16-bit and 32-bit lanes alike, so the
        // first block always replaces it.
        __m256i smallest = _mm256_set1_epi32(-1);
        __m256i largest = _mm256_setzero_si256();
        // With 37 16-bit indices there are 16 lanes: two blocks cover positions 0 to 31, and the
        // scalar scan below takes 32 to 36.
        for (; position + lanes <= count; position += lanes) {
            const __m256i values =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices + position * width));
            smallest = LaneMin<width>(smallest, values);
            largest = LaneMax<width>(largest, values);
        }
        alignas(32) Index lowLanes[lanes];
        alignas(32) Index highLanes[lanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lowLanes), smallest);
        _mm256_store_si256(reinterpret_cast<__m256i*>(highLanes), largest);
        range.Smallest = *std::min_element(lowLanes, lowLanes + lanes);
        range.Largest = *std::max_element(highLanes, highLanes + lanes);
    }
    return ScanScalar<Index>(indices, position, count, range);
}

bool HasAvx2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

#endif

} // namespace

// The sum is taken in 64 bits because first + count can pass 32 bits: 0xFFFFFFF0 + 0x20 would wrap
// to 0x10 and reject valid indices. An empty range counts as inside, except when first and count
// are both zero.
bool IndexRange::IsInside(UINT first, UINT count) const {
    return Smallest >= first &&
           static_cast<std::uint64_t>(Largest) < static_cast<std::uint64_t>(first) + count;
}

IndexRange ScanIndexRangeScalar(const BYTE* indices, UINT indexSize, UINT count) {
    return indexSize == 2 ? ScanScalar<WORD>(indices, 0, count, {})
                          : ScanScalar<DWORD>(indices, 0, count, {});
}

IndexRange ScanIndexRange(const BYTE* indices, UINT indexSize, UINT count) {
#if FELVARO_HAVE_AVX2_INDEX_SCAN
    if (HasAvx2()) {
        return indexSize == 2 ? ScanAvx2<WORD>(indices, count) : ScanAvx2<DWORD>(indices, count);
    }
#endif
    return ScanIndexRangeScalar(indices, indexSize, count);
}

// An empty range leaves the other one unchanged, since its Smallest is the maximum UINT and its
// Largest is zero.
IndexRange MergeIndexRanges(const IndexRange& a, const IndexRange& b) {
    return {std::min(a.Smallest, b.Smallest), std::max(a.Largest, b.Largest)};
}

} // namespace felvaro::device
