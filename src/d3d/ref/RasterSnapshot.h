// What triangle setup and rasterisation read for one draw.
#pragma once

#include "d3d/ref/DeviceState.h"
#include "d3d/ref/RenderTarget.h"
#include "d3d/ref/TextureStage.h"

namespace felvaro::ref {

// How the colour of a pixel is found.
enum class PixelColorMode {
    Constant,     // one colour for the whole triangle (flat shading, or a stage that ignores the vertices)
    Interpolated, // the perspective-correct diffuse colour, passed through
    Combined,     // diffuse and specular interpolated, combined by the texture stage, specular added
};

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
};

RasterSnapshot MakeRasterSnapshot(const DeviceState& state, const RenderTarget& target);

} // namespace felvaro::ref
