/*
 * Gathers the rasteriser's inputs for one draw from the device settings and the target's size,
 * ending with the cheapest colour mode that still gives the right pixels.
 */
#include "d3d/device/RasterSnapshot.h"

#include <algorithm>

namespace felvaro::device {

namespace {

PixelColorMode ChooseColorMode(bool flat, const StageColorRecipe& recipe, bool addSpecular) {
    if (flat) {
        return PixelColorMode::Constant;
    }
    // White or diffuse alone needs no combining, but added specular or a modulate does, so those
    // fall through to Combined.
    if (!addSpecular && !recipe.Modulate && recipe.First == StageInput::White) {
        return PixelColorMode::Constant;
    }
    if (!addSpecular && !recipe.Modulate && recipe.First == StageInput::Diffuse) {
        return PixelColorMode::Interpolated;
    }
    return PixelColorMode::Combined;
}

} // namespace

RasterSnapshot MakeRasterSnapshot(const DeviceSettings& state, UINT widthPx, UINT heightPx, bool hasDepth) {
    const D3DVIEWPORT8& viewport = state.Viewport;
    RasterSnapshot snapshot;
    // Clamping each edge clips the viewport: X 600 and width 200 on a 640-pixel target give 600 to
    // 640, and an X of 700 gives an empty 640 to 640.
    snapshot.Scissor.left = static_cast<LONG>(std::min<DWORD>(viewport.X, widthPx));
    snapshot.Scissor.top = static_cast<LONG>(std::min<DWORD>(viewport.Y, heightPx));
    snapshot.Scissor.right = static_cast<LONG>(std::min<DWORD>(viewport.X + viewport.Width, widthPx));
    snapshot.Scissor.bottom = static_cast<LONG>(std::min<DWORD>(viewport.Y + viewport.Height, heightPx));
    snapshot.CullMode = state.Render.CullMode;
    snapshot.Flat = state.Render.ShadeMode == D3DSHADE_FLAT;
    snapshot.DepthTest = state.Render.ZEnable != D3DZB_FALSE && hasDepth;
    snapshot.DepthFunc = state.Render.ZFunc;
    // Without a depth test there is no depth write, whatever ZWriteEnable says.
    snapshot.DepthWrite = snapshot.DepthTest && state.Render.ZWriteEnable != FALSE;
    snapshot.Recipe = ResolveStageColor(state.Stages[0]);
    snapshot.AddSpecular = state.Render.SpecularEnable != FALSE;
    snapshot.ColorMode = ChooseColorMode(snapshot.Flat, snapshot.Recipe, snapshot.AddSpecular);
    return snapshot;
}

} // namespace felvaro::device
