// Texture coordinates of the vertex stage: sets read and padded, texture transforms with their counts and
// projection, and the camera-space generation, each against values worked out in the test.
#include "d3d/ref/TexCoordProcessing.h"

#include "support/FloatCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace felvaro::test {
namespace {

using ref::CoordSource;
using ref::TexCoordSnapshot;

// A vertex as D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2 with a set of 4 and a set of 1 floats.
struct Vertex {
    float X, Y, Z;
    float NX, NY, NZ;
    float Set0[4];
    float Set1[1];
};

const Vertex Sample = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, -2.0f, {0.25f, 0.5f, 0.75f, 2.0f}, {0.125f}};

D3DMATRIX Identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

TexCoordSnapshot OneStage(CoordSource source, int setOffset, UINT setSize) {
    TexCoordSnapshot snapshot;
    snapshot.StageCount = 1;
    snapshot.Stages[0].Source = source;
    snapshot.Stages[0].SetOffset = setOffset;
    snapshot.Stages[0].SetSize = setSize;
    snapshot.WorldView = Identity();
    snapshot.NormalOffset = offsetof(Vertex, NX);
    return snapshot;
}

void ExpectCoords(const TexCoordSnapshot& snapshot, float s, float t, float q) {
    float out[3] = {-1.0f, -1.0f, -1.0f};
    ref::ProcessTexCoords(snapshot, reinterpret_cast<const BYTE*>(&Sample), sizeof(Vertex), 1, out);
    EXPECT_TRUE(IsNear(out[0], s));
    EXPECT_TRUE(IsNear(out[1], t));
    EXPECT_TRUE(IsNear(out[2], q));
}

TEST(ProcessTexCoords, UntransformedSetsGiveTheirFirstTwoValues) {
    ExpectCoords(OneStage(CoordSource::VertexSet, offsetof(Vertex, Set0), 4), 0.25f, 0.5f, 1.0f);
    // A one-value set: t is the 1 that follows the set's values.
    ExpectCoords(OneStage(CoordSource::VertexSet, offsetof(Vertex, Set1), 1), 0.125f, 1.0f, 1.0f);
    // A set the format lacks reads as zeros.
    ExpectCoords(OneStage(CoordSource::VertexSet, -1, 2), 0.0f, 0.0f, 1.0f);
}

TEST(ProcessTexCoords, TransformTranslatesTwoValuesByTheThirdRowAndProjects) {
    TexCoordSnapshot snapshot = OneStage(CoordSource::VertexSet, offsetof(Vertex, Set0), 2);
    snapshot.Stages[0].Transformed = true;
    snapshot.Stages[0].Count = 2;
    D3DMATRIX m = Identity();
    m._11 = 2.0f; // s = 2u + 0.5
    m._31 = 0.5f;
    m._32 = -0.25f; // t = v - 0.25
    m._41 = 100.0f; // the fourth input value is 0: no effect
    snapshot.Stages[0].Matrix = m;
    ExpectCoords(snapshot, 1.0f, 0.25f, 1.0f);
    // Count 3, projected: q is the third result, (u, v, 1, 0) * m's third column = 1 + 0.5 u.
    snapshot.Stages[0].Count = 3;
    snapshot.Stages[0].Projected = true;
    snapshot.Stages[0].Matrix._13 = 0.5f;
    ExpectCoords(snapshot, 1.0f, 0.25f, 1.125f);
    // Count 4 projected on the four-value set: q = the fourth result, here 2 * the set's fourth value.
    snapshot = OneStage(CoordSource::VertexSet, offsetof(Vertex, Set0), 4);
    snapshot.Stages[0].Transformed = true;
    snapshot.Stages[0].Count = 4;
    snapshot.Stages[0].Projected = true;
    snapshot.Stages[0].Matrix = Identity();
    snapshot.Stages[0].Matrix._44 = 2.0f;
    ExpectCoords(snapshot, 0.25f, 0.5f, 4.0f);
}

TEST(ProcessTexCoords, CameraSpaceGenerationUsesTheWorldViewTransform) {
    TexCoordSnapshot snapshot = OneStage(CoordSource::CameraSpacePosition, -1, 2);
    snapshot.WorldView._41 = 10.0f; // a translation along x
    ExpectCoords(snapshot, 11.0f, 2.0f, 1.0f);
    // The normal (0, 0, -2), normalized as lighting does with D3DRS_NORMALIZENORMALS.
    snapshot = OneStage(CoordSource::CameraSpaceNormal, -1, 2);
    snapshot.NormalizeNormals = true;
    snapshot.Stages[0].Transformed = true;
    snapshot.Stages[0].Count = 2;
    snapshot.Stages[0].Matrix = Identity();
    snapshot.Stages[0].Matrix._31 = 1.0f; // s = x + z, so the third value (the normal's z) shows
    ExpectCoords(snapshot, -1.0f, 0.0f, 1.0f);
}

TEST(ProcessTexCoords, ReflectionMirrorsTheViewDirectionAboutTheNormal) {
    // The eye looks along +z at the vertex (1, 2, 3); the unit normal (0, 0, -1) faces it, so
    // r = u - 2 (n . u) n = (u.x, u.y, -u.z).
    TexCoordSnapshot snapshot = OneStage(CoordSource::CameraSpaceReflection, -1, 2);
    snapshot.NormalizeNormals = true;
    snapshot.Stages[0].Transformed = true;
    snapshot.Stages[0].Count = 3;
    snapshot.Stages[0].Projected = true; // q = r.z, which sampling divides s and t by
    snapshot.Stages[0].Matrix = Identity();
    const float length = std::sqrt(14.0f);
    ExpectCoords(snapshot, 1.0f / length, 2.0f / length, -3.0f / length);
    // A distant viewer looks along +z everywhere: r = (0, 0, -1).
    snapshot.LocalViewer = false;
    ExpectCoords(snapshot, 0.0f, 0.0f, -1.0f);
}

} // namespace
} // namespace felvaro::test
