#include "d3d/device/TextureStage.h"

namespace felvaro::device {

namespace {

bool IsValidOperation(DWORD op) {
    switch (op) {
    case D3DTOP_DISABLE:
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
        return true;
    default:
        return false;
    }
}

bool IsValidArgument(DWORD argument) {
    switch (argument) {
    case D3DTA_DIFFUSE:
    case D3DTA_CURRENT:
    case D3DTA_TEXTURE:
    case D3DTA_SPECULAR:
        return true;
    default:
        return false;
    }
}

template <typename States>
auto FindField(States* states, D3DTEXTURESTAGESTATETYPE type) -> decltype(&states->ColorOp) {
    switch (type) {
    case D3DTSS_COLOROP:
        return &states->ColorOp;
    case D3DTSS_COLORARG1:
        return &states->ColorArg1;
    case D3DTSS_COLORARG2:
        return &states->ColorArg2;
    case D3DTSS_ALPHAOP:
        return &states->AlphaOp;
    case D3DTSS_ALPHAARG1:
        return &states->AlphaArg1;
    case D3DTSS_ALPHAARG2:
        return &states->AlphaArg2;
    default:
        return nullptr;
    }
}

bool IsOperation(D3DTEXTURESTAGESTATETYPE type) {
    return type == D3DTSS_COLOROP || type == D3DTSS_ALPHAOP;
}

// At stage 0 the current colour is the diffuse colour.
StageInput ToInput(DWORD argument) {
    switch (argument) {
    case D3DTA_SPECULAR:
        return StageInput::Specular;
    case D3DTA_TEXTURE:
        return StageInput::White;
    default:
        return StageInput::Diffuse;
    }
}

// The platform's eight stages exist; all but the first can only be (and stay) disabled, which is what
// programs that use one stage set them to.
constexpr DWORD StageCount = TextureStageCount;

const TextureStageStates& DisabledStage() {
    static const TextureStageStates disabled{D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT,
                                             D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT};
    return disabled;
}

} // namespace

HRESULT SetTextureStageValue(TextureStageStates* states, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                             DWORD value) {
    DWORD* field = FindField(states, type);
    if (stage >= StageCount || field == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (stage > 0) {
        return IsOperation(type) && value == D3DTOP_DISABLE ? D3D_OK : D3DERR_INVALIDCALL;
    }
    if (IsOperation(type) ? !IsValidOperation(value) : !IsValidArgument(value)) {
        return D3DERR_INVALIDCALL;
    }
    *field = value;
    return D3D_OK;
}

HRESULT GetTextureStageValue(const TextureStageStates& states, DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                             DWORD* value) {
    const DWORD* field = FindField(stage == 0 ? &states : &DisabledStage(), type);
    if (stage >= StageCount || field == nullptr || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = *field;
    return D3D_OK;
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
    default: // D3DTOP_DISABLE: the stage passes the current (diffuse) colour on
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
