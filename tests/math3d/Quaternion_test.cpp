#include "math3d/Quaternion.h"

#include "math3d/MathValues.h"
#include "math3d/Vector.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Pi = std::numbers::pi_v<float>;

TEST(Quaternion, DivideQuaternionScalesAllFourComponentsAndReturnsItself) {
    Quaternion q = {1, 2, 3, 4};
    Quaternion& result = q.DivideQuaternion(2);
    EXPECT_EQ(&result, &q);
    EXPECT_TRUE(AreNear(q, Quaternion{0.5f, 1, 1.5f, 2}));

    q.DivideQuaternion(0.25f);
    EXPECT_TRUE(AreNear(q, Quaternion{2, 4, 6, 8}));
}

TEST(Quaternion, LengthSqSumsAllFourSquares) {
    const Quaternion q = {1, -2, 3, -4};
    EXPECT_EQ(QuaternionLengthSq(&q), 30.0f);
    const Quaternion withNaN = {0, 0, NaN, 1};
    EXPECT_TRUE(std::isnan(QuaternionLengthSq(&withNaN)));
}

TEST(Quaternion, NormalisingTheVectorPartLeavesWAlone) {
    Quaternion q = {0, 3, 4, 7};
    EXPECT_EQ(NormalizeVector(AsVector(&q), AsVector(&q)), AsVector(&q));
    EXPECT_TRUE(AreNear(q, Quaternion{0, 0.6f, 0.8f, 7}));

    Quaternion tiny = {1e-6f, 0, 0, 5};
    NormalizeVector(AsVector(&tiny), AsVector(&tiny));
    EXPECT_TRUE(HaveSameBits(tiny, Quaternion{0, 0, 0, 5}));
}

struct ProductCase {
    std::string name;
    Quaternion q1;
    Quaternion q2;
    Quaternion expected; // q2 * q1
};

// Basis units: i = (1, 0, 0, 0), j = (0, 1, 0, 0), k = (0, 0, 1, 0), 1 = (0, 0, 0, 1).
const ProductCase s_productCases[] = {
    {"IThenJIsJTimesIIsMinusK", {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}},
    {"JThenIIsITimesJIsK", {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}},
    {"KThenJIsJTimesKIsI", {0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}},
    {"ISquaredIsMinusOne", {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, -1}},
    {"IdentityOnTheLeft", {1, 2, 3, 4}, {0, 0, 0, 1}, {1, 2, 3, 4}},
    {"IdentityOnTheRight", {0, 0, 0, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}},
    // (8; 5, 6, 7)(4; 1, 2, 3) = (32 - 38; 8 (1, 2, 3) + 4 (5, 6, 7) + (5, 6, 7) x (1, 2, 3)).
    {"General", {1, 2, 3, 4}, {5, 6, 7, 8}, {32, 32, 56, -6}},
    {"GeneralExchanged", {5, 6, 7, 8}, {1, 2, 3, 4}, {24, 48, 48, -6}},
};

TEST(MultiplyQuaternion, FormsTheSecondTimesTheFirstIntoAnyDestination) {
    for (const ProductCase& c : s_productCases) {
        SCOPED_TRACE(c.name);
        Quaternion separate;
        EXPECT_EQ(MultiplyQuaternion(&separate, &c.q1, &c.q2), &separate);
        EXPECT_TRUE(AreNear(separate, c.expected));

        Quaternion intoFirst = c.q1;
        MultiplyQuaternion(&intoFirst, &intoFirst, &c.q2);
        EXPECT_TRUE(HaveSameBits(intoFirst, separate));

        Quaternion intoSecond = c.q2;
        MultiplyQuaternion(&intoSecond, &c.q1, &intoSecond);
        EXPECT_TRUE(HaveSameBits(intoSecond, separate));
    }
}

// The product as it was first written: sixteen products in double, summed in the order of q2's
// components. The vector form must give its results bit for bit.
Quaternion MultiplyBySixteenTerms(const Quaternion& q1, const Quaternion& q2) {
    const double ax = q1.x, ay = q1.y, az = q1.z, aw = q1.w;
    const double bx = q2.x, by = q2.y, bz = q2.z, bw = q2.w;
    return {
        static_cast<float>(bw * ax + bx * aw + by * az - bz * ay),
        static_cast<float>(bw * ay - bx * az + by * aw + bz * ax),
        static_cast<float>(bw * az + bx * ay - by * ax + bz * aw),
        static_cast<float>(bw * aw - bx * ax - by * ay - bz * az),
    };
}

