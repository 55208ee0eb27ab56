// The raster stage's snapshot of a draw, and the depth test it applies.
#pragma once

#include "d3d/ref/DeviceSettings.h"
#include "d3d/ref/RenderTarget.h"
#include "d3d/ref/TextureStage.h"

namespace felvaro::ref {

// How the colour of a pixel is found.
enum class PixelColorMode {
    Constant,     // one colour for the whole triangle (flat shading, or a stage that ignores the vertices)
    Interpolated, // the perspective-correct diffuse colour, passed through
    Combined,     // diffuse and specular interpolated, combined by the texture stage, specular added
};

// The code that draws the spans of covered pixels. The results agree up to the rounding of the last bit.
enum class SpanKernel {
    Scalar, // portable, one pixel at a time
    Avx2,   // eight pixels at a time; the scalar kernel serves where the processor lacks AVX2 and FMA, and
            // for the combined stage colour, which it has no version of
};

// What triangle setup and rasterisation read for one draw, made from the device settings and the render
// target when the draw starts; a band of a shared draw gets a copy with its own scissor rectangle.
struct RasterSnapshot {
    RECT Scissor{};               // the viewport, clipped to the target
    DWORD CullMode = D3DCULL_CCW; // the rasterizer drops culled windings that assembly let through
    bool Flat = false;            // D3DSHADE_FLAT
    bool DepthTest = false;       // depth enabled and a depth buffer present
    DWORD DepthFunc = D3DCMP_LESSEQUAL;
    bool DepthWrite = false;
    StageColorRecipe Recipe;
    bool AddSpecular = false; // D3DRS_SPECULARENABLE
    PixelColorMode ColorMode = PixelColorMode::Interpolated;
    SpanKernel Kernel = SpanKernel::Scalar; // the device sets the one FELVARO_SPANS asks for
};

RasterSnapshot MakeRasterSnapshot(const DeviceSettings& state, const RenderTarget& target);
// The same for a target known only by its size and whether it has a depth buffer.
RasterSnapshot MakeRasterSnapshot(const DeviceSettings& state, UINT widthPx, UINT heightPx, bool hasDepth);

// Whether an incoming 16-bit depth code passes the D3DCMP_* test against the stored one. Every other
// value passes, as D3DCMP_ALWAYS does. Inlined with a constant func, the switch folds away.
inline bool PassesDepth(DWORD func, WORD incoming, WORD stored) {
    switch (func) {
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
    default:
        return true;
    }
}

} // namespace felvaro::ref
