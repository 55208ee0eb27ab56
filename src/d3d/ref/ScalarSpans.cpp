#include "d3d/ref/RasterSpans.h"

namespace felvaro::ref {

namespace {

template <DWORD Func> bool PassesDepth(WORD incoming, WORD stored) {
    switch (Func) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return incoming < stored;
    case D3DCMP_EQUAL:
        return incoming == stored;
    case D3DCMP_LESSEQUAL:
        return incoming <= stored;
    case D3DCMP_GREATER:
        return incoming > stored;
    case D3DCMP_NOTEQUAL:
        return incoming != stored;
    case D3DCMP_GREATEREQUAL:
        return incoming >= stored;
    default: // D3DCMP_ALWAYS and DepthNone
        return true;
    }
}

template <DWORD Func, bool Write, PixelColorMode Mode>
void DrawSpan(const RasterSnapshot& snapshot, const RenderTarget& target, const TriangleSetup& setup,
              const Span& span) {
    DWORD* colorRow = target.Color + static_cast<size_t>(span.Y) * target.ColorPitch;
    WORD* depthRow =
        Func == DepthNone ? nullptr : target.Depth + static_cast<size_t>(span.Y) * target.DepthPitch;
    const float dx = static_cast<float>(span.FirstX) - setup.OriginX;
    const float dy = static_cast<float>(span.Y) - setup.OriginY;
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
            if (!PassesDepth<Func>(depth, depthRow[x])) {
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

template <PixelColorMode Mode> SpanFunction ChooseSpanFunction(DWORD func, bool write) {
    switch (func) {
    case D3DCMP_NEVER:
        return write ? DrawSpan<D3DCMP_NEVER, true, Mode> : DrawSpan<D3DCMP_NEVER, false, Mode>;
    case D3DCMP_LESS:
        return write ? DrawSpan<D3DCMP_LESS, true, Mode> : DrawSpan<D3DCMP_LESS, false, Mode>;
    case D3DCMP_EQUAL:
        return write ? DrawSpan<D3DCMP_EQUAL, true, Mode> : DrawSpan<D3DCMP_EQUAL, false, Mode>;
    case D3DCMP_LESSEQUAL:
        return write ? DrawSpan<D3DCMP_LESSEQUAL, true, Mode> : DrawSpan<D3DCMP_LESSEQUAL, false, Mode>;
    case D3DCMP_GREATER:
        return write ? DrawSpan<D3DCMP_GREATER, true, Mode> : DrawSpan<D3DCMP_GREATER, false, Mode>;
    case D3DCMP_NOTEQUAL:
        return write ? DrawSpan<D3DCMP_NOTEQUAL, true, Mode> : DrawSpan<D3DCMP_NOTEQUAL, false, Mode>;
    case D3DCMP_GREATEREQUAL:
        return write ? DrawSpan<D3DCMP_GREATEREQUAL, true, Mode> : DrawSpan<D3DCMP_GREATEREQUAL, false, Mode>;
    case D3DCMP_ALWAYS:
        return write ? DrawSpan<D3DCMP_ALWAYS, true, Mode> : DrawSpan<D3DCMP_ALWAYS, false, Mode>;
    default:
        return DrawSpan<DepthNone, false, Mode>;
    }
}

} // namespace

SpanFunction ChooseScalarSpanFunction(const RasterSnapshot& snapshot) {
    const DWORD func = snapshot.DepthTest ? snapshot.DepthFunc : DepthNone;
    switch (snapshot.ColorMode) {
    case PixelColorMode::Constant:
        return ChooseSpanFunction<PixelColorMode::Constant>(func, snapshot.DepthWrite);
    case PixelColorMode::Interpolated:
        return ChooseSpanFunction<PixelColorMode::Interpolated>(func, snapshot.DepthWrite);
    default:
        return ChooseSpanFunction<PixelColorMode::Combined>(func, snapshot.DepthWrite);
    }
}

} // namespace felvaro::ref
