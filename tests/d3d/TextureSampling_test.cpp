// Textured drawing through the device interfaces, each pixel against the value the test works out from the
// published rules: point sampling at texel centres, bilinear weights at known positions, the mip level
// for a known scale, the address modes, coordinate sets, generation and transforms, and each stage
// operation on known inputs. Run on each device type in TexturedDevices.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

// The device types that draw textures.
const D3DDEVTYPE TexturedDevices[] = {D3DDEVTYPE_REF, D3DDEVTYPE_HAL};

using TextureSampling = EachDeviceFixture;

struct TexturedVertex {
    float X, Y, Z;
    D3DCOLOR Diffuse;
    float U, V;
};
constexpr DWORD TexturedFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Channels of a colour as 0..255 values.
int Channel(D3DCOLOR color, int shift) {
    return static_cast<int>((color >> shift) & 0xFF);
}

// An A8R8G8B8 texture of the device in the managed pool with the given levels, each level's texels from
// texel(level, x, y). Null (and a failure) when it cannot be made.
IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels,
                               const std::function<D3DCOLOR(UINT, UINT, UINT)>& texel) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
              D3D_OK);
    if (texture == nullptr) {
        return nullptr;
    }
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        EXPECT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y) {
            auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (UINT x = 0; x < desc.Width; ++x) {
                row[x] = texel(level, x, y);
            }
        }
        EXPECT_EQ(texture->UnlockRect(level), D3D_OK);
    }
    return texture;
}

class TexturedFixture : public TextureSampling {
protected:
    void SetUp() override {
        TextureSampling::SetUp();
        ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        ShowTexture(0);
    }

    void TearDown() override {
        for (IDirect3DTexture8* texture : m_textures) {
            texture->Release();
        }
        TextureSampling::TearDown();
    }

    // Binds a texture made as MakeTexture makes it to stage.
    void Bind(DWORD stage, UINT width, UINT height, UINT levels,
              const std::function<D3DCOLOR(UINT, UINT, UINT)>& texel) {
        IDirect3DTexture8* texture = MakeTexture(m_device, width, height, levels, texel);
        ASSERT_NE(texture, nullptr);
        m_textures.push_back(texture);
        ASSERT_EQ(m_device->SetTexture(stage, texture), D3D_OK);
    }

