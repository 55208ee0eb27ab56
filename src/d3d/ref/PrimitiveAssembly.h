// Primitive assembly and culling: triangles from lists, strips and fans, each marked with the planes it
// must be clipped against; invisible, back-facing and non-finite ones are dropped.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/device/Primitives.h"
#include "d3d/ref/VertexProcessing.h"

namespace felvaro::ref {

using namespace felvaro::device;

// The bit of Triangle::EdgeMask for edge i, the edge from V[i] to V[(i + 1) % 3].
inline constexpr DWORD EdgeBit(UINT edge) {
    return DWORD{1} << edge;
}
inline constexpr DWORD EdgeV0V1 = EdgeBit(0);
inline constexpr DWORD EdgeV1V2 = EdgeBit(1);
inline constexpr DWORD EdgeV2V0 = EdgeBit(2);
inline constexpr DWORD AllEdges = EdgeV0V1 | EdgeV1V2 | EdgeV2V0;

// Three vertices by their index in the vertex cache, in drawing order.
struct Triangle {
    UINT V[3] = {0, 0, 0};
    UINT FlatVertex = 0;       // whose colours flat shading uses
    DWORD EdgeMask = AllEdges; // the edges that are edges of the primitive (the wireframe draws those)
    DWORD ClipPlanes = 0;      // outcode bits of the planes that cut it; 0: it can be drawn as it is
};

// Two vertices by their index in the vertex cache.
struct Line {
    UINT V[2] = {0, 0};
    UINT FlatVertex = 0;
    DWORD ClipPlanes = 0;
};

struct AssemblyCounts {
    UINT Kept = 0;
    UINT NeedsClipping = 0; // how many of the kept triangles need clipping
};

// Reads triangles firstPrimitive .. firstPrimitive + primitiveCount - 1 of type (a triangle list, strip or
// fan) and writes those that may be visible to kept, in drawing order; kept must have room for
// primitiveCount triangles. Culling follows cullMode (D3DCULL_*) with the winding seen on screen.
AssemblyCounts AssembleTriangles(D3DPRIMITIVETYPE type, UINT firstPrimitive, UINT primitiveCount,
                                 const IndexSource& source, DWORD cullMode, const ClipVertex* vertices,
                                 Triangle* kept);

// One more than the highest cache entry that triangles firstPrimitive .. firstPrimitive + primitiveCount - 1
// of type read: the vertices [0, result) hold all of theirs.
UINT TriangleEntriesRead(D3DPRIMITIVETYPE type, UINT firstPrimitive, UINT primitiveCount,
                         const IndexSource& source);

// Lines of a list or strip that may be visible, in order; kept must have room for primitiveCount lines.
// Returns how many were kept.
UINT AssembleLines(D3DPRIMITIVETYPE type, UINT primitiveCount, const IndexSource& source,
                   const ClipVertex* vertices, Line* kept);

// The cache entries of the points of a point list that are inside the guard band and the depth range (a
// point is not clipped: it is drawn whole or not at all). Returns how many were kept.
UINT AssemblePoints(UINT primitiveCount, const IndexSource& source, const ClipVertex* vertices, UINT* kept);

// For a draw in the point fill mode: the corners of kept triangles that are such points.
UINT CollectTriangleCorners(const Triangle* triangles, UINT count, const ClipVertex* vertices, UINT* kept);

// Twice the signed area of the triangle as seen on screen, from clip-space positions: positive for a
// clockwise triangle (front-facing by default). Valid also when vertices lie behind the eye: the sign of
// the 3x3 determinant of the (x, y, w) rows gives the winding of every visible part.
inline float ScreenWinding(const Float4& a, const Float4& b, const Float4& c) {
    const float determinant =
        a.X * (b.Y * c.W - c.Y * b.W) - a.Y * (b.X * c.W - c.X * b.W) + a.W * (b.X * c.Y - c.X * b.Y);
    // Window y grows downwards while clip-space y grows upwards, which turns the winding over.
    return -determinant;
}

} // namespace felvaro::ref
