// Staged drawing in the rasterizer: texture coordinates interpolated perspective-correct across a triangle,
// the mip level chosen from each pixel's screen-space footprint, and D3DRS_WRAPn's shorter way round, each
// checked against the texel the test works out for every pixel on its own.
#include "d3d/ref/Rasterizer.h"

#include "RasterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using ref::SpanKernel;

const SpanKernel Kernels[] = {SpanKernel::Scalar, SpanKernel::Avx2};

std::string KernelName(SpanKernel kernel) {
    return kernel == SpanKernel::Scalar ? "Scalar" : "Avx2";
}

// One stage showing its texture (SELECTARG1 TEXTURE for colour and alpha), point sampled; the snapshot
// draws with stages.
ref::RasterSnapshot TextureShown(SpanKernel kernel, ref::StagedSnapshot& stages) {
    ref::RasterSnapshot snapshot = PlainSnapshot();
    snapshot.Kernel = kernel;
    snapshot.Stages = &stages;
    stages.CoordStages = 1;
    stages.Sampled[0] = true;
    stages.Combiner.StageCount = 1;
    stages.Combiner.Stages[0].ColorArgs[1] = {ref::ArgSource::Texture};
    stages.Combiner.Stages[0].AlphaArgs[1] = {ref::ArgSource::Texture};
    return snapshot;
}

// A texture of one row, 16 texels wide, texel i with red 16 i + 8.
struct Ramp {
    std::vector<DWORD> Texels;
    Ramp() {
        for (DWORD i = 0; i < 16; ++i) {
            Texels.push_back(0xFF000000u | ((16 * i + 8) << 16));
        }
    }
};

class StagedSpans : public ::testing::TestWithParam<SpanKernel> {
protected:
    void SetUp() override {
        if (GetParam() == SpanKernel::Avx2 &&
            !(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))) {
            GTEST_SKIP() << "the processor lacks AVX2";
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Rasterizer, StagedSpans, ::testing::ValuesIn(Kernels),
                         [](const auto& info) { return KernelName(info.param); });

// Barycentric weights of pixel centre (x, y) in the window triangle (a, b, c), in double precision.
void Weights(const ref::WindowVertex (&v)[3], double x, double y, double (&w)[3]) {
    const double area = (v[1].X - v[0].X) * (v[2].Y - v[0].Y) - (v[2].X - v[0].X) * (v[1].Y - v[0].Y);
    w[1] = ((x - v[0].X) * (v[2].Y - v[0].Y) - (v[2].X - v[0].X) * (y - v[0].Y)) / area;
    w[2] = ((v[1].X - v[0].X) * (y - v[0].Y) - (x - v[0].X) * (v[1].Y - v[0].Y)) / area;
    w[0] = 1.0 - w[1] - w[2];
}

void ExpectPerspectiveRamp(const SmallTarget& target, const ref::WindowVertex (&v)[3],
                           const float (&coords)[3][3]) {
    int checked = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) {
            double w[3];
            Weights(v, x, y, w);
            if (w[0] < 0 || w[1] < 0 || w[2] < 0) {
                continue;
            }
            double uOverW = 0, invW = 0;
            for (int corner = 0; corner < 3; ++corner) {
                uOverW += w[corner] * coords[corner][0] * v[corner].InvW;
                invW += w[corner] * coords[corner][2] * v[corner].InvW; // q/w
            }
            const double texel = uOverW / invW * 16.0;
            if (std::fabs(texel - std::round(texel)) < 1e-3) {
                continue; // on a texel boundary: either side is right
            }
            const DWORD red = 16 * static_cast<DWORD>(std::floor(texel)) + 8;
            EXPECT_EQ(target.Pixel(x, y), 0xFF000000u | (red << 16)) << "pixel " << x << ", " << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 30);
}

void ExpectRampsOfBothWindings(const ref::RasterSnapshot& snapshot, ref::StagedSnapshot& stages,
                               const ref::WindowVertex (&v)[3], const float (&coords)[3][3]) {
    std::vector<float> stream;
    for (const auto& corner : coords) {
        stream.insert(stream.end(), corner, corner + 3);
    }
    for (const ref::Triangle& triangle : {ref::Triangle{{0, 1, 2}}, ref::Triangle{{0, 2, 1}}}) {
        SCOPED_TRACE(triangle.V[1]);
        SmallTarget target;
        ref::PrepareVectorStages(&stages);
        EXPECT_TRUE(stages.Vector.Usable); // the eight-wide kernel draws these stages
        ref::RasterizeTriangles(snapshot, target.View(), v, &triangle, 1, nullptr, {stream.data(), 3});
        ExpectPerspectiveRamp(target, v, coords);
    }
}