// Bit for bit, signed zeros included; a NaN need only meet a NaN, since which input's NaN comes
// through depends on the order of the sums.
::testing::AssertionResult AgreesBitForBit(const Quaternion& actual, const Quaternion& expected) {
    const auto actualComponents = Components(actual);
    const auto expectedComponents = Components(expected);
    for (size_t i = 0; i < actualComponents.size(); ++i) {
        const float a = actualComponents[i];
        const float e = expectedComponents[i];
        const bool bothNaN = std::isnan(a) && std::isnan(e);
        if (!bothNaN && std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(e)) {
            return HaveSameBits(actual, expected);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MultipliesAsSixteenTerms(const Quaternion& q1, const Quaternion& q2) {
    Quaternion product;
    MultiplyQuaternion(&product, &q1, &q2);
    ::testing::AssertionResult agreement = AgreesBitForBit(product, MultiplyBySixteenTerms(q1, q2));
    if (!agreement) {
        agreement << "\n  for q1 " << ::testing::PrintToString(q1) << " and q2 "
                  << ::testing::PrintToString(q2);
    }
    return agreement;
}

// Floats made from the engine's raw bits, which are the same on every standard library (its
// distributions are not).
struct FloatSource {
    std::string name;
    std::function<float(std::mt19937&)> draw;
};

const FloatSource s_floatSources[] = {
    {"UnitRange", [](std::mt19937& bits) { return static_cast<float>(bits() >> 8) / (1 << 23) - 1.0f; }},
    // Every normal magnitude, so that terms of very different size meet in one sum.
    {"AnyMagnitude",
     [](std::mt19937& bits) {
         const auto sign = static_cast<std::uint32_t>(bits() & 0x80000000u);
         const auto exponent = static_cast<std::uint32_t>(1 + bits() % 254);
         const auto fraction = static_cast<std::uint32_t>(bits() & 0x007FFFFFu);
         return std::bit_cast<float>(sign | exponent << 23 | fraction);
     }},
    // Any pattern: subnormals, infinities and NaNs too.
    {"AnyBits", [](std::mt19937& bits) { return std::bit_cast<float>(static_cast<std::uint32_t>(bits())); }},
};

// The two forms add the same exact products in another order. That rounds differently only where the
// terms cancel beyond double's reach: q1 = (2^30, 1, -2^30, 1) and q2 = (1, 2^30, 2^-20, 2^30) give
// x = -2^-20 term by term and 0 in vector form, of an exact 1 - 2^-20. No input drawn here comes near.
TEST(MultiplyQuaternion, GivesTheSixteenTermProductForRandomInputs) {
    std::mt19937 bits(20261225);
    for (const FloatSource& source : s_floatSources) {
        SCOPED_TRACE(source.name);
        for (int pair = 0; pair < 250000; ++pair) {
            Quaternion q1;
            Quaternion q2;
            for (float* component : {&q1.x, &q1.y, &q1.z, &q1.w, &q2.x, &q2.y, &q2.z, &q2.w}) {
                *component = source.draw(bits);
            }
            ASSERT_TRUE(MultipliesAsSixteenTerms(q1, q2));
        }
    }
}

// Every combination of these in all eight inputs: the signs of zero sums, infinities against zeros
// and each other, and NaNs.
TEST(MultiplyQuaternion, GivesTheSixteenTermProductForEverySpecialCombination) {
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    constexpr std::array<float, 6> specials = {0.0f, -0.0f, 1.0f, -2.0f, Infinity, NaN};
    constexpr size_t combinations = 6 * 6 * 6 * 6 * 6 * 6 * 6 * 6;
    for (size_t combination = 0; combination < combinations; ++combination) {
        // The combination's digits in base 6, one an input.
        size_t digits = combination;
        const auto next = [&] {
            const float value = specials[digits % specials.size()];
            digits /= specials.size();
            return value;
        };
        const Quaternion q1 = {next(), next(), next(), next()};
        const Quaternion q2 = {next(), next(), next(), next()};
        ASSERT_TRUE(MultipliesAsSixteenTerms(q1, q2));
    }
}

TEST(ConjugateQuaternion, NegatesTheVectorPartIntoAnyDestination) {
    const Quaternion q = {1, -2, 3, -4};
    Quaternion separate;
    EXPECT_EQ(ConjugateQuaternion(&separate, &q), &separate);
    EXPECT_TRUE(HaveSameBits(separate, Quaternion{-1, 2, -3, -4}));

    Quaternion inPlace = q;
    ConjugateQuaternion(&inPlace, &inPlace);
    EXPECT_TRUE(HaveSameBits(inPlace, separate));
}

struct InverseCase {
    std::string name;
    Quaternion q;
    Quaternion expected;
    double tolerance = felvaro::test::DefaultTolerance;
};

const InverseCase s_inverseCases[] = {
    {"DividesTheConjugateByTheSquaredLength", {1, 2, 3, 4}, {-1 / 30.0f, -2 / 30.0f, -3 / 30.0f, 4 / 30.0f}},
    {"DividesByTheSquaredLengthNotTheLength", {0, 0, 0, 2}, {0, 0, 0, 0.5f}},
    {"UnitIsThePlainConjugate", {0.5f, 0.5f, 0.5f, 0.5f}, {-0.5f, -0.5f, -0.5f, 0.5f}},
    {"InsideUnitBandIsNotDivided", {0, 0, 0, 1.000004f}, {0, 0, 0, 1.000004f}, 0},
    {"OutsideUnitBandIsDivided", {0, 0, 0, 1.00001f}, {0, 0, 0, 1 / 1.00001f}},
    {"SmallAboveNearZeroIsDivided", {2e-5f, 0, 0, 0}, {-50000, 0, 0, 0}, 0.01},
    {"ZeroIsZero", {0, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {"TinyBelowNearZeroIsZero", {1e-6f, 0, 0, 0}, {0, 0, 0, 0}, 0},
    {"TinyScalarBelowNearZeroIsZero", {0, 0, 0, -1e-6f}, {0, 0, 0, 0}, 0},
    {"NotANumberIsZero", {1, 2, NaN, 4}, {0, 0, 0, 0}, 0},
    {"NotANumberScalarIsZero", {0, 0, 0, NaN}, {0, 0, 0, 0}, 0},
};

TEST(InvertQuaternion, GivesTheInverseOrZeroIntoAnyDestination) {
    for (const InverseCase& c : s_inverseCases) {
        SCOPED_TRACE(c.name);
        Quaternion separate;
        EXPECT_EQ(InvertQuaternion(&separate, &c.q), &separate);
        EXPECT_TRUE(AreNear(separate, c.expected, c.tolerance));

        Quaternion inPlace = c.q;
        EXPECT_EQ(InvertQuaternion(&inPlace, &inPlace), &inPlace);
        EXPECT_TRUE(HaveSameBits(inPlace, separate));
    }
}

TEST(InvertQuaternion, TimesTheOriginalIsTheIdentity) {
    const Quaternion q = {0.3f, -1.2f, 2.5f, 0.7f};
    Quaternion inverse;
    InvertQuaternion(&inverse, &q);
    Quaternion product;
    EXPECT_TRUE(AreNear(*MultiplyQuaternion(&product, &q, &inverse), Quaternion{0, 0, 0, 1}));
    EXPECT_TRUE(AreNear(*MultiplyQuaternion(&product, &inverse, &q), Quaternion{0, 0, 0, 1}));
}

struct AxisAngleCase {
    std::string name;
    D3DVECTOR axis;
    float angle;
    Quaternion expected;
};

const AxisAngleCase s_axisAngleCases[] = {
    {"AxisIsNormalised", {2, 0, 0}, -Pi / 6, {-0.258819f, 0, 0, 0.965926f}},
    {"DiagonalAxis", {1, 1, 1}, 2 * Pi / 3, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"ZeroAngleIsIdentity", {0, 3, 0}, 0, {0, 0, 0, 1}},
    {"ZeroAxisKeepsOnlyTheCosine", {0, 0, 0}, 1, {0, 0, 0, 0.877583f}},
    // An axis inside the unit band is used as it is: sin(pi / 2) = 1 keeps 1.000004.
    {"NearUnitAxisIsUsedUnchanged", {0, 0, 1.000004f}, Pi, {0, 0, 1.000004f, 0}},
};

TEST(QuaternionFromAxisAngle, HoldsTheHalfAngleSineAlongTheAxis) {
    for (const AxisAngleCase& c : s_axisAngleCases) {
        SCOPED_TRACE(c.name);
        Quaternion q;
        EXPECT_EQ(QuaternionFromAxisAngle(&q, &c.axis, c.angle), &q);
        EXPECT_TRUE(AreNear(q, c.expected));
    }
    const D3DVECTOR nearUnitAxis = {0, 0, 1.000004f};
    Quaternion q;
    QuaternionFromAxisAngle(&q, &nearUnitAxis, Pi);
    EXPECT_EQ(q.z, 1.000004f);
}

// p turned by angle about the unit axis k, by Rodrigues' formula:
// p cos a + (k x p) sin a + k (k . p) (1 - cos a).
D3DVECTOR RotateByRodrigues(const D3DVECTOR& p, const D3DVECTOR& axis, double angle) {
    const double length =
        std::sqrt(double{axis.x} * axis.x + double{axis.y} * axis.y + double{axis.z} * axis.z);
    const double kx = axis.x / length, ky = axis.y / length, kz = axis.z / length;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const double kDotP = kx * p.x + ky * p.y + kz * p.z;
    const double crossX = ky * p.z - kz * p.y;
    const double crossY = kz * p.x - kx * p.z;
    const double crossZ = kx * p.y - ky * p.x;
    const double keep = kDotP * (1 - cosA);
    return {static_cast<float>(p.x * cosA + crossX * sinA + kx * keep),
            static_cast<float>(p.y * cosA + crossY * sinA + ky * keep),
            static_cast<float>(p.z * cosA + crossZ * sinA + kz * keep)};
}

struct TurnCase {
    std::string name;
    D3DVECTOR axis;
    float angle;
};

const TurnCase s_turnCases[] = {
    {"XAxisMinus30Degrees", {1, 0, 0}, -0.52359879f},
    {"YAxisMinus30Degrees", {0, 1, 0}, -0.52359879f},
    {"ZAxisQuarterTurn", {0, 0, 1}, Pi / 2},
    {"SkewAxis", {1, -2, 0.5f}, 1.1f},
    {"SkewAxisNegativeAngle", {-0.3f, 0.4f, 2}, -2.4f},
};

// The nested product MultiplyQuaternion(MultiplyQuaternion(r, p), r^-1) is r^-1 p r, which turns p
// by minus the angle of r. Callers compose their camera this way; the sense must not flip.
TEST(MultiplyQuaternion, NestedWithTheInverseTurnsByMinusTheAngle) {
    const D3DVECTOR directions[] = {{0, 0, -1}, {0, 1, 0}, {1, 2, 3}, {-0.5f, 0.25f, 0}};
    for (const TurnCase& c : s_turnCases) {
        Quaternion r;
        QuaternionFromAxisAngle(&r, &c.axis, c.angle);
        Quaternion inverse;
        InvertQuaternion(&inverse, &r);
        for (const D3DVECTOR& direction : directions) {
            SCOPED_TRACE(c.name + " on " + ::testing::PrintToString(direction));
            const Quaternion p = {direction.x, direction.y, direction.z, 0};
            Quaternion inner;
            Quaternion turned;
            MultiplyQuaternion(&turned, MultiplyQuaternion(&inner, &r, &p), &inverse);

            const D3DVECTOR expected = RotateByRodrigues(direction, c.axis, -double{c.angle});
            EXPECT_TRUE(AreNear(*AsVector(&turned), expected));
            EXPECT_TRUE(felvaro::test::IsNear(turned.w, 0));

            // The same through in-place destinations, as callers write it.
            Quaternion inPlace = p;
            MultiplyQuaternion(&inPlace, MultiplyQuaternion(&inPlace, &r, &inPlace), &inverse);
            EXPECT_TRUE(HaveSameBits(inPlace, turned));
        }
    }
}

} // namespace
