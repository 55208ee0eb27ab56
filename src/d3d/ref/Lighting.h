// Per-vertex lighting of the fixed-function pipeline, in camera space.
#pragma once

#include "d3d/device/LightingSnapshot.h"
#include "d3d/device/VectorMath.h"

namespace felvaro::ref {

using namespace felvaro::device;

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