TEST_P(StagedSpans, CoordinatesAreInterpolatedPerspectiveCorrect) {
    Ramp ramp;
    ref::StagedSnapshot stages;
    ref::RasterSnapshot snapshot = TextureShown(GetParam(), stages);
    stages.Samplers[0].Levels[0] = {ramp.Texels.data(), 16, 1, 16};
    stages.Samplers[0].LevelCount = 1;
    // The left edge near (w = 1), the right far (w = 4): u runs 0 to 1 but crowds to the right on screen.
    const ref::WindowVertex v[3] = {MakeVertex(-0.5f, -0.5f, 0.5f, 1.0f),
                                    MakeVertex(16.5f, -0.5f, 0.5f, 0.25f),
                                    MakeVertex(-0.5f, 40.0f, 0.5f, 1.0f)};
    const float coords[3][3] = {{0.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}};
    // Either winding: setup turns one of them round, coordinates and all.
    ExpectRampsOfBothWindings(snapshot, stages, v, coords);
    // Projected: (s, t, q) with q unlike at each corner, sampled at s / q.
    const float projected[3][3] = {{0.0f, 1.0f, 2.0f}, {3.0f, 1.5f, 3.0f}, {0.0f, 0.25f, 0.5f}};
    stages.Projected[0] = true;
    ExpectRampsOfBothWindings(snapshot, stages, v, projected);
}

// A 16x16 texture with five levels, level n solid colour Colors[n].
// The levels lie in one block, as the device keeps them.
struct SolidLevels {
    static constexpr D3DCOLOR Colors[5] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFF00, 0xFFFFFFFF};
    std::vector<DWORD> Texels;
    explicit SolidLevels(ref::Sampler* sampler) {
        size_t offsets[5];
        for (int level = 0; level < 5; ++level) {
            const int side = 16 >> level;
            offsets[level] = Texels.size();
            Texels.insert(Texels.end(), static_cast<size_t>(side * side), Colors[level]);
        }
        for (int level = 0; level < 5; ++level) {
            const int side = 16 >> level;
            sampler->Levels[level] = {Texels.data() + offsets[level], side, side, side};
        }
        sampler->LevelCount = 5;
        sampler->Mip = ref::MipMode::Point;
    }
};

