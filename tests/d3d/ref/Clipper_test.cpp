// Sutherland–Hodgman clipping in clip space: what is left of a triangle is inside every plane, its new
// vertices carry interpolated colours, and shared edges are cut at the same point.
#include "d3d/ref/Clipper.h"

#include "support/FloatCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace felvaro::test {
namespace {

using ref::ClipPolygon;
using ref::ClipVertex;

const ref::GuardBand Band{-2.0f, 2.0f, -2.0f, 2.0f};

ClipVertex AtClip(float x, float y, float z, float w, float red = 0.0f) {
    ClipVertex vertex;
    vertex.Position = {x, y, z, w};
    vertex.Diffuse = {red, 0.0f, 0.0f, 1.0f};
    vertex.Outcode = ref::ComputeOutcode(vertex.Position, Band);
    return vertex;
}

void ExpectInsideEveryPlane(const ClipPolygon& polygon) {
    constexpr float slack = 1e-5f;
    for (UINT index = 0; index < polygon.Count; ++index) {
        const ref::Float4& p = polygon.Vertices[index].Position;
        EXPECT_GT(p.W, 0.0f) << index;
        EXPECT_GE(p.Z, -slack) << index;
        EXPECT_LE(p.Z, p.W + slack) << index;
        EXPECT_GE(p.X, Band.Left * p.W - slack) << index;
        EXPECT_LE(p.X, Band.Right * p.W + slack) << index;
        EXPECT_GE(p.Y, Band.Bottom * p.W - slack) << index;
        EXPECT_LE(p.Y, Band.Top * p.W + slack) << index;
    }
}

TEST(Clipper, VertexBehindTheEyeIsCutAtTheNearPlane) {
    // Two vertices in front (z = 0.5, w = 1), one behind the eye (z = -1.5, w = -1). Along each edge to it
    // z = 0.5 - 2t reaches 0 at t = 1/4, where the colour (red 0 -> 1) is 0.25.
    const ClipVertex a = AtClip(-0.5f, -0.5f, 0.5f, 1.0f);
    const ClipVertex b = AtClip(0.5f, -0.5f, 0.5f, 1.0f);
    const ClipVertex behind = AtClip(0.0f, 1.0f, -1.5f, -1.0f, 1.0f);
    const DWORD planes = (a.Outcode | b.Outcode | behind.Outcode) & ref::OutcodeClipMask;
    ClipPolygon polygon;
    ref::ClipTriangle(a, b, behind, 7, planes, Band, &polygon);
    ASSERT_EQ(polygon.Count, 4u);
    ExpectInsideEveryPlane(polygon);
    int onNearPlane = 0;
    for (UINT index = 0; index < polygon.Count; ++index) {
        const ClipVertex& vertex = polygon.Vertices[index];
        if (IsFuzzyEqual(vertex.Position.Z, 0.0f)) {
            ++onNearPlane;
            EXPECT_TRUE(IsNear(vertex.Position.W, 0.5f));
            EXPECT_TRUE(IsNear(vertex.Diffuse.R, 0.25f));
        }
    }
    EXPECT_EQ(onNearPlane, 2);
}

// Texture coordinates are cut with the vertices: the clipped list carries, for each new vertex, the
// coordinates at its point along the original edge, and the original vertices keep theirs.
TEST(Clipper, TextureCoordinatesAreInterpolatedWithTheVertices) {
    const std::vector<ClipVertex> vertices = {
        AtClip(-0.5f, -0.5f, 0.5f, 1.0f), AtClip(0.5f, -0.5f, 0.5f, 1.0f), AtClip(0.0f, 1.0f, -1.5f, -1.0f)};
    // Two stages of (s, t, q) a vertex.
    const std::vector<float> coords = {0, 0, 1, 10, 20, 1, 1, 0, 0, 0, 1, 2, 4, 8, 4, 2, 0, 0};
    ref::Triangle triangle;
    triangle.V[0] = 0;
    triangle.V[1] = 1;
    triangle.V[2] = 2;
    triangle.ClipPlanes = ref::OutcodeNear | ref::OutcodeBehindEye;
    std::vector<ClipVertex> clippedVertices;
    std::vector<ref::Triangle> clippedTriangles;
    std::vector<float> clippedCoords;
    ref::ClipTriangles(&triangle, 1, vertices.data(), Band, 3, &clippedVertices, &clippedTriangles,
                       {coords.data(), 6}, &clippedCoords);
    ASSERT_EQ(clippedVertices.size(), 4u);
    ASSERT_EQ(clippedCoords.size(), 4u * 6);
    for (size_t index = 0; index < clippedVertices.size(); ++index) {
        SCOPED_TRACE(index);
        // Every attribute of the polygon's vertices is the same blend of the corners as its position: red
        // is 0 at a and b, 1 behind the eye, and x tells a from b, so t along each edge is known.
        const ref::Float4& p = clippedVertices[index].Position;
        const float towardsBehind = (0.5f - p.Z) / 2.0f; // z = 0.5 - 2t
        const float towardsB =
            towardsBehind < 1.0f ? (p.X + 0.5f * (1.0f - towardsBehind)) / (1.0f - towardsBehind) : 0.0f;
        for (int element = 0; element < 6; ++element) {
            const float atA = coords[element], atB = coords[6 + element], atBehind = coords[12 + element];
            const float expected = (1.0f - towardsBehind) * ((1.0f - towardsB) * atA + towardsB * atB) +
                                   towardsBehind * atBehind;
            EXPECT_TRUE(IsNear(clippedCoords[index * 6 + element], expected, 1e-4)) << "element " << element;
        }
    }
}

TEST(Clipper, EdgesAlongTheClipPlaneAreNotEdgesOfThePrimitive) {
    const ClipVertex a = AtClip(-0.5f, -0.5f, 0.5f, 1.0f);
    const ClipVertex b = AtClip(0.5f, -0.5f, 0.5f, 1.0f);
    const ClipVertex behind = AtClip(0.0f, 1.0f, -1.5f, -1.0f);
    ClipPolygon polygon;
    ref::ClipTriangle(a, b, behind, 7, ref::OutcodeNear | ref::OutcodeBehindEye, Band, &polygon);
    ASSERT_EQ(polygon.Count, 4u);
    int primitiveEdges = 0;
    for (UINT index = 0; index < polygon.Count; ++index) {
        primitiveEdges += polygon.EdgeFromPrimitive[index] ? 1 : 0;
    }
    EXPECT_EQ(primitiveEdges, 3); // a-b and the two cut edges; the new edge lies on the near plane
}

TEST(Clipper, TriangleEntirelyBeyondAPlaneLeavesNothing) {
    ClipPolygon polygon;
    ref::ClipTriangle(AtClip(0, 0, 2, 1), AtClip(1, 0, 3, 1), AtClip(0, 1, 2, 1), 7, ref::OutcodeFar, Band,
                      &polygon);
    EXPECT_EQ(polygon.Count, 0u);
}

TEST(Clipper, GuardBandCutsAHugeTriangleInsideIt) {
    ClipPolygon polygon;
    const ClipVertex a = AtClip(-50, -50, 0.5f, 1), b = AtClip(50, -50, 0.5f, 1), c = AtClip(0, 80, 0.5f, 1);
    ref::ClipTriangle(a, b, c, 7, (a.Outcode | b.Outcode | c.Outcode) & ref::OutcodeClipMask, Band, &polygon);
    ASSERT_GE(polygon.Count, 3u);
    ExpectInsideEveryPlane(polygon);
}

TEST(Clipper, SharedEdgeIsCutAtTheSamePointFromBothSides) {
    // Triangles (p, q, r) and (q, p, s) share the edge p-q, which crosses the near plane; the two
    // triangles walk it in opposite directions.
    const ClipVertex p = AtClip(-0.3f, 0.2f, 0.7f, 1.0f);
    const ClipVertex q = AtClip(0.4f, -0.1f, -0.9f, 0.3f);
    const ClipVertex r = AtClip(0.5f, 0.6f, 0.4f, 1.0f);
    const ClipVertex s = AtClip(-0.6f, -0.7f, 0.6f, 1.0f);
    ClipPolygon first;
    ClipPolygon second;
    ref::ClipTriangle(p, q, r, 7, ref::OutcodeNear, Band, &first);
    ref::ClipTriangle(q, p, s, 7, ref::OutcodeNear, Band, &second);
    std::vector<ref::Float4> cutsFirst;
    std::vector<ref::Float4> cutsSecond;
    for (UINT index = 0; index < first.Count; ++index) {
        cutsFirst.push_back(first.Vertices[index].Position);
    }
    for (UINT index = 0; index < second.Count; ++index) {
        cutsSecond.push_back(second.Vertices[index].Position);
    }
    const auto same = [](const ref::Float4& one, const ref::Float4& other) {
        return one.X == other.X && one.Y == other.Y && one.Z == other.Z && one.W == other.W;
    };
    int shared = 0; // vertices both polygons have, besides p itself
    for (const ref::Float4& one : cutsFirst) {
        for (const ref::Float4& other : cutsSecond) {
            shared += same(one, other) && !same(one, p.Position) ? 1 : 0;
        }
    }
    EXPECT_EQ(shared, 1) << "the cut of p-q must be bit-identical in both triangles";
}

// The triangle of vertices 0, 1 and 2, to be clipped against planes (outcode bits).
ref::Triangle FirstTriangle(DWORD planes) {
    ref::Triangle triangle;
    triangle.V[0] = 0;
    triangle.V[1] = 1;
    triangle.V[2] = 2;
    triangle.ClipPlanes = planes;
    return triangle;
}

TEST(Clipper, FanTrianglesKeepTheFlatVertexOfTheirOriginal) {
    std::vector<ClipVertex> vertices = {AtClip(-0.5f, -0.5f, 0.5f, 1.0f), AtClip(0.5f, -0.5f, 0.5f, 1.0f),
                                        AtClip(0.0f, 1.0f, -1.5f, -1.0f)};
    ref::Triangle triangle = FirstTriangle(ref::OutcodeNear | ref::OutcodeBehindEye);
    triangle.FlatVertex = 2;
    std::vector<ClipVertex> clippedVertices;
    std::vector<ref::Triangle> clippedTriangles;
    ref::ClipTriangles(&triangle, 1, vertices.data(), Band, 3, &clippedVertices, &clippedTriangles);
    ASSERT_EQ(clippedVertices.size(), 4u);
    ASSERT_EQ(clippedTriangles.size(), 2u);
    for (const ref::Triangle& fan : clippedTriangles) {
        EXPECT_EQ(fan.FlatVertex, 2u);
        for (UINT corner : fan.V) {
            EXPECT_GE(corner, 3u);
            EXPECT_LT(corner, 7u);
        }
    }
}

// Whether x lies on the line through p and q in clip space.
bool OnLineThrough(const ref::Float4& p, const ref::Float4& q, const ref::Float4& x) {
    const float d[4] = {q.X - p.X, q.Y - p.Y, q.Z - p.Z, q.W - p.W};
    const float e[4] = {x.X - p.X, x.Y - p.Y, x.Z - p.Z, x.W - p.W};
    int longest = 0;
    for (int axis = 1; axis < 4; ++axis) {
        longest = std::fabs(d[axis]) > std::fabs(d[longest]) ? axis : longest;
    }
    const float t = e[longest] / d[longest];
    for (int axis = 0; axis < 4; ++axis) {
        if (std::fabs(e[axis] - t * d[axis]) > 1e-4f) {
            return false;
        }
    }
    return true;
}

// A triangle with two corners cut off (one beyond the near plane, one beyond the guard band) leaves a
// pentagon, drawn as a fan of three. A fan triangle's edge is marked as the primitive's exactly when it
// runs along a marked edge of the original: not along a cut, not across the polygon.
TEST(Clipper, FanTrianglesMarkTheEdgesThatRunAlongTheOriginalsMarkedEdges) {
    const std::vector<ClipVertex> vertices = {
        AtClip(-0.5f, -0.5f, 0.5f, 1.0f), AtClip(3.0f, -0.5f, 0.5f, 1.0f), AtClip(0.0f, 1.0f, -1.0f, 1.0f)};
    for (DWORD edgeMask : {ref::AllEdges, ref::EdgeV0V1, ref::EdgeV1V2 | ref::EdgeV2V0}) {
        SCOPED_TRACE(edgeMask);
        ref::Triangle triangle = FirstTriangle(ref::OutcodeNear | ref::OutcodeGuardRight);
        triangle.EdgeMask = edgeMask;
        std::vector<ClipVertex> clipped;
        std::vector<ref::Triangle> fans;
        ref::ClipTriangles(&triangle, 1, vertices.data(), Band, 3, &clipped, &fans);
        ASSERT_EQ(clipped.size(), 5u);
        ASSERT_EQ(fans.size(), 3u);
        for (size_t index = 0; index < fans.size(); ++index) {
            for (UINT edge = 0; edge < 3; ++edge) {
                const ref::Float4& from = clipped[fans[index].V[edge] - 3].Position;
                const ref::Float4& to = clipped[fans[index].V[(edge + 1) % 3] - 3].Position;
                bool alongMarkedEdge = false;
                for (UINT original = 0; original < 3; ++original) {
                    const ref::Float4& p = vertices[original].Position;
                    const ref::Float4& q = vertices[(original + 1) % 3].Position;
                    alongMarkedEdge |= (edgeMask & ref::EdgeBit(original)) != 0 &&
                                       OnLineThrough(p, q, from) && OnLineThrough(p, q, to);
                }
                EXPECT_EQ((fans[index].EdgeMask & ref::EdgeBit(edge)) != 0, alongMarkedEdge)
                    << "fan " << index << " edge " << edge;
            }
        }
    }
}

} // namespace
} // namespace felvaro::test
