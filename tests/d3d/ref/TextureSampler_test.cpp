// Texture sampling against values worked out by hand: address modes on texel indices, point and bilinear
// filtering at known positions, and the mip level chosen for a known screen-space scale.
#include "d3d/ref/TextureSampler.h"

#include "support/FloatCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using ref::AddressMode;
using ref::Color4;
using ref::MipMode;
using ref::Sampler;
using ref::TexelFilter;

void ExpectColor(const Color4& actual, const Color4& expected, double tolerance = 1e-5) {
    EXPECT_TRUE(IsNear(actual.R, expected.R, tolerance));
    EXPECT_TRUE(IsNear(actual.G, expected.G, tolerance));
    EXPECT_TRUE(IsNear(actual.B, expected.B, tolerance));
    EXPECT_TRUE(IsNear(actual.A, expected.A, tolerance));
}

Color4 Channels(D3DCOLOR color) {
    return {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
            (color >> 24) / 255.0f};
}

TEST(AddressTexel, EachModeMapsIndicesAroundAFourTexelRow) {
    struct Case {
        const char* Name;
        AddressMode Mode;
        int Expected[14]; // for i = -5 .. 8
    };
    const Case cases[] = {
        {"Wrap", AddressMode::Wrap, {3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}},
        {"Mirror", AddressMode::Mirror, {3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0, 0}},
        {"Clamp", AddressMode::Clamp, {0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3}},
        {"Border", AddressMode::Border, {-1, -1, -1, -1, -1, 0, 1, 2, 3, -1, -1, -1, -1, -1}},
        {"MirrorOnce", AddressMode::MirrorOnce, {3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int i = -5; i <= 8; ++i) {
            EXPECT_EQ(ref::AddressTexel(c.Mode, i, 4), c.Expected[i + 5]) << "i = " << i;
        }
    }
}

// A 4x4 checkerboard stored with a pitch of 6 texels (two unused texels a row, filled with a colour the
// sampler must never return).
struct Checkerboard {
    static constexpr D3DCOLOR Dark = 0xFF102030;
    static constexpr D3DCOLOR Light = 0x80F0E0D0;
    static constexpr D3DCOLOR Padding = 0xFFFF00FF;
    std::vector<DWORD> Texels = std::vector<DWORD>(6 * 4, Padding);
    Sampler Texture;

    Checkerboard() {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                Texels[y * 6 + x] = (x + y) % 2 == 0 ? Dark : Light;
            }
        }
        Texture.Levels[0] = {Texels.data(), 4, 4, 6};
        Texture.LevelCount = 1;
    }
};

TEST(SampleTexture, PointSamplingReturnsTheTexelWhoseSquareHoldsTheCoordinate) {
    Checkerboard board;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const D3DCOLOR expected = (x + y) % 2 == 0 ? Checkerboard::Dark : Checkerboard::Light;
            // The centre and a point just inside the square's far corner.
            ExpectColor(ref::SampleTexture(board.Texture, (x + 0.5f) / 4, (y + 0.5f) / 4, 0.0f),
                        Channels(expected));
            ExpectColor(ref::SampleTexture(board.Texture, (x + 0.99f) / 4, (y + 0.99f) / 4, 0.0f),
                        Channels(expected));
        }
    }
}

TEST(SampleTexture, BorderModeGivesTheBorderColourOutsideTheTexture) {
    Checkerboard board;
    board.Texture.AddressU = AddressMode::Border;
    board.Texture.Border = 0x40FF8000;
    ExpectColor(ref::SampleTexture(board.Texture, -0.1f, 0.5f, 0.0f), Channels(0x40FF8000));
    ExpectColor(ref::SampleTexture(board.Texture, 1.0f, 0.5f, 0.0f), Channels(0x40FF8000));
    ExpectColor(ref::SampleTexture(board.Texture, 0.99f, 0.125f, 0.0f), Channels(Checkerboard::Light));
}

// A 2x2 texture of four unlike texels: a b on the top row, c d below.
struct TwoByTwo {
    std::vector<DWORD> Texels = {0xFF000000, 0xFFFF0000, 0x0000FF00, 0x800000FF};
    Sampler Texture;

