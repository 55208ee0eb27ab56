/*
 * Tests the look-at and perspective matrices in two ways: element by element against typed values,
 * and by what they do to points sent through TransformPoint. That helper multiplies a row vector
 * by the matrix, so the camera axes are expected in the columns and the translation in the fourth
 * row. The scene camera is checked twice, once from typed inputs in the case table and once from
 * quaternion turns that must arrive at the same inputs first. Result matrices are declared without
 * initial values, so the functions have to write every element themselves.
 */
#include "math3d/Matrix.h"

#include "math3d/MathValues.h"
#include "math3d/Quaternion.h"
#include "math3d/Vector.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>

namespace {

// v' = v * M for the row vector v = (x, y, z, 1), as (x', y', z', w').
Quaternion TransformPoint(const D3DVECTOR& v, const D3DMATRIX& m) {
    // A product of two floats is exact in double, so only the sums and the final casts round here,
    // and the errors the tests see come from the matrix.
    const double x = v.x, y = v.y, z = v.z;
    return {static_cast<float>(x * m._11 + y * m._21 + z * m._31 + m._41),
            static_cast<float>(x * m._12 + y * m._22 + z * m._32 + m._42),
            static_cast<float>(x * m._13 + y * m._23 + z * m._33 + m._43),
            static_cast<float>(x * m._14 + y * m._24 + z * m._34 + m._44)};
}

struct LookAtCase {
    std::string name;
    D3DVECTOR eye;
    D3DVECTOR at;
    D3DVECTOR up;
    D3DMATRIX expected;
};

// In FromThePositiveXAxis the view direction is z = (-1, 0, 0). Then x = up x z = (0, 0, 1) and y
// = z x x = (0, 1, 0), which fill the first three columns. The last row holds minus the eye along
// each axis, so _43 = -(4 * -1) = 4.
const LookAtCase s_lookAtCases[] = {
    {"DownThePositiveZAxis",
     {0, 0, -5},
     {0, 0, 0},
     {0, 1, 0},
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
    {"UpNeedNotBePerpendicular",
     {0, 0, -5},
     {0, 0, 0},
     {0, 3, -4},
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
    {"FromThePositiveXAxis",
     {4, 0, 0},
     {0, 0, 0},
     {0, 1, 0},
     {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 4, 1}},
    {"EyeAtTargetGivesZeroAxes",
     {1, 2, 3},
     {1, 2, 3},
     {0, 1, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    // Only the third column survives: the view direction, and the distance along it.
    {"UpAlongTheViewDirectionGivesZeroSideAxes",
     {0, 0, -5},
     {0, 0, 0},
     {0, 0, 2},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}},
    {"SceneCamera",
     {-10.392305f, 12, -18},
     {0, 0, 0},
     {0.25f, 0.8660254f, 0.4330127f},
     {0.8660254f, 0.25f, 0.4330127f, 0, 0, 0.8660254f, -0.5f, 0, -0.5f, 0.4330127f, 0.75f, 0, 0, 0, 24, 1}},
};

TEST(LookAtMatrixLH, PutsTheCameraAxesInTheColumnsAndTheTranslationInTheFourthRow) {
    for (const LookAtCase& c : s_lookAtCases) {
        SCOPED_TRACE(c.name);
        D3DMATRIX view;
        // The returned pointer must be the destination, so that a call can be nested as an
        // argument of another.
        EXPECT_EQ(LookAtMatrixLH(&view, &c.eye, &c.at, &c.up), &view);
        EXPECT_TRUE(AreNear(view, c.expected));
    }
}

TEST(LookAtMatrixLH, TakesTheEyeToTheOriginAndTheTargetOntoThePositiveZAxis) {
    const D3DVECTOR eye = {3, -2, 7};
    const D3DVECTOR at = {-1, 4, 2};
    // This up is neither of unit length nor perpendicular to the view direction.
    const D3DVECTOR up = {0.2f, 1, 0.1f};
    D3DMATRIX view;
    LookAtMatrixLH(&view, &eye, &at, &up);

    EXPECT_TRUE(AreNear(TransformPoint(eye, view), Quaternion{0, 0, 0, 1}));
    // at - eye is (-4, 6, -5), so the distance is sqrt(77), about 8.775.
    const double distance = std::sqrt(4.0 * 4 + 6 * 6 + 5 * 5);
    const Quaternion target = TransformPoint(at, view);
    EXPECT_TRUE(AreNear(target, Quaternion{0, 0, static_cast<float>(distance), 1}));
    // A point above the target along up stays above it: up maps to +y.
    const D3DVECTOR aboveTarget = {at.x + up.x, at.y + up.y, at.z + up.z};
    // The target itself lands on y = 0, so this y is the part of up perpendicular to the view,
    // about 0.87. A flipped y axis would make it negative.
    EXPECT_GT(TransformPoint(aboveTarget, view).y, 0.0f);
}

// The scene's camera: the view direction (0, 0, -1) and up (0, 1, 0) turned with quaternions by
// 30 degrees about x and then about y, the direction scaled to 24 as the eye, then the view matrix.
TEST(LookAtMatrixLH, BuildsTheSceneCameraFromQuaternionTurns) {
    const float angle = std::bit_cast<float>(std::uint32_t{0xBF060A92u}); // -pi / 6
    Quaternion direction = {0, 0, -1, 0};
    Quaternion up = {0, 1, 0, 0};
    const D3DVECTOR axes[] = {{1, 0, 0}, {0, 1, 0}};
    // The order matters: x first takes the direction to (0, 0.5, -0.866) and then to (-0.433, 0.5,
    // -0.75), while y first would end at (-0.5, 0.433, -0.75).
    for (const D3DVECTOR& axis : axes) {
        Quaternion q;
        Quaternion r;
        QuaternionFromAxisAngle(&q, &axis, angle);
        InvertQuaternion(&r, &q);
        for (Quaternion* turned : {&direction, &up}) {
            // This forms q^-1 p q, which turns by minus the angle, so the negative angle above
            // gives turns of +30 degrees.
            MultiplyQuaternion(turned, MultiplyQuaternion(turned, &q, turned), &r);
            // Takes out rounding drift in x, y and z before the next turn; w is not touched.
            NormalizeVector(AsVector(turned), AsVector(turned));
        }
    }
    EXPECT_TRUE(AreNear(*AsVector(&direction), D3DVECTOR{-0.4330127f, 0.5f, -0.75f}));
    EXPECT_TRUE(AreNear(*AsVector(&up), D3DVECTOR{0.25f, 0.8660254f, 0.4330127f}));

    const D3DVECTOR eye = {direction.x * 24, direction.y * 24, direction.z * 24};
    EXPECT_TRUE(AreNear(eye, D3DVECTOR{-10.392305f, 12, -18}));

    const D3DVECTOR origin = {0, 0, 0};
    D3DMATRIX view;
    LookAtMatrixLH(&view, &eye, &origin, AsVector(&up));
    // The same matrix as the SceneCamera case, here from computed inputs.
    const D3DMATRIX expected = {0.8660254f, 0.25f,      0.4330127f, 0, 0, 0.8660254f, -0.5f, 0,
                                -0.5f,      0.4330127f, 0.75f,      0, 0, 0,          24,    1};
    EXPECT_TRUE(AreNear(view, expected));
}

TEST(PerspectiveFovMatrixLH, ScalesByTheHalfAngleCotangentAndClearsTheRest) {
    const float fovy = std::numbers::pi_v<float> / 4;
    D3DMATRIX projection;
    projection._12 = 99; // must be cleared
    EXPECT_EQ(PerspectiveFovMatrixLH(&projection, fovy, 4.0f / 3.0f, 1, 300), &projection);

    // cot(22.5 degrees) = 2.414214 is _22, and dividing it by 4/3 gives _11 = 1.810660. With the
    // planes at 1 and 300, _33 = 300 / 299 = 1.003344, and _43 is minus the near plane times that.
    const D3DMATRIX expected = {1.810660f, 0, 0,         0, 0, 2.414214f, 0,          0,
                                0,         0, 1.003344f, 1, 0, 0,         -1.003344f, 0};
    EXPECT_TRUE(AreNear(projection, expected));
    const std::array<float, 16> elements = Components(projection);
    // Indices run row by row, so 0, 5, 10, 11 and 14 are the five left out. The rest must equal
    // zero exactly, where the fuzzy compare would let a small residue pass.
    for (int index : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(elements[static_cast<std::size_t>(index)], 0.0f);
    }
}

// View depth at the near plane maps to 0 and at the far plane to 1, for any near plane, also with the far
// plane close to it: depth = Q (z - zn) / z with Q = zf / (zf - zn).
TEST(PerspectiveFovMatrixLH, MapsTheNearPlaneToZeroAndTheFarPlaneToOne) {
    struct Range {
        float zn;
        float zf;
    };
    for (const Range& range :
         {Range{1, 300}, Range{0.1f, 100}, Range{5, 6}, Range{10, 10.5f}, Range{250, 4000}}) {
        SCOPED_TRACE(std::to_string(range.zn) + " to " + std::to_string(range.zf));
        D3DMATRIX projection;
        PerspectiveFovMatrixLH(&projection, std::numbers::pi_v<float> / 3, 1.5f, range.zn, range.zf);
        const double q = double{range.zf} / (double{range.zf} - range.zn);
        // Depth is not linear in z, so the midpoint catches a matrix that is right only at the
        // planes: for 5 to 6, Q = 6 and z = 5.5 gives 6 * 0.5 / 5.5 = 0.545, not 0.5.
        const float middle = (range.zn + range.zf) / 2;
        const double middleDepth = q * (middle - range.zn) / middle;
        for (const auto& [viewZ, depth] :
             {std::pair{range.zn, 0.0}, std::pair{range.zf, 1.0}, std::pair{middle, middleDepth}}) {
            SCOPED_TRACE(viewZ);
            const Quaternion clip = TransformPoint(D3DVECTOR{0, 0, viewZ}, projection);
            // w has to carry the view depth, since dividing by it gives the perspective.
            EXPECT_TRUE(felvaro::test::IsNear(clip.w, viewZ));
            EXPECT_TRUE(felvaro::test::IsNear(clip.z / clip.w, depth));
        }
    }
}

} // namespace