    // The stage passes its texture on, colour and alpha.
    void ShowTexture(DWORD stage) {
        Stage(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Stage(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        Stage(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        Stage(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }

    void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
        ASSERT_EQ(m_device->SetTextureStageState(stage, type, value), D3D_OK) << "state " << type;
    }

    // A quad over the window whose coordinates run linearly in window space from (u0, v0) at window point
    // (-0.5, -0.5), the outer corner of the top-left pixel, to (u1, v1) at (15.5, 15.5): pixel (i, j) samples
    // u0 + (u1 - u0) (i + 0.5) / 16 and the same for v.
    void DrawQuad(float u0, float v0, float u1, float v1, D3DCOLOR diffuse = 0xFFFFFFFF) {
        // Pixel centres lie at whole window coordinates: x = -1 is the centre of column 0.
        const float left = -1.0f - 1.0f / 16.0f;
        const float right = 1.0f - 1.0f / 16.0f;
        const float top = 1.0f + 1.0f / 16.0f;
        const float bottom = -1.0f + 1.0f / 16.0f;
        BindVertices(std::vector<TexturedVertex>{{left, top, 0.5f, diffuse, u0, v0},
                                                 {right, top, 0.5f, diffuse, u1, v0},
                                                 {left, bottom, 0.5f, diffuse, u0, v1},
                                                 {right, top, 0.5f, diffuse, u1, v0},
                                                 {right, bottom, 0.5f, diffuse, u1, v1},
                                                 {left, bottom, 0.5f, diffuse, u0, v1}},
                     TexturedFvf);
        ASSERT_EQ(ClearAll(0xFF000000), D3D_OK);
        ASSERT_EQ(DrawList(0, 2), D3D_OK);
        ASSERT_EQ(Present(), D3D_OK);
    }

    // Every pixel's colour within tolerance of expected(i, j), in each of R, G, B.
    void ExpectPixels(const std::function<D3DCOLOR(int, int)>& expected, int tolerance = 0) {
        for (int y = 0; y < WindowSize; ++y) {
            for (int x = 0; x < WindowSize; ++x) {
                const D3DCOLOR want = expected(x, y);
                const D3DCOLOR got = Pixel(x, y);
                for (int shift : {16, 8, 0}) {
                    ASSERT_LE(std::abs(Channel(got, shift) - Channel(want, shift)), tolerance)
                        << "pixel " << x << ", " << y << ": 0x" << std::hex << got << " for 0x" << want;
                }
            }
        }
    }

    std::vector<IDirect3DTexture8*> m_textures;
};

INSTANTIATE_TEST_SUITE_P(Devices, TexturedFixture, ::testing::ValuesIn(TexturedDevices),
                         [](const auto& info) { return std::string(DeviceTypeName(info.param)); });

// A colour of its own for every texel of a 16x16 level.
D3DCOLOR DistinctTexel(UINT x, UINT y) {
    return 0xFF000000u | ((x * 16 + 8) << 16) | ((y * 16 + 8) << 8) | ((x ^ y) * 16);
}

TEST_P(TexturedFixture, PointSamplingAtTexelCentresGivesEachTexel) {
    Bind(0, 16, 16, 1, [](UINT, UINT x, UINT y) { return DistinctTexel(x, y); });
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f);
    ExpectPixels([](int x, int y) { return DistinctTexel(x, y); });
}

// New texels written through a lock after a draw are what the next draw samples.
TEST_P(TexturedFixture, DrawsSampleTheTexelsOfTheLastUnlock) {
    Bind(0, 16, 16, 1, [](UINT, UINT x, UINT y) { return DistinctTexel(x, y); });
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f);
    const RECT texel{3, 5, 4, 6};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(m_textures[0]->LockRect(0, &locked, &texel, 0), D3D_OK);
    *static_cast<DWORD*>(locked.pBits) = 0xFF123456;
    ASSERT_EQ(m_textures[0]->UnlockRect(0), D3D_OK);
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f);
    ExpectPixels([](int x, int y) { return x == 3 && y == 5 ? 0xFF123456 : DistinctTexel(x, y); });
}

