// The vertex stage of pre-transformed vertices (D3DFVF_XYZRHW): their positions are already window pixels
// (x, y), depth (z) and 1/w (rhw), so they skip the transform, lighting and viewport mapping.
#pragma once

#include "d3d/ref/ViewportMapping.h"

namespace felvaro::ref {

// Reads count vertices from first, stride bytes apart, into window[0 .. count) as given (diffuse white
// and specular black where the format lacks them), and into clip[0 .. count) the same positions expressed
// in clip space through the viewport, so that culling, the guard band and the clipper treat them as they
// treat any vertex. Only the guard band clips them: their depth is not clipped to [0, 1]. A vertex whose
// rhw is not a positive finite number is never drawn.
void ProcessPretransformedVertices(const VertexSnapshot& snapshot, const ViewportTransform& viewport,
                                   const BYTE* first, UINT stride, UINT count, ClipVertex* clip,
                                   WindowVertex* window);

} // namespace felvaro::ref
