// Coverage (the top-left fill rule), depth and colour interpolation of the rasterizer, on a 16x16 target.
#include "d3d/ref/Rasterizer.h"
#include "d3d/ref/LineRasterizer.h"

#include "CullCases.h"
#include "RasterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace felvaro::test {
namespace {

using ref::Color4;
using ref::RasterSnapshot;
using ref::SpanKernel;
using ref::Triangle;
using ref::WindowVertex;

// The cases of coverage, depth and colour run on every span kernel; a kernel the processor cannot run is
// skipped.
constexpr SpanKernel Kernels[] = {SpanKernel::Scalar, SpanKernel::Avx2};

// The result becomes part of gtest parameter names, which may hold only letters, digits and
// underscores, so a new kernel needs a name without spaces or dashes.
std::string KernelName(SpanKernel kernel) {
    return kernel == SpanKernel::Scalar ? "Scalar" : "Avx2";
}

// With no setting given, SpanKernelFor returns the fastest kernel the processor runs, so getting
// Avx2 back proves that its instructions are available. Scalar needs no check.
bool RunsHere(SpanKernel kernel) {
    return kernel == SpanKernel::Scalar || ref::SpanKernelFor(nullptr) == SpanKernel::Avx2;
}

// Tests that go through here name their kernel explicitly; those that take PlainSnapshot directly
// run on whatever kernel a new snapshot holds.
RasterSnapshot SnapshotFor(SpanKernel kernel) {
    RasterSnapshot snapshot = PlainSnapshot();
    snapshot.Kernel = kernel;
    return snapshot;
}

// Fixture for tests whose only parameter is the kernel. A skip raised in SetUp keeps the test body
// from running, so no test body draws with a kernel the processor cannot execute.
class OnEachKernel : public ::testing::TestWithParam<SpanKernel> {
protected:
    void SetUp() override {
        if (!RunsHere(GetParam())) {
            GTEST_SKIP() << "the processor lacks what this kernel needs";
        }
    }
    RasterSnapshot Snapshot() const { return SnapshotFor(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Rasterizer, OnEachKernel, ::testing::ValuesIn(Kernels),
                         [](const auto& info) { return KernelName(info.param); });

// Only the exact word "scalar" asks for the portable kernel; anything else gets the fastest one.
TEST(Rasterizer, SpansSettingChoosesTheScalarKernelOnlyByItsName) {
    // Worked out from the processor features directly, not through RunsHere, since that helper
    // relies on the very function tested here. Both AVX2 and FMA must be present for the fast
    // kernel.
    const SpanKernel fastest = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                                   ? SpanKernel::Avx2
                                   : SpanKernel::Scalar;
    const struct {
        const char* Setting;
        SpanKernel Kernel;
    } cases[] = {{nullptr, fastest},  {"scalar", SpanKernel::Scalar}, {"", fastest},
                 {"Scalar", fastest}, {"scalar ", fastest},           {"avx2", fastest}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Setting != nullptr ? testCase.Setting : "unset");
        // Comparing names instead of enum values makes a failure print Scalar or Avx2.
        EXPECT_EQ(KernelName(ref::SpanKernelFor(testCase.Setting)), KernelName(testCase.Kernel));
    }
}

// A table of cases, each run on every kernel.
template <typename Case>
class KernelCaseTest : public ::testing::TestWithParam<std::tuple<Case, SpanKernel>> {
protected:
    void SetUp() override {
        if (!RunsHere(Kernel())) {
            GTEST_SKIP() << "the processor lacks what this kernel needs";
        }
    }
    // The base class depends on the template parameter, so GetParam is found only through this->.
    const Case& TestCase() const { return std::get<0>(this->GetParam()); }
    SpanKernel Kernel() const { return std::get<1>(this->GetParam()); }
    RasterSnapshot Snapshot() const { return SnapshotFor(Kernel()); }
};

// Crosses each case with each kernel: the six coverage cases become twelve tests. ValuesIn copies
// the elements, so a temporary vector may be passed.
template <typename Case> auto KernelCases(const std::vector<Case>& cases) {
    return ::testing::Combine(::testing::ValuesIn(cases), ::testing::ValuesIn(Kernels));
}

// Joins the case name and the kernel, as in Slivers_Avx2. Case names must therefore be unique
// within their table and made of letters, digits and underscores.
template <typename Info> std::string KernelCaseName(const Info& info) {
    return std::string(std::get<0>(info.param).Name) + "_" + KernelName(std::get<1>(info.param));
}

struct Point {
    double X;
    double Y;
};

// Twice the signed area of the triangle origin, a, b. With y growing downwards a positive value
// means a clockwise turn on the screen: (0,0), (1,0), (0,1) gives 1. Zero means that the three
// points lie on one line.
double Cross(const Point& origin, const Point& a, const Point& b) {
    return (a.X - origin.X) * (b.Y - origin.Y) - (a.Y - origin.Y) * (b.X - origin.X);
}

// A top edge is horizontal with the triangle below it (y grows downwards); a left edge is not horizontal
// and has the triangle on its right.
bool IsTopOrLeftEdge(const Point& p, const Point& q, const Point& opposite) {
    if (p.Y == q.Y) {
        return opposite.Y > p.Y;
    }
    // The x of the edge's line at the height of the opposite corner, extended past the edge's ends
    // if need be. The horizontal case has already returned, so the divisor is not zero. For the
    // edge (2,2)-(2,6) with the opposite corner (6,6) this is 2, and 6 > 2 makes it a left edge.
    const double edgeX = p.X + (q.X - p.X) * (opposite.Y - p.Y) / (q.Y - p.Y);
    return opposite.X > edgeX;
}

// The fill rule, sample by sample: pixel (x, y) is sampled at (x, y); a sample on an edge is covered only
// when that edge is a top or left edge.
bool Covers(const Point (&v)[3], double x, double y) {
    // A triangle without area has no inner side to compare a sample with, so it covers nothing.
    if (Cross(v[0], v[1], v[2]) == 0.0) {
        return false;
    }
    const Point sample{x, y};
    for (int edge = 0; edge < 3; ++edge) {
        const Point& p = v[edge];
        const Point& q = v[(edge + 1) % 3];
        const Point& opposite = v[(edge + 2) % 3];
        const double sampleSide = Cross(p, q, sample);
        // The exact comparison with zero is sound because the tests use corners on the 1/256 grid
        // or coarser and whole-number samples, whose small products a double holds without
        // rounding.
        if (sampleSide == 0.0) {
            if (!IsTopOrLeftEdge(p, q, opposite)) {
                return false;
            }
            // Passing one edge is not enough, because a sample on a corner lies on two edges and
            // both must be top or left. In the triangle (2,2), (6,2), (6,6) the corner (2,2) is
            // covered, while (6,2) is lost to the right edge.
            continue;
        }
        // The sample must be on the same side as the opposite corner. Comparing the two signs,
        // instead of asking for a positive one, makes the test hold for both windings.
        if ((sampleSide > 0.0) != (Cross(p, q, opposite) > 0.0)) {
            return false;
        }
    }
    return true;
}

// Strictly inside a convex polygon given in order (either winding).
bool StrictlyInside(const std::vector<Point>& polygon, double x, double y) {
    // A sample on an outline edge gives zero and raises neither count, so neither can reach the
    // number of corners and the sample is not strictly inside. Two counts are kept because the
    // winding decides which sign the inner side has.
    int positive = 0;
    int negative = 0;
    for (size_t index = 0; index < polygon.size(); ++index) {
        const double side = Cross(polygon[index], polygon[(index + 1) % polygon.size()], {x, y});
        positive += side > 0.0 ? 1 : 0;
        negative += side < 0.0 ? 1 : 0;
    }
    return positive == static_cast<int>(polygon.size()) || negative == static_cast<int>(polygon.size());
}

// Draws one triangle on top of what the target already holds, through the same indexed entry point
// that real batches use. The corner order is passed on unchanged, so it decides the winding.
void DrawTriangle(const RasterSnapshot& snapshot, SmallTarget& target, const WindowVertex& a,
                  const WindowVertex& b, const WindowVertex& c) {
    const WindowVertex vertices[3] = {a, b, c};
    Triangle triangle;
    triangle.V[0] = 0;
    triangle.V[1] = 1;
    triangle.V[2] = 2;
    ref::RasterizeTriangles(snapshot, target.View(), vertices, &triangle, 1);
}

struct CoverageCase {
    const char* Name;
    std::vector<Point> Polygon;   // convex, its outline
    std::vector<Point> Triangles; // three points per triangle, together tiling the polygon
};

// The ring must be in order around the centre. The index wraps at the end, so the last triangle
// closes the fan: eight ring points give eight triangles, each sharing an edge with both
// neighbours and all meeting in the centre.
std::vector<Point> FanOf(const std::vector<Point>& ring, Point centre) {
    std::vector<Point> triangles;
    for (size_t index = 0; index < ring.size(); ++index) {
        triangles.insert(triangles.end(), {centre, ring[index], ring[(index + 1) % ring.size()]});
    }
    return triangles;
}

// Splits each cell along the diagonal from its top left to its bottom right corner, with both
// halves wound alike. GridOf(1.0, 4.0, 3) spans 1 to 13 in both directions with 18 triangles.
std::vector<Point> GridOf(double origin, double step, int cells) {
    std::vector<Point> triangles;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const Point a{origin + step * column, origin + step * row};
            const Point b{a.X + step, a.Y};
            const Point c{a.X + step, a.Y + step};
            const Point d{a.X, a.Y + step};
            triangles.insert(triangles.end(), {a, b, c, a, c, d});
        }
    }
    return triangles;
}

