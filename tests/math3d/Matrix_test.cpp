/*
 * Checks the matrix functions of math3d under the row-vector convention, where a point is
 * multiplied from the left and a translation sits in the fourth row. Expected results come from
 * tables worked by hand, from properties such as a matrix times its inverse, and from a second
 * route through quaternions or the general inverse. ClipPosition stands apart from the tested
 * transforms and keeps w, so the view and projection tests can look at it before the division.
 * Most cases are compared within a tolerance, while copies and untouched outputs are compared bit
 * for bit. Several tests pass the same matrix as input and output, because callers may do so.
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
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// v' = v * M for the row vector v = (x, y, z, 1), as (x', y', z', w').
Quaternion ClipPosition(const D3DVECTOR& v, const D3DMATRIX& m) {
    // The coordinates are widened first so that the products and sums run in double and each
    // result is rounded to float once. Nothing is divided by w here: the caller does that, or
    // checks w by itself.
    const double x = v.x, y = v.y, z = v.z;
    return {static_cast<float>(x * m._11 + y * m._21 + z * m._31 + m._41),
            static_cast<float>(x * m._12 + y * m._22 + z * m._32 + m._42),
            static_cast<float>(x * m._13 + y * m._23 + z * m._33 + m._43),
            static_cast<float>(x * m._14 + y * m._24 + z * m._34 + m._44)};
}

// One camera and the view matrix it must give, listed row by row. The up vector may have any
// length and need not be perpendicular to the view direction.
struct LookAtCase {
    std::string name;
    D3DVECTOR eye;
    D3DVECTOR at;
    D3DVECTOR up;
    D3DMATRIX expected;
};

// FromThePositiveXAxis, traced: the view direction from (4, 0, 0) to the origin is (-1, 0, 0),
// which fills the third column. Up cross that direction is (0, 0, 1), the first column. The last
// row holds minus the eye's component along the axes, so its z is 4.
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
        // Left without values on purpose of the comparison below: the function has to write the
        // full matrix, including the constant fourth column.
        D3DMATRIX view;
        // The builders return their output pointer, which is what lets later tests nest one call
        // inside another.
        EXPECT_EQ(LookAtMatrixLH(&view, &c.eye, &c.at, &c.up), &view);
        EXPECT_TRUE(AreNear(view, c.expected));
    }
}

// Uses a skew camera with no zero components to hide a swapped axis or a wrong sign, and checks
// what the matrix does to points instead of its elements.
TEST(LookAtMatrixLH, TakesTheEyeToTheOriginAndTheTargetOntoThePositiveZAxis) {
    const D3DVECTOR eye = {3, -2, 7};
    const D3DVECTOR at = {-1, 4, 2};
    const D3DVECTOR up = {0.2f, 1, 0.1f};
    D3DMATRIX view;
    LookAtMatrixLH(&view, &eye, &at, &up);

    EXPECT_TRUE(AreNear(ClipPosition(eye, view), Quaternion{0, 0, 0, 1}));
    // Eye minus target is (4, -6, 5), so the target must land at z = sqrt(77), about 8.775. The
    // 4.0 makes the sum a double.
    const double distance = std::sqrt(4.0 * 4 + 6 * 6 + 5 * 5);
    const Quaternion target = ClipPosition(at, view);
    EXPECT_TRUE(AreNear(target, Quaternion{0, 0, static_cast<float>(distance), 1}));
    // A point above the target along up stays above it: up maps to +y.
    const D3DVECTOR aboveTarget = {at.x + up.x, at.y + up.y, at.z + up.z};
    // Up is not perpendicular to the view direction, so the point also shifts in depth and its
    // exact y is not a round number. The sign is enough to catch a view that is upside down.
    EXPECT_GT(ClipPosition(aboveTarget, view).y, 0.0f);
}

// The scene's camera: the view direction (0, 0, -1) and up (0, 1, 0) turned with quaternions by
// 30 degrees about x and then about y, the direction scaled to 24 as the eye, then the view matrix.
TEST(LookAtMatrixLH, BuildsTheSceneCameraFromQuaternionTurns) {
    // The angle is given by its bit pattern, so the input is the same float on every build. It is
    // negative because the product below turns by minus the angle, which gives the wanted +30
    // degrees.
    const float angle = std::bit_cast<float>(std::uint32_t{0xBF060A92u}); // -pi / 6
    Quaternion direction = {0, 0, -1, 0};
    Quaternion up = {0, 1, 0, 0};
    const D3DVECTOR axes[] = {{1, 0, 0}, {0, 1, 0}};
    for (const D3DVECTOR& axis : axes) {
        Quaternion q;
        Quaternion r;
        QuaternionFromAxisAngle(&q, &axis, angle);
        InvertQuaternion(&r, &q);
        for (Quaternion* turned : {&direction, &up}) {
            // MultiplyQuaternion(out, q1, q2) forms q2 * q1, so the inner call gives p * q and the
            // outer one r * p * q, with r the inverse of q. Swapping q and r would turn the camera
            // the other way. Both calls write over their own input.
            MultiplyQuaternion(turned, MultiplyQuaternion(turned, &q, turned), &r);
            // Normalises x, y and z and leaves w as it is, so rounding in the first turn does not
            // change the length carried into the second.
            NormalizeVector(AsVector(turned), AsVector(turned));
        }
    }
    EXPECT_TRUE(AreNear(*AsVector(&direction), D3DVECTOR{-0.4330127f, 0.5f, -0.75f}));
    EXPECT_TRUE(AreNear(*AsVector(&up), D3DVECTOR{0.25f, 0.8660254f, 0.4330127f}));

    // The turned direction points from the origin out to the camera. The camera looks back along
    // it, so the third column of the view matrix is its negative, (0.433, -0.5, 0.75).
    const D3DVECTOR eye = {direction.x * 24, direction.y * 24, direction.z * 24};
    EXPECT_TRUE(AreNear(eye, D3DVECTOR{-10.392305f, 12, -18}));

    const D3DVECTOR origin = {0, 0, 0};
    D3DMATRIX view;
    LookAtMatrixLH(&view, &eye, &origin, AsVector(&up));
    const D3DMATRIX expected = {0.8660254f, 0.25f,      0.4330127f, 0, 0, 0.8660254f, -0.5f, 0,
                                -0.5f,      0.4330127f, 0.75f,      0, 0, 0,          24,    1};
    EXPECT_TRUE(AreNear(view, expected));
}

TEST(PerspectiveFovMatrixLH, ScalesByTheHalfAngleCotangentAndClearsTheRest) {
    const float fovy = std::numbers::pi_v<float> / 4;
    D3DMATRIX projection;
    projection._12 = 99; // must be cleared
    EXPECT_EQ(PerspectiveFovMatrixLH(&projection, fovy, 4.0f / 3.0f, 1, 300), &projection);

    // The y scale is cot(pi / 8) = 2.414214, and the x scale is that divided by 4/3, 1.810660.
    // With Q = 300 / 299 = 1.003344, the third row holds Q and the 1 that copies z into w, and the
    // fourth row holds -Q * zn.
    const D3DMATRIX expected = {1.810660f, 0, 0,         0, 0, 2.414214f, 0,          0,
                                0,         0, 1.003344f, 1, 0, 0,         -1.003344f, 0};
    EXPECT_TRUE(AreNear(projection, expected));
    const std::array<float, 16> elements = Components(projection);
    // Indices run row by row, so 1 is _12 and 15 is _44. The comparison above would accept a small
    // leftover; these eleven elements must equal zero exactly.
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
    // The narrow ranges make Q large: 10 to 10.5 gives Q = 21, where an error in either depth term
    // shows up strongly.
    for (const Range& range :
         {Range{1, 300}, Range{0.1f, 100}, Range{5, 6}, Range{10, 10.5f}, Range{250, 4000}}) {
        SCOPED_TRACE(std::to_string(range.zn) + " to " + std::to_string(range.zf));
        D3DMATRIX projection;
        PerspectiveFovMatrixLH(&projection, std::numbers::pi_v<float> / 3, 1.5f, range.zn, range.zf);
        const double q = double{range.zf} / (double{range.zf} - range.zn);
        const float middle = (range.zn + range.zf) / 2;
        // A third point between the planes pins the curve as well as its ends. For 5 to 6, Q is 6
        // and the middle 5.5 maps to 6 * 0.5 / 5.5 = 0.545, not to 0.5 as a linear depth would.
        const double middleDepth = q * (middle - range.zn) / middle;
        for (const auto& [viewZ, depth] :
             {std::pair{range.zn, 0.0}, std::pair{range.zf, 1.0}, std::pair{middle, middleDepth}}) {
            SCOPED_TRACE(viewZ);
            const Quaternion clip = ClipPosition(D3DVECTOR{0, 0, viewZ}, projection);
            // w must carry the view depth itself, since dividing by it is what makes distant
            // things smaller.
            EXPECT_TRUE(felvaro::test::IsNear(clip.w, viewZ));
            EXPECT_TRUE(felvaro::test::IsNear(clip.z / clip.w, depth));
        }
    }
}

// Has to be a constant expression because it is passed below as a template argument;
// floating-point template arguments need C++20.
constexpr float QuarterTurn = std::numbers::pi_v<float> / 2;

const D3DMATRIX s_identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct BuilderCase {
    std::string name;
    // A plain function pointer without parameters, so a case can be an instance of Built or a
    // lambda that captures nothing.
    D3DMATRIX (*build)();
    D3DMATRIX expected;
};

// Turns a builder and its arguments into a function without parameters that fits
// BuilderCase::build. Built<ScalingMatrix, 2.0f, -3.0f, 0.5f> calls ScalingMatrix(&m, 2.0f, -3.0f,
// 0.5f) on a matrix filled with 99, so an element the builder skips fails the comparison.
template <auto Function, auto... Arguments> D3DMATRIX Built() {
    D3DMATRIX m = {99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99}; // every element written
    EXPECT_EQ(Function(&m, Arguments...), &m);
    return m;
}

// Covers the builder that takes its axis by pointer, which Built cannot supply from a list of
// numbers. The axis is taken by value so that a case can write it in place.
D3DMATRIX RotationAbout(D3DVECTOR axis, float angle) {
    D3DMATRIX m;
    EXPECT_EQ(RotationAxisMatrix(&m, &axis, angle), &m);
    return m;
}

// Expected values by hand: a left-handed quarter turn about y takes +z to +x, about x +y to +z, about
// z +x to +y; a third of a turn about (1, 1, 1) takes x to y, y to z and z to x.
const BuilderCase s_builderCases[] = {
    {"Identity", &Built<IdentityMatrix>, s_identity},
    {"Translation",
     &Built<TranslationMatrix, 1.5f, -2.0f, 3.0f>,
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5f, -2, 3, 1}},
    {"Scaling",
     &Built<ScalingMatrix, 2.0f, -3.0f, 0.5f>,
     {2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}},
    {"RotationX", &Built<RotationXMatrix, QuarterTurn>, {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}},
    {"RotationY", &Built<RotationYMatrix, QuarterTurn>, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
    {"RotationZ", &Built<RotationZMatrix, QuarterTurn>, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"RotationZBackwards",
     &Built<RotationZMatrix, -QuarterTurn>,
     {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"RotationAboutALongAxis",
     [] {
         // The axis has length 4, yet the result must be the plain quarter turn about z: the axis
         // gives a direction and its length must not scale the matrix.
         return RotationAbout({0, 0, 4}, QuarterTurn);
     },
     {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    {"RotationAboutTheDiagonal",
     [] {
         return RotationAbout({1, 1, 1}, 2 * std::numbers::pi_v<float> / 3);
     },
     {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
    {"RotationAboutNoAxisIsTheIdentity",
     [] {
         // The angle is not zero, so the identity can come only from the handling of an axis
         // without direction.
         return RotationAbout({0, 0, 0}, 1.0f);
     },
     s_identity},
    {"RotationAboutANaNAxisIsTheIdentity",
     [] {
         return RotationAbout({std::numeric_limits<float>::quiet_NaN(), 0, 0}, 1.0f);
     },
     s_identity},
};

TEST(MatrixBuilders, WriteEveryElementOfTheTransformTheyName) {
    for (const BuilderCase& c : s_builderCases) {
        SCOPED_TRACE(c.name);
        // The matrix is built here, not when the table is set up, so a wrong return pointer inside
        // the builder is also reported under the case's name.
        EXPECT_TRUE(AreNear(c.build(), c.expected));
    }
}

TEST(MultiplyMatrix, AppliesTheLeftMatrixFirst) {
    // Move by (1, 0, 0), then turn a quarter about z: the origin ends at (0, 1, 0). The other order
    // turns the origin (which stays) and then moves it to (1, 0, 0).
    D3DMATRIX move;
    D3DMATRIX turn;
    TranslationMatrix(&move, 1, 0, 0);
    RotationZMatrix(&turn, QuarterTurn);
    const D3DVECTOR origin = {0, 0, 0};
    D3DMATRIX product;
    D3DVECTOR moved;
    EXPECT_EQ(MultiplyMatrix(&product, &move, &turn), &product);
    EXPECT_TRUE(AreNear(*TransformPoint(&moved, &origin, &product), D3DVECTOR{0, 1, 0}));
    MultiplyMatrix(&product, &turn, &move);
    EXPECT_TRUE(AreNear(*TransformPoint(&moved, &origin, &product), D3DVECTOR{1, 0, 0}));
}

TEST(MultiplyMatrix, SumsRowTimesColumnAlsoWhenTheResultOverwritesAnInput) {
    const D3DMATRIX a = {1, 2, 0, 0, 0, 1, 3, 0, 0, 0, 1, 4, 5, 0, 0, 1};
    // The two matrices do not commute, so exchanged operands are noticed: the first element of a *
    // b is 2, that of b * a is 7. As a sample of the expected values, the third row of a times the
    // third column of b is 1 * 1 + 4 * 2 = 9.
    const D3DMATRIX b = {2, 0, 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 0, 0, 2, 1};
    // By hand: row i of a times column j of b.
    const D3DMATRIX expected = {2, 6, 0, 1, 3, 3, 3, 0, 1, 0, 9, 4, 10, 0, 2, 6};
    for (int target = 0; target < 3; ++target) {
        SCOPED_TRACE(target == 0 ? "separate" : target == 1 ? "out is a" : "out is b");
        // Fresh copies for each pass, because two of the three passes overwrite one of them. A
        // product written straight into its output would read elements it had already replaced.
        D3DMATRIX left = a;
        D3DMATRIX right = b;
        D3DMATRIX separate;
        D3DMATRIX* out = target == 0 ? &separate : target == 1 ? &left : &right;
        MultiplyMatrix(out, &left, &right);
        EXPECT_TRUE(AreNear(*out, expected));
    }
}

TEST(TransposeMatrix, SwapsRowsAndColumnsInPlaceToo) {
    D3DMATRIX m = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(TransposeMatrix(&m, &m), &m);
    // Transposing moves values without arithmetic, so the bits must match and no tolerance is
    // needed.
    EXPECT_TRUE(HaveSameBits(m, D3DMATRIX{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
}

// Every matrix built from the others: turns, moves, uneven scaling and a projection.
std::vector<std::pair<std::string, D3DMATRIX>> InvertibleMatrices() {
    const D3DVECTOR axis = {0.3f, -1, 2};
    D3DMATRIX turn, move, scale, projection, product;
    RotationAxisMatrix(&turn, &axis, 0.7f);
    TranslationMatrix(&move, 4, -5, 6);
    ScalingMatrix(&scale, 2, 0.5f, 3);
    PerspectiveFovMatrixLH(&projection, 1, 1.5f, 1, 100);
    std::vector<std::pair<std::string, D3DMATRIX>> matrices = {
        {"Turn", turn}, {"Move", move}, {"Scale", scale}, {"Projection", projection}};
    MultiplyMatrix(&product, &scale, &turn);
    // Row vectors meet the leftmost matrix first, so this scales, then turns, then moves. The
    // product is both input and output, and the list stores a copy before the next multiplication
    // changes it.
    MultiplyMatrix(&product, &product, &move);
    matrices.emplace_back("ScaleTurnMove", product);
    MultiplyMatrix(&product, &product, &projection);
    matrices.emplace_back("ScaleTurnMoveProject", product);
    // Scaled down by 1e-3 in every direction: determinant 1e-9, yet as well-conditioned as the identity.
    ScalingMatrix(&scale, 1e-3f, 1e-3f, 1e-3f);
    matrices.emplace_back("Tiny", scale);
    return matrices;
}

TEST(InvertMatrix, GivesTheMatrixWhoseProductWithTheOriginalIsTheIdentity) {
    for (const auto& [name, m] : InvertibleMatrices()) {
        SCOPED_TRACE(name);
        D3DMATRIX inverse;
        float determinant = 0;
        // Stops the test on failure, since a refused inversion leaves the inverse unwritten and
        // the products below would read it.
        ASSERT_EQ(InvertMatrix(&inverse, &determinant, &m), &inverse);
        D3DMATRIX product;
        // Both orders are checked, with a wider tolerance than the default because the rounding of
        // the inversion and of the product add up.
        EXPECT_TRUE(AreNear(*MultiplyMatrix(&product, &m, &inverse), s_identity, 1e-4));
        EXPECT_TRUE(AreNear(*MultiplyMatrix(&product, &inverse, &m), s_identity, 1e-4));
    }
}

TEST(InvertMatrix, ReportsTheDeterminantAndMayOverwriteItsInput) {
    D3DMATRIX m;
    ScalingMatrix(&m, 2, -4, 0.5f);
    m._41 = 7; // a move does not change the determinant
    float determinant = 0;
    EXPECT_EQ(InvertMatrix(&m, &determinant, &m), &m);
    EXPECT_FLOAT_EQ(determinant, -4.0f);
    // The inverse scales by 1/2, -1/4 and 2, and the move of 7 comes back as -7 * 1/2 = -3.5.
    EXPECT_TRUE(AreNear(m, D3DMATRIX{0.5f, 0, 0, 0, 0, -0.25f, 0, 0, 0, 0, 2, 0, -3.5f, 0, 0, 1}));
    EXPECT_EQ(InvertMatrix(&m, nullptr, &m), &m); // no determinant asked for
}

TEST(InvertMatrix, RefusesASingularMatrixAndLeavesTheResultAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<std::string, D3DMATRIX> singular[] = {
        {"Zero", D3DMATRIX{}},
        {"FlattenedToAPlane", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"TwoEqualRows", {1, 2, 3, 0, 1, 2, 3, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // Two rows one bit apart: the determinant is not 0, but the inverse would be all rounding error.
        {"NearlyParallelRows", {1, 1, 0, 0, 1, std::nextafter(1.0f, 2.0f), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"NotANumber", {nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const auto& [name, m] : singular) {
        SCOPED_TRACE(name);
        // A recognisable fill, so that a partly written result shows up in the bitwise comparison
        // with the copy.
        D3DMATRIX untouched = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
        const D3DMATRIX before = untouched;
        float determinant = 5;
        EXPECT_EQ(InvertMatrix(&untouched, &determinant, &m), nullptr);
        EXPECT_TRUE(HaveSameBits(untouched, before));
        // The determinant is reported even when the inversion is refused: it starts at 5 and must
        // end near 0 or as NaN. NearlyParallelRows gives about 1.2e-7 and is refused, while the
        // Tiny matrix above has 1e-9 and must be inverted, so a fixed limit on the determinant
        // cannot tell them apart.
        EXPECT_TRUE(std::fabs(determinant) < 1e-6f || std::isnan(determinant)) << determinant;
    }
}

TEST(InvertRigidMatrix, UndoesATurnThenAMoveAsTheGeneralInverseDoes) {
    const D3DVECTOR axis = {1, 2, -2};
    D3DMATRIX turn, move, rigid;
    RotationAxisMatrix(&turn, &axis, -1.1f);
    TranslationMatrix(&move, 3, -1, 8);
    MultiplyMatrix(&rigid, &turn, &move);
    D3DMATRIX general;
    // The general inverse is the reference for the comparison below, so the test ends here if it
    // was refused.
    ASSERT_NE(InvertMatrix(&general, nullptr, &rigid), nullptr);
    D3DMATRIX inverse;
    EXPECT_EQ(InvertRigidMatrix(&inverse, &rigid), &inverse);
    EXPECT_TRUE(AreNear(inverse, general));
    // By hand: a quarter turn about z then a move by (1, 2, 3) is undone by the move back, (-1, -2, -3),
    // turned a quarter the other way: (-2, 1, -3).
    RotationZMatrix(&turn, QuarterTurn);
    TranslationMatrix(&move, 1, 2, 3);
    MultiplyMatrix(&rigid, &turn, &move);
    // Runs in place. The turn's rows (0, 1, 0) and (-1, 0, 0) come back transposed as (0, -1, 0)
    // and (1, 0, 0), and the fourth row is the move back after that turn.
    EXPECT_TRUE(AreNear(*InvertRigidMatrix(&rigid, &rigid),
                        D3DMATRIX{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1}));
}

TEST(MatrixFromQuaternion, TurnsAsTheAxisAngleMatrixAndComposesAsTheQuaternionProduct) {
    struct Turn {
        D3DVECTOR axis;
        float angle;
    };
    const Turn turns[] = {{{1, 0, 0}, 0.5f}, {{0, 1, 0}, -2}, {{0, 0, 1}, 3}, {{1, -2, 0.5f}, 1.25f}};
    for (const Turn& first : turns) {
        Quaternion q1;
        D3DMATRIX fromQuaternion, fromAxis;
        QuaternionFromAxisAngle(&q1, &first.axis, first.angle);
        EXPECT_EQ(MatrixFromQuaternion(&fromQuaternion, &q1), &fromQuaternion);
        EXPECT_TRUE(AreNear(fromQuaternion, *RotationAxisMatrix(&fromAxis, &first.axis, first.angle)));
        for (const Turn& second : turns) {
            SCOPED_TRACE(std::to_string(first.angle) + " then " + std::to_string(second.angle));
            Quaternion q2, both;
            QuaternionFromAxisAngle(&q2, &second.axis, second.angle);
            // Forms q2 * q1, the turn by q1 followed by q2, which must match the matrix product m1
            // * m2 in row-vector order. Pairs of different axes do not commute, so a flipped order
            // in either function fails.
            MultiplyQuaternion(&both, &q1, &q2);
            D3DMATRIX m1, m2, product, combined;
            // The two conversions may run in either order, so they write to separate matrices.
            MultiplyMatrix(&product, MatrixFromQuaternion(&m1, &q1), MatrixFromQuaternion(&m2, &q2));
            EXPECT_TRUE(AreNear(*MatrixFromQuaternion(&combined, &both), product));
        }
    }
}

TEST(TransformPoint, MovesTurnsAndDividesByW) {
    D3DMATRIX m;
    const D3DVECTOR point = {1, 2, 3};
    D3DVECTOR out;
    EXPECT_EQ(TransformPoint(&out, &point, TranslationMatrix(&m, 10, 20, 30)), &out);
    EXPECT_TRUE(AreNear(out, D3DVECTOR{11, 22, 33}));
    EXPECT_TRUE(
        AreNear(*TransformPoint(&out, &point, RotationXMatrix(&m, QuarterTurn)), D3DVECTOR{1, -3, 2}));
    // A point on the far plane of a projection lands at depth 1, its x divided by its distance.
    PerspectiveFovMatrixLH(&m, QuarterTurn, 1, 1, 10);
    // With a quarter-turn field of view and aspect 1 both scales are 1, so x' = 5 and w = 10 give
    // 0.5. Depth is (10 * 10/9 - 10/9) / 10 = 1.
    const D3DVECTOR far = {5, 0, 10};
    EXPECT_TRUE(AreNear(*TransformPoint(&out, &far, &m), D3DVECTOR{0.5f, 0, 1}));
    D3DVECTOR inPlace = far;
    // With input and output the same vector, x, y and z must all be read before the first is
    // replaced.
    EXPECT_TRUE(AreNear(*TransformPoint(&inPlace, &inPlace, &m), D3DVECTOR{0.5f, 0, 1}));
}

TEST(TransformNormal, TurnsAndScalesButIgnoresTheMove) {
    D3DMATRIX turn, move, m;
    RotationYMatrix(&turn, QuarterTurn);
    TranslationMatrix(&move, 7, 8, 9);
    MultiplyMatrix(&m, &turn, &move);
    m._14 = 5; // the fourth column does not take part either
    const D3DVECTOR normal = {0, 0, 2};
    D3DVECTOR out;
    EXPECT_EQ(TransformNormal(&out, &normal, &m), &out);
    // The quarter turn about y takes +z to +x and the length 2 is kept, so the result is not
    // normalised. Had the move taken part, it would be (9, 8, 9).
    EXPECT_TRUE(AreNear(out, D3DVECTOR{2, 0, 0}));
}

TEST(LookAtMatrixRH, PutsTheTargetOnTheNegativeZAxis) {
    const D3DVECTOR eye = {0, 0, 5};
    const D3DVECTOR at = {0, 0, 0};
    const D3DVECTOR up = {0, 1, 0};
    D3DMATRIX view;
    EXPECT_EQ(LookAtMatrixRH(&view, &eye, &at, &up), &view);
    // The right-handed camera looks down its own -z. From (0, 0, 5) towards the origin its axes
    // match the world's, and the origin lands at z = -5.
    EXPECT_TRUE(AreNear(view, D3DMATRIX{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}));
    const D3DVECTOR eye2 = {3, -2, 7};
    const D3DVECTOR at2 = {-1, 4, 2};
    LookAtMatrixRH(&view, &eye2, &at2, &up);
    const double distance = std::sqrt(4.0 * 4 + 6 * 6 + 5 * 5);
    EXPECT_TRUE(AreNear(ClipPosition(at2, view), Quaternion{0, 0, static_cast<float>(-distance), 1}));
    EXPECT_TRUE(AreNear(ClipPosition(eye2, view), Quaternion{0, 0, 0, 1}));
}

// Right-handed view depth -zn maps to 0 and -zf to 1, with w' = -z.
TEST(PerspectiveFovMatrixRH, MapsTheNearPlaneToZeroAndTheFarPlaneToOneLookingDownNegativeZ) {
    D3DMATRIX projection;
    EXPECT_EQ(PerspectiveFovMatrixRH(&projection, std::numbers::pi_v<float> / 4, 4.0f / 3.0f, 1, 300),
              &projection);
    // Against the left-handed matrix, _33 and _34 change sign and _43 does not. At z = -1 the
    // depth is 1.003344 - 1.003344 = 0.
    EXPECT_TRUE(AreNear(projection, D3DMATRIX{1.810660f, 0, 0, 0, 0, 2.414214f, 0, 0, 0, 0, -1.003344f, -1, 0,
                                              0, -1.003344f, 0}));
    for (const auto& [viewZ, depth] : {std::pair{-1.0f, 0.0}, std::pair{-300.0f, 1.0}}) {
        SCOPED_TRACE(viewZ);
        const Quaternion clip = ClipPosition(D3DVECTOR{0, 0, viewZ}, projection);
        // w is minus the view z, so it stays positive for points in front of the camera.
        EXPECT_TRUE(felvaro::test::IsNear(clip.w, -viewZ));
        EXPECT_TRUE(felvaro::test::IsNear(clip.z / clip.w, depth));
    }
}

} // namespace
