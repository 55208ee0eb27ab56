/*
 * Draws pixels through the pixel operations along two routes: whole triangle spans, and single
 * pixels of lines and points. Both end in DrawOperatedColor and hand it their depth test as a
 * callable, so that it runs after the alpha test and a pixel rejected there leaves the stored
 * depth alone. ChoosePixelOperationSpanFunction turns the depth function, depth write and colour
 * mode into template arguments of the span kernel, which spares its pixel loop those decisions;
 * DrawOperatedPixel reads the depth settings from the snapshot at run time.
 */
#include "d3d/ref/PixelBlend.h"

namespace felvaro::ref {

namespace {

// The pixel path of the span: the stage colour of the recipe, then the operations.
template <PixelColorMode Mode, typename DepthTest>
[[gnu::always_inline]] inline void DrawPixelWith(const RasterSnapshot& snapshot, const Color4& diffuse,
                                                 const Color4& specular, float depth, float w,
                                                 const DepthTest& depthTest, DWORD* pixel) {
    // Interpolated mode takes the diffuse colour as the stage result and skips the recipe. The
    // recipe gets 1 as the specular alpha because specular.A carries the fog factor here, which is
    // passed on separately.
    Color4 color = diffuse;
    if constexpr (Mode != PixelColorMode::Interpolated) {
        color = CombinePixelColor(snapshot.Recipe, snapshot.AddSpecular, diffuse,
                                  {specular.R, specular.G, specular.B, 1.0f});
    }
    DrawOperatedColor(snapshot.Pixel, color, specular.A, depth, w, depthTest, pixel);
}

template <DWORD Func, bool Write, PixelColorMode Mode> struct PixelOperationSpan {
    static void Draw(const RasterSnapshot& snapshot, const RenderTarget& target, const TriangleSetup& setup,
                     const Span& span);
};

template <DWORD Func, bool Write, PixelColorMode Mode>
void PixelOperationSpan<Func, Write, Mode>::Draw(const RasterSnapshot& snapshot, const RenderTarget& target,
                                                 const TriangleSetup& setup, const Span& span) {
    const SpanStart start = StartSpan(target, setup, span, Func != DepthNone);
    // The order matters: planeCount takes a prefix of this array, so 4 reads the diffuse colour
    // with its alpha and 7 adds the specular colour, and at[] is unpacked below by the same
    // positions.
    const AttributePlane* planes[7] = {&setup.Diffuse[0],   &setup.Diffuse[1],  &setup.Diffuse[2],
                                       &setup.DiffuseAlpha, &setup.Specular[0], &setup.Specular[1],
                                       &setup.Specular[2]};
    // Only the colour planes the pixels read: none for a constant colour, the specular colour only for the
    // combined stage colour; the specular alpha only for interpolated fog.
    constexpr int planeCount =
        Mode == PixelColorMode::Constant ? 0 : (Mode == PixelColorMode::Combined ? 7 : 4);
    const bool fogPlane = snapshot.Pixel.Fog == PixelFog::Interpolated;
    float first[7] = {};
    for (int plane = 0; plane < planeCount; ++plane) {
        first[plane] = PlaneAt(*planes[plane], start.Dx, start.Dy);
    }
    const float firstFog = fogPlane ? PlaneAt(setup.SpecularAlpha, start.Dx, start.Dy) : 0.0f;
    const float firstDepth = PlaneAt(setup.Depth, start.Dx, start.Dy);
    const float firstInvW = PlaneAt(setup.InvW, start.Dx, start.Dy);
    for (int x = span.FirstX; x <= span.LastX; ++x) {
        // Values are computed from the span's first pixel and not summed step by step, so rounding
        // errors do not pile up along a long span.
        const float step = static_cast<float>(x - span.FirstX);
        // The colour planes hold values divided by w, which vary linearly on screen; multiplying
        // by w recovers the colour. With an interpolated 1/w of 0.25, w is 4 and a plane value of
        // 0.125 gives 0.5.
        const float w = 1.0f / (firstInvW + setup.InvW.Dx * step);
        float at[7] = {};
        for (int plane = 0; plane < planeCount; ++plane) {
            at[plane] = (first[plane] + planes[plane]->Dx * step) * w;
        }
        const float fog = fogPlane ? (firstFog + setup.SpecularAlpha.Dx * step) * w : 0.0f;
        const Color4 diffuse = snapshot.Flat ? setup.FlatDiffuse : Color4{at[0], at[1], at[2], at[3]};
        // Under flat shading the fog factor is the flat vertex's too, as its specular colour is.
        const Color4 specular = snapshot.Flat ? setup.FlatSpecular : Color4{at[4], at[5], at[6], fog};
        // Depth is linear on screen as it stands, so unlike the colours it is not multiplied by w.
        const float depth = firstDepth + setup.Depth.Dx * step;
        const auto testDepth = [&] {
            if constexpr (Func != DepthNone) {
                // The depth is converted to its stored form before the comparison, so that the
                // same depth drawn again compares equal.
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
        DrawPixelWith<Mode>(snapshot, diffuse, specular, depth, w, testDepth, &start.ColorRow[x]);
    }
}

} // namespace

void DrawOperatedPixel(const RasterSnapshot& snapshot, const Color4& color, float fogAlpha, float depth,
                       float w, WORD* storedDepth, DWORD* pixel) {
    const auto testDepth = [&] {
        // Without a depth cell nothing is tested or written, whatever the snapshot's depth
        // settings.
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
    DrawOperatedColor(snapshot.Pixel, color, fogAlpha, depth, w, testDepth, pixel);
}

SpanFunction ChoosePixelOperationSpanFunction(const RasterSnapshot& snapshot) {
    const DWORD func = SpanDepthFunc(snapshot);
    switch (snapshot.ColorMode) {
    case PixelColorMode::Constant:
        return ChooseDepthVariant<PixelOperationSpan, PixelColorMode::Constant>(func, snapshot.DepthWrite);
    case PixelColorMode::Interpolated:
        return ChooseDepthVariant<PixelOperationSpan, PixelColorMode::Interpolated>(func,
                                                                                    snapshot.DepthWrite);
    default:
        return ChooseDepthVariant<PixelOperationSpan, PixelColorMode::Combined>(func, snapshot.DepthWrite);
    }
}

} // namespace felvaro::ref