// Points of an octagon around (8, 8) on the 1/256 grid, so that rasterizer and test see the same values.
std::vector<Point> Octagon() {
    std::vector<Point> ring;
    for (int index = 0; index < 8; ++index) {
        // The turn of 0.3 radians keeps the octagon's edges from being horizontal or vertical. The
        // first point is 6.5 * cos(0.3) = 6.2097, or 1589.7 steps of 1/256, rounded to 1590, which
        // puts x at 14.2109375; y becomes 9.921875 in the same way.
        const double angle = index * 3.14159265358979 / 4.0 + 0.3;
        ring.push_back({8.0 + std::round(6.5 * std::cos(angle) * 256.0) / 256.0,
                        8.0 + std::round(6.5 * std::sin(angle) * 256.0) / 256.0});
    }
    return ring;
}

std::vector<CoverageCase> CoverageCases() {
    // The diagonal from (2,2) to (13,13) runs exactly through the samples (3,3), (4,4) and so on,
    // where both halves meet and just one of them may draw.
    const std::vector<Point> square = {{2, 2}, {13, 2}, {13, 13}, {2, 13}};
    const std::vector<Point> skewed = {{1.25, 0.5}, {14.75, 2.125}, {12.5, 15.0}, {0.5, 11.75}};
    // Between a quarter and half a pixel high, so most columns hold no sample. Only row 2 from x =
    // 10 to x = 15 is inside: the lower edge reaches y = 2 at x = 9.5, and the upper one not
    // before x = 15.5.
    const std::vector<Point> sliver = {{0.5, 1.0}, {15.5, 2.0}, {15.5, 2.5}, {0.5, 1.25}};
    return {
        {"DiagonalThroughPixelCentres",
         square,
         {square[0], square[1], square[2], square[0], square[2], square[3]}},
        {"FractionalVertices", skewed, {skewed[0], skewed[1], skewed[2], skewed[0], skewed[2], skewed[3]}},
        {"FanAroundCentre", Octagon(), FanOf(Octagon(), {8.0, 8.0})},
        {"GridOnPixelCentres", {{1, 1}, {13, 1}, {13, 13}, {1, 13}}, GridOf(1.0, 4.0, 3)},
        {"GridBetweenPixelCentres",
         {{0.5, 0.5}, {15.5, 0.5}, {15.5, 15.5}, {0.5, 15.5}},
         GridOf(0.5, 5.0, 3)},
        {"Slivers", sliver, {sliver[0], sliver[1], sliver[2], sliver[0], sliver[2], sliver[3]}},
    };
}

