// Clipping of triangles against the view volume in homogeneous clip space (Sutherland–Hodgman): the near
// and far planes, the plane just in front of the eye, and the guard band in x and y.
#pragma once

#include "d3d/ref/ClipVolume.h"
#include "d3d/ref/PrimitiveAssembly.h"
#include "d3d/ref/TexCoordProcessing.h"
#include "d3d/ref/VertexProcessing.h"

#include <vector>

namespace felvaro::ref {

using namespace felvaro::device;

// Each of the seven planes adds at most one vertex to the three of a triangle.
inline constexpr UINT MaxClipPolygonVertices = 10;

// The texture coordinates of a draw's vertices, beside the vertices: Stride floats a vertex (none for a draw
// without textures), vertex i's from Coords + i * Stride.
inline constexpr UINT MaxCoordsPerVertex = MaxTextureStages * CoordsPerStage;

struct CoordStream {
    const float* Coords = nullptr;
    UINT Stride = 0;
};

struct ClipPolygon {
    ClipVertex Vertices[MaxClipPolygonVertices];
    float Coords[MaxClipPolygonVertices][MaxCoordsPerVertex];
    UINT CoordCount = 0; // floats of Coords in use for each vertex
    // EdgeFromPrimitive[i]: the edge Vertices[i] -> Vertices[(i + 1) % Count] lies on an edge of the
    // original triangle (and not on a clipping plane).
    bool EdgeFromPrimitive[MaxClipPolygonVertices] = {};
    UINT Count = 0;
};

// The part of triangle (a, b, c) inside the planes named by planeMask (Outcode bits); Count is 0 when
// nothing is left. edgeMask tells which of the triangle's edges are edges of the primitive.
// coords holds the three vertices' texture coordinates (or is null), which are clipped along with them.
void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, DWORD edgeMask,
                  DWORD planeMask, const GuardBand& guardBand, ClipPolygon* polygon,
                  const float* const (&coords)[3] = {nullptr, nullptr, nullptr}, UINT coordCount = 0);

// Clips those of triangles[0 .. count) that need it and appends the result to clippedTriangles in the
// same order: a triangle without clip planes as it is, a clipped one as the fan of its polygon. The
// vertices of the polygons are appended to clippedVertices, which are numbered from firstClippedIndex
// on. Each fan triangle keeps the flat-shading vertex of its original. The vertices' texture coordinates
// (coords, when it has a stride) are clipped with them, the new vertices' appended to clippedCoords.
void ClipTriangles(const Triangle* triangles, UINT count, const ClipVertex* vertices,
                   const GuardBand& guardBand, UINT firstClippedIndex,
                   std::vector<ClipVertex>* clippedVertices, std::vector<Triangle>* clippedTriangles,
                   CoordStream coords = {}, std::vector<float>* clippedCoords = nullptr);

// The part of each line inside the planes it needs clipping against (Line::ClipPlanes), appended to
// clippedLines in order; new end points go to clippedVertices, numbered from firstClippedIndex on.
// Their texture coordinates (coords, when it has a stride) are cut with them into clippedCoords.
void ClipLines(const Line* lines, UINT count, const ClipVertex* vertices, const GuardBand& guardBand,
               UINT firstClippedIndex, std::vector<ClipVertex>* clippedVertices,
               std::vector<Line>* clippedLines, CoordStream coords = {},
               std::vector<float>* clippedCoords = nullptr);

} // namespace felvaro::ref