    TwoByTwo(AddressMode mode) {
        Texture.Levels[0] = {Texels.data(), 2, 2, 2};
        Texture.LevelCount = 1;
        Texture.MagFilter = TexelFilter::Linear;
        Texture.AddressU = Texture.AddressV = mode;
    }
};

// The bilinear mix of a, b, c, d with weight wx towards the right column and wy towards the bottom row.
Color4 Bilinear(const std::vector<DWORD>& t, float wx, float wy) {
    const Color4 a = Channels(t[0]), b = Channels(t[1]), c = Channels(t[2]), d = Channels(t[3]);
    const auto mix = [&](float pa, float pb, float pc, float pd) {
        return (1 - wx) * (1 - wy) * pa + wx * (1 - wy) * pb + (1 - wx) * wy * pc + wx * wy * pd;
    };
    return {mix(a.R, b.R, c.R, d.R), mix(a.G, b.G, c.G, d.G), mix(a.B, b.B, c.B, d.B),
            mix(a.A, b.A, c.A, d.A)};
}

TEST(SampleTexture, BilinearWeightsComeFromTheTexelSpacePositionLessAHalf) {
    struct Case {
        const char* Name;
        AddressMode Mode;
        float U, V;
        float Wx, Wy; // expected weights of the right column and bottom row
    };
    const Case cases[] = {
        {"TopLeftTexelCentre", AddressMode::Clamp, 0.25f, 0.25f, 0.0f, 0.0f},
        {"MiddleOfAllFour", AddressMode::Clamp, 0.5f, 0.5f, 0.5f, 0.5f},
        {"QuarterAcross", AddressMode::Clamp, 0.375f, 0.25f, 0.25f, 0.0f},
        {"ThreeQuartersDown", AddressMode::Clamp, 0.25f, 0.625f, 0.0f, 0.75f},
        {"EdgeClampsToTheEdgeTexels", AddressMode::Clamp, 0.0f, 0.25f, 0.0f, 0.0f},
        // At u = 0 the left neighbour is texel -1, which wraps to the right column: half of each.
        {"EdgeWrapsToTheOtherSide", AddressMode::Wrap, 0.0f, 0.25f, 0.5f, 0.0f},
        {"BeyondOneWrapsAround", AddressMode::Wrap, 1.375f, 1.25f, 0.25f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TwoByTwo texture(c.Mode);
        ExpectColor(ref::SampleTexture(texture.Texture, c.U, c.V, 0.0f),
                    Bilinear(texture.Texels, c.Wx, c.Wy));
    }
}

// An 8x8 texture with four levels, each one solid colour of its own.
struct MipChain {
    static constexpr D3DCOLOR Colors[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    std::vector<DWORD> Levels[4];
    Sampler Texture;

    MipChain() {
        for (int level = 0; level < 4; ++level) {
            const int side = 8 >> level;
            Levels[level].assign(side * side, Colors[level]);
            Texture.Levels[level] = {Levels[level].data(), side, side, side};
        }
        Texture.LevelCount = 4;
        Texture.Mip = MipMode::Point;
    }
};

TEST(LevelOfDetail, IsLog2OfTheLargerFootprintInBaseLevelTexels) {
    MipChain chain;
    // du/dx = 2/8 is two texels a pixel along x; along y (3 texels in u, 4 in v) five.
    EXPECT_TRUE(IsNear(ref::LevelOfDetail(chain.Texture, {0.25f, 0.0f, 0.0f, 0.0f}), 1.0));
    EXPECT_TRUE(IsNear(ref::LevelOfDetail(chain.Texture, {0.125f, 0.0f, 0.375f, 0.5f}), std::log2(5.0)));
    chain.Texture.LodBias = -0.5f;
    EXPECT_TRUE(IsNear(ref::LevelOfDetail(chain.Texture, {0.25f, 0.0f, 0.0f, 0.0f}), 0.5));
    // The base level's size is the measure: level 1 is 4 texels wide, so the same footprint is one texel.
    chain.Texture.LodBias = 0.0f;
    chain.Texture.BaseLevel = 1;
    EXPECT_TRUE(IsNear(ref::LevelOfDetail(chain.Texture, {0.25f, 0.0f, 0.0f, 0.0f}), 0.0));
    // Each axis by its own size: v on a level 2 texels high moves 1 texel for dv/dy = 1/2.
    Sampler wide;
    wide.Levels[0] = {chain.Levels[0].data(), 8, 2, 8};
    wide.LevelCount = 1;
    EXPECT_TRUE(IsNear(ref::LevelOfDetail(wide, {0.0f, 0.0f, 0.0f, 0.5f}), 0.0));
}

TEST(SampleTexture, MipFilterChoosesLevelsByTheLevelOfDetail) {
    struct Case {
        const char* Name;
        MipMode Mip;
        int BaseLevel;
        float Lambda;
        int Finer, Coarser; // the levels mixed
        float CoarserWeight;
    };
    const Case cases[] = {
        {"MagnificationUsesTheBase", MipMode::Point, 0, -1.0f, 0, 0, 0.0f},
        {"PointUpToAHalfStaysOnTheBase", MipMode::Point, 0, 0.5f, 0, 0, 0.0f},
        {"PointJustPastAHalfTakesTheNext", MipMode::Point, 0, 0.51f, 1, 1, 0.0f},
        {"PointRoundsToTheNearestLevel", MipMode::Point, 0, 1.49f, 1, 1, 0.0f},
        {"PointAtTwoPointFive", MipMode::Point, 0, 2.5f, 2, 2, 0.0f},
        {"PointStopsAtTheLastLevel", MipMode::Point, 0, 9.0f, 3, 3, 0.0f},
        {"PointCountsFromTheBase", MipMode::Point, 1, 1.0f, 2, 2, 0.0f},
        {"NoneUsesTheBaseOnly", MipMode::None, 1, 3.0f, 1, 1, 0.0f},
        {"LinearMixesTheTwoNearest", MipMode::Linear, 0, 1.25f, 1, 2, 0.25f},
        {"LinearFromTheBase", MipMode::Linear, 1, 0.5f, 1, 2, 0.5f},
        {"LinearPastTheLastUsesTheLast", MipMode::Linear, 0, 3.0f, 3, 3, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MipChain chain;
        chain.Texture.Mip = c.Mip;
        chain.Texture.BaseLevel = c.BaseLevel;
        const Color4 finer = Channels(MipChain::Colors[c.Finer]);
        const Color4 coarser = Channels(MipChain::Colors[c.Coarser]);
        const float w = c.CoarserWeight;
        ExpectColor(ref::SampleTexture(chain.Texture, 0.3f, 0.6f, c.Lambda),
                    {finer.R * (1 - w) + coarser.R * w, finer.G * (1 - w) + coarser.G * w,
                     finer.B * (1 - w) + coarser.B * w, 1.0f});
    }
}

TEST(SampleTexture, MagnificationAndMinificationUseTheirOwnFilters) {
    TwoByTwo texture(AddressMode::Clamp);
    texture.Texture.MagFilter = TexelFilter::Linear;
    texture.Texture.MinFilter = TexelFilter::Point;
    ExpectColor(ref::SampleTexture(texture.Texture, 0.5f, 0.5f, 0.0f), Bilinear(texture.Texels, 0.5f, 0.5f));
    ExpectColor(ref::SampleTexture(texture.Texture, 0.5f, 0.5f, 0.1f), Channels(texture.Texels[3]));
}

TEST(SampleTexture, CoordinatesOutOfEveryRangeStayInsideTheTexture) {
    Checkerboard board;
    for (AddressMode mode :
         {AddressMode::Wrap, AddressMode::Mirror, AddressMode::Clamp, AddressMode::MirrorOnce}) {
        board.Texture.AddressU = board.Texture.AddressV = mode;
        for (float u : {-1e30f, 1e30f, -INFINITY, INFINITY, NAN, -3.7e9f}) {
            const Color4 color = ref::SampleTexture(board.Texture, u, u, 0.0f);
            const bool dark = IsNear(color.R, Channels(Checkerboard::Dark).R);
            const bool light = IsNear(color.R, Channels(Checkerboard::Light).R);
            EXPECT_TRUE(dark || light) << "u = " << u;
        }
    }
}

} // namespace
} // namespace felvaro::test
