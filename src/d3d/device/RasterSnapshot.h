// What the raster stage reads for one draw, the same on every device.
#pragma once

#include "d3d/device/DeviceSettings.h"
#include "d3d/device/PixelOperations.h"
#include "d3d/device/TextureStage.h"

namespace felvaro::device {

// How the colour of a pixel is found.
enum class PixelColorMode {
    Constant,     // one colour for the whole triangle (flat shading, or a stage that ignores the vertices)
    Interpolated, // the perspective-correct diffuse colour, passed through
    Combined,     // diffuse and specular interpolated, combined by the texture stage, specular added
};

// What triangle setup and rasterisation read for one draw, made from the device settings and the size of the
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
    // Fog, the alpha test, blending and the write mask, after the stages.
    PixelOperations Pixel;
};

// The groups of settings (ChangedSettings bits) a raster snapshot is made from, besides the target (the
// projection decides between depth and w fog).
inline constexpr DWORD RasterSnapshotInputs =
    ChangedViewport | ChangedRenderStates | ChangedStageStates | ChangedProjection;

// The snapshot for a target of this size, with or without a depth buffer.
RasterSnapshot MakeRasterSnapshot(const DeviceSettings& state, UINT widthPx, UINT heightPx, bool hasDepth);

} // namespace felvaro::device