TEST_P(StagedSpans, MipLevelFollowsTheScreenSpaceScale) {
    struct Case {
        const char* Name;
        float UPerPixel[2]; // texels of the 16-texel base level along x and along y
        float VPerPixel[2];
        float Bias;
        int Level;
    };
    const Case cases[] = {
        {"OneToOneIsTheBase", {1.0f, 0.0f}, {0.0f, 1.0f}, 0.0f, 0},
        {"TwoTexelsAPixelIsLevelOne", {2.0f, 0.0f}, {0.0f, 2.0f}, 0.0f, 1},
        {"FourIsLevelTwo", {4.0f, 0.0f}, {0.0f, 4.0f}, 0.0f, 2},
        {"BelowOneAndAHalfRoundsDown", {1.4f, 0.0f}, {0.0f, 1.4f}, 0.0f, 0},
        {"BiasAddsLevels", {2.0f, 0.0f}, {0.0f, 2.0f}, 1.0f, 2},
        {"BiasBelowZeroMagnifies", {4.0f, 0.0f}, {0.0f, 4.0f}, -2.0f, 0},
        // lambda = 0.5 exactly: still the base level, the next one only above.
        {"HalfALevelIsStillTheBase", {1.0f, 0.0f}, {0.0f, 1.0f}, 0.5f, 0},
        // The larger footprint chooses, whichever derivative makes it.
        {"VAlongYChooses", {1.0f, 0.0f}, {0.0f, 4.0f}, 0.0f, 2},
        {"UAlongYChooses", {0.0f, 4.0f}, {1.0f, 0.0f}, 0.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ref::StagedSnapshot stages;
        ref::RasterSnapshot snapshot = TextureShown(GetParam(), stages);
        SolidLevels levels(&stages.Samplers[0]);
        stages.Samplers[0].LodBias = c.Bias;
        const ref::WindowVertex v[3] = {MakeVertex(-1.0f, -1.0f), MakeVertex(40.0f, -1.0f),
                                        MakeVertex(-1.0f, 40.0f)};
        float stream[9];
        for (int corner = 0; corner < 3; ++corner) {
            const float x = v[corner].X;
            const float y = v[corner].Y;
            stream[3 * corner] = (c.UPerPixel[0] * x + c.UPerPixel[1] * y) / 16.0f;
            stream[3 * corner + 1] = (c.VPerPixel[0] * x + c.VPerPixel[1] * y) / 16.0f;
            stream[3 * corner + 2] = 1.0f;
        }
        const ref::Triangle triangle{{0, 1, 2}};
        SmallTarget target;
        ref::PrepareVectorStages(&stages);
        EXPECT_TRUE(stages.Vector.Usable); // the eight-wide kernel draws these stages
        ref::RasterizeTriangles(snapshot, target.View(), v, &triangle, 1, nullptr, {stream, 3});
        EXPECT_EQ(target.Pixel(3, 5), SolidLevels::Colors[c.Level]);
        EXPECT_EQ(target.Pixel(12, 9), SolidLevels::Colors[c.Level]);
    }
}

// A target widthPx pixels across and heightPx high.
struct WideTarget {
    UINT WidthPx;
    UINT HeightPx;
    std::vector<DWORD> Color;
    std::vector<WORD> Depth;

    WideTarget(UINT widthPx, UINT heightPx)
        : WidthPx(widthPx), HeightPx(heightPx), Color(static_cast<size_t>(widthPx) * heightPx, 0u),
          Depth(static_cast<size_t>(widthPx) * heightPx, 0xFFFFu) {}
    ref::RenderTarget View() { return {Color.data(), WidthPx, Depth.data(), WidthPx, WidthPx, HeightPx}; }
    DWORD Pixel(int x, int y) const {
        return Color[static_cast<size_t>(y) * WidthPx + static_cast<size_t>(x)];
    }
};

void ExpectLevelsOfEachPixel(SpanKernel kernel, int widthPx) {
    ref::StagedSnapshot stages;
    ref::RasterSnapshot snapshot = TextureShown(kernel, stages);
    snapshot.Scissor = {0, 0, widthPx, 6};
    SolidLevels levels(&stages.Samplers[0]);
    // The same footprints at every width: x and u scale together.
    const float scale = static_cast<float>(widthPx) / 16.0f;
    const ref::WindowVertex v[3] = {MakeVertex(-0.5f, -0.5f, 0.5f, 1.0f),
                                    MakeVertex(16.0f * scale + 0.5f, -0.5f, 0.5f, 0.125f),
                                    MakeVertex(-0.5f, 40.0f, 0.5f, 1.0f)};
    const float coords[3][3] = {{0.0f, 0.0f, 1.0f}, {12.0f * scale, 3.0f, 1.0f}, {0.0f, 2.0f, 1.0f}};
    std::vector<float> stream;
    for (const auto& corner : coords) {
        stream.insert(stream.end(), corner, corner + 3);
    }
    const ref::Triangle triangle{{0, 1, 2}};
    WideTarget target(static_cast<UINT>(widthPx), 6);
    ref::PrepareVectorStages(&stages);
    EXPECT_TRUE(stages.Vector.Usable); // the eight-wide kernel draws these stages
    ref::RasterizeTriangles(snapshot, target.View(), v, &triangle, 1, nullptr, {stream.data(), 3});
    const auto uv = [&](double x, double y, int axis) {
        double w[3];
        Weights(v, x, y, w);
        double over = 0, invW = 0;
        for (int corner = 0; corner < 3; ++corner) {
            over += w[corner] * coords[corner][axis] * v[corner].InvW;
            invW += w[corner] * v[corner].InvW;
        }
        return over / invW;
    };
    int checked = 0;
    std::set<int> levelsSeen;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < widthPx; ++x) {
            const double h = 1e-3;
            const double dudx = (uv(x + h, y, 0) - uv(x - h, y, 0)) / (2 * h) * 16;
            const double dvdx = (uv(x + h, y, 1) - uv(x - h, y, 1)) / (2 * h) * 16;
            const double dudy = (uv(x, y + h, 0) - uv(x, y - h, 0)) / (2 * h) * 16;
            const double dvdy = (uv(x, y + h, 1) - uv(x, y - h, 1)) / (2 * h) * 16;
            const double lambda = std::log2(std::max(std::hypot(dudx, dvdx), std::hypot(dudy, dvdy)));
            if (std::fabs(lambda - 0.5 - std::round(lambda - 0.5)) < 0.02 || target.Pixel(x, y) == 0) {
                continue; // at a level's edge, or not covered
            }
            const int level = lambda <= 0.5 ? 0 : std::min(4, static_cast<int>(std::ceil(lambda + 0.5)) - 1);
            EXPECT_EQ(target.Pixel(x, y), SolidLevels::Colors[level]) << "pixel " << x << ", " << y;
            levelsSeen.insert(level);
            ++checked;
        }
    }
    EXPECT_GT(checked, 40 * widthPx / 16);
    EXPECT_GE(levelsSeen.size(), 3u);
}

