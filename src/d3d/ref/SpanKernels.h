// The span kernels, the inner loop of rasterisation: one span of covered pixels on one row, depth-tested
// and coloured. Their interface and the pieces they share; two kernels with the same results up to
// rounding implement it, portable scalar code (ScalarSpans.cpp) and AVX2 code (Avx2Spans.cpp).
#pragma once

#include "d3d/ref/PixelColor.h"
#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/RenderTarget.h"
#include "d3d/ref/TriangleSetup.h"

#include <cstddef>

namespace felvaro::ref {

using namespace felvaro::device;

struct Span {
    int Y = 0;
    int FirstX = 0;
    int LastX = -1; // inclusive
};

using SpanFunction = void (*)(const RasterSnapshot& snapshot, const RenderTarget& target,
                              const TriangleSetup& setup, const Span& span);

// The span function for the snapshot's depth test and colour mode.
SpanFunction ChooseScalarSpanFunction(const RasterSnapshot& snapshot);

// The AVX2 span function for the snapshot, or null when the processor lacks AVX2 and FMA or the colour
// mode has no vector version (the combined stage colour).
SpanFunction ChooseAvx2SpanFunction(const RasterSnapshot& snapshot);

// The span function of staged drawing (the stage combiners, with textures) for the snapshot's depth test.
SpanFunction ChooseStagedSpanFunction(const RasterSnapshot& snapshot);

// The eight-wide staged span function, or null when the processor lacks AVX2 and FMA or the snapshot's
// stages are not of the kind it draws (snapshot.Stages->Vector.Usable).
SpanFunction ChooseAvx2StagedSpanFunction(const RasterSnapshot& snapshot);

// Whether the processor has what the AVX2 kernel needs (AVX2 and FMA).
bool ProcessorRunsAvx2Spans();

// Depth tests by D3DCMP_* function; DepthNone (not a D3DCMP_* value) is "no test, no write".
inline constexpr DWORD DepthNone = 0;

// The attribute plane's value at (x, y) given as offsets from the setup's origin.
inline float PlaneAt(const AttributePlane& plane, float dx, float dy) {
    return plane.Origin + plane.Dx * dx + plane.Dy * dy;
}

// Where a span starts: its rows in the target and its first pixel as offsets from the setup's origin.
struct SpanStart {
    DWORD* ColorRow = nullptr;
    WORD* DepthRow = nullptr; // null for a span without a depth test (the target may have no depth)
    float Dx = 0.0f;
    float Dy = 0.0f;
};

inline SpanStart StartSpan(const RenderTarget& target, const TriangleSetup& setup, const Span& span,
                           bool depthTested) {
    SpanStart start;
    start.ColorRow = target.Color + static_cast<size_t>(span.Y) * target.ColorPitch;
    if (depthTested) {
        start.DepthRow = target.Depth + static_cast<size_t>(span.Y) * target.DepthPitch;
    }
    start.Dx = static_cast<float>(span.FirstX) - setup.OriginX;
    start.Dy = static_cast<float>(span.Y) - setup.OriginY;
    return start;
}

// The values of the attribute planes at one pixel: depth, 1/w and the colour channels divided by w.
struct PixelValues {
    float Depth = 0.0f;
    float InvW = 0.0f;
    float Diffuse[3] = {};
    float Specular[3] = {}; // the combined colour mode only
};

// Depth-tests pixel x of a span, writes its depth and colours it: each pixel of the scalar kernel, and
// those past the AVX2 kernel's last run of eight.
template <DWORD Func, bool Write, PixelColorMode Mode>
inline void DrawPixel(const RasterSnapshot& snapshot, const TriangleSetup& setup, const SpanStart& start,
                      int x, const PixelValues& values) {
    if constexpr (Func != DepthNone) {
        const WORD depth = QuantizeDepth(values.Depth);
        if (!PassesDepth(Func, depth, start.DepthRow[x])) {
            return;
        }
        if constexpr (Write) {
            start.DepthRow[x] = depth;
        }
    }
    if constexpr (Mode == PixelColorMode::Constant) {
        start.ColorRow[x] = setup.ConstantColor;
    } else {
        const float w = 1.0f / values.InvW;
        const Color4 diffuse = {values.Diffuse[0] * w, values.Diffuse[1] * w, values.Diffuse[2] * w, 1.0f};
        if constexpr (Mode == PixelColorMode::Interpolated) {
            start.ColorRow[x] = PackColor(diffuse);
        } else {
            const Color4 specular = {values.Specular[0] * w, values.Specular[1] * w, values.Specular[2] * w,
                                     1.0f};
            start.ColorRow[x] =
                PackColor(CombinePixelColor(snapshot.Recipe, snapshot.AddSpecular, diffuse, specular));
        }
    }
}

// A span implementation is a class template Kernel<Func, Write, Mode> with a static Draw of the
// SpanFunction type, compiled for every depth function (and DepthNone), depth write on or off, and
// colour mode it handles.
template <template <DWORD, bool, PixelColorMode> class Kernel, PixelColorMode Mode, DWORD Func>
SpanFunction ChooseDepthWrite(bool write) {
    return write ? &Kernel<Func, true, Mode>::Draw : &Kernel<Func, false, Mode>::Draw;
}

// The kernel's Draw for a depth function (DepthNone, or one that is not known: no test) and write flag.
template <template <DWORD, bool, PixelColorMode> class Kernel, PixelColorMode Mode>
SpanFunction ChooseDepthVariant(DWORD func, bool write) {
    switch (func) {
    case D3DCMP_NEVER:
        return ChooseDepthWrite<Kernel, Mode, D3DCMP_NEVER>(write);
    case D3DCMP_LESS:
        return ChooseDepthWrite<Kernel, Mode, D3DCMP_LESS>(write);
    case D3DCMP_EQUAL:
        return ChooseDepthWrite<Kernel, Mode, D3DCMP_EQUAL>(write);
    case D3DCMP_LESSEQUAL:
        return ChooseDepthWrite<Kernel, Mode, D3DCMP_LESSEQUAL>(write);
    case D3DCMP_GREATER:
        return ChooseDepthWrite<Kernel, Mode, D3DCMP_GREATER>(write);
    case D3DCMP_NOTEQUAL:
        return ChooseDepthWrite<Kernel, Mode, D3DCMP_NOTEQUAL>(write);
    case D3DCMP_GREATEREQUAL:
        return ChooseDepthWrite<Kernel, Mode, D3DCMP_GREATEREQUAL>(write);
    case D3DCMP_ALWAYS:
        return ChooseDepthWrite<Kernel, Mode, D3DCMP_ALWAYS>(write);
    default:
        return &Kernel<DepthNone, false, Mode>::Draw;
    }
}

// The depth function a snapshot's spans are chosen by: DepthNone when it does not test depth.
inline DWORD SpanDepthFunc(const RasterSnapshot& snapshot) {
    return snapshot.DepthTest ? snapshot.DepthFunc : DepthNone;
}

} // namespace felvaro::ref
