// The span loop eight pixels at a time with AVX2 and FMA. Compiled for those instructions function by
// function, so the library still runs (on the scalar spans) where they are missing.
#include "d3d/ref/Avx2Lanes.h"

namespace felvaro::ref {

#if FELVARO_HAVE_AVX2_SPANS

namespace {

using namespace avx2;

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
