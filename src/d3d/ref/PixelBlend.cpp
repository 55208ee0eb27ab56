#include "d3d/ref/PixelBlend.h"

namespace felvaro::ref {

namespace {

constexpr float ChannelScale = 1.0f / FullChannelLevel;

Color4 Unpack(DWORD pixel) {
    return {static_cast<float>((pixel >> 16) & 0xFF) * ChannelScale,
            static_cast<float>((pixel >> 8) & 0xFF) * ChannelScale,
            static_cast<float>(pixel & 0xFF) * ChannelScale, static_cast<float>(pixel >> 24) * ChannelScale};
}

// The colour as the target stores it: each channel rounded to one of its 256 levels.
Color4 Rounded(const Color4& color) {
    return {static_cast<float>(PackChannel(color.R)) * ChannelScale,
            static_cast<float>(PackChannel(color.G)) * ChannelScale,
            static_cast<float>(PackChannel(color.B)) * ChannelScale,
            static_cast<float>(PackChannel(color.A)) * ChannelScale};
}

float Saturate(float value) {
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

float Fogged(float color, float fog, float factor) {
    return factor * Saturate(color) + (1.0f - factor) * fog;
}

// D3DCOLORWRITEENABLE_RED, GREEN and BLUE as the bits of an X8R8G8B8 pixel they let through.
DWORD ChannelBits(DWORD writeMask) {
    DWORD bits = 0;
    bits |= (writeMask & D3DCOLORWRITEENABLE_RED) ? 0x00FF0000u : 0;
    bits |= (writeMask & D3DCOLORWRITEENABLE_GREEN) ? 0x0000FF00u : 0;
    bits |= (writeMask & D3DCOLORWRITEENABLE_BLUE) ? 0x000000FFu : 0;
    return bits;
}

template <DWORD Func, bool Write, PixelColorMode /*Mode*/> struct PixelOperationSpan {
    static void Draw(const RasterSnapshot& snapshot, const RenderTarget& target, const TriangleSetup& setup,
                     const Span& span);
};

template <DWORD Func, bool Write, PixelColorMode Mode>
void PixelOperationSpan<Func, Write, Mode>::Draw(const RasterSnapshot& snapshot, const RenderTarget& target,
                                                 const TriangleSetup& setup, const Span& span) {
    const SpanStart start = StartSpan(target, setup, span, Func != DepthNone);
    const AttributePlane* planes[8] = {&setup.Diffuse[0],   &setup.Diffuse[1],   &setup.Diffuse[2],
                                       &setup.DiffuseAlpha, &setup.Specular[0],  &setup.Specular[1],
                                       &setup.Specular[2],  &setup.SpecularAlpha};
    float first[8];
    for (int plane = 0; plane < 8; ++plane) {
        first[plane] = PlaneAt(*planes[plane], start.Dx, start.Dy);
    }
    const float firstDepth = PlaneAt(setup.Depth, start.Dx, start.Dy);
    const float firstInvW = PlaneAt(setup.InvW, start.Dx, start.Dy);
    for (int x = span.FirstX; x <= span.LastX; ++x) {
        const float step = static_cast<float>(x - span.FirstX);
        const float w = 1.0f / (firstInvW + setup.InvW.Dx * step);
        float at[8];
        for (int plane = 0; plane < 8; ++plane) {
            at[plane] = (first[plane] + planes[plane]->Dx * step) * w;
        }
        const Color4 diffuse = snapshot.Flat ? setup.FlatDiffuse : Color4{at[0], at[1], at[2], at[3]};
        const Color4 specular = snapshot.Flat ? setup.FlatSpecular : Color4{at[4], at[5], at[6], at[7]};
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
        DrawOperatedPixel(snapshot, diffuse, specular, depth, w, testDepth, &start.ColorRow[x]);
    }
}

} // namespace

float PixelFogFactor(const PixelOperations& operations, float specularAlpha, float depth, float w) {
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

DWORD ShadePixel(const PixelOperations& operations, const Color4& color, float fogFactor, DWORD stored) {
    const Color4& fog = operations.FogColor;
    Color4 source = {Fogged(color.R, fog.R, fogFactor), Fogged(color.G, fog.G, fogFactor),
                     Fogged(color.B, fog.B, fogFactor), Saturate(color.A)};
    source = Rounded(source);
    const Color4 result = operations.Blend ? BlendColors(operations, source, Unpack(stored)) : source;
    const DWORD channels = ChannelBits(operations.WriteMask);
    return OpaqueBits | (PackColor(result) & channels) | (stored & ~channels & ~OpaqueBits);
}

SpanFunction ChoosePixelOperationSpanFunction(const RasterSnapshot& snapshot) {
    return ChooseDepthVariant<PixelOperationSpan, PixelColorMode::Combined>(SpanDepthFunc(snapshot),
                                                                            snapshot.DepthWrite);
}

} // namespace felvaro::ref
