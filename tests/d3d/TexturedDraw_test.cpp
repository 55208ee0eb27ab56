// Textured drawing on each device against expectations computed here, beside TextureSampling_test: the
// level of detail from the base level, the bias's rounding and a managed texture's LOD, texels written
// after a draw in a rectangle and whole (the OpenGL device's copy sent again where it changed), a managed
// texture after a Reset and a lost context, cylindrical wrapping, and the widest texture.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

struct QuadVertex {
    float X, Y, Z;
    float U, V;
};
constexpr DWORD QuadFvf = D3DFVF_XYZ | D3DFVF_TEX1;

// Two clockwise triangles over the whole window; pixel (i, j) of the 16x16 window samples at
// u = i / 16 * scale + offset, v = j / 16 * scale + offset.
std::vector<QuadVertex> WindowQuad(float scale, float offset) {
    const float low = offset;
    const float high = scale + offset;
    return {{-1, 1, 0.5f, low, low}, {1, 1, 0.5f, high, low},   {1, -1, 0.5f, high, high},
            {-1, 1, 0.5f, low, low}, {1, -1, 0.5f, high, high}, {-1, -1, 0.5f, low, high}};
}

// A texel unlike its neighbours.
DWORD DistinctTexel(UINT x, UINT y) {
    return 0xFF000000u | ((x * 15 + 10) << 16) | ((y * 15 + 5) << 8) | (((x ^ y) * 13 + 40) & 0xFF);
}

// Colours of the levels of a chain: each a different solid colour.
constexpr DWORD LevelColors[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                 0xFF00FFFFu, 0xFFFF00FFu, 0xFF808080u};

class TexturedDrawTest : public EachDeviceFixture {
protected:
    void SetUp() override {
        EachDeviceFixture::SetUp();
        if (m_device == nullptr) {
            return;
        }
        D3DCAPS8 caps{};
        ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
        if (caps.MaxSimultaneousTextures == 0) {
            GTEST_SKIP() << "the " << DeviceTypeName(GetParam()) << " device samples no textures";
        }
        ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
    }
    void TearDown() override {
        if (m_texture != nullptr) {
            m_device->SetTexture(0, nullptr);
            m_texture->Release();
        }
        EachDeviceFixture::TearDown();
    }

    // A managed texture bound to stage 0 with each level's texels from texel(level, x, y).
    void MakeTexture(UINT width, UINT height, UINT levels,
                     const std::function<DWORD(UINT, UINT, UINT)>& texel) {
        ASSERT_EQ(
            m_device->CreateTexture(width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture),
            D3D_OK);
        for (UINT level = 0; level < m_texture->GetLevelCount(); ++level) {
            Fill(level, nullptr, [&](UINT x, UINT y) { return texel(level, x, y); });
        }
        ASSERT_EQ(m_device->SetTexture(0, m_texture), D3D_OK);
    }

