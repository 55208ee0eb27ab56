// What the AVX2 span kernels share: eight lanes of a plane along a row, the depth test of eight pixels and
// the packing of eight colours. Included only by files whose functions are compiled for AVX2 and FMA.
#pragma once

#include "d3d/ref/SpanKernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FELVARO_HAVE_AVX2_SPANS 1
#include <immintrin.h>
#endif

#if FELVARO_HAVE_AVX2_SPANS

#define FELVARO_AVX2 __attribute__((target("avx2,fma")))

namespace felvaro::ref::avx2 {

template <DWORD Func> FELVARO_AVX2 inline __m256i DepthPassMask(__m256i incoming, __m256i stored) {
    const __m256i all = _mm256_set1_epi32(-1);
    switch (Func) {
    case D3DCMP_NEVER:
        return _mm256_setzero_si256();
    case D3DCMP_LESS:
        return _mm256_cmpgt_epi32(stored, incoming);
    case D3DCMP_EQUAL:
        return _mm256_cmpeq_epi32(incoming, stored);
    case D3DCMP_LESSEQUAL:
        return _mm256_xor_si256(_mm256_cmpgt_epi32(incoming, stored), all);
    case D3DCMP_GREATER:
        return _mm256_cmpgt_epi32(incoming, stored);
    case D3DCMP_NOTEQUAL:
        return _mm256_xor_si256(_mm256_cmpeq_epi32(incoming, stored), all);
    case D3DCMP_GREATEREQUAL:
        return _mm256_xor_si256(_mm256_cmpgt_epi32(stored, incoming), all);
    default: // D3DCMP_ALWAYS
        return all;
    }
}

// Clamps to [0, 1] (NaN becomes 0: max takes its second operand then) and scales to 0 .. scale, rounded.
FELVARO_AVX2 inline __m256i ToFixed(__m256 value, float scale) {
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(value, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return _mm256_cvttps_epi32(_mm256_fmadd_ps(clamped, _mm256_set1_ps(scale), _mm256_set1_ps(0.5f)));
}

FELVARO_AVX2 inline __m256i PackColors(__m256 red, __m256 green, __m256 blue) {
    const __m256i r = _mm256_slli_epi32(ToFixed(red, FullChannelLevel), 16);
    const __m256i g = _mm256_slli_epi32(ToFixed(green, FullChannelLevel), 8);
    const __m256i b = ToFixed(blue, FullChannelLevel);
    return _mm256_or_si256(_mm256_or_si256(r, g),
                           _mm256_or_si256(b, _mm256_set1_epi32(static_cast<int>(OpaqueBits))));
}

// The movemask of eight lanes that all passed the depth test.
constexpr int AllLanesPass = 0xFF;

// The permute4x64 control that brings 64-bit quads 0 and 2 (the first of each 128-bit half) together into
// the low half.
constexpr int FirstQuadOfEachHalf = _MM_SHUFFLE(0, 0, 2, 0);

// Eight consecutive values of a plane along a row, and the step to the next eight.
struct PlaneLanes {
    __m256 Values;
    __m256 Step;
};

FELVARO_AVX2 inline PlaneLanes StartLanes(const AttributePlane& plane, float dx, float dy) {
    const __m256 lanes = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    return {_mm256_fmadd_ps(lanes, _mm256_set1_ps(plane.Dx), _mm256_set1_ps(PlaneAt(plane, dx, dy))),
            _mm256_set1_ps(plane.Dx * 8.0f)};
}

FELVARO_AVX2 inline void Advance(PlaneLanes* lanes) {
    lanes->Values = _mm256_add_ps(lanes->Values, lanes->Step);
}

FELVARO_AVX2 inline float FirstLane(const PlaneLanes& lanes) {
    return _mm256_cvtss_f32(lanes.Values);
}

// Depth-tests the eight pixels whose stored depths are at depthRow (those of lanes set in lanes only),
// writes the depths that pass, and answers which passed (the lanes when there is no test).
template <DWORD Func, bool Write>
FELVARO_AVX2 inline __m256i TestDepthsAt(WORD* depthRow, const PlaneLanes& depth, __m256i lanes) {
    if constexpr (Func == DepthNone) {
        return lanes;
    } else {
        const __m256i code = ToFixed(depth.Values, FarthestDepthCode);
        const __m256i stored =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(depthRow)));
        const __m256i pass = _mm256_and_si256(DepthPassMask<Func>(code, stored), lanes);
        if constexpr (Write) {
            const __m256i merged = _mm256_blendv_epi8(stored, code, pass);
            // Pack to 16 bits per lane half, then bring the two halves' results together.
            const __m256i packed =
                _mm256_permute4x64_epi64(_mm256_packus_epi32(merged, merged), FirstQuadOfEachHalf);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(depthRow), _mm256_castsi256_si128(packed));
        }
        return pass;
    }
}

// Depth-tests eight pixels from x on, writes the depths that pass, and answers which passed (all lanes
// when there is no test).
template <DWORD Func, bool Write>
FELVARO_AVX2 inline __m256i TestEightDepths(const SpanStart& start, int x, const PlaneLanes& depth) {
    return TestDepthsAt<Func, Write>(Func == DepthNone ? nullptr : start.DepthRow + x, depth,
                                     _mm256_set1_epi32(-1));
}

} // namespace felvaro::ref::avx2

#endif
