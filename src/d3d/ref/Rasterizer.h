// Rasterisation of set-up triangles in horizontal spans: depth test and write, then the pixel colour.
#pragma once

#include "d3d/ref/PrimitiveAssembly.h"
#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/RenderTarget.h"
#include "d3d/ref/TriangleSetup.h"
#include "d3d/ref/ViewportMapping.h"

namespace felvaro::ref {

// The rows a triangle may cover (a little generous: the exact rows come from setup), so that a draw
// shared among horizontal bands can skip the triangles outside a band without setting them up.
struct RowExtent {
    int First = 0;
    int Last = -1;
};

void ComputeRowExtents(const WindowVertex* vertices, const Triangle* triangles, UINT count,
                       RowExtent* extents);

// Sets up and draws triangles[0 .. count), whose indices refer to vertices, in order. With extents (one
// for each triangle), triangles entirely above or below the scissor rectangle are skipped early.
void RasterizeTriangles(const RasterSnapshot& snapshot, const RenderTarget& target,
                        const WindowVertex* vertices, const Triangle* triangles, UINT count,
                        const RowExtent* extents = nullptr);

} // namespace felvaro::ref