// Under perspective the footprint changes from pixel to pixel: each pixel's level is the one its own
// derivatives choose (worked out here by central differences of the perspective-correct u and v), on
// short spans and on spans long enough for the eight-wide kernel to take one level for a run of eight
// where the footprint allows.
TEST_P(StagedSpans, MipLevelFollowsEachPixelsFootprintUnderPerspective) {
    for (const int widthPx : {16, 128}) {
        SCOPED_TRACE(widthPx);
        ExpectLevelsOfEachPixel(GetParam(), widthPx);
    }
}

TEST_P(StagedSpans, WrappedCoordinateTakesTheShorterWayRound) {
    Ramp ramp;
    ref::StagedSnapshot stages;
    ref::RasterSnapshot snapshot = TextureShown(GetParam(), stages);
    stages.Samplers[0].Levels[0] = {ramp.Texels.data(), 16, 1, 16};
    stages.Samplers[0].LevelCount = 1;
    // u from 0.75 at the left to 0.2 at the right, over 16 pixels: wrapped, the way on through 1 (to 1.2) is
    // the shorter; unwrapped it would run back from 0.75 to 0.2.
    const ref::WindowVertex v[3] = {MakeVertex(-0.5f, -0.5f), MakeVertex(15.5f, -0.5f),
                                    MakeVertex(-0.5f, 40.0f)};
    const float stream[9] = {0.75f, 0.5f, 1.0f, 0.2f, 0.5f, 1.0f, 0.75f, 0.5f, 1.0f};
    const ref::Triangle triangle{{0, 1, 2}};
    stages.CoordWraps[0] = 1; // s
    SmallTarget target;
    ref::PrepareVectorStages(&stages);
    EXPECT_TRUE(stages.Vector.Usable); // the eight-wide kernel draws these stages
    ref::RasterizeTriangles(snapshot, target.View(), v, &triangle, 1, nullptr, {stream, 3});
    for (int x = 0; x < 12; ++x) {
        // At pixel centre x, u = 0.75 + (x + 0.5) 0.45 / 16, wrapped.
        const double u = 0.75 + (x + 0.5) * 0.45 / 16.0;
        const DWORD texel = static_cast<DWORD>(std::floor((u - std::floor(u)) * 16.0));
        EXPECT_EQ(target.Pixel(x, 0), 0xFF000000u | ((16 * texel + 8) << 16)) << "pixel " << x;
    }
}

// The triangle stretched across x by widthPx / 16, on a target widthPx by 16: long spans take the
// eight-wide kernel's levels for whole runs of eight.
void ExpectKernelsAgree(ref::RasterSnapshot snapshot, ref::StagedSnapshot* stagesOut,
                        const ref::WindowVertex (&corners)[3], const float (&stream)[18], int widthPx) {
    ref::StagedSnapshot& stages = *stagesOut;
    const ref::Triangle triangle{{0, 1, 2}};
    ref::WindowVertex v[3] = {corners[0], corners[1], corners[2]};
    for (ref::WindowVertex& corner : v) {
        corner.X = (corner.X + 0.5f) * static_cast<float>(widthPx) / 16.0f - 0.5f;
    }
    snapshot.Scissor = {0, 0, widthPx, 16};
    WideTarget targets[2] = {WideTarget(static_cast<UINT>(widthPx), 16),
                             WideTarget(static_cast<UINT>(widthPx), 16)};
    for (SpanKernel kernel : Kernels) {
        WideTarget& target = targets[kernel == SpanKernel::Avx2];
        for (size_t i = 0; i < target.Depth.size(); ++i) {
            target.Depth[i] = (i * 7919) % 3 == 0 ? 0x2000 : 0xFFFF;
        }
        snapshot.Kernel = kernel;
        ref::PrepareVectorStages(&stages);
        ASSERT_TRUE(stages.Vector.Usable);
        ref::RasterizeTriangles(snapshot, target.View(), v, &triangle, 1, nullptr, {stream, 6});
    }
    EXPECT_EQ(targets[0].Depth, targets[1].Depth);
    int covered = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < widthPx; ++x) {
            const DWORD a = targets[0].Pixel(x, y);
            const DWORD b = targets[1].Pixel(x, y);
            covered += a != 0 ? 1 : 0;
            for (int shift = 0; shift < 24; shift += 8) {
                EXPECT_LE(
                    std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)),
                    1)
                    << "pixel " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(covered, 60 * widthPx / 16);
}

