// What per-vertex lighting reads for one draw: the material, where each of its colours comes from, and
// the enabled lights in camera space.
#pragma once

#include "d3d/device/DeviceLimits.h"
#include "d3d/device/DeviceSettings.h"
#include "d3d/device/VectorMath.h"

namespace felvaro::device {

// One enabled light, carried into camera space.
struct CameraLight {
    DWORD Type = D3DLIGHT_POINT;
    Float3 Position;
    Float3 Direction; // unit length: the way the light shines (directional and spot lights)
    Color4 Diffuse;
    Color4 Specular;
    Color4 Ambient;
    float Range = 0.0f;
    float Falloff = 0.0f;
    float Attenuation0 = 0.0f;
    float Attenuation1 = 0.0f;
    float Attenuation2 = 0.0f;
    float CosHalfTheta = 1.0f; // inner cone: full intensity inside
    float CosHalfPhi = 1.0f;   // outer cone: no light outside
};

enum class MaterialSource {
    Material,
    VertexDiffuse,
    VertexSpecular,
};

// What per-vertex lighting reads for one draw, made from the device settings with the vertex snapshot:
// the material's colours and where each comes from, and the enabled lights in camera space.
struct LightingSnapshot {
    Color4 GlobalAmbient;
    Color4 MaterialDiffuse;
    Color4 MaterialAmbient;
    Color4 MaterialSpecular;
    Color4 MaterialEmissive;
    float Power = 0.0f;
    // Where each material colour comes from for this draw (a vertex colour only when the vertex format
    // carries it and D3DRS_COLORVERTEX is on).
    MaterialSource DiffuseSource = MaterialSource::Material;
    MaterialSource AmbientSource = MaterialSource::Material;
    MaterialSource SpecularSource = MaterialSource::Material;
    MaterialSource EmissiveSource = MaterialSource::Material;
    bool Specular = false;
    bool LocalViewer = true;
    CameraLight Lights[MaxActiveLights];
    UINT LightCount = 0;
};

// The lighting inputs of one draw. hasDiffuse and hasSpecular tell whether the vertex format carries
// those colours.
LightingSnapshot MakeLightingSnapshot(const DeviceSettings& state, bool hasDiffuse, bool hasSpecular);

} // namespace felvaro::device
