/*
 * Moves each vertex position from object to camera space and puts the fog factor for its distance
 * into the matching output vertex.
 */
#include "d3d/ref/Fog.h"

#include <cstring>

namespace felvaro::ref {

void ApplyVertexFog(const VertexFog& fog, const VertexSnapshot& snapshot, const BYTE* first, UINT stride,
                    UINT count, ClipVertex* out) {
    if (fog.Mode == D3DFOG_NONE) {
        return;
    }
    for (UINT index = 0; index < count; ++index) {
        Float3 objectPos;
        // The position leads each vertex; copying its bytes works at whatever alignment the stride
        // gives.
        std::memcpy(&objectPos, first + static_cast<size_t>(index) * stride, sizeof objectPos);
        const Float3 cameraPos = TransformAffinePoint(objectPos, snapshot.WorldView);
        const float distance = fog.Range ? Length(cameraPos) : cameraPos.Z;
        out[index].Specular.A = FogFactor(fog.Mode, distance, fog.Start, fog.End, fog.Density);
    }
}

} // namespace felvaro::ref