// Two bilinear, mipmapped stages (a texture modulating the diffuse colour, a second one added) under
// perspective: the eight-wide kernel gives every pixel the scalar kernel's colour, within a level of
// rounding.
TEST(StagedKernels, EightWideAgreesWithOneByOne) {
    if (!(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))) {
        GTEST_SKIP() << "the processor lacks AVX2";
    }
    // Each texture's levels in one block, as the device keeps them, so that the eight-wide kernel reaches
    // every level from the first.
    std::vector<DWORD> texels[2];
    ref::StagedSnapshot stages;
    ref::RasterSnapshot snapshot = TextureShown(SpanKernel::Scalar, stages);
    stages.CoordStages = 2;
    stages.Sampled[1] = true;
    stages.Combiner.StageCount = 2;
    stages.Combiner.Stages[0].ColorOp = ref::CombineOp::Modulate;
    stages.Combiner.Stages[0].ColorArgs[2] = {ref::ArgSource::Diffuse};
    stages.Combiner.Stages[1].ColorOp = ref::CombineOp::Add;
    stages.Combiner.Stages[1].ColorArgs[1] = {ref::ArgSource::Texture};
    stages.Combiner.Stages[1].ColorArgs[2] = {ref::ArgSource::Current};
    for (int stage = 0; stage < 2; ++stage) {
        ref::Sampler& sampler = stages.Samplers[stage];
        size_t offsets[5];
        for (int level = 0; level < 5; ++level) {
            const int side = 16 >> level;
            offsets[level] = texels[stage].size();
            for (int i = 0; i < side * side; ++i) {
                const DWORD value = static_cast<DWORD>(i * 2654435761u >> (8 + stage + level));
                texels[stage].push_back(0xFF000000u | (value & (stage == 0 ? 0xFFFFFFu : 0x3F3F3Fu)));
            }
        }
        for (int level = 0; level < 5; ++level) {
            const int side = 16 >> level;
            sampler.Levels[level] = {texels[stage].data() + offsets[level], side, side, side};
        }
        sampler.LevelCount = 5;
        sampler.Mip = ref::MipMode::Point;
        sampler.MinFilter = sampler.MagFilter = ref::TexelFilter::Linear;
    }
    ref::WindowVertex v[3] = {MakeVertex(-0.5f, -0.5f, 0.5f, 1.0f, {1.0f, 0.5f, 0.25f, 1.0f}),
                              MakeVertex(16.5f, 2.0f, 0.5f, 0.2f, {0.2f, 1.0f, 0.6f, 1.0f}),
                              MakeVertex(1.0f, 17.0f, 0.5f, 0.6f, {0.5f, 0.5f, 1.0f, 1.0f})};
    const float stream[18] = {0, 0, 1, 0.5f, 0.25f, 1, 5, 1, 1, -2, 3, 1, 0.5f, 4, 1, 1, 0.5f, 1};
    v[0].Specular = {0.25f, 0.0f, 0.5f, 1.0f};
    v[2].Specular = {0.0f, 0.5f, 0.25f, 1.0f};
    // Without a depth test, and with one against stored depths that let about half of the pixels through,
    // with depth writes.
    // The stages as they are, then as chains of one and two stages that modulate their textures, which the
    // eight-wide kernel has versions of its own for.
    // Specular added after the stages takes the general version.
    struct Stages {
        const char* Name;
        UINT Count;
        ref::CombineOp SecondOp;
        bool AddSpecular;
        int Chain;
    };
    for (const Stages& kind : {Stages{"ModulateThenAdd", 2, ref::CombineOp::Add, false, 0},
                               Stages{"OneModulating", 1, ref::CombineOp::Add, false, 1},
                               Stages{"TwoModulating", 2, ref::CombineOp::Modulate, false, 2},
                               Stages{"TwoModulatingWithSpecular", 2, ref::CombineOp::Modulate, true, 0}}) {
        SCOPED_TRACE(kind.Name);
        stages.Combiner.StageCount = stages.CoordStages = kind.Count;
        stages.Combiner.Stages[1].ColorOp = kind.SecondOp;
        stages.Combiner.AddSpecular = kind.AddSpecular;
        for (bool depthTest : {false, true}) {
            SCOPED_TRACE(depthTest ? "depth test" : "no depth test");
            snapshot.DepthTest = snapshot.DepthWrite = depthTest;
            snapshot.DepthFunc = D3DCMP_LESS;
            for (const int widthPx : {16, 128}) {
                SCOPED_TRACE(widthPx);
                ExpectKernelsAgree(snapshot, &stages, v, stream, widthPx);
            }
            EXPECT_EQ(stages.Vector.ModulateChain, kind.Chain);
        }
    }
}

} // namespace
} // namespace felvaro::test
