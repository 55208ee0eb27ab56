// Assembly of lists, strips and fans, culling by screen winding, and rejection of invisible or
// non-finite triangles.
#include "d3d/ref/PrimitiveAssembly.h"

#include "CullCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace felvaro::test {
namespace {

using ref::ClipVertex;
using ref::Triangle;

ClipVertex AtClip(float x, float y, float z = 0.5f, float w = 1.0f) {
    ClipVertex vertex;
    vertex.Position = {x, y, z, w};
    vertex.Outcode = ref::ComputeOutcode(vertex.Position, ref::GuardBand{-4, 4, -4, 4});
    return vertex;
}

std::vector<Triangle> Assemble(D3DPRIMITIVETYPE type, UINT count, const std::vector<ClipVertex>& vertices,
                               DWORD cullMode, const std::vector<WORD>& indices = {}) {
    std::vector<Triangle> kept(count);
    ref::IndexSource source;
    if (!indices.empty()) {
        source.Indices = reinterpret_cast<const BYTE*>(indices.data());
        source.IndexSize = 2;
    }
    const ref::AssemblyCounts counts =
        ref::AssembleTriangles(type, 0, count, source, cullMode, vertices.data(), kept.data());
    kept.resize(counts.Kept);
    return kept;
}

// In clip space y points up, on screen it points down: (-0.5,-0.5) -> (0.5,-0.5) -> (-0.5,0.5) runs
// right, then up-left, which is counter-clockwise on screen.
const std::vector<ClipVertex> CounterClockwise = {AtClip(-0.5f, -0.5f), AtClip(0.5f, -0.5f),
                                                  AtClip(-0.5f, 0.5f)};
const std::vector<ClipVertex> Clockwise = {AtClip(-0.5f, -0.5f), AtClip(-0.5f, 0.5f), AtClip(0.5f, -0.5f)};

TEST(PrimitiveAssembly, CullsEachWindingUnderEachCullMode) {
    for (const CullCase& testCase : CullCases) {
        SCOPED_TRACE(CullCaseName(testCase));
        const auto kept = Assemble(D3DPT_TRIANGLELIST, 1, testCase.Clockwise ? Clockwise : CounterClockwise,
                                   testCase.CullMode);
        EXPECT_EQ(kept.size(), testCase.Kept ? 1u : 0u);
    }
}

TEST(PrimitiveAssembly, WindingBehindTheEyeIsTheWindingOfTheVisiblePart) {
    // The third vertex has w < 0. Along the edges towards it the points in front of the eye project to
    // P = (-3.5, -1.5) and Q = (-3.5, 1.5) (at a quarter of the way), so the visible part is the quad
    // v0 (-0.5, -0.5), v1 (-0.5, 0.5), Q, P: up, then off to the left, which is counter-clockwise. Its
    // three projected vertices alone would suggest the opposite turn, since v2/w lies at (1, 0).
    const std::vector<ClipVertex> vertices = {
        AtClip(-0.5f, -0.5f, 0.5f, 1.0f), AtClip(-0.5f, 0.5f, 0.5f, 1.0f), AtClip(-2.0f, 0.0f, -3.0f, -2.0f)};
    EXPECT_EQ(Assemble(D3DPT_TRIANGLELIST, 1, vertices, D3DCULL_CCW).size(), 0u);
    EXPECT_EQ(Assemble(D3DPT_TRIANGLELIST, 1, vertices, D3DCULL_CW).size(), 1u);
}

TEST(PrimitiveAssembly, StripKeepsOneWindingByReadingEverySecondTriangleSwapped) {
    // A zigzag strip: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right... all triangles face the
    // same way once every second one is swapped.
    std::vector<ClipVertex> vertices;
    for (int column = 0; column < 3; ++column) {
        vertices.push_back(AtClip(-0.8f + 0.6f * column, 0.5f));
        vertices.push_back(AtClip(-0.8f + 0.6f * column, -0.5f));
    }
    const auto kept = Assemble(D3DPT_TRIANGLESTRIP, 4, vertices, D3DCULL_CW);
    const auto keptOther = Assemble(D3DPT_TRIANGLESTRIP, 4, vertices, D3DCULL_CCW);
    EXPECT_EQ(kept.size() + keptOther.size(), 4u);
    EXPECT_TRUE(kept.empty() || keptOther.empty()) << "a strip must not mix windings";
    const auto all = Assemble(D3DPT_TRIANGLESTRIP, 4, vertices, D3DCULL_NONE);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].V[0], 2u);
    EXPECT_EQ(all[1].V[1], 1u);
    EXPECT_EQ(all[1].V[2], 3u);
    EXPECT_EQ(all[1].FlatVertex, 1u);
}

