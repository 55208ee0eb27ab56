// Per-vertex lighting of the fixed-function pipeline, in camera space.
#pragma once

#include "d3d/ref/DeviceSettings.h"
#include "d3d/ref/LightTable.h"
#include "d3d/ref/RefMath.h"

namespace felvaro::ref {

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

// The colour a material colour comes from: the material's or one of the vertex's (one vertex's colours,
// or eight vertices' at once).
template <typename Color>
const Color& PickMaterialColor(MaterialSource source, const Color& material, const Color& vertexDiffuse,
                               const Color& vertexSpecular) {
    switch (source) {
    case MaterialSource::VertexDiffuse:
        return vertexDiffuse;
    case MaterialSource::VertexSpecular:
        return vertexSpecular;
    default:
        return material;
    }
}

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

// The spot factor of a spot light for a vertex that toLight (unit length) points from to the light: 1
// inside the inner cone, 0 outside the outer one, rising between them with the falloff.
float SpotFactor(const CameraLight& light, const Float3& toLight);

struct LitColors {
    Color4 Diffuse;
    Color4 Specular;
};

// The lit colours of one vertex: position and normal in camera space, the vertex's own colours (white and
// black when the format has none). Each channel is clamped to [0, 1]; diffuse alpha is the diffuse
// material's alpha.
LitColors LightVertex(const LightingSnapshot& lighting, const Float3& cameraPos, const Float3& cameraNormal,
                      const Color4& vertexDiffuse, const Color4& vertexSpecular);

} // namespace felvaro::ref
