// The span loop eight pixels at a time with AVX2 and FMA. Compiled for those instructions function by
// function, so the library still runs (on the scalar spans) where they are missing.
#include "d3d/ref/SpanKernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FELVARO_HAVE_AVX2_SPANS 1
#include <immintrin.h>
#endif

namespace felvaro::ref {

#if FELVARO_HAVE_AVX2_SPANS

#define FELVARO_AVX2 __attribute__((target("avx2,fma")))

namespace {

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

// The planes a span steps along, eight pixels at a time (1/w and the colours in the interpolated colour
// mode only). A member for each plane, not an array, so that the compiler keeps them all in registers.
struct SpanLanes {
    PlaneLanes Depth{};
    PlaneLanes InvW{};
    PlaneLanes Red{};
    PlaneLanes Green{};
    PlaneLanes Blue{};
};

template <PixelColorMode Mode>
FELVARO_AVX2 inline SpanLanes StartSpanLanes(const TriangleSetup& setup, const SpanStart& start) {
    SpanLanes lanes;
    lanes.Depth = StartLanes(setup.Depth, start.Dx, start.Dy);
    if constexpr (Mode == PixelColorMode::Interpolated) {
        lanes.InvW = StartLanes(setup.InvW, start.Dx, start.Dy);
        lanes.Red = StartLanes(setup.Diffuse[0], start.Dx, start.Dy);
        lanes.Green = StartLanes(setup.Diffuse[1], start.Dx, start.Dy);
        lanes.Blue = StartLanes(setup.Diffuse[2], start.Dx, start.Dy);
    }
    return lanes;
}

template <PixelColorMode Mode> FELVARO_AVX2 inline void AdvanceSpanLanes(SpanLanes* lanes) {
    Advance(&lanes->Depth);
    if constexpr (Mode == PixelColorMode::Interpolated) {
        Advance(&lanes->InvW);
        Advance(&lanes->Red);
        Advance(&lanes->Green);
        Advance(&lanes->Blue);
    }
}

// Depth-tests eight pixels from x on, writes the depths that pass, and answers which passed (all lanes
// when there is no test).
template <DWORD Func, bool Write>
FELVARO_AVX2 inline __m256i TestEightDepths(const SpanStart& start, int x, const PlaneLanes& depth) {
    if constexpr (Func == DepthNone) {
        return _mm256_set1_epi32(-1);
    } else {
        const __m256i code = ToFixed(depth.Values, FarthestDepthCode);
        const __m256i stored =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(start.DepthRow + x)));
        const __m256i pass = DepthPassMask<Func>(code, stored);
        if constexpr (Write) {
            const __m256i merged = _mm256_blendv_epi8(stored, code, pass);
            // Pack to 16 bits per lane half, then bring the two halves' results together.
            const __m256i packed =
                _mm256_permute4x64_epi64(_mm256_packus_epi32(merged, merged), FirstQuadOfEachHalf);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(start.DepthRow + x), _mm256_castsi256_si128(packed));
        }
        return pass;
    }
}

// Colours the eight pixels from x on whose lanes are set in pass.
template <PixelColorMode Mode>
FELVARO_AVX2 inline void ColorEightPixels(const TriangleSetup& setup, const SpanStart& start, int x,
                                          const SpanLanes& lanes, __m256i pass) {
    const int passBits = _mm256_movemask_ps(_mm256_castsi256_ps(pass));
    if (passBits == 0) {
        return;
    }
    __m256i color;
    if constexpr (Mode == PixelColorMode::Interpolated) {
        const __m256 w = _mm256_div_ps(_mm256_set1_ps(1.0f), lanes.InvW.Values);
        color = PackColors(_mm256_mul_ps(lanes.Red.Values, w), _mm256_mul_ps(lanes.Green.Values, w),
                           _mm256_mul_ps(lanes.Blue.Values, w));
    } else {
        color = _mm256_set1_epi32(static_cast<int>(setup.ConstantColor));
    }
    DWORD* out = start.ColorRow + x;
    if (passBits == AllLanesPass) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), color);
    } else {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out), pass, color);
    }
}

// The pixels from x to the span's end one at a time, continuing from the lanes' first values.
template <DWORD Func, bool Write, PixelColorMode Mode>
FELVARO_AVX2 inline void DrawLastPixels(const RasterSnapshot& snapshot, const TriangleSetup& setup,
                                        const SpanStart& start, int x, int end, const SpanLanes& lanes) {
    PixelValues values;
    values.Depth = FirstLane(lanes.Depth);
    if constexpr (Mode == PixelColorMode::Interpolated) {
        values.InvW = FirstLane(lanes.InvW);
        values.Diffuse[0] = FirstLane(lanes.Red);
        values.Diffuse[1] = FirstLane(lanes.Green);
        values.Diffuse[2] = FirstLane(lanes.Blue);
    }
    for (; x < end; ++x) {
        DrawPixel<Func, Write, Mode>(snapshot, setup, start, x, values);
        values.Depth += setup.Depth.Dx;
        if constexpr (Mode == PixelColorMode::Interpolated) {
            values.InvW += setup.InvW.Dx;
            for (int channel = 0; channel < 3; ++channel) {
                values.Diffuse[channel] += setup.Diffuse[channel].Dx;
            }
        }
    }
}

template <DWORD Func, bool Write, PixelColorMode Mode> struct Avx2Span {
    FELVARO_AVX2 static void Draw(const RasterSnapshot& snapshot, const RenderTarget& target,
                                  const TriangleSetup& setup, const Span& span);
};

template <DWORD Func, bool Write, PixelColorMode Mode>
FELVARO_AVX2 void Avx2Span<Func, Write, Mode>::Draw(const RasterSnapshot& snapshot,
                                                    const RenderTarget& target, const TriangleSetup& setup,
                                                    const Span& span) {
    const SpanStart start = StartSpan(target, setup, span, Func != DepthNone);
    SpanLanes lanes = StartSpanLanes<Mode>(setup, start);
    int x = span.FirstX;
    const int end = span.LastX + 1;
    for (; x + 8 <= end; x += 8) {
        const __m256i pass = TestEightDepths<Func, Write>(start, x, lanes.Depth);
        ColorEightPixels<Mode>(setup, start, x, lanes, pass);
        AdvanceSpanLanes<Mode>(&lanes);
    }
    DrawLastPixels<Func, Write, Mode>(snapshot, setup, start, x, end, lanes);
}

} // namespace

bool ProcessorRunsAvx2Spans() {
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return available;
}

SpanFunction ChooseAvx2SpanFunction(const RasterSnapshot& snapshot) {
    if (!ProcessorRunsAvx2Spans()) {
        return nullptr;
    }
    const DWORD func = SpanDepthFunc(snapshot);
    switch (snapshot.ColorMode) {
    case PixelColorMode::Constant:
        return ChooseDepthVariant<Avx2Span, PixelColorMode::Constant>(func, snapshot.DepthWrite);
    case PixelColorMode::Interpolated:
        return ChooseDepthVariant<Avx2Span, PixelColorMode::Interpolated>(func, snapshot.DepthWrite);
    default:
        return nullptr;
    }
}

#else

bool ProcessorRunsAvx2Spans() {
    return false;
}

SpanFunction ChooseAvx2SpanFunction(const RasterSnapshot& /*snapshot*/) {
    return nullptr;
}

#endif

} // namespace felvaro::ref
