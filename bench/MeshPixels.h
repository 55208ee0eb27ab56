// The pixel operations the mesh cases draw with, set on a device or on anything with its setters (the raw
// OpenGL cases' record of settings): none, vertex fog, table fog, or alpha blending.
#pragma once

#include "d3d/d3d8.h"

#include <cstring>

namespace bench {

enum class MeshPixels : int {
    Plain,
    VertexFog, // linear, of the depth, over the sphere's depths 2 to 4
    TableFog,  // exp2 of w
    Blended,   // source alpha over the cleared background, the material half transparent
};

inline DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

template <typename Target> void SetUpMeshPixels(Target* device, MeshPixels pixels) {
    switch (pixels) {
    case MeshPixels::VertexFog:
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device->SetRenderState(D3DRS_FOGCOLOR, 0x00808890u);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_FOGSTART, FloatBits(2.0f));
        device->SetRenderState(D3DRS_FOGEND, FloatBits(4.0f));
        break;
    case MeshPixels::TableFog:
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device->SetRenderState(D3DRS_FOGCOLOR, 0x00808890u);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
        device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(0.3f));
        break;
    case MeshPixels::Blended: {
        D3DMATERIAL8 material{};
        material.Diffuse = material.Ambient = {0.6f, 0.6f, 1.0f, 0.5f};
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        break;
    }
    default:
        break;
    }
}

} // namespace bench
