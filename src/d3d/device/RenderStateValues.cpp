/*
 * Stores and reads back render states by their Direct3D number. Setting and getting both look in
 * the table of fixed states first and only then map the state to its field in RenderStateValues,
 * so a state in the table is never stored. Setting also checks the value's range before it writes.
 */
#include "d3d/device/RenderStateValues.h"

namespace felvaro::device {

namespace {

// States of features the device does not have: they exist, but only with this value.
struct FixedState {
    D3DRENDERSTATETYPE State;
    DWORD Value;
};

// An entry here hides any field FindField may have for the same state, so giving a state a real
// field also means removing its entry.
constexpr FixedState FixedStates[] = {
    {D3DRS_ALPHATESTENABLE, FALSE},
    {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_FOGENABLE, FALSE},
    {D3DRS_RANGEFOGENABLE, FALSE},
    {D3DRS_STENCILENABLE, FALSE},
    {D3DRS_EDGEANTIALIAS, FALSE},
    {D3DRS_ZBIAS, 0},
    {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0},
    {D3DRS_COLORWRITEENABLE, 0xF},
};

// Null means the state is not fixed, and the callers then go on to its field.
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

// The field that holds a state, or null for a state without one (const or not, as states is).
template <typename States>
auto FindField(States* states, D3DRENDERSTATETYPE state) -> decltype(&states->ZEnable) {
    // The eight wrap states have consecutive numbers, so the offset from D3DRS_WRAP0 is the array
    // index: D3DRS_WRAP3 gives Wrap[3].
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
        return nullptr;
    }
}

// Whether value is one the state can take. Booleans take any value (non-zero is TRUE).
bool IsValidValue(D3DRENDERSTATETYPE state, DWORD value) {
    if (IsWrapState(state)) {
        // A wrap value is a set of flags, so any combination of the four coordinate bits passes, 0
        // included, and any other bit fails.
        return (value & ~(D3DWRAPCOORD_0 | D3DWRAPCOORD_1 | D3DWRAPCOORD_2 | D3DWRAPCOORD_3)) == 0;
    }
    switch (state) {
    case D3DRS_ZENABLE:
        return value == D3DZB_FALSE || value == D3DZB_TRUE; // no W buffer
    case D3DRS_FILLMODE:
        return value >= D3DFILL_POINT && value <= D3DFILL_SOLID;
    case D3DRS_SHADEMODE:
        // Phong shading is a defined Direct3D value but is refused here.
        return value == D3DSHADE_FLAT || value == D3DSHADE_GOURAUD;
    case D3DRS_CULLMODE:
        return value >= D3DCULL_NONE && value <= D3DCULL_CCW;
    case D3DRS_ZFUNC:
        return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS;
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
        // The sources run from D3DMCS_MATERIAL, which is 0, to D3DMCS_COLOR2, and a DWORD cannot
        // be negative, so the upper bound is enough.
        return value <= D3DMCS_COLOR2;
    // Booleans, colours and states without a field end here; the last are refused by the null
    // field in SetRenderStateValue.
    default:
        return true;
    }
}

} // namespace

// A fixed state accepts its one value and stores nothing: D3DRS_ZBIAS succeeds with 0 and fails
// with 1. A refused call leaves the states as they were, and an accepted value is kept as given,
// so a boolean set to 5 reads back as 5.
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

// On failure the caller's value is not written. Fixed states are answered from the table, as they
// have no stored copy to read.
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
