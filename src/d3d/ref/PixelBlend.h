// The pixel operations of the software device after the texture stage: the alpha test, fog, blending with
// the pixel already in the target and the channel write mask; and the span kernel that draws with them.
#pragma once

#include "d3d/device/PixelOperations.h"
#include "d3d/ref/SpanKernels.h"

namespace felvaro::ref {

// Whether the stage colour's alpha, rounded to 8 bits, passes the alpha test (always when it is off).
inline bool PassesAlphaTest(const PixelOperations& operations, float alpha) {
    return !operations.AlphaTest ||
           PassesComparison(operations.AlphaFunc, PackChannel(alpha), operations.AlphaRef);
}

namespace pixel_blend {
inline constexpr float ChannelScale = 1.0f / FullChannelLevel;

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

[[gnu::always_inline]] inline float PixelFogFactor(const PixelOperations& operations, float specularAlpha,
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

} // namespace pixel_blend

// The operations on a pixel's colour after the stages (its channels not yet clamped): the alpha test, then
// depthTest() (which tests and writes the depth and answers whether the pixel passed), then fog by
// fogAlpha (the interpolated specular alpha), the pixel's depth or its w, blending with *pixel and the
// masked write into it.
template <typename DepthTest>
[[gnu::always_inline]] inline void DrawOperatedColor(const PixelOperations& operations, const Color4& color,
                                                     float fogAlpha, float depth, float w,
                                                     const DepthTest& depthTest, DWORD* pixel) {
    if (!PassesAlphaTest(operations, color.A) || !depthTest()) {
        return;
    }
    const float fogFactor = pixel_blend::PixelFogFactor(operations, fogAlpha, depth, w);
    *pixel = pixel_blend::ShadeColor(operations, color, fogFactor, *pixel);
}

// The same for a pixel of a line or point: the snapshot's depth test against *storedDepth (null: none).
void DrawOperatedPixel(const RasterSnapshot& snapshot, const Color4& color, float fogAlpha, float depth,
                       float w, WORD* storedDepth, DWORD* pixel);

// The span function that applies the snapshot's pixel operations, for its depth test.
SpanFunction ChoosePixelOperationSpanFunction(const RasterSnapshot& snapshot);

} // namespace felvaro::ref
