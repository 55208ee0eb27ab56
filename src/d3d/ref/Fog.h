// Vertex fog: the fog factor of each processed vertex from its distance to the eye, into its specular
// alpha, from where the raster stage interpolates it.
#pragma once

#include "d3d/device/PixelOperations.h"
#include "d3d/ref/VertexProcessing.h"

namespace felvaro::ref {

// Sets the specular alpha of out[0 .. count) to the fog factor of the vertices read from first, stride
// bytes apart: of their camera-space depth z, or of their distance from the eye with fog.Range. Does
// nothing when fog.Mode is D3DFOG_NONE.
void ApplyVertexFog(const VertexFog& fog, const VertexSnapshot& snapshot, const BYTE* first, UINT stride,
                    UINT count, ClipVertex* out);

} // namespace felvaro::ref
