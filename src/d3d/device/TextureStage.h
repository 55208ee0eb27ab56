// The one texture stage of the devices: how the pixel colour is made from the interpolated diffuse and
// specular colours, as states and as the recipe each device computes. There are no texture objects yet; an
// argument that names the texture reads opaque white, so the default stage (texture modulated with the
// current colour) passes the diffuse colour through unchanged.
#pragma once

#include "d3d/device/DeviceLimits.h"
#include "d3d/d3d8.h"
#include "d3d/device/VectorMath.h"

namespace felvaro::device {

struct TextureStageStates {
    DWORD ColorOp = D3DTOP_MODULATE;
    DWORD ColorArg1 = D3DTA_TEXTURE;
    DWORD ColorArg2 = D3DTA_CURRENT;
    DWORD AlphaOp = D3DTOP_SELECTARG1;
    DWORD AlphaArg1 = D3DTA_TEXTURE;
    DWORD AlphaArg2 = D3DTA_CURRENT;
};

// Stage 0 takes the operations DISABLE, SELECTARG1, SELECTARG2, MODULATE and the arguments DIFFUSE,
// CURRENT, TEXTURE, SPECULAR without modifiers; stages 1 to 7 stay disabled (setting an operation to
// DISABLE is accepted). Anything else answers D3DERR_INVALIDCALL.
HRESULT SetTextureStageValue(TextureStageStates* states, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                             DWORD value);
HRESULT GetTextureStageValue(const TextureStageStates& states, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                             DWORD* value);

enum class StageInput {
    Diffuse,
    Specular,
    White,
};

// The colour operation reduced to what the rasterizer computes per pixel: First, or First * Second.
struct StageColorRecipe {
    StageInput First = StageInput::Diffuse;
    StageInput Second = StageInput::White;
    bool Modulate = false;
};

StageColorRecipe ResolveStageColor(const TextureStageStates& states);

} // namespace felvaro::device