using SharedEdges = KernelCaseTest<CoverageCase>;

// Checks two things: each triangle alone matches Covers pixel by pixel, and the triangles together
// leave no gap and no double pixel along the edges they share.
TEST_P(SharedEdges, EveryPixelIsDrawnOnceInEitherWinding) {
    const CoverageCase& testCase = TestCase();
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "counter-clockwise" : "clockwise");
        std::vector<int> coverage(TargetSize * TargetSize, 0);
        for (size_t first = 0; first < testCase.Triangles.size(); first += 3) {
            Point v[3] = {testCase.Triangles[first], testCase.Triangles[first + 1],
                          testCase.Triangles[first + 2]};
            if (swapped) {
                // Exchanging two corners reverses the winding and leaves the shape as it was.
                std::swap(v[1], v[2]);
            }
            // A fresh target for each triangle lets the counts show a pixel drawn twice; on a
            // shared target the second write would hide behind the first.
            SmallTarget target;
            DrawTriangle(Snapshot(), target, MakeVertex(float(v[0].X), float(v[0].Y)),
                         MakeVertex(float(v[1].X), float(v[1].Y)), MakeVertex(float(v[2].X), float(v[2].Y)));
            for (int y = 0; y < int(TargetSize); ++y) {
                for (int x = 0; x < int(TargetSize); ++x) {
                    // MakeVertex gives opaque white by default and the target starts at zero, so
                    // any other value means that the pixel was written.
                    const bool drawn = target.Pixel(x, y) != 0;
                    ASSERT_EQ(drawn, Covers(v, x, y))
                        << "triangle " << first / 3 << " pixel " << x << "," << y;
                    coverage[y * TargetSize + x] += drawn ? 1 : 0;
                }
            }
        }
        for (int y = 0; y < int(TargetSize); ++y) {
            for (int x = 0; x < int(TargetSize); ++x) {
                // Inside the polygon the count must be exactly one. On the outline the fill rule
                // decides, so the expectation is the count itself and only the limit of one
                // remains; the comparison with Covers above has already checked those pixels.
                const int expected =
                    StrictlyInside(testCase.Polygon, x, y) ? 1 : coverage[y * TargetSize + x];
                EXPECT_LE(coverage[y * TargetSize + x], 1) << "pixel " << x << "," << y;
                EXPECT_EQ(coverage[y * TargetSize + x], expected) << "pixel " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rasterizer, SharedEdges, KernelCases(CoverageCases()),
                         [](const auto& info) { return KernelCaseName(info); });

// Triangles narrower than ref::PixelTestedColumns are covered by testing each pixel, wider ones by
// per-row limits: both must follow the fill rule exactly, at any place on the subpixel grid, in either
// winding, also where the scissor rectangle cuts them.
TEST_P(OnEachKernel, NarrowAndWideTrianglesCoverExactlyThePixelsOfTheFillRule) {
    // The fixed seed gives each run and each kernel the same triangles, so a reported index can be
    // reproduced. Unsigned overflow wraps by definition, and the shift drops the lowest bits,
    // which repeat after a short period in such a generator.
    UINT seed = 4242;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<UINT>(range));
    };
    int narrow = 0;
    for (int index = 0; index < 3000; ++index) {
        // Vertices on the 1/256 grid, half of the triangles on the half-pixel grid (so that edges run
        // through pixel centres), the first vertex anywhere around the target, the others up to a given
        // width away from it.
        const double width = index % 3 == 0 ? 14.0 : 4.0;
        // Steps in units of 1/256: 128 is half a pixel, 1 the finest step.
        const int grid = index % 2 == 0 ? 128 : 1;
        const auto coordinate = [&](double origin, double range) {
            // Picks a whole number of grid steps from the origin, the end of the range excluded.
            // For coordinate(-2, 20) with grid 128, next(40) gives 0 to 39, hence -2 to 17.5 in
            // halves. The later corners stay on the grid because the first corner is on it and the
            // width is whole.
            return origin + (next(static_cast<int>(range * 256) / grid) * grid) / 256.0;
        };
        Point v[3];
        v[0] = {coordinate(-2.0, 20.0), coordinate(-2.0, 20.0)};
        for (int corner = 1; corner < 3; ++corner) {
            v[corner] = {coordinate(v[0].X - width, 2 * width), coordinate(v[0].Y - width, 2 * width)};
        }
        // Used for counting only; the expected pixels are the same for both methods. A triangle
        // less than N - 1 wide meets at most N - 1 sample columns, so it stays under the limit
        // wherever it lies.
        const bool narrowCase = std::max({v[0].X, v[1].X, v[2].X}) - std::min({v[0].X, v[1].X, v[2].X}) <
                                ref::PixelTestedColumns - 1;
        narrow += narrowCase ? 1 : 0;
        SmallTarget target;
        RasterSnapshot snapshot = Snapshot();
        if (index % 4 == 0) {
            // Right and bottom are exclusive: columns 3 to 11 and rows 2 to 8 may be drawn.
            snapshot.Scissor = {3, 2, 12, 9};
        }
        DrawTriangle(snapshot, target, MakeVertex(float(v[0].X), float(v[0].Y)),
                     MakeVertex(float(v[1].X), float(v[1].Y)), MakeVertex(float(v[2].X), float(v[2].Y)));
        for (int y = 0; y < int(TargetSize); ++y) {
            for (int x = 0; x < int(TargetSize); ++x) {
                const bool inScissor = x >= snapshot.Scissor.left && x < snapshot.Scissor.right &&
                                       y >= snapshot.Scissor.top && y < snapshot.Scissor.bottom;
                ASSERT_EQ(target.Pixel(x, y) != 0, inScissor && Covers(v, x, y))
                    << "triangle " << index << " (" << v[0].X << "," << v[0].Y << ") (" << v[1].X << ","
                    << v[1].Y << ") (" << v[2].X << "," << v[2].Y << ") pixel " << x << "," << y;
            }
        }
    }
    // Guards the test itself: if the widths or PixelTestedColumns change so that few triangles are
    // narrow, this fails instead of quietly leaving that method untested.
    EXPECT_GT(narrow, 1000) << "most cases are narrow enough to be tested pixel by pixel";
}

