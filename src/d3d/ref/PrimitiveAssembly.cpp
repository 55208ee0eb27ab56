#include "d3d/ref/PrimitiveAssembly.h"

#include <cstring>

namespace felvaro::ref {

namespace {

UINT ReadIndex(const IndexSource& source, UINT position) {
    if (source.Indices == nullptr) {
        return position;
    }
    if (source.IndexSize == 2) {
        WORD index;
        std::memcpy(&index, source.Indices + static_cast<size_t>(position) * 2, sizeof index);
        return static_cast<UINT>(index) - source.FirstVertex;
    }
    DWORD index;
    std::memcpy(&index, source.Indices + static_cast<size_t>(position) * 4, sizeof index);
    return static_cast<UINT>(index) - source.FirstVertex;
}

// Positions in the draw's vertex sequence of triangle number n, with the winding of the list kept: every
// second triangle of a strip is read in swapped order. The first position is the flat-shading vertex.
struct TrianglePositions {
    UINT P[3];
    UINT Flat;
};

TrianglePositions PositionsOf(D3DPRIMITIVETYPE type, UINT n) {
    switch (type) {
    case D3DPT_TRIANGLESTRIP:
        return (n & 1) ? TrianglePositions{{n + 1, n, n + 2}, n} : TrianglePositions{{n, n + 1, n + 2}, n};
    case D3DPT_TRIANGLEFAN:
        return {{0, n + 1, n + 2}, n + 1};
    default:
        return {{3 * n, 3 * n + 1, 3 * n + 2}, 3 * n};
    }
}

bool IsCulled(DWORD cullMode, float winding) {
    switch (cullMode) {
    case D3DCULL_CW:
        return winding >= 0.0f;
    case D3DCULL_CCW:
        return winding <= 0.0f;
    default:
        return false;
    }
}

} // namespace

namespace {

constexpr DWORD PointRejectMask = OutcodeClipMask | OutcodeNotFinite;

} // namespace

UINT AssembleLines(D3DPRIMITIVETYPE type, UINT primitiveCount, const IndexSource& source,
                   const ClipVertex* vertices, Line* kept) {
    UINT count = 0;
    for (UINT n = 0; n < primitiveCount; ++n) {
        const UINT first = type == D3DPT_LINESTRIP ? n : 2 * n;
        Line line;
        line.V[0] = ReadIndex(source, first);
        line.V[1] = ReadIndex(source, first + 1);
        line.FlatVertex = line.V[0];
        const DWORD a = vertices[line.V[0]].Outcode;
        const DWORD b = vertices[line.V[1]].Outcode;
        if (((a | b) & OutcodeNotFinite) || (a & b & OutcodeRejectMask)) {
            continue;
        }
        line.ClipPlanes = (a | b) & OutcodeClipMask;
        kept[count++] = line;
    }
    return count;
}

UINT AssemblePoints(UINT primitiveCount, const IndexSource& source, const ClipVertex* vertices, UINT* kept) {
    UINT count = 0;
    for (UINT n = 0; n < primitiveCount; ++n) {
        const UINT vertex = ReadIndex(source, n);
        if ((vertices[vertex].Outcode & PointRejectMask) == 0) {
            kept[count++] = vertex;
        }
    }
    return count;
}

UINT CollectTriangleCorners(const Triangle* triangles, UINT count, const ClipVertex* vertices, UINT* kept) {
    UINT corners = 0;
    for (UINT index = 0; index < count; ++index) {
        for (UINT vertex : triangles[index].V) {
            if ((vertices[vertex].Outcode & PointRejectMask) == 0) {
                kept[corners++] = vertex;
            }
        }
    }
    return corners;
}

float ScreenWinding(const Float4& a, const Float4& b, const Float4& c) {
    const float determinant =
        a.X * (b.Y * c.W - c.Y * b.W) - a.Y * (b.X * c.W - c.X * b.W) + a.W * (b.X * c.Y - c.X * b.Y);
    // Window y grows downwards while clip-space y grows upwards, which turns the winding over.
    return -determinant;
}

AssemblyCounts AssembleTriangles(D3DPRIMITIVETYPE type, UINT firstPrimitive, UINT primitiveCount,
                                 const IndexSource& source, DWORD cullMode, const ClipVertex* vertices,
                                 Triangle* kept) {
    AssemblyCounts counts;
    for (UINT n = firstPrimitive; n < firstPrimitive + primitiveCount; ++n) {
        const TrianglePositions positions = PositionsOf(type, n);
        Triangle triangle;
        for (int corner = 0; corner < 3; ++corner) {
            triangle.V[corner] = ReadIndex(source, positions.P[corner]);
        }
        triangle.FlatVertex = ReadIndex(source, positions.Flat);
        const ClipVertex& a = vertices[triangle.V[0]];
        const ClipVertex& b = vertices[triangle.V[1]];
        const ClipVertex& c = vertices[triangle.V[2]];
        const DWORD anyOutcode = a.Outcode | b.Outcode | c.Outcode;
        if ((anyOutcode & OutcodeNotFinite) || (a.Outcode & b.Outcode & c.Outcode & OutcodeRejectMask)) {
            continue;
        }
        if (IsCulled(cullMode, ScreenWinding(a.Position, b.Position, c.Position))) {
            continue;
        }
        triangle.ClipPlanes = anyOutcode & OutcodeClipMask;
        counts.NeedsClipping += triangle.ClipPlanes != 0 ? 1 : 0;
        kept[counts.Kept++] = triangle;
    }
    return counts;
}

} // namespace felvaro::ref