    // Writes the texels of a rectangle of a level (the whole level when rect is null).
    void Fill(UINT level, const RECT* rect, const std::function<DWORD(UINT, UINT)>& texel) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(m_texture->GetLevelDesc(level, &desc), D3D_OK);
        const RECT whole = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        const RECT& area = rect != nullptr ? *rect : whole;
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(m_texture->LockRect(level, &locked, rect, 0), D3D_OK);
        for (LONG y = area.top; y < area.bottom; ++y) {
            auto* row =
                reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + (y - area.top) * locked.Pitch);
            for (LONG x = area.left; x < area.right; ++x) {
                row[x - area.left] = texel(static_cast<UINT>(x), static_cast<UINT>(y));
            }
        }
        ASSERT_EQ(m_texture->UnlockRect(level), D3D_OK);
    }

    void SetFilters(DWORD min, DWORD mag, DWORD mip) {
        m_device->SetTextureStageState(0, D3DTSS_MINFILTER, min);
        m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, mag);
        m_device->SetTextureStageState(0, D3DTSS_MIPFILTER, mip);
    }

    void DrawQuad(float scale, float offset) {
        if (m_vertexBuffers.empty()) {
            BindVertices(WindowQuad(scale, offset), QuadFvf);
        }
        ClearAll(0xFF000000u);
        EXPECT_EQ(DrawList(0, 2), D3D_OK);
        EXPECT_EQ(Present(), D3D_OK);
    }

    // Every pixel as expected(i, j), each channel within tolerance.
    void ExpectPixels(const std::function<DWORD(int, int)>& expected, int tolerance = 0) {
        int wrong = 0;
        for (int j = 0; j < WindowSize; ++j) {
            for (int i = 0; i < WindowSize; ++i) {
                const DWORD want = expected(i, j) & 0xFFFFFF;
                const DWORD got = Pixel(i, j) & 0xFFFFFF;
                bool close = true;
                for (int shift : {0, 8, 16}) {
                    close = close &&
                            std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) <= tolerance;
                }
                if (!close && ++wrong <= 3) {
                    ADD_FAILURE() << DeviceTypeName(GetParam()) << " pixel (" << i << ", " << j << "): 0x"
                                  << std::hex << got << ", expected 0x" << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    IDirect3DTexture8* m_texture = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Devices, TexturedDrawTest, ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const auto& info) { return std::string(DeviceTypeName(info.param)); });

// 64 texels across 16 pixels: lambda = log2(4) = 2 at level 0, moved by the bias, the most detailed level
// and a managed texture's LOD, which also change the base level the scale is measured in; MIPFILTER POINT
// takes level base + ceil(lambda + 0.5) - 1.
TEST_P(TexturedDrawTest, MipLevelChosenFromTheScale) {
    struct Case {
        const char* Name;
        float Bias;
        DWORD MaxMipLevel;
        DWORD Lod;
        DWORD MipFilter;
        int Level;
    };
    const Case cases[] = {
        {"BiasUpPastHalfRoundsUp", 0.6f, 0, 0, D3DTEXF_POINT, 3},
        {"MaxMipLevelOneMinifiedOnceMore", 0.0f, 1, 0, D3DTEXF_POINT, 2}, // base 32 texels: lambda 1
        {"LodOfTheTextureThreeMagnifies", 0.0f, 0, 3, D3DTEXF_POINT, 3},  // base 8 texels: lambda -1
        {"LodAndMaxMipLevelTakeTheLessDetailed", 0.0f, 1, 3, D3DTEXF_POINT, 3},
    };
    MakeTexture(64, 64, 0, [](UINT level, UINT, UINT) { return LevelColors[level]; });
    SetFilters(D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DWORD bias = 0;
        std::memcpy(&bias, &c.Bias, sizeof bias);
        m_device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, bias);
        m_device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, c.MaxMipLevel);
        m_device->SetTextureStageState(0, D3DTSS_MIPFILTER, c.MipFilter);
        m_texture->SetLOD(c.Lod);
        DrawQuad(1.0f, 0.5f / 64.0f);
        ExpectPixels([&](int, int) { return LevelColors[c.Level]; });
    }
}

// Texels written after a draw are drawn: a rectangle lock changes its rectangle only, a whole lock all.
TEST_P(TexturedDrawTest, TexelsWrittenAfterADrawAreDrawn) {
    MakeTexture(16, 16, 1, [](UINT, UINT x, UINT y) { return DistinctTexel(x, y); });
    DrawQuad(1.0f, 0.5f / 16.0f);
    const RECT rect = {4, 2, 9, 7};
    Fill(0, &rect, [](UINT, UINT) { return 0xFF123456u; });
    DrawQuad(1.0f, 0.5f / 16.0f);
    const auto inside = [&](int i, int j) {
        return i >= rect.left && i < rect.right && j >= rect.top && j < rect.bottom;
    };
    ExpectPixels([&](int i, int j) { return inside(i, j) ? 0xFF123456u : DistinctTexel(UINT(i), UINT(j)); });
    Fill(0, nullptr, [](UINT x, UINT y) { return DistinctTexel(15 - x, y); });
    DrawQuad(1.0f, 0.5f / 16.0f);
    ExpectPixels([](int i, int j) { return DistinctTexel(UINT(15 - i), UINT(j)); });
}