TEST_P(OnEachKernel, SquareCoversItsTopAndLeftRowsButNotItsBottomAndRight) {
    SmallTarget target;
    DrawTriangle(Snapshot(), target, MakeVertex(2, 2), MakeVertex(6, 2), MakeVertex(6, 6));
    DrawTriangle(Snapshot(), target, MakeVertex(2, 2), MakeVertex(6, 6), MakeVertex(2, 6));
    int drawn = 0;
    for (int y = 0; y < int(TargetSize); ++y) {
        for (int x = 0; x < int(TargetSize); ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 5;
            EXPECT_EQ(target.Pixel(x, y) != 0, inside) << x << "," << y;
            drawn += target.Pixel(x, y) != 0 ? 1 : 0;
        }
    }
    // Four columns by four rows, with the shared diagonal from (2,2) to (6,6) leaving no hole.
    EXPECT_EQ(drawn, 16);
}

TEST_P(OnEachKernel, ScissorKeepsPixelsInsideTheViewport) {
    SmallTarget target;
    RasterSnapshot snapshot = Snapshot();
    snapshot.Scissor = {4, 5, 9, 7};
    // The long side runs along x + y = 100, so the whole target lies inside the triangle and the
    // scissor alone decides which pixels are drawn.
    DrawTriangle(snapshot, target, MakeVertex(-100, -100), MakeVertex(200, -100), MakeVertex(-100, 200));
    for (int y = 0; y < int(TargetSize); ++y) {
        for (int x = 0; x < int(TargetSize); ++x) {
            EXPECT_EQ(target.Pixel(x, y) != 0, x >= 4 && x < 9 && y >= 5 && y < 7) << x << "," << y;
        }
    }
}

