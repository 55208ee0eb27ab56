// The texture stages of the devices: every stage and sampler state (D3DTSS_*) with its platform
// default, the values each accepts, and the recipe the devices still draw stage 0 with.
#pragma once

#include "d3d/device/DeviceLimits.h"
#include "d3d/d3d8.h"
#include "d3d/device/VectorMath.h"

namespace felvaro::device {

// The states of one stage as the caller set them. Float states (the bump matrix, the bias) keep the bit
// pattern they were given. The defaults here are those of stages 1 to 7; StageDefaults gives any stage's.
struct TextureStageStates {
    DWORD ColorOp = D3DTOP_DISABLE;
    DWORD ColorArg1 = D3DTA_TEXTURE;
    DWORD ColorArg2 = D3DTA_CURRENT;
    DWORD AlphaOp = D3DTOP_DISABLE;
    DWORD AlphaArg1 = D3DTA_TEXTURE;
    DWORD AlphaArg2 = D3DTA_CURRENT;
    DWORD BumpEnvMat00 = 0;
    DWORD BumpEnvMat01 = 0;
    DWORD BumpEnvMat10 = 0;
    DWORD BumpEnvMat11 = 0;
    DWORD TexCoordIndex = 0; // the stage's own number by default
    DWORD AddressU = D3DTADDRESS_WRAP;
    DWORD AddressV = D3DTADDRESS_WRAP;
    DWORD BorderColor = 0;
    DWORD MagFilter = D3DTEXF_POINT;
    DWORD MinFilter = D3DTEXF_POINT;
    DWORD MipFilter = D3DTEXF_NONE;
    DWORD MipMapLodBias = 0; // float bits
    DWORD MaxMipLevel = 0;
    DWORD MaxAnisotropy = 1;
    DWORD BumpEnvLScale = 0;
    DWORD BumpEnvLOffset = 0;
    DWORD TextureTransformFlags = D3DTTFF_DISABLE;
    DWORD AddressW = D3DTADDRESS_WRAP;
    DWORD ColorArg0 = D3DTA_CURRENT;
    DWORD AlphaArg0 = D3DTA_CURRENT;
    DWORD ResultArg = D3DTA_CURRENT;
};

// Stage 0 modulates the texture with the diffuse colour and takes the texture's alpha; the others are
// disabled. Each stage reads the coordinate set of its own number.
constexpr TextureStageStates StageDefaults(DWORD stage) {
    TextureStageStates states;
    if (stage == 0) {
        states.ColorOp = D3DTOP_MODULATE;
        states.AlphaOp = D3DTOP_SELECTARG1;
    }
    states.TexCoordIndex = stage;
    return states;
}

// Stores a state of a stage below MaxTextureStages. D3DERR_INVALIDCALL (nothing changes) for another stage,
// a state that does not exist, or a value the state cannot take: an unknown operation, filter, address
// mode or transform flag, an argument other than a source (DIFFUSE to TEMP) with COMPLEMENT and
// ALPHAREPLICATE, a RESULTARG other than CURRENT or TEMP, a TEXCOORDINDEX other than a set below 8 with
// one of the D3DTSS_TCI_ generations, a NaN bias. What a device cannot draw is stored: ValidateDevice says
// so.
HRESULT SetTextureStageValue(TextureStageStates* stages, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                             DWORD value);
HRESULT GetTextureStageValue(const TextureStageStates* stages, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                             DWORD* value);

// The stages the combiners run: those before the first whose COLOROP is DISABLE.
struct DeviceSettings;
UINT ActiveStageCount(const DeviceSettings& settings);

enum class StageInput {
    Diffuse,
    Specular,
    White,
};

// Stage 0's colour operation reduced to what the devices compute per pixel without textures: First, or
// First * Second, with the texture read as opaque white.
struct StageColorRecipe {
    StageInput First = StageInput::Diffuse;
    StageInput Second = StageInput::White;
    bool Modulate = false;
};

StageColorRecipe ResolveStageColor(const TextureStageStates& states);

// Whether the recipe computes the stage alone, the whole colour and its alpha alike (with a texture read
// as opaque white, the alpha operation unread): DISABLE, or SELECTARG1/2 or MODULATE of the diffuse,
// current, texture or specular argument without a modifier.
bool IsRecipeStage(const TextureStageStates& stage);

} // namespace felvaro::device