// A 2x2 texture, bilinearly filtered over the window: pixel i samples texel-space 2 (i + 0.5) / 16, whose
// neighbours and weights follow from the position less a half.
TEST_P(TexturedFixture, BilinearFilteringWeighsTheFourNearestTexels) {
    const D3DCOLOR texels[4] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (DWORD address : {D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP}) {
        SCOPED_TRACE(address == D3DTADDRESS_CLAMP ? "clamp" : "wrap");
        Bind(0, 2, 2, 1, [&](UINT, UINT x, UINT y) { return texels[y * 2 + x]; });
        // Magnified eight times: the magnification filter applies, not the minification one.
        Stage(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        Stage(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        Stage(0, D3DTSS_ADDRESSU, address);
        Stage(0, D3DTSS_ADDRESSV, address);
        DrawQuad(0.0f, 0.0f, 1.0f, 1.0f);
        const auto address1 = [&](int i) {
            return address == D3DTADDRESS_CLAMP ? std::clamp(i, 0, 1) : (i + 2) % 2;
        };
        ExpectPixels(
            [&](int x, int y) {
                const double tx = 2.0 * (x + 0.5) / 16.0 - 0.5;
                const double ty = 2.0 * (y + 0.5) / 16.0 - 0.5;
                const int x0 = static_cast<int>(std::floor(tx));
                const int y0 = static_cast<int>(std::floor(ty));
                const double a = tx - x0, b = ty - y0;
                D3DCOLOR result = 0xFF000000;
                for (int shift : {16, 8, 0}) {
                    const auto c = [&](int i, int j) {
                        return Channel(texels[address1(j) * 2 + address1(i)], shift);
                    };
                    const double value = (1 - a) * (1 - b) * c(x0, y0) + a * (1 - b) * c(x0 + 1, y0) +
                                         (1 - a) * b * c(x0, y0 + 1) + a * b * c(x0 + 1, y0 + 1);
                    result |= static_cast<DWORD>(std::lround(value)) << shift;
                }
                return result;
            },
            1);
    }
}

TEST_P(TexturedFixture, AddressModesPlaceTheTextureAroundItself) {
    // Four texels in a row; u runs from -1.5 to 2.5 over the window, so each pixel samples one texel-space
    // position 4 u = -6 + (i + 0.5), always inside a texel.
    const D3DCOLOR texels[4] = {0xFF400000, 0xFF800000, 0xFFC00000, 0xFFFF0000};
    const D3DCOLOR border = 0xFF0000FF;
    struct Case {
        const char* Name;
        DWORD Mode;
        std::function<int(int)> Texel; // -1 for the border colour
    };
    const Case cases[] = {
        {"Wrap", D3DTADDRESS_WRAP, [](int i) { return ((i % 4) + 4) % 4; }},
        {"Mirror", D3DTADDRESS_MIRROR,
         [](int i) {
             const int t = ((i % 8) + 8) % 8;
             return t < 4 ? t : 7 - t;
         }},
        {"Clamp", D3DTADDRESS_CLAMP, [](int i) { return std::clamp(i, 0, 3); }},
        {"Border", D3DTADDRESS_BORDER, [](int i) { return i >= 0 && i < 4 ? i : -1; }},
        {"MirrorOnce", D3DTADDRESS_MIRRORONCE, [](int i) { return std::min(i >= 0 ? i : -1 - i, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bind(0, 4, 1, 1, [&](UINT, UINT x, UINT) { return texels[x]; });
        Stage(0, D3DTSS_ADDRESSU, c.Mode);
        Stage(0, D3DTSS_BORDERCOLOR, border);
        DrawQuad(-1.5f, 0.5f, 2.5f, 0.5f);
        ExpectPixels([&](int x, int) {
            const int texel = c.Texel(static_cast<int>(std::floor(-6.0 + (x + 0.5))));
            return texel < 0 ? border : texels[texel];
        });
    }
}

// A 64x64 texture of seven levels, each one solid colour: what a pixel shows names the level it sampled.
D3DCOLOR LevelColor(UINT level) {
    const D3DCOLOR colors[7] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFF00,
                                0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};
    return colors[level];
}

TEST_P(TexturedFixture, MipLevelFollowsTheScaleOnScreen) {
    struct Case {
        const char* Name;
        float TexelsPerPixel;
        DWORD MipFilter;
        float Bias;
        DWORD MaxLevel;
        UINT Finer, Coarser;
        double CoarserWeight;
    };
    const Case cases[] = {
        {"OneToOneSamplesTheBase", 1.0f, D3DTEXF_POINT, 0.0f, 0, 0, 0, 0.0},
        {"TwoTexelsAPixelSampleLevelOne", 2.0f, D3DTEXF_POINT, 0.0f, 0, 1, 1, 0.0},
        {"FourSampleLevelTwo", 4.0f, D3DTEXF_POINT, 0.0f, 0, 2, 2, 0.0},
        {"NoMipFilterStaysOnTheBase", 4.0f, D3DTEXF_NONE, 0.0f, 0, 0, 0, 0.0},
        {"BiasMovesALevel", 2.0f, D3DTEXF_POINT, 1.0f, 0, 2, 2, 0.0},
        {"MaxMipLevelIsTheMostDetailed", 1.0f, D3DTEXF_POINT, 0.0f, 2, 2, 2, 0.0},
        {"LinearMixesTheTwoNearest", 2.8284271f, D3DTEXF_LINEAR, 0.0f, 0, 1, 2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bind(0, 64, 64, 7, [](UINT level, UINT, UINT) { return LevelColor(level); });
        Stage(0, D3DTSS_MIPFILTER, c.MipFilter);
        Stage(0, D3DTSS_MIPMAPLODBIAS, std::bit_cast<DWORD>(c.Bias));
        Stage(0, D3DTSS_MAXMIPLEVEL, c.MaxLevel);
        const float extent = c.TexelsPerPixel * 16.0f / 64.0f;
        DrawQuad(0.0f, 0.0f, extent, extent);
        ExpectPixels(
            [&](int, int) {
                const D3DCOLOR finer = LevelColor(c.Finer), coarser = LevelColor(c.Coarser);
                D3DCOLOR result = 0xFF000000;
                for (int shift : {16, 8, 0}) {
                    const double value = (1 - c.CoarserWeight) * Channel(finer, shift) +
                                         c.CoarserWeight * Channel(coarser, shift);
                    result |= static_cast<DWORD>(std::lround(value)) << shift;
                }
                return result;
            },
            1);
    }
}

// Every stage operation on known inputs: arg0 the texture factor, arg1 a one-texel texture, arg2 the
// diffuse colour, each result worked out from the operation's formula on the 8-bit inputs.
TEST_P(TexturedFixture, EachStageOperationFollowsItsFormula) {
    const D3DCOLOR texel = 0x99CC6633, diffuse = 0x4D8040FF, factor = 0xB34D99E6;
    using Formula = std::function<double(double a0, double a1, double a2, double alpha1)>;
    struct Case {
        const char* Name;
        DWORD Op;
        Formula F;
    };
    const double diffuseAlpha = Channel(diffuse, 24) / 255.0, texelAlpha = Channel(texel, 24) / 255.0,
                 factorAlpha = Channel(factor, 24) / 255.0;
    const auto blend = [](double alpha) {
        return [alpha](double, double a1, double a2, double) { return a1 * alpha + a2 * (1 - alpha); };
    };
    const Case cases[] = {
        {"SelectArg1", D3DTOP_SELECTARG1, [](double, double a1, double, double) { return a1; }},
        {"SelectArg2", D3DTOP_SELECTARG2, [](double, double, double a2, double) { return a2; }},
        {"Modulate", D3DTOP_MODULATE, [](double, double a1, double a2, double) { return a1 * a2; }},
        {"Modulate2x", D3DTOP_MODULATE2X, [](double, double a1, double a2, double) { return 2 * a1 * a2; }},
        {"Modulate4x", D3DTOP_MODULATE4X, [](double, double a1, double a2, double) { return 4 * a1 * a2; }},
        {"Add", D3DTOP_ADD, [](double, double a1, double a2, double) { return a1 + a2; }},
        {"AddSigned", D3DTOP_ADDSIGNED, [](double, double a1, double a2, double) { return a1 + a2 - 0.5; }},
        {"AddSigned2x", D3DTOP_ADDSIGNED2X,
         [](double, double a1, double a2, double) { return 2 * (a1 + a2 - 0.5); }},
        {"Subtract", D3DTOP_SUBTRACT, [](double, double a1, double a2, double) { return a1 - a2; }},
        {"AddSmooth", D3DTOP_ADDSMOOTH,
         [](double, double a1, double a2, double) { return a1 + a2 - a1 * a2; }},
        {"BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA, blend(diffuseAlpha)},
        {"BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA, blend(texelAlpha)},
        {"BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA, blend(factorAlpha)},
        {"BlendTextureAlphaPm", D3DTOP_BLENDTEXTUREALPHAPM,
         [&](double, double a1, double a2, double) { return a1 + a2 * (1 - texelAlpha); }},
        {"BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA,
         blend(diffuseAlpha)}, // the first stage's current is the diffuse colour
        {"ModulateAlphaAddColor", D3DTOP_MODULATEALPHA_ADDCOLOR,
         [](double, double a1, double a2, double alpha1) { return a1 + alpha1 * a2; }},
        {"ModulateColorAddAlpha", D3DTOP_MODULATECOLOR_ADDALPHA,
         [](double, double a1, double a2, double alpha1) { return a1 * a2 + alpha1; }},
        {"ModulateInvAlphaAddColor", D3DTOP_MODULATEINVALPHA_ADDCOLOR,
         [](double, double a1, double a2, double alpha1) { return (1 - alpha1) * a2 + a1; }},
        {"ModulateInvColorAddAlpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA,
         [](double, double a1, double a2, double alpha1) { return (1 - a1) * a2 + alpha1; }},
        {"MultiplyAdd", D3DTOP_MULTIPLYADD,
         [](double a0, double a1, double a2, double) { return a0 + a1 * a2; }},
        {"Lerp", D3DTOP_LERP,
         [](double a0, double a1, double a2, double) { return a0 * a1 + (1 - a0) * a2; }},
    };
    Bind(0, 1, 1, 1, [&](UINT, UINT, UINT) { return texel; });
    ASSERT_EQ(m_device->SetRenderState(D3DRS_TEXTUREFACTOR, factor), D3D_OK);
    Stage(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    // Every operation the caps offer is checked here (DISABLE ends the stages; DOTPRODUCT3 has its own test).
    for (DWORD op = D3DTOP_SELECTARG1; op <= D3DTOP_LERP; ++op) {
        const bool checked =
            op == D3DTOP_DOTPRODUCT3 ||
            std::any_of(std::begin(cases), std::end(cases), [&](const Case& c) { return c.Op == op; });
        EXPECT_TRUE(checked || !(caps.TextureOpCaps & (1u << (op - 1))))
            << "operation " << op << " is offered";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (!(caps.TextureOpCaps & (1u << (c.Op - 1)))) {
            continue;
        }
        Stage(0, D3DTSS_COLOROP, c.Op);
        DrawQuad(0.5f, 0.5f, 0.5f, 0.5f, diffuse);
        D3DCOLOR expected = 0xFF000000;
        for (int shift : {16, 8, 0}) {
            const double value = c.F(Channel(factor, shift) / 255.0, Channel(texel, shift) / 255.0,
                                     Channel(diffuse, shift) / 255.0, texelAlpha);
            expected |= static_cast<DWORD>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)) << shift;
        }
        ExpectPixels([&](int, int) { return expected; }, 1);
    }
}

TEST_P(TexturedFixture, DotProductAndModifiersFollowTheirFormulas) {
    const D3DCOLOR texel = 0x99CC6633, diffuse = 0x4D8040FF;
    Bind(0, 1, 1, 1, [&](UINT, UINT, UINT) { return texel; });
    const auto c = [](D3DCOLOR color, int shift) { return Channel(color, shift) / 255.0; };
    const auto gray = [](double value) {
        const DWORD level = static_cast<DWORD>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
        return 0xFF000000u | level << 16 | level << 8 | level;
    };
    Stage(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    DrawQuad(0.5f, 0.5f, 0.5f, 0.5f, diffuse);
    double dot = 0;
    for (int shift : {16, 8, 0}) {
        dot += (c(texel, shift) - 0.5) * (c(diffuse, shift) - 0.5);
    }
    ExpectPixels([&](int, int) { return gray(4 * dot); }, 1);
    // The texture's alpha in every channel, complemented.
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT);
    DrawQuad(0.5f, 0.5f, 0.5f, 0.5f, diffuse);
    ExpectPixels([&](int, int) { return gray(1 - c(texel, 24)); }, 1);
}

// Stage 0 keeps texture * diffuse in TEMP; stage 1 adds the factor to the current (diffuse) colour; stage 2
// modulates TEMP with the current colour, specular added after the last stage.
TEST_P(TexturedFixture, StagesChainThroughCurrentTempAndSpecular) {
    const D3DCOLOR texel = 0xFF8040C0, diffuse = 0xFF406080, factor = 0xFF202020;
    Bind(0, 1, 1, 1, [&](UINT, UINT, UINT) { return texel; });
    ASSERT_EQ(m_device->SetRenderState(D3DRS_TEXTUREFACTOR, factor), D3D_OK);
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Stage(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    Stage(1, D3DTSS_COLOROP, D3DTOP_ADD);
    Stage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    Stage(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    Stage(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Stage(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    Stage(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(2, D3DTSS_COLORARG1, D3DTA_TEMP);
    Stage(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
    Stage(2, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Stage(2, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    DrawQuad(0.5f, 0.5f, 0.5f, 0.5f, diffuse);
    D3DCOLOR expected = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        const double t = Channel(texel, shift) / 255.0, d = Channel(diffuse, shift) / 255.0,
                     f = Channel(factor, shift) / 255.0;
        expected |=
            static_cast<DWORD>(std::lround(std::clamp(t * d * std::min(d + f, 1.0), 0.0, 1.0) * 255.0))
            << shift;
    }
    ExpectPixels([&](int, int) { return expected; }, 1);
}

// Points take the texel at their coordinates; a line the texel at each pixel's coordinates along it.
TEST_P(TexturedFixture, PointsAndLinesAreTextured) {
    Bind(0, 16, 16, 1, [](UINT, UINT x, UINT y) { return DistinctTexel(x, y); });
    // Pixel (i, j) lies at x = i / 8 - 1, y = 1 - j / 8; its texel centre at ((i + 0.5) / 16, (j + 0.5) /
    // 16).
    const auto at = [](int i, int j, int texelX, int texelY) {
        return TexturedVertex{i / 8.0f - 1.0f, 1.0f - j / 8.0f,         0.5f,
                              0xFFFFFFFF,      (texelX + 0.5f) / 16.0f, (texelY + 0.5f) / 16.0f};
    };
    BindVertices(std::vector<TexturedVertex>{at(2, 3, 9, 4), at(12, 7, 1, 14), at(0, 15, 2, 5)}, TexturedFvf);
    ASSERT_EQ(ClearAll(0xFF000000), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_POINTLIST, 0, 3), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(2, 3), DistinctTexel(9, 4));
    EXPECT_EQ(Pixel(12, 7), DistinctTexel(1, 14));
    EXPECT_EQ(Pixel(0, 15), DistinctTexel(2, 5));
    // Along row 6 from pixel 0 to 15, u runs over the texel centres of texel row 10, one a pixel.
    BindVertices(std::vector<TexturedVertex>{at(0, 6, 0, 10), at(15, 6, 15, 10)}, TexturedFvf);
    ASSERT_EQ(ClearAll(0xFF000000), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(Pixel(x, 6), DistinctTexel(x, 10)) << "pixel " << x;
    }
    // The same line drawn on to pixel 30 and back to depth -0.5 there: cut at the near plane (depth 0, at
    // pixel 15), its coordinates cut with it.
    TexturedVertex beyond = at(30, 6, 30, 10);
    beyond.Z = -0.5f;
    BindVertices(std::vector<TexturedVertex>{at(0, 6, 0, 10), beyond}, TexturedFvf);
    ASSERT_EQ(ClearAll(0xFF000000), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    for (int x = 0; x < 15; ++x) {
        EXPECT_EQ(Pixel(x, 6), DistinctTexel(x, 10)) << "pixel " << x << " of the cut line";
    }
}

// Flat shading gives every pixel of a textured triangle its first vertex's colour, modulated by the texel.
TEST_P(TexturedFixture, FlatShadingHoldsTheFirstVertexColourUnderTheTexture) {
    Bind(0, 1, 1, 1, [](UINT, UINT, UINT) { return 0xFF80FF40u; });
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
    BindVertices(std::vector<TexturedVertex>{{-2, 2, 0.5f, 0xFFFF8040, 0.5f, 0.5f},
                                             {4, 2, 0.5f, 0xFF000000, 0.5f, 0.5f},
                                             {-2, -4, 0.5f, 0xFF00FFFF, 0.5f, 0.5f}},
                 TexturedFvf);
    ASSERT_EQ(ClearAll(0xFF000000), D3D_OK);
    ASSERT_EQ(DrawList(0, 1), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    // 0xFF * 0x80, 0x80 * 0xFF, 0x40 * 0x40, each / 255.
    ExpectPixels([](int, int) { return 0xFF808010u; }, 1);
}

// Every stage the caps offer takes part, each with a texture of its own: the picture is the product of all.
TEST_P(TexturedFixture, EveryStageTheCapsOfferModulatesItsTexture) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    const DWORD stages = std::min<DWORD>(caps.MaxTextureBlendStages, 8);
    const DWORD levels[8] = {250, 240, 230, 220, 210, 200, 190, 180};
    double product = 1.0;
    for (DWORD stage = 0; stage < stages; ++stage) {
        Bind(stage, 1, 1, 1, [&](UINT, UINT, UINT) {
            return 0xFF000000u | levels[stage] << 16 | levels[stage] << 8 | levels[stage];
        });
        Stage(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        Stage(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        Stage(stage, D3DTSS_COLORARG2, stage == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT);
        Stage(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        product *= levels[stage] / 255.0;
    }
    DWORD passes = 0;
    EXPECT_EQ(m_device->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
    DrawQuad(0.5f, 0.5f, 0.5f, 0.5f);
    const DWORD level = static_cast<DWORD>(std::lround(product * 255.0));
    ExpectPixels([&](int, int) { return 0xFF000000u | level << 16 | level << 8 | level; }, 1);
}

// Coordinates from the second set, and generated from the camera-space position, both carried through a
// texture transform onto the texel centres of PointSamplingAtTexelCentresGivesEachTexel.
TEST_P(TexturedFixture, CoordinateSetsGenerationAndTransformsReachTheTexelCentres) {
    Bind(0, 16, 16, 1, [](UINT, UINT x, UINT y) { return DistinctTexel(x, y); });
    struct TwoSets {
        float X, Y, Z;
        float U0, V0, U1, V1;
    };
    const float left = -1.0f - 1.0f / 16.0f, right = 1.0f - 1.0f / 16.0f;
    const float top = 1.0f + 1.0f / 16.0f, bottom = -1.0f + 1.0f / 16.0f;
    // Set 1 holds the coordinates doubled and shifted by -1: the transform halves them and adds a half.
    const auto at = [&](float x, float y, float u, float v) {
        return TwoSets{x, y, 0.5f, 9, 9, 2 * u - 1, 2 * v - 1};
    };
    BindVertices(std::vector<TwoSets>{at(left, top, 0, 0), at(right, top, 1, 0), at(left, bottom, 0, 1),
                                      at(right, top, 1, 0), at(right, bottom, 1, 1), at(left, bottom, 0, 1)},
                 D3DFVF_XYZ | D3DFVF_TEX2);
    D3DMATRIX halve{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0.5f, 0.5f, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(m_device->SetTransform(D3DTS_TEXTURE0, &halve), D3D_OK);
    Stage(0, D3DTSS_TEXCOORDINDEX, 1);
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    ASSERT_EQ(ClearAll(0xFF000000), D3D_OK);
    ASSERT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    ExpectPixels([](int x, int y) { return DistinctTexel(x, y); });

    // The camera-space position (the identity transforms make it the vertex position) mapped by the matrix
    // from x, y in [left, right] x [bottom, top] to u, v in [0, 1] (v down): u = (x - left) / (right - left).
    const float width = right - left;
    D3DMATRIX fromPosition{1 / width,     0,           0, 0, 0, -1 / width, 0, 0, 0, 0, 1, 0,
                           -left / width, top / width, 0, 1};
    ASSERT_EQ(m_device->SetTransform(D3DTS_TEXTURE0, &fromPosition), D3D_OK);
    Stage(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    ASSERT_EQ(ClearAll(0xFF000000), D3D_OK);
    ASSERT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    ExpectPixels([](int x, int y) { return DistinctTexel(x, y); });

    // Projected: the third value (q = 2) divides the first two, so the matrix doubles s and t as well.
    D3DMATRIX doubled = fromPosition;
    for (float* value : {&doubled._11, &doubled._22, &doubled._41, &doubled._42}) {
        *value *= 2;
    }
    doubled._43 = 2;
    doubled._33 = 0;
    ASSERT_EQ(m_device->SetTransform(D3DTS_TEXTURE0, &doubled), D3D_OK);
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    ASSERT_EQ(ClearAll(0xFF000000), D3D_OK);
    ASSERT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    ExpectPixels([](int x, int y) { return DistinctTexel(x, y); });
}

// The caps say what the device draws: every operation, filter and address mode whose bit is set validates
// with a texture bound, every one whose bit is clear answers its published error, and the stage, texture,
// TEMP, generation and projection caps agree with what ValidateDevice takes.
TEST_P(TexturedFixture, CapsBitsAgreeWithWhatTheDeviceValidates) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    Bind(0, 4, 4, 0, [](UINT, UINT, UINT) { return 0xFF808080u; });
    DWORD passes = 0;
    const auto validates = [&] { return m_device->ValidateDevice(&passes); };
    for (DWORD op = D3DTOP_SELECTARG1; op <= D3DTOP_LERP; ++op) {
        SCOPED_TRACE("operation " + std::to_string(op));
        Stage(0, D3DTSS_COLOROP, op);
        const bool offered = (caps.TextureOpCaps & (1u << (op - 1))) != 0;
        EXPECT_EQ(validates(), offered ? D3D_OK : D3DERR_UNSUPPORTEDCOLOROPERATION);
    }
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    struct Filter {
        D3DTEXTURESTAGESTATETYPE State;
        DWORD Value;
        DWORD Cap;
    };
    const Filter filters[] = {
        {D3DTSS_MINFILTER, D3DTEXF_POINT, D3DPTFILTERCAPS_MINFPOINT},
        {D3DTSS_MINFILTER, D3DTEXF_LINEAR, D3DPTFILTERCAPS_MINFLINEAR},
        {D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC, D3DPTFILTERCAPS_MINFANISOTROPIC},
        {D3DTSS_MAGFILTER, D3DTEXF_POINT, D3DPTFILTERCAPS_MAGFPOINT},
        {D3DTSS_MAGFILTER, D3DTEXF_LINEAR, D3DPTFILTERCAPS_MAGFLINEAR},
        {D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC, D3DPTFILTERCAPS_MAGFANISOTROPIC},
        {D3DTSS_MIPFILTER, D3DTEXF_POINT, D3DPTFILTERCAPS_MIPFPOINT},
        {D3DTSS_MIPFILTER, D3DTEXF_LINEAR, D3DPTFILTERCAPS_MIPFLINEAR},
    };
    for (const Filter& filter : filters) {
        SCOPED_TRACE("filter state " + std::to_string(filter.State) + " value " +
                     std::to_string(filter.Value));
        Stage(0, filter.State, filter.Value);
        EXPECT_EQ(validates(),
                  caps.TextureFilterCaps & filter.Cap ? D3D_OK : D3DERR_UNSUPPORTEDTEXTUREFILTER);
        Stage(0, filter.State, filter.State == D3DTSS_MIPFILTER ? D3DTEXF_NONE : D3DTEXF_POINT);
    }
    const DWORD addressCaps[] = {0,
                                 D3DPTADDRESSCAPS_WRAP,
                                 D3DPTADDRESSCAPS_MIRROR,
                                 D3DPTADDRESSCAPS_CLAMP,
                                 D3DPTADDRESSCAPS_BORDER,
                                 D3DPTADDRESSCAPS_MIRRORONCE};
    for (DWORD mode = D3DTADDRESS_WRAP; mode <= D3DTADDRESS_MIRRORONCE; ++mode) {
        SCOPED_TRACE("address mode " + std::to_string(mode));
        Stage(0, D3DTSS_ADDRESSV, mode);
        EXPECT_EQ(validates(),
                  caps.TextureAddressCaps & addressCaps[mode] ? D3D_OK : D3DERR_CONFLICTINGRENDERSTATE);
    }
    Stage(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    Stage(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    EXPECT_EQ(validates(),
              caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP ? D3D_OK : D3DERR_UNSUPPORTEDCOLORARG);
    Stage(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
    Stage(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    EXPECT_EQ(validates(),
              caps.VertexProcessingCaps & D3DVTXPCAPS_TEXGEN ? D3D_OK : D3DERR_CONFLICTINGRENDERSTATE);
    Stage(0, D3DTSS_TEXCOORDINDEX, 0);
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
    EXPECT_EQ(validates(),
              caps.TextureCaps & D3DPTEXTURECAPS_PROJECTED ? D3D_OK : D3DERR_CONFLICTINGRENDERSTATE);
    Stage(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // As many stages as the caps say, each with a texture: one pass; one more is too many.
    ASSERT_GE(caps.MaxTextureBlendStages, 1u);
    for (DWORD stage = 1; stage < caps.MaxTextureBlendStages && stage < 8; ++stage) {
        Bind(stage, 4, 4, 1, [](UINT, UINT, UINT) { return 0xFFFFFFFFu; });
        Stage(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        Stage(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    }
    EXPECT_EQ(validates(),
              caps.MaxSimultaneousTextures >= caps.MaxTextureBlendStages ? D3D_OK : D3DERR_TOOMANYOPERATIONS);
    EXPECT_EQ(passes, 1u);
    if (caps.MaxTextureBlendStages < 8) {
        Stage(caps.MaxTextureBlendStages, D3DTSS_COLOROP, D3DTOP_MODULATE);
        Stage(caps.MaxTextureBlendStages, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        EXPECT_EQ(validates(), D3DERR_TOOMANYOPERATIONS);
    }
}

// Non-power-of-two textures are drawn whole when the caps allow them.
TEST_P(TexturedFixture, NonPowerOfTwoTexturesAreSampledWhole) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
        GTEST_SKIP() << "the device takes textures of power-of-two sizes only";
    }
    // 5 x 3 texels, each a colour of its own; u runs so that pixel i samples texel-space 5 (i + 0.5) / 16.
    Bind(0, 5, 3, 0,
         [](UINT level, UINT x, UINT y) { return level == 0 ? DistinctTexel(x, y) : 0xFFFFFFFFu; });
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f);
    ExpectPixels([](int x, int y) {
        return DistinctTexel(static_cast<UINT>(5 * (x + 0.5) / 16), static_cast<UINT>(3 * (y + 0.5) / 16));
    });
}

} // namespace
} // namespace felvaro::test