// Points and lines with an end that is not a number, or beyond any pixel, draw nothing and stay defined.
TEST(Rasterizer, PointsAndLinesAtNanOrFarBeyondDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Finite, but close to the largest float, so squaring it overflows to infinity. Converting it
    // or a NaN to an integer is undefined in C++, so range checks have to come before any such
    // conversion.
    const float far = 3.0e38f;
    struct Case {
        const char* name;
        ref::WindowVertex from;
        ref::WindowVertex to;
    };
    const Case cases[] = {
        {"NaN start", MakeVertex(nan, 4), MakeVertex(12, 4)},
        {"NaN end", MakeVertex(2, 4), MakeVertex(12, nan)},
        {"far end", MakeVertex(2, 4), MakeVertex(far, far)},
        {"all NaN", MakeVertex(nan, nan), MakeVertex(nan, nan)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SmallTarget target;
        const RasterSnapshot snapshot = PlainSnapshot();
        ref::RasterizeLine(snapshot, target.View(), testCase.from, testCase.to, testCase.from);
        // The point's x is NaN in each case, so it must add no pixel whatever its y is.
        ref::RasterizePoint(snapshot, target.View(), MakeVertex(nan, testCase.to.Y));
        int drawn = 0;
        for (DWORD pixel : target.Color) {
            drawn += pixel != 0 ? 1 : 0;
        }
        // The far line starts inside the target at (2,4) and may leave a few pixels there, at most
        // 16. The cases with a NaN must leave none.
        EXPECT_LE(drawn, std::string(testCase.name) == "far end" ? int(TargetSize) : 0);
    }
}

TEST(Rasterizer, CullModeDropsTheMatchingScreenWinding) {
    for (const CullCase& testCase : CullCases) {
        SCOPED_TRACE(CullCaseName(testCase));
        SmallTarget target;
        RasterSnapshot snapshot = PlainSnapshot();
        snapshot.CullMode = testCase.CullMode;
        // (1,1) -> (14,1) -> (1,14) turns clockwise on a screen whose y grows downwards.
        const WindowVertex a = MakeVertex(1, 1), b = MakeVertex(14, 1), c = MakeVertex(1, 14);
        if (testCase.Clockwise) {
            DrawTriangle(snapshot, target, a, b, c);
        } else {
            DrawTriangle(snapshot, target, a, c, b);
        }
        // The pixel (3,3) lies well inside the triangle, whose long side is x + y = 15, so the
        // fill rule has no say and only culling can leave it empty.
        EXPECT_EQ(target.Pixel(3, 3) != 0, testCase.Kept);
    }
}

// Two quads over the whole target at the given depths, the second drawn in green over a red first, on a
// depth buffer cleared to the farthest depth.
struct DepthCase {
    const char* Name;
    DWORD Func;
    float FirstZ;
    float SecondZ;
    bool SecondWins;
};

// Corners at -1 and 17 put the outer edges beyond the samples 0 to 15, so each pixel of the target
// is covered. All four corners share one z, which makes the depth constant over the quad.
void DrawQuad(const RasterSnapshot& snapshot, SmallTarget& target, float z, Color4 color) {
    const WindowVertex a = MakeVertex(-1, -1, z, 1, color), b = MakeVertex(17, -1, z, 1, color),
                       c = MakeVertex(17, 17, z, 1, color), d = MakeVertex(-1, 17, z, 1, color);
    DrawTriangle(snapshot, target, a, b, c);
    DrawTriangle(snapshot, target, a, c, d);
}

using DepthTest = KernelCaseTest<DepthCase>;

TEST_P(DepthTest, DecidesWhichSurfaceRemains) {
    const DepthCase& testCase = TestCase();
    RasterSnapshot snapshot = Snapshot();
    snapshot.DepthTest = true;
    snapshot.DepthWrite = true;
    snapshot.DepthFunc = testCase.Func;
    SmallTarget target;
    // The first quad has to pass against the cleared value 0xFFFF, which its depth does under each
    // comparison in the table. Only the second quad puts the comparison to the test.
    DrawQuad(snapshot, target, testCase.FirstZ, {1, 0, 0, 1});
    DrawQuad(snapshot, target, testCase.SecondZ, {0, 1, 0, 1});
    const DWORD expected = testCase.SecondWins ? 0xFF00FF00u : 0xFFFF0000u;
    const float expectedZ = testCase.SecondWins ? testCase.SecondZ : testCase.FirstZ;
    for (int y = 0; y < int(TargetSize); ++y) {
        for (int x = 0; x < int(TargetSize); ++x) {
            ASSERT_EQ(target.Pixel(x, y), expected) << x << "," << y;
            // The buffer holds the nearest of 65536 codes: 0.6 is stored as 39321.
            ASSERT_EQ(target.DepthAt(x, y), static_cast<WORD>(std::lround(expectedZ * 65535.0)))
                << x << "," << y;
        }
    }
}

// One D16 step is 1/65535; depths within half a step of a code's centre share that code.
constexpr float DepthStep = 1.0f / 65535.0f;
constexpr float CodeCentre = 20000.0f / 65535.0f;

// The cases around CodeCentre show that depths are compared as stored codes, not as floats.
// 20000.3 and 19999.7 both round to 20000, so they count as equal and fail LESS, while one whole
// step more gives 20001 and loses under LESSEQUAL.
INSTANTIATE_TEST_SUITE_P(
    Rasterizer, DepthTest,
    KernelCases(std::vector<DepthCase>{
        DepthCase{"NearerWins", D3DCMP_LESSEQUAL, 0.6f, 0.3f, true},
        DepthCase{"FartherLoses", D3DCMP_LESSEQUAL, 0.3f, 0.6f, false},
        DepthCase{"EqualPassesLessEqual", D3DCMP_LESSEQUAL, 0.4f, 0.4f, true},
        DepthCase{"EqualFailsLess", D3DCMP_LESS, 0.4f, 0.4f, false},
        DepthCase{"WithinOneCodeCountsAsEqual", D3DCMP_LESSEQUAL, CodeCentre, CodeCentre + 0.3f * DepthStep,
                  true},
        DepthCase{"WithinOneCodeIsNotLess", D3DCMP_LESS, CodeCentre, CodeCentre - 0.3f * DepthStep, false},
        DepthCase{"OneCodeFartherLoses", D3DCMP_LESSEQUAL, CodeCentre, CodeCentre + 1.0f * DepthStep, false},
        DepthCase{"AlwaysDrawsFarther", D3DCMP_ALWAYS, 0.3f, 0.6f, true},
        DepthCase{"NotEqualRejectsTheSameDepth", D3DCMP_NOTEQUAL, 0.4f, 0.4f, false}}),
    [](const auto& info) { return KernelCaseName(info); });

TEST_P(OnEachKernel, DepthWriteOffTestsButLeavesTheBuffer) {
    SmallTarget target;
    RasterSnapshot snapshot = Snapshot();
    snapshot.DepthTest = true;
    snapshot.DepthWrite = false;
    DrawQuad(snapshot, target, 0.25f, {1, 0, 0, 1});
    EXPECT_EQ(target.Pixel(5, 5), 0xFFFF0000u);
    // Had the depth been written, 0.25 would have left the code 16384 here.
    EXPECT_EQ(target.DepthAt(5, 5), 0xFFFFu);
}

TEST_P(OnEachKernel, DepthIsInterpolatedLinearlyInScreenSpace) {
    SmallTarget target;
    RasterSnapshot snapshot = Snapshot();
    snapshot.DepthTest = true;
    snapshot.DepthWrite = true;
    snapshot.DepthFunc = D3DCMP_ALWAYS;
    // z = 0.2 at x = 0 rising to 0.6 at x = 16, the same down every column (no sample falls on a
    // rounding tie between two codes).
    DrawTriangle(snapshot, target, MakeVertex(0, -16, 0.2f), MakeVertex(16, -16, 0.6f),
                 MakeVertex(0, 48, 0.2f));
    // On row 0 the slanted side is at x = 12, so 11 is the last column covered. At x = 8 the depth
    // is 0.4, stored as 26214.
    for (int x : {0, 3, 8, 11}) {
        const double z = 0.2 + 0.4 * x / 16.0;
        EXPECT_EQ(target.DepthAt(x, 0), static_cast<WORD>(std::lround(z * 65535.0))) << x;
    }
}

// The colour at a pixel from barycentric weights in screen space, corrected by 1/w.
Color4 ExpectedPerspectiveColor(const WindowVertex (&v)[3], double x, double y) {
    const Point p[3] = {{v[0].X, v[0].Y}, {v[1].X, v[1].Y}, {v[2].X, v[2].Y}};
    // The area keeps its sign, so dividing by it makes the weights positive inside the triangle in
    // either winding, and they add up to 1.
    const double area = Cross(p[0], p[1], p[2]);
    const double b0 = Cross(p[1], p[2], {x, y}) / area;
    const double b1 = Cross(p[2], p[0], {x, y}) / area;
    const double b2 = Cross(p[0], p[1], {x, y}) / area;
    // Colour divided by w and 1/w both run linearly across the screen, so the quotient of the two
    // gives the true colour. At (8,3) in the test below, the weights 0.3125, 0.5 and 0.1875 give q
    // = 0.625 and green 0.125 / 0.625 = 0.2, where plain interpolation would give 0.5.
    const double q = b0 * v[0].InvW + b1 * v[1].InvW + b2 * v[2].InvW;
    const auto channel = [&](float Color4::*c) {
        return float((b0 * (v[0].Diffuse.*c) * v[0].InvW + b1 * (v[1].Diffuse.*c) * v[1].InvW +
                      b2 * (v[2].Diffuse.*c) * v[2].InvW) /
                     q);
    };
    return {channel(&Color4::R), channel(&Color4::G), channel(&Color4::B), 1.0f};
}

// Pixels are packed as ARGB, so red is at shift 16, green at 8 and blue at 0.
int ChannelOf(DWORD pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xff);
}

