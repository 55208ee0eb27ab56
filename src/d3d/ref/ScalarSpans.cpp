/*
 * Draws one span of a triangle pixel by pixel in portable code, and picks the version of that loop
 * compiled for a snapshot's depth function, depth write and colour mode. The attribute planes are
 * evaluated once at the span's first pixel, stepped by their x slopes, and passed to DrawPixel,
 * which does the depth test and the writes.
 */
#include "d3d/ref/SpanKernels.h"

namespace felvaro::ref {

namespace {

// A class template rather than a function template because ChooseDepthVariant takes its kernel as
// a template template parameter.
template <DWORD Func, bool Write, PixelColorMode Mode> struct ScalarSpan {
    static void Draw(const RasterSnapshot& snapshot, const RenderTarget& target, const TriangleSetup& setup,
                     const Span& span);
};

template <DWORD Func, bool Write, PixelColorMode Mode>
void ScalarSpan<Func, Write, Mode>::Draw(const RasterSnapshot& snapshot, const RenderTarget& target,
                                         const TriangleSetup& setup, const Span& span) {
    const SpanStart start = StartSpan(target, setup, span, Func != DepthNone);
    PixelValues first;
    first.Depth = PlaneAt(setup.Depth, start.Dx, start.Dy);
    // SetupTriangle fills the InvW and colour planes only for the modes that use them, so constant
    // colour must not read them.
    if constexpr (Mode != PixelColorMode::Constant) {
        first.InvW = PlaneAt(setup.InvW, start.Dx, start.Dy);
        for (int channel = 0; channel < 3; ++channel) {
            first.Diffuse[channel] = PlaneAt(setup.Diffuse[channel], start.Dx, start.Dy);
            if constexpr (Mode == PixelColorMode::Combined) {
                first.Specular[channel] = PlaneAt(setup.Specular[channel], start.Dx, start.Dy);
            }
        }
    }
    // Each pixel's values from the span's first, so rounding does not build up along the span.
    for (int x = span.FirstX; x <= span.LastX; ++x) {
        // With FirstX 10, pixel 13 has step 3 and depth first.Depth + 3 * setup.Depth.Dx.
        const float step = static_cast<float>(x - span.FirstX);
        PixelValues values;
        values.Depth = first.Depth + setup.Depth.Dx * step;
        if constexpr (Mode != PixelColorMode::Constant) {
            values.InvW = first.InvW + setup.InvW.Dx * step;
            for (int channel = 0; channel < 3; ++channel) {
                values.Diffuse[channel] = first.Diffuse[channel] + setup.Diffuse[channel].Dx * step;
                if constexpr (Mode == PixelColorMode::Combined) {
                    values.Specular[channel] = first.Specular[channel] + setup.Specular[channel].Dx * step;
                }
            }
        }
        DrawPixel<Func, Write, Mode>(snapshot, setup, start, x, values);
    }
}

} // namespace

SpanFunction ChooseScalarSpanFunction(const RasterSnapshot& snapshot) {
    // DepthNone reaches the default case of ChooseDepthVariant, which ignores DepthWrite, so an
    // untested span writes no depth.
    const DWORD func = SpanDepthFunc(snapshot);
    switch (snapshot.ColorMode) {
    case PixelColorMode::Constant:
        return ChooseDepthVariant<ScalarSpan, PixelColorMode::Constant>(func, snapshot.DepthWrite);
    case PixelColorMode::Interpolated:
        return ChooseDepthVariant<ScalarSpan, PixelColorMode::Interpolated>(func, snapshot.DepthWrite);
    default:
        return ChooseDepthVariant<ScalarSpan, PixelColorMode::Combined>(func, snapshot.DepthWrite);
    }
}

} // namespace felvaro::ref
