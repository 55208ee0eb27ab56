#include "d3d/ref/SpanKernels.h"

namespace felvaro::ref {

namespace {

template <DWORD Func, bool Write, PixelColorMode Mode> struct ScalarSpan {
    static void Draw(const RasterSnapshot& snapshot, const RenderTarget& target, const TriangleSetup& setup,
                     const Span& span);
};

template <DWORD Func, bool Write, PixelColorMode Mode>
void ScalarSpan<Func, Write, Mode>::Draw(const RasterSnapshot& snapshot, const RenderTarget& target,
                                         const TriangleSetup& setup, const Span& span) {
    const auto [colorRow, depthRow, dx, dy] = StartSpan(target, setup, span, Func != DepthNone);
    const float depthStart = PlaneAt(setup.Depth, dx, dy);
    float invWStart = 0.0f;
    float diffuseStart[3] = {};
    float specularStart[3] = {};
    if constexpr (Mode != PixelColorMode::Constant) {
        invWStart = PlaneAt(setup.InvW, dx, dy);
        for (int channel = 0; channel < 3; ++channel) {
            diffuseStart[channel] = PlaneAt(setup.Diffuse[channel], dx, dy);
            if constexpr (Mode == PixelColorMode::Combined) {
                specularStart[channel] = PlaneAt(setup.Specular[channel], dx, dy);
            }
        }
    }
    for (int x = span.FirstX; x <= span.LastX; ++x) {
        const float step = static_cast<float>(x - span.FirstX);
        if constexpr (Func != DepthNone) {
            const WORD depth = QuantizeDepth(depthStart + setup.Depth.Dx * step);
            if (!PassesDepth(Func, depth, depthRow[x])) {
                continue;
            }
            if constexpr (Write) {
                depthRow[x] = depth;
            }
        }
        if constexpr (Mode == PixelColorMode::Constant) {
            colorRow[x] = setup.ConstantColor;
        } else {
            const float w = 1.0f / (invWStart + setup.InvW.Dx * step);
            Color4 diffuse = {(diffuseStart[0] + setup.Diffuse[0].Dx * step) * w,
                              (diffuseStart[1] + setup.Diffuse[1].Dx * step) * w,
                              (diffuseStart[2] + setup.Diffuse[2].Dx * step) * w, 1.0f};
            if constexpr (Mode == PixelColorMode::Interpolated) {
                colorRow[x] = PackColor(diffuse);
            } else {
                const Color4 specular = {(specularStart[0] + setup.Specular[0].Dx * step) * w,
                                         (specularStart[1] + setup.Specular[1].Dx * step) * w,
                                         (specularStart[2] + setup.Specular[2].Dx * step) * w, 1.0f};
                colorRow[x] = PackColor(CombinePixelColor(snapshot, diffuse, specular));
            }
        }
    }
}

} // namespace

SpanFunction ChooseScalarSpanFunction(const RasterSnapshot& snapshot) {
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
