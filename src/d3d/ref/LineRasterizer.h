// Rasterisation of points and lines: point and line primitives, and triangles drawn in the point and
// wireframe fill modes. A line lights one pixel per step along its major axis, both end pixels included;
// depth and colour are interpolated along it as on triangles (colour corrected for perspective). In a
// staged draw each pixel goes through the stage combiners: a point samples its textures at its vertex's
// coordinates with no footprint (magnified, as a pixel whose coordinates do not change), a line at its
// perspective-correct coordinates with the footprint of one step along its major axis.
#pragma once

#include "d3d/ref/Clipper.h"
#include "d3d/ref/PrimitiveAssembly.h"
#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/RenderTarget.h"
#include "d3d/ref/ViewportMapping.h"

namespace felvaro::ref {

using namespace felvaro::device;

// coords: the vertex's texture coordinates in a staged draw (null otherwise), and the same for the ends
// of a line.
void RasterizePoint(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex& vertex,
                    const float* coords = nullptr);

void RasterizeLine(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex& from,
                   const WindowVertex& to, const WindowVertex& flat, const float* fromCoords = nullptr,
                   const float* toCoords = nullptr);

// Lines and points of lists and strips, in order; vertices (and coords, in a staged draw) refers to the
// vertex cache.
void RasterizeLines(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex* vertices,
                    const Line* lines, UINT count, CoordStream coords = {});
void RasterizePoints(const RasterSnapshot& snapshot, const RenderTarget& target, const WindowVertex* vertices,
                     const UINT* points, UINT count, CoordStream coords = {});

// The wireframe fill mode: the edges of each triangle that are edges of its primitive (EdgeMask).
void RasterizeTriangleEdges(const RasterSnapshot& snapshot, const RenderTarget& target,
                            const WindowVertex* vertices, const Triangle* triangles, UINT count,
                            CoordStream coords = {});

} // namespace felvaro::ref
