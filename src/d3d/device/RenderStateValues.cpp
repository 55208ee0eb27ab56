#include "d3d/device/RenderStateValues.h"

#include <cmath>
#include <cstring>

namespace felvaro::device {

namespace {

// States of features the device does not have: they exist, but only with this value.
struct FixedState {
    D3DRENDERSTATETYPE State;
    DWORD Value;
};

constexpr FixedState FixedStates[] = {
    {D3DRS_STENCILENABLE, FALSE}, {D3DRS_EDGEANTIALIAS, FALSE}, {D3DRS_ZBIAS, 0},
    {D3DRS_VERTEXBLEND, 0},       {D3DRS_CLIPPLANEENABLE, 0},
};

const FixedState* FindFixedState(D3DRENDERSTATETYPE state) {
    for (const FixedState& fixed : FixedStates) {
        if (fixed.State == state) {
            return &fixed;
        }
    }
    return nullptr;
}

bool IsWrapState(D3DRENDERSTATETYPE state) {
    return state >= D3DRS_WRAP0 && state <= D3DRS_WRAP7;
}

// The field of a blending, alpha-test or fog state, or null.
template <typename States>
auto FindPixelOperationField(States* states, D3DRENDERSTATETYPE state) -> decltype(&states->ZEnable) {
    switch (state) {
    case D3DRS_ALPHABLENDENABLE:
        return &states->AlphaBlendEnable;
    case D3DRS_SRCBLEND:
        return &states->SrcBlend;
    case D3DRS_DESTBLEND:
        return &states->DestBlend;
    case D3DRS_BLENDOP:
        return &states->BlendOp;
    case D3DRS_COLORWRITEENABLE:
        return &states->ColorWriteEnable;
    case D3DRS_ALPHATESTENABLE:
        return &states->AlphaTestEnable;
    case D3DRS_ALPHAREF:
        return &states->AlphaRef;
    case D3DRS_ALPHAFUNC:
        return &states->AlphaFunc;
    case D3DRS_FOGENABLE:
        return &states->FogEnable;
    case D3DRS_FOGCOLOR:
        return &states->FogColor;
    case D3DRS_FOGTABLEMODE:
        return &states->FogTableMode;
    case D3DRS_FOGVERTEXMODE:
        return &states->FogVertexMode;
    case D3DRS_FOGSTART:
        return &states->FogStart;
    case D3DRS_FOGEND:
        return &states->FogEnd;
    case D3DRS_FOGDENSITY:
        return &states->FogDensity;
    case D3DRS_RANGEFOGENABLE:
        return &states->RangeFogEnable;
    default:
        return nullptr;
    }
}

// The field that holds a state, or null for a state without one (const or not, as states is).
template <typename States>
auto FindField(States* states, D3DRENDERSTATETYPE state) -> decltype(&states->ZEnable) {
    if (IsWrapState(state)) {
        return &states->Wrap[state - D3DRS_WRAP0];
    }
    switch (state) {
    case D3DRS_ZENABLE:
        return &states->ZEnable;
    case D3DRS_FILLMODE:
        return &states->FillMode;
    case D3DRS_SHADEMODE:
        return &states->ShadeMode;
    case D3DRS_ZWRITEENABLE:
        return &states->ZWriteEnable;
    case D3DRS_CULLMODE:
        return &states->CullMode;
    case D3DRS_ZFUNC:
        return &states->ZFunc;
    case D3DRS_DITHERENABLE:
        return &states->DitherEnable;
    case D3DRS_SPECULARENABLE:
        return &states->SpecularEnable;
    case D3DRS_CLIPPING:
        return &states->Clipping;
    case D3DRS_LIGHTING:
        return &states->Lighting;
    case D3DRS_AMBIENT:
        return &states->Ambient;
    case D3DRS_COLORVERTEX:
        return &states->ColorVertex;
    case D3DRS_LOCALVIEWER:
        return &states->LocalViewer;
    case D3DRS_NORMALIZENORMALS:
        return &states->NormalizeNormals;
    case D3DRS_DIFFUSEMATERIALSOURCE:
        return &states->DiffuseMaterialSource;
    case D3DRS_SPECULARMATERIALSOURCE:
        return &states->SpecularMaterialSource;
    case D3DRS_AMBIENTMATERIALSOURCE:
        return &states->AmbientMaterialSource;
    case D3DRS_EMISSIVEMATERIALSOURCE:
        return &states->EmissiveMaterialSource;
    case D3DRS_TEXTUREFACTOR:
        return &states->TextureFactor;
    default:
        return FindPixelOperationField(states, state);
    }
}

// Whether value is one the state can take. Booleans take any value (non-zero is TRUE).
bool IsValidValue(D3DRENDERSTATETYPE state, DWORD value) {
    if (IsWrapState(state)) {
        return (value & ~(D3DWRAPCOORD_0 | D3DWRAPCOORD_1 | D3DWRAPCOORD_2 | D3DWRAPCOORD_3)) == 0;
    }
    switch (state) {
    case D3DRS_ZENABLE:
        return value == D3DZB_FALSE || value == D3DZB_TRUE; // no W buffer
    case D3DRS_FILLMODE:
        return value >= D3DFILL_POINT && value <= D3DFILL_SOLID;
    case D3DRS_SHADEMODE:
        return value == D3DSHADE_FLAT || value == D3DSHADE_GOURAUD;
    case D3DRS_CULLMODE:
        return value >= D3DCULL_NONE && value <= D3DCULL_CCW;
    case D3DRS_ZFUNC:
        return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS;
    case D3DRS_ALPHAFUNC:
        return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS;
    case D3DRS_SRCBLEND: // the BOTH* factors set both sides and saturation exists only as a source
        return value >= D3DBLEND_ZERO && value <= D3DBLEND_BOTHINVSRCALPHA;
    case D3DRS_DESTBLEND:
        return value >= D3DBLEND_ZERO && value <= D3DBLEND_INVDESTCOLOR;
    case D3DRS_BLENDOP:
        return value >= D3DBLENDOP_ADD && value <= D3DBLENDOP_MAX;
    case D3DRS_COLORWRITEENABLE:
        return (value & ~DWORD{0xF}) == 0;
    case D3DRS_ALPHAREF:
        return value <= 0xFF;
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
        return value <= D3DFOG_LINEAR;
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
        return std::isfinite(RenderStateFloat(value));
    case D3DRS_FOGDENSITY: // NaN fails both comparisons
        return RenderStateFloat(value) >= 0.0f && RenderStateFloat(value) <= 1.0f;
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
        return value <= D3DMCS_COLOR2;
    default:
        return true;
    }
}

} // namespace

float RenderStateFloat(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

HRESULT SetRenderStateValue(RenderStateValues* states, D3DRENDERSTATETYPE state, DWORD value) {
    if (const FixedState* fixed = FindFixedState(state)) {
        return value == fixed->Value ? D3D_OK : D3DERR_INVALIDCALL;
    }
    DWORD* field = FindField(states, state);
    if (field == nullptr || !IsValidValue(state, value)) {
        return D3DERR_INVALIDCALL;
    }
    *field = value;
    return D3D_OK;
}

HRESULT GetRenderStateValue(const RenderStateValues& states, D3DRENDERSTATETYPE state, DWORD* value) {
    if (value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (const FixedState* fixed = FindFixedState(state)) {
        *value = fixed->Value;
        return D3D_OK;
    }
    const DWORD* field = FindField(&states, state);
    if (field == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = *field;
    return D3D_OK;
}

} // namespace felvaro::device
