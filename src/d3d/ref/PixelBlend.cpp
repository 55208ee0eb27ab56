#include "d3d/ref/PixelBlend.h"

namespace felvaro::ref {

namespace {

constexpr float ChannelScale = 1.0f / FullChannelLevel;

[[gnu::always_inline]] inline Color4 Unpack(DWORD pixel) {
    return {static_cast<float>((pixel >> 16) & 0xFF) * ChannelScale,
            static_cast<float>((pixel >> 8) & 0xFF) * ChannelScale,
            static_cast<float>(pixel & 0xFF) * ChannelScale, static_cast<float>(pixel >> 24) * ChannelScale};
}

[[gnu::always_inline]] inline float Saturate(float value) {
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

[[gnu::always_inline]] inline float Fogged(float color, float fog, float factor) {
    return factor * color + (1.0f - factor) * fog;
}

[[gnu::always_inline]] inline float Factor(const BlendTerms& terms, float source, float dest,
                                           float sourceAlpha, float destAlpha) {
    return terms.One + terms.Source * source + terms.Dest * dest + terms.SourceAlpha * sourceAlpha +
           terms.DestAlpha * destAlpha;
}

// One channel blended by the operations' sums and signs.
[[gnu::always_inline]] inline float BlendLinear(const PixelOperations& operations, float source, float dest,
                                                float sourceAlpha, float destAlpha) {
    const float sourceFactor = Factor(operations.SourceTerms, source, dest, sourceAlpha, destAlpha);
    const float destFactor = Factor(operations.DestTerms, source, dest, sourceAlpha, destAlpha);
    return operations.SourceSign * source * sourceFactor + operations.DestSign * dest * destFactor;
}

// D3DCOLORWRITEENABLE_RED, GREEN and BLUE as the bits of an X8R8G8B8 pixel they let through.
[[gnu::always_inline]] inline DWORD ChannelBits(DWORD writeMask) {
    DWORD bits = 0;
    bits |= (writeMask & D3DCOLORWRITEENABLE_RED) ? 0x00FF0000u : 0;
    bits |= (writeMask & D3DCOLORWRITEENABLE_GREEN) ? 0x0000FF00u : 0;
    bits |= (writeMask & D3DCOLORWRITEENABLE_BLUE) ? 0x000000FFu : 0;
    return bits;
}

[[gnu::always_inline]] inline float FogFactorAt(const PixelOperations& operations, float specularAlpha,
                                                float depth, float w) {
    switch (operations.Fog) {
    case PixelFog::Interpolated:
        return Saturate(specularAlpha);
    case PixelFog::Depth:
        return FogFactor(operations.FogMode, depth, operations.FogStart, operations.FogEnd,
                         operations.FogDensity);
    case PixelFog::Eye:
        return FogFactor(operations.FogMode, w, operations.FogStart, operations.FogEnd,
                         operations.FogDensity);
    default:
        return 1.0f;
    }
}

// The pixel stored over stored for a stage colour (channels clamped to [0, 1] here) that passed the alpha
// and depth tests, with its fog factor: fogged, blended and masked.
[[gnu::always_inline]] inline DWORD ShadeColor(const PixelOperations& operations, const Color4& color,
                                               float fogFactor, DWORD stored) {
    Color4 source = {Saturate(color.R), Saturate(color.G), Saturate(color.B), Saturate(color.A)};
    if (operations.Fog != PixelFog::None) {
        const Color4& fog = operations.FogColor;
        source = {Fogged(source.R, fog.R, fogFactor), Fogged(source.G, fog.G, fogFactor),
                  Fogged(source.B, fog.B, fogFactor), source.A};
    }
    Color4 result = source;
    if (operations.Blend && operations.Linear) {
        const Color4 dest = Unpack(stored);
        result = {BlendLinear(operations, source.R, dest.R, source.A, dest.A),
                  BlendLinear(operations, source.G, dest.G, source.A, dest.A),
                  BlendLinear(operations, source.B, dest.B, source.A, dest.A), source.A};
    } else if (operations.Blend) {
        result = BlendColors(operations, source, Unpack(stored));
    }
    const DWORD channels = ChannelBits(operations.WriteMask);
    return OpaqueBits | (PackColor(result) & channels) | (stored & ~channels & ~OpaqueBits);
}

// The pixel path after the stage: the alpha test, then depthTest() (which tests and writes the depth and
// answers whether the pixel passed), then fog, blending and the masked write. In the stage the specular
// colour is opaque: its alpha is the fog factor.
template <typename DepthTest>
[[gnu::always_inline]] inline void DrawPixelWith(const RasterSnapshot& snapshot, const Color4& diffuse,
                                                 const Color4& specular, float depth, float w,
                                                 const DepthTest& depthTest, DWORD* pixel) {
    const PixelOperations& operations = snapshot.Pixel;
    const Color4 color = snapshot.ColorMode == PixelColorMode::Interpolated
                             ? diffuse
                             : CombinePixelColor(snapshot.Recipe, snapshot.AddSpecular, diffuse,
                                                 {specular.R, specular.G, specular.B, 1.0f});
    if (!PassesAlphaTest(operations, color.A) || !depthTest()) {
        return;
    }
    *pixel = ShadeColor(operations, color, FogFactorAt(operations, specular.A, depth, w), *pixel);
}

template <DWORD Func, bool Write, PixelColorMode /*Mode*/> struct PixelOperationSpan {
    static void Draw(const RasterSnapshot& snapshot, const RenderTarget& target, const TriangleSetup& setup,
                     const Span& span);
};

template <DWORD Func, bool Write, PixelColorMode Mode>
void PixelOperationSpan<Func, Write, Mode>::Draw(const RasterSnapshot& snapshot, const RenderTarget& target,
                                                 const TriangleSetup& setup, const Span& span) {
    const SpanStart start = StartSpan(target, setup, span, Func != DepthNone);
    const AttributePlane* planes[7] = {&setup.Diffuse[0],   &setup.Diffuse[1],  &setup.Diffuse[2],
                                       &setup.DiffuseAlpha, &setup.Specular[0], &setup.Specular[1],
                                       &setup.Specular[2]};
    // Only the colour planes the pixels read: none for a constant colour, the specular colour only for the
    // combined stage colour; the specular alpha only for interpolated fog.
    const int planeCount = snapshot.ColorMode == PixelColorMode::Constant
                               ? 0
                               : (snapshot.ColorMode == PixelColorMode::Combined ? 7 : 4);
    const bool fogPlane = snapshot.Pixel.Fog == PixelFog::Interpolated;
    float first[7] = {};
    for (int plane = 0; plane < planeCount; ++plane) {
        first[plane] = PlaneAt(*planes[plane], start.Dx, start.Dy);
    }
    const float firstFog = fogPlane ? PlaneAt(setup.SpecularAlpha, start.Dx, start.Dy) : 0.0f;
    const float firstDepth = PlaneAt(setup.Depth, start.Dx, start.Dy);
    const float firstInvW = PlaneAt(setup.InvW, start.Dx, start.Dy);
    for (int x = span.FirstX; x <= span.LastX; ++x) {
        const float step = static_cast<float>(x - span.FirstX);
        const float w = 1.0f / (firstInvW + setup.InvW.Dx * step);
        float at[7] = {};
        for (int plane = 0; plane < planeCount; ++plane) {
            at[plane] = (first[plane] + planes[plane]->Dx * step) * w;
        }
        const float fog = fogPlane ? (firstFog + setup.SpecularAlpha.Dx * step) * w : 0.0f;
        const Color4 diffuse = snapshot.Flat ? setup.FlatDiffuse : Color4{at[0], at[1], at[2], at[3]};
        // Under flat shading the fog factor is the flat vertex's too, as its specular colour is.
        const Color4 specular = snapshot.Flat ? setup.FlatSpecular : Color4{at[4], at[5], at[6], fog};
        const float depth = firstDepth + setup.Depth.Dx * step;
        const auto testDepth = [&] {
            if constexpr (Func != DepthNone) {
                const WORD code = QuantizeDepth(depth);
                if (!PassesDepth(Func, code, start.DepthRow[x])) {
                    return false;
                }
                if constexpr (Write) {
                    start.DepthRow[x] = code;
                }
            }
            return true;
        };
        DrawPixelWith(snapshot, diffuse, specular, depth, w, testDepth, &start.ColorRow[x]);
    }
}

} // namespace

void DrawOperatedPixel(const RasterSnapshot& snapshot, const Color4& diffuse, const Color4& specular,
                       float depth, float w, WORD* storedDepth, DWORD* pixel) {
    const auto testDepth = [&] {
        if (storedDepth == nullptr) {
            return true;
        }
        const WORD code = QuantizeDepth(depth);
        if (!PassesDepth(snapshot.DepthFunc, code, *storedDepth)) {
            return false;
        }
        if (snapshot.DepthWrite) {
            *storedDepth = code;
        }
        return true;
    };
    DrawPixelWith(snapshot, diffuse, specular, depth, w, testDepth, pixel);
}

SpanFunction ChoosePixelOperationSpanFunction(const RasterSnapshot& snapshot) {
    return ChooseDepthVariant<PixelOperationSpan, PixelColorMode::Combined>(SpanDepthFunc(snapshot),
                                                                            snapshot.DepthWrite);
}

} // namespace felvaro::ref
