// Rasterisation of points and lines: point and line primitives, and triangles drawn in the point and
// wireframe fill modes. A line lights one pixel per step along its major axis, both end pixels included;
// depth and colour are interpolated along it as on triangles (colour corrected for perspective).
#pragma once

#include "d3d/ref/PrimitiveAssembly.h"
#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/RenderTarget.h"
#include "d3d/ref/ViewportMapping.h"

namespace felvaro::ref {

using namespace felvaro::device;

void RasterizePoint(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex& vertex);

void RasterizeLine(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex& from,
                   const WindowVertex& to, const WindowVertex& flat);

// Lines and points of lists and strips, in order; vertices refers to the vertex cache.
void RasterizeLines(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex* vertices,
                    const Line* lines, UINT count);
void RasterizePoints(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex* vertices,
                     const UINT* points, UINT count);

// The wireframe fill mode: the edges of each triangle that are edges of its primitive (EdgeMask).
void RasterizeTriangleEdges(const RasterSnapshot& snapshot, const RenderTarget& target,
                            const WindowVertex* vertices, const Triangle* triangles, UINT count);

} // namespace felvaro::ref
