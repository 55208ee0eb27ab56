/*
 * Tests the cross product and normalisation on tables of cases, running each case into a separate
 * destination and again with the destination aliasing an input. The aliased result is compared bit
 * for bit with the separate one, so aliasing may not change even the rounding. Normalisation has
 * three outcomes, rescaled, kept as it is or set to zero, and the cases sit on both sides of the
 * limits between them. The last test uses POSIX page protection to show that the kept outcome
 * performs no store in place.
 */
#include "math3d/Vector.h"

#include "math3d/MathValues.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct CrossCase {
    std::string name;
    D3DVECTOR a;
    D3DVECTOR b;
    D3DVECTOR expected;
};

// Mixed works out as (2*7 - 3*5, 3*4 - 1*7, 1*5 - 2*4) = (-1, 5, -3).
const CrossCase s_crossCases[] = {
    {"Mixed", {1, 2, 3}, {4, 5, 7}, {-1, 5, -3}},           {"XCrossYIsZ", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"YCrossXIsMinusZ", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {"ZCrossXIsY", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {"ParallelIsZero", {1, 2, 3}, {-2, -4, -6}, {0, 0, 0}},
};

TEST(CrossVector, GivesTheRightHandedProductIntoAnyDestination) {
    for (const CrossCase& c : s_crossCases) {
        SCOPED_TRACE(c.name);
        D3DVECTOR separate;
        EXPECT_EQ(CrossVector(&separate, &c.a, &c.b), &separate);
        EXPECT_TRUE(AreNear(separate, c.expected));

        // Storing x before y is computed would spoil this: in Mixed, a.x would become -1 and y
        // would come out as 3*4 + 1*7 = 19 instead of 5.
        D3DVECTOR intoA = c.a;
        EXPECT_EQ(CrossVector(&intoA, &intoA, &c.b), &intoA);
        EXPECT_TRUE(HaveSameBits(intoA, separate));

        D3DVECTOR intoB = c.b;
        EXPECT_EQ(CrossVector(&intoB, &c.a, &intoB), &intoB);
        EXPECT_TRUE(HaveSameBits(intoB, separate));
    }
}

struct NormalizeCase {
    std::string name;
    D3DVECTOR v;
    D3DVECTOR expected;
};

// HugeIsRescaled has squares of about 1e61, far past the largest float, yet its length 5e30 fits
// and gives 0.6 and -0.8.
const NormalizeCase s_normalizeCases[] = {
    {"Rescales", {3, 4, 0}, {0.6f, 0.8f, 0}},
    {"RescalesNegative", {0, -2, 0}, {0, -1, 0}},
    {"JustOverUnitBandIsRescaled", {0, 0, 1.0001f}, {0, 0, 1}},
    {"JustUnderUnitBandIsRescaled", {0, 0, 0.9999f}, {0, 0, 1}},
    {"InsideUnitBandAboveOneIsKept", {0, 0, 1.000004f}, {0, 0, 1.000004f}},
    {"InsideUnitBandBelowOneIsKept", {0.999996f, 0, 0}, {0.999996f, 0, 0}},
    {"SmallAboveNearZeroIsRescaled", {2e-5f, 0, 0}, {1, 0, 0}},
    {"TinyBelowNearZeroIsZero", {1e-6f, 0, 0}, {0, 0, 0}},
    {"ZeroIsZero", {0, 0, 0}, {0, 0, 0}},
    // Squared lengths that overflow a float are still taken at working precision.
    {"HugeIsRescaled", {3e30f, -4e30f, 0}, {0.6f, -0.8f, 0}},
};

TEST(NormalizeVector, ScalesToUnitLengthKeepsNearUnitAndZeroesNearZero) {
    for (const NormalizeCase& c : s_normalizeCases) {
        SCOPED_TRACE(c.name);
        D3DVECTOR separate;
        EXPECT_EQ(NormalizeVector(&separate, &c.v), &separate);
        EXPECT_TRUE(AreNear(separate, c.expected));

        D3DVECTOR inPlace = c.v;
        EXPECT_EQ(NormalizeVector(&inPlace, &inPlace), &inPlace);
        EXPECT_TRUE(HaveSameBits(inPlace, separate));
    }
}

// The table cannot settle this, because 1.000004 and 1 differ by less than its default tolerance;
// only a bit compare tells kept from rescaled.
TEST(NormalizeVector, KeepsAVectorInsideTheUnitBandBitForBit) {
    // Rescaling would turn 1.000004 into 1.
    const D3DVECTOR nearUnit = {0, 0, 1.000004f};
    D3DVECTOR out;
    NormalizeVector(&out, &nearUnit);
    EXPECT_TRUE(HaveSameBits(out, nearUnit));
}

TEST(NormalizeVector, NotANumberGivesZero) {
    const D3DVECTOR cases[] = {{NaN, 0, 0}, {0, NaN, 0}, {1, 1, NaN}};
    for (const D3DVECTOR& v : cases) {
        SCOPED_TRACE(::testing::PrintToString(v));
        // Starting from sevens shows that the zeros are stored, not left over.
        D3DVECTOR out = {7, 7, 7};
        NormalizeVector(&out, &v);
        EXPECT_TRUE(HaveSameBits(out, D3DVECTOR{0, 0, 0}));
    }
}

// A unit vector normalised in place must not even be stored back: the vector sits on a read-only
// page, so any store faults.
TEST(NormalizeVectorDeathTest, WritesNothingWhenAUnitVectorIsNormalisedInPlace) {
    // Protection applies to whole pages, so the vector gets a page to itself.
    const long pageSize = sysconf(_SC_PAGESIZE);
    void* page = mmap(nullptr, static_cast<size_t>(pageSize), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    auto* v = static_cast<D3DVECTOR*>(page);
    *v = {0.6f, 0, 0.8f};
    // The vector has to be stored before this, while the page is still writable.
    ASSERT_EQ(mprotect(page, static_cast<size_t>(pageSize), PROT_READ), 0);

    // The statement runs in a child process. A store would end it by a signal rather than an exit
    // code, and a changed value would exit with 1, so 0 means neither happened.
    EXPECT_EXIT(
        {
            NormalizeVector(v, v);
            std::exit(v->x == 0.6f && v->y == 0.0f && v->z == 0.8f ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    munmap(page, static_cast<size_t>(pageSize));
}

} // namespace