TEST(PrimitiveAssembly, FanSharesItsFirstVertex) {
    const std::vector<ClipVertex> vertices = {AtClip(0, 0), AtClip(0.5f, 0), AtClip(0.5f, 0.5f),
                                              AtClip(0, 0.5f)};
    const auto kept = Assemble(D3DPT_TRIANGLEFAN, 2, vertices, D3DCULL_NONE);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].V[0], 0u);
    EXPECT_EQ(kept[1].V[1], 2u);
    EXPECT_EQ(kept[1].V[2], 3u);
}

TEST(PrimitiveAssembly, IndicesAreRelativeToTheFirstVertexOfTheRange) {
    const std::vector<ClipVertex> vertices = Clockwise;
    ref::IndexSource source;
    const std::vector<WORD> indices = {7, 8, 9};
    source.Indices = reinterpret_cast<const BYTE*>(indices.data());
    source.FirstVertex = 7;
    Triangle kept;
    ASSERT_EQ(
        ref::AssembleTriangles(D3DPT_TRIANGLELIST, 0, 1, source, D3DCULL_NONE, vertices.data(), &kept).Kept,
        1u);
    EXPECT_EQ(kept.V[0], 0u);
    EXPECT_EQ(kept.V[2], 2u);
}

// Every kind of primitive reads 16- and 32-bit indices alike, counted from the first vertex of the range.
TEST(PrimitiveAssembly, EveryPrimitiveReadsIndicesOfEitherWidthFromTheFirstVertex) {
    const std::vector<ClipVertex> vertices = Clockwise;
    const DWORD values[] = {9, 7, 8};
    for (UINT indexSize : {2u, 4u}) {
        SCOPED_TRACE(std::to_string(8 * indexSize) + "-bit indices");
        std::vector<BYTE> bytes(std::size(values) * indexSize);
        for (size_t position = 0; position < std::size(values); ++position) {
            std::memcpy(&bytes[position * indexSize], &values[position], indexSize); // little-endian
        }
        ref::IndexSource source;
        source.Indices = bytes.data();
        source.IndexSize = indexSize;
        source.FirstVertex = 7;
        Triangle triangle;
        ASSERT_EQ(
            ref::AssembleTriangles(D3DPT_TRIANGLELIST, 0, 1, source, D3DCULL_NONE, vertices.data(), &triangle)
                .Kept,
            1u);
        EXPECT_EQ(std::vector<UINT>(std::begin(triangle.V), std::end(triangle.V)),
                  (std::vector<UINT>{2, 0, 1}));
        ref::Line lines[2];
        ASSERT_EQ(ref::AssembleLines(D3DPT_LINESTRIP, 2, source, vertices.data(), lines), 2u);
        EXPECT_EQ((std::vector<UINT>{lines[0].V[0], lines[0].V[1], lines[1].V[0], lines[1].V[1]}),
                  (std::vector<UINT>{2, 0, 0, 1}));
        UINT points[3];
        ASSERT_EQ(ref::AssemblePoints(3, source, vertices.data(), points), 3u);
        EXPECT_EQ(std::vector<UINT>(std::begin(points), std::end(points)), (std::vector<UINT>{2, 0, 1}));
    }
}

TEST(PrimitiveAssembly, DropsNonFiniteAndInvisibleTrianglesAndMarksThoseToClip) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const std::vector<ClipVertex> vertices = {
        AtClip(-0.5f, -0.5f),     AtClip(-0.5f, 0.5f),    AtClip(0.5f, -0.5f), // 0-2 inside
        AtClip(nan, 0.0f),        AtClip(0.0f, infinity),                      // 3-4 not finite
        AtClip(2.0f, 0.0f),       AtClip(3.0f, 1.0f),     AtClip(2.5f, -1.0f), // 5-7 all right of the volume
        AtClip(0.0f, 0.0f, -1.0f)};                                            // 8 in front of the near plane
    const std::vector<WORD> indices = {0, 1, 3, 0, 4, 2, 5, 6, 7, 0, 1, 8, 0, 1, 2};
    const auto kept = Assemble(D3DPT_TRIANGLELIST, 5, vertices, D3DCULL_NONE, indices);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].V[2], 8u);
    EXPECT_NE(kept[0].ClipPlanes & ref::OutcodeNear, 0u);
    EXPECT_EQ(kept[1].ClipPlanes, 0u);
}

