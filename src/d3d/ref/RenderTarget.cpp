#include "d3d/ref/RenderTarget.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FELVARO_HAVE_VECTOR_FILL 1
#include <immintrin.h>
#endif

namespace felvaro::ref {

namespace {

#if FELVARO_HAVE_VECTOR_FILL

// Stores of 32 bytes at a time: clears are a large part of a frame's cost.
__attribute__((target("avx2"))) void Fill32Avx2(DWORD* out, size_t count, DWORD value) {
    const __m256i lanes = _mm256_set1_epi32(static_cast<int>(value));
    size_t index = 0;
    for (; index + 8 <= count; index += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + index), lanes);
    }
    for (; index < count; ++index) {
        out[index] = value;
    }
}

// SSE2 is part of every x86-64 processor.
void Fill32Sse2(DWORD* out, size_t count, DWORD value) {
    const __m128i lanes = _mm_set1_epi32(static_cast<int>(value));
    size_t index = 0;
    for (; index + 4 <= count; index += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + index), lanes);
    }
    for (; index < count; ++index) {
        out[index] = value;
    }
}

void Fill32(DWORD* out, size_t count, DWORD value) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        Fill32Avx2(out, count, value);
    } else {
        Fill32Sse2(out, count, value);
    }
}

#else

void Fill32(DWORD* out, size_t count, DWORD value) {
    std::fill(out, out + count, value);
}

#endif

// 16-bit fills: memset when both bytes are the same (the usual clears to 1.0 and 0.0), else as pairs of
// codes in 32-bit stores around an unaligned head and tail.
void Fill16(WORD* out, size_t count, WORD value) {
    if ((value & 0xff) == (value >> 8)) {
        std::memset(out, value & 0xff, count * sizeof(WORD));
        return;
    }
    if (count > 0 && (reinterpret_cast<UINT_PTR>(out) & 3) != 0) {
        *out++ = value;
        --count;
    }
    const size_t pairs = count / 2;
    Fill32(reinterpret_cast<DWORD*>(out), pairs, static_cast<DWORD>(value) * 0x10001u);
    if (count % 2 != 0) {
        out[count - 1] = value;
    }
}

// Whole rows of a buffer without padding are one run.
template <typename Element, typename FillRun>
void FillRect(Element* buffer, UINT pitch, const RECT& rect, FillRun fillRun) {
    const size_t width = static_cast<size_t>(rect.right - rect.left);
    if (width == 0 || rect.bottom <= rect.top) {
        return;
    }
    if (rect.left == 0 && width == pitch) {
        fillRun(buffer + static_cast<size_t>(rect.top) * pitch,
                width * static_cast<size_t>(rect.bottom - rect.top));
        return;
    }
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        fillRun(buffer + static_cast<size_t>(y) * pitch + rect.left, width);
    }
}

} // namespace

void FillColor(const RenderTarget& target, const RECT& rect, DWORD color) {
    const DWORD value = color | OpaqueBits;
    FillRect(target.Color, target.ColorPitch, rect,
             [value](DWORD* run, size_t count) { Fill32(run, count, value); });
}

void FillDepth(const RenderTarget& target, const RECT& rect, float depth) {
    const WORD value = QuantizeDepth(depth);
    FillRect(target.Depth, target.DepthPitch, rect,
             [value](WORD* run, size_t count) { Fill16(run, count, value); });
}

} // namespace felvaro::ref
