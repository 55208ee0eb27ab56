/*
 * Stores, checks and interprets the texture stage states. Setting and getting both go through
 * FindState, which maps a state to its field and to the kind of value it takes; setting also
 * passes the value through IsValidValue before anything is written. On the drawing side,
 * ActiveStageCount finds how many stages run, IsRecipeStage tells whether a stage fits the simple
 * recipe, and ResolveStageColor builds that recipe.
 */
#include "d3d/device/TextureStage.h"

#include "d3d/device/DeviceSettings.h"

#include <cmath>
#include <cstring>

namespace felvaro::device {

namespace {

constexpr DWORD ArgumentModifiers = D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE;
constexpr DWORD TexCoordGenerationMask = 0xFFFF0000u;

// The operations and arguments the recipe of the shared snapshot computes for stage 0.
bool IsRecipeArg(DWORD arg) {
    // The whole argument is compared, modifier bits included, so D3DTA_TEXTURE | D3DTA_COMPLEMENT
    // matches no case and is refused.
    switch (arg) {
    case D3DTA_DIFFUSE:
    case D3DTA_CURRENT:
    case D3DTA_TEXTURE:
    case D3DTA_SPECULAR:
        return true;
    default:
        return false;
    }
}

// How the values of a state are checked.
enum class ValueKind {
    Operation,
    Argument,
    Result,
    CoordinateIndex,
    Address,
    Filter,
    TransformFlags,
    Float,
    Any,
};

// A pointer to member names the field without an object, so one lookup serves both the writing and
// the reading of any stage.
struct StateField {
    DWORD TextureStageStates::*Field;
    ValueKind Kind;
};

// The field and kind of a state; Field null for a state that does not exist.
StateField FindState(D3DTEXTURESTAGESTATETYPE type) {
    using S = TextureStageStates;
    // Fields are all DWORDs, so the kind is what tells values apart. A new state needs its case
    // here to be settable or readable, and ValueKind::Any accepts every bit pattern.
    switch (type) {
    case D3DTSS_COLOROP:
        return {&S::ColorOp, ValueKind::Operation};
    case D3DTSS_COLORARG1:
        return {&S::ColorArg1, ValueKind::Argument};
    case D3DTSS_COLORARG2:
        return {&S::ColorArg2, ValueKind::Argument};
    case D3DTSS_ALPHAOP:
        return {&S::AlphaOp, ValueKind::Operation};
    case D3DTSS_ALPHAARG1:
        return {&S::AlphaArg1, ValueKind::Argument};
    case D3DTSS_ALPHAARG2:
        return {&S::AlphaArg2, ValueKind::Argument};
    case D3DTSS_BUMPENVMAT00:
        return {&S::BumpEnvMat00, ValueKind::Any};
    case D3DTSS_BUMPENVMAT01:
        return {&S::BumpEnvMat01, ValueKind::Any};
    case D3DTSS_BUMPENVMAT10:
        return {&S::BumpEnvMat10, ValueKind::Any};
    case D3DTSS_BUMPENVMAT11:
        return {&S::BumpEnvMat11, ValueKind::Any};
    case D3DTSS_TEXCOORDINDEX:
        return {&S::TexCoordIndex, ValueKind::CoordinateIndex};
    case D3DTSS_ADDRESSU:
        return {&S::AddressU, ValueKind::Address};
    case D3DTSS_ADDRESSV:
        return {&S::AddressV, ValueKind::Address};
    case D3DTSS_BORDERCOLOR:
        return {&S::BorderColor, ValueKind::Any};
    case D3DTSS_MAGFILTER:
        return {&S::MagFilter, ValueKind::Filter};
    case D3DTSS_MINFILTER:
        return {&S::MinFilter, ValueKind::Filter};
    case D3DTSS_MIPFILTER:
        return {&S::MipFilter, ValueKind::Filter};
    case D3DTSS_MIPMAPLODBIAS:
        return {&S::MipMapLodBias, ValueKind::Float};
    case D3DTSS_MAXMIPLEVEL:
        return {&S::MaxMipLevel, ValueKind::Any};
    case D3DTSS_MAXANISOTROPY:
        return {&S::MaxAnisotropy, ValueKind::Any};
    case D3DTSS_BUMPENVLSCALE:
        return {&S::BumpEnvLScale, ValueKind::Any};
    case D3DTSS_BUMPENVLOFFSET:
        return {&S::BumpEnvLOffset, ValueKind::Any};
    case D3DTSS_TEXTURETRANSFORMFLAGS:
        return {&S::TextureTransformFlags, ValueKind::TransformFlags};
    case D3DTSS_ADDRESSW:
        return {&S::AddressW, ValueKind::Address};
    case D3DTSS_COLORARG0:
        return {&S::ColorArg0, ValueKind::Argument};
    case D3DTSS_ALPHAARG0:
        return {&S::AlphaArg0, ValueKind::Argument};
    case D3DTSS_RESULTARG:
        return {&S::ResultArg, ValueKind::Result};
    default:
        return {nullptr, ValueKind::Any};
    }
}

bool IsKnownSource(DWORD source) {
    // The sources are numbered from D3DTA_DIFFUSE (0) to D3DTA_TEMP without gaps, so one upper
    // bound is enough for an unsigned value.
    return source <= D3DTA_TEMP;
}

bool IsValidValue(ValueKind kind, DWORD value) {
    switch (kind) {
    case ValueKind::Operation:
        return value >= D3DTOP_DISABLE && value <= D3DTOP_LERP;
    case ValueKind::Argument:
        // First no bit outside the source and the two modifiers may be set, then the source itself
        // must exist, since the select mask has room for more numbers than there are sources.
        return (value & ~(D3DTA_SELECTMASK | ArgumentModifiers)) == 0 &&
               IsKnownSource(value & D3DTA_SELECTMASK);
    case ValueKind::Result:
        return value == D3DTA_CURRENT || value == D3DTA_TEMP;
    case ValueKind::CoordinateIndex:
        // The low half is the coordinate set and the high half the generation mode. 0x00020003
        // passes as set 3 with mode 0x00020000; 0x00000008 fails on the set and 0x00040000 on the
        // mode.
        return (value & ~TexCoordGenerationMask) < 8 &&
               (value & TexCoordGenerationMask) <= D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
    case ValueKind::Address:
        return value >= D3DTADDRESS_WRAP && value <= D3DTADDRESS_MIRRORONCE;
    case ValueKind::Filter:
        return value <= D3DTEXF_GAUSSIANCUBIC;
    case ValueKind::TransformFlags:
        // The projected flag may accompany any count, so it is removed before the rest is compared
        // with the range from D3DTTFF_DISABLE to D3DTTFF_COUNT4.
        return (value & ~D3DTTFF_PROJECTED) <= D3DTTFF_COUNT4;
    case ValueKind::Float: {
        // The DWORD carries the bits of a float, so they are copied, not converted. Infinities
        // pass; only NaN is refused.
        float number = 0.0f;
        std::memcpy(&number, &value, sizeof number);
        return !std::isnan(number);
    }
    case ValueKind::Any:
        return true;
    }
    return false;
}

// At stage 0 the current colour is the diffuse colour.
StageInput ToInput(DWORD argument) {
    // White stands for the texture because the recipe is computed without sampling. Every argument
    // not listed falls back to diffuse, so the result is exact only for stages IsRecipeStage
    // accepts.
    switch (argument) {
    case D3DTA_SPECULAR:
        return StageInput::Specular;
    case D3DTA_TEXTURE:
        return StageInput::White;
    default:
        return StageInput::Diffuse;
    }
}

} // namespace

HRESULT SetTextureStageValue(TextureStageStates* stages, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                             DWORD value) {
    const StateField state = FindState(type);
    // All checks come before the stage is indexed, so a refused call leaves every state as it was.
    // An unknown state has kind Any, which would pass the value check, hence the separate test for
    // a null field.
    if (stage >= MaxTextureStages || state.Field == nullptr || !IsValidValue(state.Kind, value)) {
        return D3DERR_INVALIDCALL;
    }
    stages[stage].*state.Field = value;
    return D3D_OK;
}

HRESULT GetTextureStageValue(const TextureStageStates* stages, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                             DWORD* value) {
    const StateField state = FindState(type);
    // The output is written only on success; on failure the caller's value keeps what it held.
    if (stage >= MaxTextureStages || state.Field == nullptr || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = stages[stage].*state.Field;
    return D3D_OK;
}

UINT ActiveStageCount(const DeviceSettings& settings) {
    UINT count = 0;
    // The bound is tested before the stage is read. Counting stops at the first disabled stage
    // even if later ones are enabled: MODULATE, DISABLE, MODULATE gives 1.
    while (count < MaxTextureStages && settings.Stages[count].ColorOp != D3DTOP_DISABLE) {
        ++count;
    }
    return count;
}

bool IsRecipeStage(const TextureStageStates& stage) {
    // Only the arguments the operation reads are checked, so SELECTARG1 is accepted whatever
    // ColorArg2 holds.
    switch (stage.ColorOp) {
    case D3DTOP_DISABLE:
        return true;
    case D3DTOP_SELECTARG1:
        return IsRecipeArg(stage.ColorArg1);
    case D3DTOP_SELECTARG2:
        return IsRecipeArg(stage.ColorArg2);
    case D3DTOP_MODULATE:
        return IsRecipeArg(stage.ColorArg1) && IsRecipeArg(stage.ColorArg2);
    default:
        return false;
    }
}

StageColorRecipe ResolveStageColor(const TextureStageStates& states) {
    StageColorRecipe recipe;
    switch (states.ColorOp) {
    case D3DTOP_SELECTARG1:
        recipe.First = ToInput(states.ColorArg1);
        break;
    case D3DTOP_SELECTARG2:
        recipe.First = ToInput(states.ColorArg2);
        break;
    case D3DTOP_MODULATE:
        recipe.First = ToInput(states.ColorArg1);
        recipe.Second = ToInput(states.ColorArg2);
        recipe.Modulate = true;
        break;
    default: // D3DTOP_DISABLE and the operations drawn only with textures: the diffuse colour
        recipe.First = StageInput::Diffuse;
        break;
    }
    // Modulating with white changes nothing; keep the recipe in its simplest form.
    if (recipe.Modulate && recipe.Second == StageInput::White) {
        recipe.Modulate = false;
    } else if (recipe.Modulate && recipe.First == StageInput::White) {
        recipe.First = recipe.Second;
        recipe.Modulate = false;
    }
    return recipe;
}

} // namespace felvaro::device