TEST_P(OnEachKernel, GouraudColourIsPerspectiveCorrect) {
    // The far vertex (w = 4) weighs a quarter as much as the near ones: affine interpolation would be off
    // by tens of levels in the middle.
    const WindowVertex v[3] = {MakeVertex(0, 0, 0.5f, 1.0f, {1, 0, 0, 1}),
                               MakeVertex(16, 0, 0.5f, 0.25f, {0, 1, 0, 1}),
                               MakeVertex(0, 16, 0.5f, 1.0f, {0, 0, 1, 1})};
    SmallTarget target;
    DrawTriangle(Snapshot(), target, v[0], v[1], v[2]);
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{8, 3}, std::pair{4, 9}, std::pair{12, 1}}) {
        const Color4 expected = ExpectedPerspectiveColor(v, x, y);
        const DWORD pixel = target.Pixel(x, y);
        // One level of tolerance allows for rounding to 8 bits and for the float arithmetic of the
        // kernel.
        EXPECT_NEAR(ChannelOf(pixel, 16), expected.R * 255.0, 1.0) << x << "," << y;
        EXPECT_NEAR(ChannelOf(pixel, 8), expected.G * 255.0, 1.0) << x << "," << y;
        EXPECT_NEAR(ChannelOf(pixel, 0), expected.B * 255.0, 1.0) << x << "," << y;
    }
}

