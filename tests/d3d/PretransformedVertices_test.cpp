// Pre-transformed vertices (window x, y, depth z and 1/w) against pixels computed here: the pixels a quad
// covers by the top-left rule, with the viewport not applied to them; a textured quad with unequal 1/w
// sampled perspective-correct; depth written from z as given; and the formats the devices refuse.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace felvaro::test {
namespace {

struct ScreenVertex {
    float X, Y, Z, Rhw;
    D3DCOLOR Diffuse;
};
constexpr DWORD ScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct TexturedScreenVertex {
    float X, Y, Z, Rhw;
    float U, V;
};
constexpr DWORD TexturedScreenFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

// Two clockwise triangles over the window rectangle [left, right) x [top, bottom).
std::vector<ScreenVertex> ScreenQuad(float left, float top, float right, float bottom, float z,
                                     D3DCOLOR color) {
    return {{left, top, z, 1, color}, {right, top, z, 1, color},    {right, bottom, z, 1, color},
            {left, top, z, 1, color}, {right, bottom, z, 1, color}, {left, bottom, z, 1, color}};
}

class PretransformedTest : public EachDeviceFixture {
protected:
    void SetUp() override {
        EachDeviceFixture::SetUp();
        if (m_device == nullptr) {
            return;
        }
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
        // Lighting stays on: pre-transformed vertices ignore it.
    }
};

// Pixel (i, j) is sampled at (i, j): a quad from x = 2.5 to 9.5 and y = 3 to 7 covers columns 3 .. 9 and
// rows 3 .. 6 (the top edge's row in, the bottom edge's out). The viewport, moved and shrunk, does not
// move the quad; it only bounds what is drawn.
TEST_P(PretransformedTest, QuadCoversTheTopLeftRulePixelsWithoutTheViewport) {
    D3DVIEWPORT8 viewport{1, 2, 14, 12, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    BindVertices(ScreenQuad(2.5f, 3.0f, 9.5f, 7.0f, 0.5f, 0xFF20C040u), ScreenFvf);
    ASSERT_EQ(ClearAll(0xFF000000u), D3D_OK);
    ASSERT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    for (int y = 0; y < WindowSize; ++y) {
        for (int x = 0; x < WindowSize; ++x) {
            const bool inside = x >= 3 && x <= 9 && y >= 3 && y <= 6;
            EXPECT_EQ(Pixel(x, y) & 0xFFFFFFu, inside ? 0x20C040u : 0u) << "pixel " << x << ", " << y;
        }
    }
}

// Depth is z as written, not mapped into the viewport's [MinZ, MaxZ]: against a depth buffer cleared to
// 0.6, a quad at z = 0.5 is drawn and one at z = 0.7 is not (mapped into [0, 0.5] it would be 0.35).
TEST_P(PretransformedTest, DepthIsZAsGiven) {
    D3DVIEWPORT8 viewport{0, 0, WindowSize, WindowSize, 0.0f, 0.5f};
    ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
    std::vector<ScreenVertex> quads = ScreenQuad(0, 0, 8, 16, 0.5f, 0xFFFF0000u);
    const std::vector<ScreenVertex> hidden = ScreenQuad(8, 0, 16, 16, 0.7f, 0xFF00FF00u);
    quads.insert(quads.end(), hidden.begin(), hidden.end());
    BindVertices(quads, ScreenFvf);
    ASSERT_EQ(ClearAll(0xFF000000u, 0.6f), D3D_OK);
    ASSERT_EQ(DrawList(0, 4), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(3, 8) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(Pixel(12, 8) & 0xFFFFFFu, 0u);
}

struct PerspectiveCase {
    const char* Name;
    DWORD TransformFlags;
};

class PretransformedTextureTest
    : public DeviceFixture,
      public ::testing::WithParamInterface<std::tuple<D3DDEVTYPE, PerspectiveCase>> {
protected:
    D3DDEVTYPE DeviceType() const override { return std::get<0>(GetParam()); }

    void SetUp() override {
        DeviceFixture::SetUp();
        if (m_device == nullptr) {
            return;
        }
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
    }
};

// A quad across the window, 1/w = 1 at its left edge (u = 0) and 0.25 at its right (u = 1), over a 16x1
// texture of distinct texels with point sampling. At pixel 8 (halfway across the window) the
// perspective-correct u is (0.5 * 0.25) / (0.5 * 1 + 0.5 * 0.25) = 0.2, texel 3; interpolated in the
// window's terms it would be 0.5, texel 8. The texture transform is not applied to pre-transformed
// vertices, so a scaling matrix with D3DTTFF_COUNT2 leaves the texel as it is.
TEST_P(PretransformedTextureTest, CoordinatesArePerspectiveCorrectFromRhw) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(16, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT x = 0; x < 16; ++x) {
        static_cast<DWORD*>(locked.pBits)[x] = 0xFF000000u | (x * 16 + 5) << 16 | 0x0040u;
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT), D3D_OK);
    D3DMATRIX half{};
    half._11 = half._22 = 0.5f;
    half._33 = half._44 = 1.0f;
    ASSERT_EQ(m_device->SetTransform(D3DTS_TEXTURE0, &half), D3D_OK);
    ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS,
                                             std::get<1>(GetParam()).TransformFlags),
              D3D_OK);
    const std::vector<TexturedScreenVertex> quad = {{0, 0, 0.5f, 1, 0, 0},       {16, 0, 0.5f, 0.25f, 1, 0},
                                                    {16, 16, 0.5f, 0.25f, 1, 1}, {0, 0, 0.5f, 1, 0, 0},
                                                    {16, 16, 0.5f, 0.25f, 1, 1}, {0, 16, 0.5f, 1, 0, 1}};
    BindVertices(quad, TexturedScreenFvf);
    ASSERT_EQ(ClearAll(0xFF000000u), D3D_OK);
    ASSERT_EQ(DrawList(0, 2), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    m_device->SetTexture(0, nullptr);
    texture->Release();
    EXPECT_EQ(Pixel(8, 8) & 0xFFFFFFu, (3u * 16 + 5) << 16 | 0x40u);
    EXPECT_EQ(Pixel(0, 8) & 0xFFFFFFu, 5u << 16 | 0x40u);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PretransformedTextureTest,
    ::testing::Combine(::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                       ::testing::Values(PerspectiveCase{"NoTransform", D3DTTFF_DISABLE},
                                         PerspectiveCase{"MatrixIgnored", D3DTTFF_COUNT2})),
    [](const auto& info) {
        return std::string(DeviceTypeName(std::get<0>(info.param))) + std::get<1>(info.param).Name;
    });

INSTANTIATE_TEST_SUITE_P(Devices, PretransformedTest, ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const auto& info) { return std::string(DeviceTypeName(info.param)); });

} // namespace
} // namespace felvaro::test
