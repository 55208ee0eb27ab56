// The values of a device's render states (D3DRS_*), with the platform's defaults, and their
// validation.
#pragma once

#include "d3d/d3d8.h"

namespace felvaro::device {

// Values as the caller set them (a boolean state keeps the exact non-zero value it was given).
struct RenderStateValues {
    DWORD ZEnable = D3DZB_TRUE; // a device without a depth buffer starts with D3DZB_FALSE
    DWORD FillMode = D3DFILL_SOLID;
    DWORD ShadeMode = D3DSHADE_GOURAUD;
    DWORD ZWriteEnable = TRUE;
    DWORD CullMode = D3DCULL_CCW;
    DWORD ZFunc = D3DCMP_LESSEQUAL;
    DWORD DitherEnable = FALSE;
    DWORD SpecularEnable = FALSE;
    DWORD Clipping = TRUE;
    DWORD Lighting = TRUE;
    DWORD Ambient = 0;
    DWORD ColorVertex = TRUE;
    DWORD LocalViewer = TRUE;
    DWORD NormalizeNormals = FALSE;
    DWORD DiffuseMaterialSource = D3DMCS_COLOR1;
    DWORD SpecularMaterialSource = D3DMCS_COLOR2;
    DWORD AmbientMaterialSource = D3DMCS_MATERIAL;
    DWORD EmissiveMaterialSource = D3DMCS_MATERIAL;
    DWORD TextureFactor = 0xFFFFFFFF; // the D3DTA_TFACTOR colour, A8R8G8B8
    DWORD Wrap[8] = {};               // D3DRS_WRAP0..7: D3DWRAPCOORD_0..3 of each coordinate set
};

// Stores value, or answers D3DERR_INVALIDCALL (and changes nothing) for a state this device does not
// have or a value it cannot honour. States for features it lacks (blending, fog, stencil, alpha test)
// accept only their default, "off".
HRESULT SetRenderStateValue(RenderStateValues* states, D3DRENDERSTATETYPE state, DWORD value);

HRESULT GetRenderStateValue(const RenderStateValues& states, D3DRENDERSTATETYPE state, DWORD* value);

} // namespace felvaro::device
