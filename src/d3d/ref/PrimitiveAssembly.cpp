/*
 * Turns a draw's vertex sequence into compact arrays of the points, lines and triangles that may
 * be visible, naming vertices by cache entry. A primitive number gives positions in the sequence,
 * the index source turns these into cache entries, and the outcodes of the vertices found there
 * decide whether the primitive is dropped, kept whole or kept with planes to clip against. The
 * vertices must therefore be processed before assembly; TriangleEntriesRead needs no vertices and
 * tells how many entries a range of triangles reaches.
 */
#include "d3d/ref/PrimitiveAssembly.h"

#include "d3d/device/IndexRange.h"

#include <algorithm>
#include <cstring>

namespace felvaro::ref {

namespace {

// Cache entries straight from the draw's vertex sequence, or from 16- or 32-bit indices.
struct SequentialEntries {
    UINT operator()(UINT position) const { return position; }
};

// The cache begins at FirstVertex, which is subtracted from the index: with FirstVertex 100, index
// 103 is entry 3. The subtraction is unsigned, so an index below FirstVertex would wrap to a huge
// entry. The copy allows for index data that is not aligned.
template <typename Index> struct IndexedEntries {
    const BYTE* Indices;
    UINT FirstVertex;
    UINT operator()(UINT position) const {
        Index index;
        std::memcpy(&index, Indices + static_cast<size_t>(position) * sizeof(Index), sizeof index);
        return static_cast<UINT>(index) - FirstVertex;
    }
};

// Decides the kind of index anew on each call, which lines and points accept; triangles settle it
// once, in AssembleFrom. Sizes other than 2 are read as 32-bit.
UINT ReadIndex(const IndexSource& source, UINT position) {
    if (source.Indices == nullptr) {
        return SequentialEntries{}(position);
    }
    return source.IndexSize == 2 ? IndexedEntries<WORD>{source.Indices, source.FirstVertex}(position)
                                 : IndexedEntries<DWORD>{source.Indices, source.FirstVertex}(position);
}

// Positions in the draw's vertex sequence of triangle number n, with the winding of the list kept: every
// second triangle of a strip is read in swapped order. The first position is the flat-shading vertex.
struct TrianglePositions {
    UINT P[3];
    UINT Flat;
};

// Strip triangle 2 reads 2, 3, 4, while triangle 3 reads 4, 3, 5 to keep the winding. Fan triangle
// 2 reads 0, 3, 4, and list triangle 2 reads 6, 7, 8. Flat is held apart from P because in odd
// strip triangles and in fans it is the second corner: 3 in both examples.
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

// A winding of exactly 0, a triangle without area on screen, is culled in both directions but kept
// when culling is off.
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

// One clip bit is enough to reject a point, whereas a line or triangle that merely crosses a plane
// is kept and marked for clipping.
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
        // A bit common to both outcodes means that both ends lie beyond the same plane, so no part
        // can be seen. Ends beyond different planes may still have a visible stretch between them,
        // so such a line stays.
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

// Corners shared by neighbouring triangles are written once for each triangle, so kept needs room
// for up to 3 * count entries.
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

namespace {

// The loop of AssembleTriangles for one primitive type, way of reading entries and cull mode, so that
// none of them is decided again for each triangle.
template <D3DPRIMITIVETYPE Type, DWORD CullMode, typename Entries>
AssemblyCounts AssembleWith(UINT firstPrimitive, UINT primitiveCount, const Entries& entryAt,
                            const ClipVertex* vertices, Triangle* kept) {
    AssemblyCounts counts;
    // The primitive number counts from the start of the draw, not of this range, so a strip
    // assembled in several ranges keeps the right odd and even winding.
    for (UINT n = firstPrimitive; n < firstPrimitive + primitiveCount; ++n) {
        const TrianglePositions positions = PositionsOf(Type, n);
        Triangle triangle;
        for (int corner = 0; corner < 3; ++corner) {
            triangle.V[corner] = entryAt(positions.P[corner]);
        }
        triangle.FlatVertex = entryAt(positions.Flat);
        const ClipVertex& a = vertices[triangle.V[0]];
        const ClipVertex& b = vertices[triangle.V[1]];
        const ClipVertex& c = vertices[triangle.V[2]];
        const DWORD anyOutcode = a.Outcode | b.Outcode | c.Outcode;
        // Non-finite vertices are dropped before the winding is computed from their positions. As
        // with lines, a bit common to all three corners puts the whole triangle beyond one plane.
        if ((anyOutcode & OutcodeNotFinite) || (a.Outcode & b.Outcode & c.Outcode & OutcodeRejectMask)) {
            continue;
        }
        // CullMode is a template argument, so without culling the winding is not computed. The
        // test can run ahead of clipping because ScreenWinding also holds for corners behind the
        // eye.
        if (CullMode != D3DCULL_NONE &&
            IsCulled(CullMode, ScreenWinding(a.Position, b.Position, c.Position))) {
            continue;
        }
        // The union of the corners' bits: a single corner beyond a plane is enough to have the
        // triangle clipped against it.
        triangle.ClipPlanes = anyOutcode & OutcodeClipMask;
        counts.NeedsClipping += triangle.ClipPlanes != 0 ? 1 : 0;
        kept[counts.Kept++] = triangle;
    }
    return counts;
}

// Settles how entries are read before the loop starts; without indices a position is itself the
// entry.
template <D3DPRIMITIVETYPE Type, DWORD CullMode>
AssemblyCounts AssembleFrom(UINT firstPrimitive, UINT primitiveCount, const IndexSource& source,
                            const ClipVertex* vertices, Triangle* kept) {
    if (source.Indices == nullptr) {
        return AssembleWith<Type, CullMode>(firstPrimitive, primitiveCount, SequentialEntries{}, vertices,
                                            kept);
    }
    if (source.IndexSize == 2) {
        return AssembleWith<Type, CullMode>(firstPrimitive, primitiveCount,
                                            IndexedEntries<WORD>{source.Indices, source.FirstVertex},
                                            vertices, kept);
    }
    return AssembleWith<Type, CullMode>(firstPrimitive, primitiveCount,
                                        IndexedEntries<DWORD>{source.Indices, source.FirstVertex}, vertices,
                                        kept);
}

// Makes the cull mode a template argument; values other than the two culling directions count as
// no culling.
template <D3DPRIMITIVETYPE Type>
AssemblyCounts AssembleCulled(UINT firstPrimitive, UINT primitiveCount, const IndexSource& source,
                              DWORD cullMode, const ClipVertex* vertices, Triangle* kept) {
    switch (cullMode) {
    case D3DCULL_CW:
        return AssembleFrom<Type, D3DCULL_CW>(firstPrimitive, primitiveCount, source, vertices, kept);
    case D3DCULL_CCW:
        return AssembleFrom<Type, D3DCULL_CCW>(firstPrimitive, primitiveCount, source, vertices, kept);
    default:
        return AssembleFrom<Type, D3DCULL_NONE>(firstPrimitive, primitiveCount, source, vertices, kept);
    }
}

} // namespace

namespace {

// The positions in the draw's vertex sequence that the triangles read lie in [First, End), and a fan's
// also at 0.
struct PositionRange {
    UINT First;
    UINT End;
};

// Strip triangles share corners, so three of them from number 4 read positions 4 to 8, the range
// [4, 9). Three list triangles from number 4 read [12, 21).
PositionRange PositionsRead(D3DPRIMITIVETYPE type, UINT firstPrimitive, UINT primitiveCount) {
    switch (type) {
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return {firstPrimitive, firstPrimitive + primitiveCount + 2};
    default:
        return {3 * firstPrimitive, 3 * (firstPrimitive + primitiveCount)};
    }
}

// The highest cache entry read by the positions of range (and position 0 for a fan), plus one. The
// indices are scanned as the draw's checks scan them (eight at a time where the processor has AVX2); they
// are read here once more just before assembly reads them.
UINT EntriesReadByIndices(PositionRange range, bool fan, const IndexSource& source) {
    // The range must not be empty, which TriangleEntriesRead ensures. The result is relative to
    // the first vertex: with FirstVertex 100 and a largest index of 131, it is 32 entries.
    IndexRange scanned = ScanIndexRange(source.Indices + static_cast<size_t>(range.First) * source.IndexSize,
                                        source.IndexSize, range.End - range.First);
    // A fan's centre lies at position 0, outside the range once it starts at a later triangle, yet
    // its index may be the largest.
    if (fan) {
        scanned = MergeIndexRanges(scanned, ScanIndexRange(source.Indices, source.IndexSize, 1));
    }
    // Indices below the first vertex do not pass the draw's checks; were there any, every vertex counts.
    return scanned.Smallest >= source.FirstVertex ? scanned.Largest - source.FirstVertex + 1 : ~UINT{0};
}

} // namespace

UINT TriangleEntriesRead(D3DPRIMITIVETYPE type, UINT firstPrimitive, UINT primitiveCount,
                         const IndexSource& source) {
    // Returns before the range is formed, as a strip or fan of no triangles would still yield two
    // positions.
    if (primitiveCount == 0) {
        return 0;
    }
    const PositionRange range = PositionsRead(type, firstPrimitive, primitiveCount);
    const bool fan = type == D3DPT_TRIANGLEFAN;
    if (source.Indices == nullptr) {
        // Positions are entries here, so the end of the range is the answer; a fan's position 0
        // lies below it anyway.
        return range.End;
    }
    return EntriesReadByIndices(range, fan, source);
}

// The first of three dispatch steps: primitive type here, then cull mode, then index format,
// ending in one AssembleWith loop built for that combination. Types other than strip and fan are
// read as lists.
AssemblyCounts AssembleTriangles(D3DPRIMITIVETYPE type, UINT firstPrimitive, UINT primitiveCount,
                                 const IndexSource& source, DWORD cullMode, const ClipVertex* vertices,
                                 Triangle* kept) {
    switch (type) {
    case D3DPT_TRIANGLESTRIP:
        return AssembleCulled<D3DPT_TRIANGLESTRIP>(firstPrimitive, primitiveCount, source, cullMode, vertices,
                                                   kept);
    case D3DPT_TRIANGLEFAN:
        return AssembleCulled<D3DPT_TRIANGLEFAN>(firstPrimitive, primitiveCount, source, cullMode, vertices,
                                                 kept);
    default:
        return AssembleCulled<D3DPT_TRIANGLELIST>(firstPrimitive, primitiveCount, source, cullMode, vertices,
                                                  kept);
    }
}

} // namespace felvaro::ref