// A managed texture is drawn the same after a Reset and after the device's context was lost and made again
// (the OpenGL device copies it into the new context).
TEST_P(TexturedDrawTest, ManagedTextureIsDrawnAfterResetAndLostContext) {
    MakeTexture(16, 16, 1, [](UINT, UINT x, UINT y) { return DistinctTexel(x, y); });
    const auto drawAndCheck = [&] {
        ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        ASSERT_EQ(m_device->SetTexture(0, m_texture), D3D_OK);
        ASSERT_EQ(m_device->SetStreamSource(0, m_vertexBuffers.front(), sizeof(QuadVertex)), D3D_OK);
        ASSERT_EQ(m_device->SetVertexShader(QuadFvf), D3D_OK);
        DrawQuad(1.0f, 0.5f / 16.0f);
        ExpectPixels([](int i, int j) { return DistinctTexel(UINT(i), UINT(j)); });
    };
    DrawQuad(1.0f, 0.5f / 16.0f);
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    {
        SCOPED_TRACE("after Reset");
        drawAndCheck();
    }
    if (GetParam() == D3DDEVTYPE_HAL) {
        Host().LoseOpenGLContexts();
        EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    }
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    SCOPED_TRACE("after a lost context and a Reset");
    drawAndCheck();
}

// D3DRS_WRAP0 on u: coordinates 0.88 at the left and 0.30 at the right run the short way round, through
// 1.0 (0.88 to 1.30), so the texture's second texel (u in [0.5, 1)) covers less than a third; without it,
// through 0.5, about two thirds.
TEST_P(TexturedDrawTest, WrappedCoordinateTakesTheShorterWayRound) {
    const DWORD texels[2] = {0xFF2040E0u, 0xFFE08020u};
    MakeTexture(2, 1, 1, [&](UINT, UINT x, UINT) { return texels[x]; });
    SetFilters(D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
    const std::vector<QuadVertex> quad = {{-1, 1, 0.5f, 0.88f, 0.5f}, {1, 1, 0.5f, 0.30f, 0.5f},
                                          {1, -1, 0.5f, 0.30f, 0.5f}, {-1, 1, 0.5f, 0.88f, 0.5f},
                                          {1, -1, 0.5f, 0.30f, 0.5f}, {-1, -1, 0.5f, 0.88f, 0.5f}};
    BindVertices(quad, QuadFvf);
    for (const bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapped" : "not wrapped");
        ASSERT_EQ(m_device->SetRenderState(D3DRS_WRAP0, wrap ? D3DWRAP_U : 0), D3D_OK);
        DWORD passes = 0;
        EXPECT_EQ(m_device->ValidateDevice(&passes), D3D_OK);
        DrawQuad(1.0f, 0.0f);
        const double end = wrap ? 1.30 : 0.30;
        ExpectPixels([&](int i, int) {
            const double u = 0.88 + (end - 0.88) * i / 16.0;
            return texels[int(std::floor((u - std::floor(u)) * 2.0))];
        });
    }
}

// The widest texture the caps allow can be made, and none wider.
TEST_P(TexturedDrawTest, TheWidestTextureTheCapsAllowCanBeMadeAndNoWider) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    IDirect3DTexture8* widest = nullptr;
    EXPECT_EQ(
        m_device->CreateTexture(caps.MaxTextureWidth, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &widest),
        D3D_OK);
    if (widest != nullptr) {
        widest->Release();
    }
    EXPECT_EQ(
        m_device->CreateTexture(caps.MaxTextureWidth + 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &widest),
        D3DERR_INVALIDCALL);
}

} // namespace
} // namespace felvaro::test