TEST_P(OnEachKernel, FlatShadingTakesTheColourOfTheFlatVertex) {
    const WindowVertex vertices[4] = {
        MakeVertex(0, 0, 0.5f, 1, {1, 0, 0, 1}), MakeVertex(16, 0, 0.5f, 1, {0, 1, 0, 1}),
        MakeVertex(0, 16, 0.5f, 1, {0, 0, 1, 1}), MakeVertex(0, 0, 0.5f, 1, {0.5f, 0.5f, 0.5f, 1})};
    Triangle triangle;
    triangle.V[0] = 0;
    triangle.V[1] = 1;
    triangle.V[2] = 2;
    // Vertex 3 is not a corner of the triangle, so its grey can reach the pixels only through
    // FlatVertex. Its 0.5 * 255 = 127.5 rounds up to 128, or 0x80.
    triangle.FlatVertex = 3;
    RasterSnapshot snapshot = Snapshot();
    snapshot.Flat = true;
    snapshot.ColorMode = ref::PixelColorMode::Constant;
    SmallTarget target;
    ref::RasterizeTriangles(snapshot, target.View(), vertices, &triangle, 1);
    EXPECT_EQ(target.Pixel(1, 1), 0xFF808080u);
    EXPECT_EQ(target.Pixel(10, 2), 0xFF808080u);
}