// The vertices a run of triangles reads end after the highest entry any of them reads: the entries of the
// triangles assembly keeps (culling nothing) give the expected value. The indices, counted from a first
// vertex above zero, are long enough to be scanned in vectors and a tail, and the highest is placed in
// each of those and, which a fan reads with every triangle, at the first position.
TEST(PrimitiveAssembly, EntriesReadEndAfterTheHighestEntryOfTheTriangles) {
    struct TypeCase {
        const char* Name;
        D3DPRIMITIVETYPE Type;
    };
    const TypeCase types[] = {
        {"list", D3DPT_TRIANGLELIST}, {"strip", D3DPT_TRIANGLESTRIP}, {"fan", D3DPT_TRIANGLEFAN}};
    constexpr UINT IndexCount = 150;
    constexpr UINT FirstVertex = 5;
    const UINT highPlaces[] = {0, 3, 17, 40, 100, 148, 149};
    for (const TypeCase& type : types) {
        for (UINT highPlace : highPlaces) {
            for (UINT indexSize : {2u, 4u}) {
                SCOPED_TRACE(std::string(type.Name) + ", highest index at " + std::to_string(highPlace) +
                             ", " + std::to_string(8 * indexSize) + "-bit");
                std::vector<DWORD> values(IndexCount);
                for (UINT position = 0; position < IndexCount; ++position) {
                    values[position] = FirstVertex + (position * 7) % 60;
                }
                values[highPlace] = FirstVertex + 1000;
                std::vector<BYTE> bytes(IndexCount * indexSize);
                for (UINT position = 0; position < IndexCount; ++position) {
                    std::memcpy(&bytes[position * indexSize], &values[position], indexSize); // little-endian
                }
                ref::IndexSource source;
                source.Indices = bytes.data();
                source.IndexSize = indexSize;
                source.FirstVertex = FirstVertex;
                const UINT primitives = type.Type == D3DPT_TRIANGLELIST ? IndexCount / 3 : IndexCount - 2;
                for (const auto& [first, count] : {std::pair{0u, primitives}, std::pair{1u, primitives / 2},
                                                   std::pair{primitives / 3, primitives / 3 + 1}}) {
                    SCOPED_TRACE("triangles " + std::to_string(first) + " + " + std::to_string(count));
                    std::vector<Triangle> kept(count);
                    // Culling nothing and no clip vertex rejected: every triangle read is kept.
                    std::vector<ClipVertex> vertices(1200, AtClip(0.0f, 0.0f));
                    ref::AssembleTriangles(type.Type, first, count, source, D3DCULL_NONE, vertices.data(),
                                           kept.data());
                    UINT expected = 0;
                    for (const Triangle& triangle : kept) {
                        for (UINT entry : triangle.V) {
                            expected = std::max(expected, entry + 1);
                        }
                    }
                    EXPECT_EQ(ref::TriangleEntriesRead(type.Type, first, count, source), expected);
                }
            }
        }
    }
}

TEST(PrimitiveAssembly, EntriesReadWithoutIndicesAreTheDrawsSequence) {
    const ref::IndexSource sequence;
    EXPECT_EQ(ref::TriangleEntriesRead(D3DPT_TRIANGLELIST, 2, 3, sequence), 15u);
    EXPECT_EQ(ref::TriangleEntriesRead(D3DPT_TRIANGLESTRIP, 2, 3, sequence), 7u);
    EXPECT_EQ(ref::TriangleEntriesRead(D3DPT_TRIANGLEFAN, 2, 3, sequence), 7u);
    EXPECT_EQ(ref::TriangleEntriesRead(D3DPT_TRIANGLELIST, 2, 0, sequence), 0u);
}

} // namespace
} // namespace felvaro::test