// A draw of few triangles is shared by the pixels they cover: the sum of their areas in either winding,
// overlaps counted each time. A right triangle of legs 100 and 60 covers 3000 pixels.
TEST(Rasterizer, CoveredPixelsAreTheSumOfTheTriangleAreas) {
    const WindowVertex vertices[4] = {MakeVertex(10, 10), MakeVertex(110, 10), MakeVertex(10, 70),
                                      MakeVertex(110, 70)};
    // The second triangle is the first with its winding reversed, and the third is the other half
    // of the rectangle. Each has an area of 3000, and a case uses the first Count of them.
    const Triangle triangles[3] = {{{0, 1, 2}}, {{0, 2, 1}}, {{1, 3, 2}}};
    struct Case {
        const char* Name;
        UINT Count;
        double Pixels;
        bool Expected;
    };
    const Case cases[] = {
        {"OneTriangleReachesItsArea", 1, 3000.0, true}, {"OneTriangleFallsShortOfMore", 1, 3000.5, false},
        {"OtherWindingCountsAlike", 2, 6000.0, true},   {"OverlapsCountEachTime", 3, 9000.0, true},
        {"ThreeFallShortOfMore", 3, 9001.0, false},     {"NoTrianglesCoverNothing", 0, 1.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The limit is inclusive: 3000 pixels reach 3000 but not 3000.5. No target or scissor is
        // passed, so the areas count in full even where they would lie outside a target.
        EXPECT_EQ(ref::CoverAtLeast(vertices, triangles, c.Count, c.Pixels), c.Expected);
    }
}

} // namespace
} // namespace felvaro::test
