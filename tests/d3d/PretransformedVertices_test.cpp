// Pre-transformed vertices (window x, y, depth z and 1/w) against pixels computed here: the pixels a quad
// covers by the top-left rule, with the viewport not applied to them; a textured quad with unequal 1/w
// sampled perspective-correct; depth written from z as given. Then both devices on a few overlay scenes,
// frame against frame.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"
#include "support/FrameAgreement.h"

#include <gtest/gtest.h>

#include <functional>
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

// Lighting is ignored for pre-transformed vertices and applies again to the untransformed draw after
// them in the same frame: with no lights, the untransformed quad shows the material's emissive red and
// the pre-transformed one its own green.
TEST_P(PretransformedTest, LightingReturnsForTheUntransformedDrawAfterThem) {
    D3DMATERIAL8 material{};
    material.Emissive = {1.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetMaterial(&material), D3D_OK);
    struct Position {
        float X, Y, Z;
    };
    const std::vector<Position> left = {{-1, 1, 0.5f}, {0, 1, 0.5f},  {0, -1, 0.5f},
                                        {-1, 1, 0.5f}, {0, -1, 0.5f}, {-1, -1, 0.5f}};
    ASSERT_EQ(ClearAll(0xFF000000u), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    BindVertices(ScreenQuad(8, 0, 16, 16, 0.5f, 0xFF00FF00u), ScreenFvf);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    BindVertices(left, D3DFVF_XYZ);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(3, 8) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(Pixel(12, 8) & 0xFFFFFFu, 0x00FF00u);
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

// The overlay scenes, drawn by each device on a 96x72 window and compared frame against frame.
struct FullScreenVertex {
    float X, Y, Z, Rhw;
    D3DCOLOR Diffuse, Specular;
    float U, V;
};
constexpr DWORD FullScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

struct OverlayScene {
    const char* Name;
    std::vector<FullScreenVertex> Vertices; // a triangle list
    bool Textured = false;
    std::function<void(IDirect3DDevice8*)> Setup;
};

constexpr D3DCOLOR AgreementClear = 0xFF203040u;

// A quad leaning back: its right side four times as far (1/w a quarter), its corners' colours apart.
std::vector<FullScreenVertex> LeaningQuad(float left, float top, float right, float bottom, float z) {
    const FullScreenVertex a{left, top, z, 1.0f, 0xFFFF2010u, 0xFF001020u, 0.0f, 0.0f};
    const FullScreenVertex b{right, top + 10, z, 0.25f, 0xFF10FF20u, 0xFF200010u, 1.0f, 0.0f};
    const FullScreenVertex c{right, bottom - 10, z, 0.25f, 0x801020FFu, 0xFF102000u, 1.0f, 1.0f};
    const FullScreenVertex d{left, bottom, z, 1.0f, 0x40FFFFFFu, 0xFF000000u, 0.0f, 1.0f};
    return {a, b, c, a, c, d};
}

std::vector<OverlayScene> OverlayScenes() {
    std::vector<OverlayScene> scenes;
    scenes.push_back({"GouraudWithSpecularAndLightingOn", LeaningQuad(4.5f, 3.0f, 90.25f, 69.5f, 0.5f), false,
                      [](IDirect3DDevice8* device) {
                          device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
                          device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
                          device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
                      }});
    scenes.push_back({"TexturedModulatedBilinear", LeaningQuad(-3.0f, 1.5f, 99.0f, 70.0f, 0.25f), true,
                      [](IDirect3DDevice8* device) {
                          device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
                          device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
                          device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
                      }});
    // Two quads crossing in depth, and a triangle reaching far past the guard band.
    std::vector<FullScreenVertex> crossing = LeaningQuad(10.0f, 10.0f, 70.0f, 60.0f, 0.2f);
    std::vector<FullScreenVertex> second = LeaningQuad(30.0f, 5.0f, 90.0f, 66.0f, 0.6f);
    for (size_t index = 0; index < second.size(); ++index) {
        second[index].Z = index % 3 == 0 ? 0.05f : 0.7f;
    }
    crossing.insert(crossing.end(), second.begin(), second.end());
    crossing.push_back({-20000.0f, 40.0f, 0.1f, 1.0f, 0xFF00FFFFu, 0, 0, 0});
    crossing.push_back({60.0f, -30000.0f, 0.1f, 0.5f, 0xFFFF00FFu, 0, 0, 0});
    crossing.push_back({50000.0f, 50000.0f, 0.1f, 0.5f, 0xFFFFFF00u, 0, 0, 0});
    scenes.push_back({"DepthFromZAndPastTheGuardBand", crossing, false, [](IDirect3DDevice8* device) {
                          device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
                          device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
                          device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
                          device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
                      }});
    return scenes;
}

class PretransformedDevicesAgree : public AgreementFixture,
                                   public ::testing::WithParamInterface<OverlayScene> {
protected:
    HeadlessHost::Frame Draw(D3DDEVTYPE type) {
        IDirect3DDevice8* device = CreateDevice(type);
        if (device == nullptr) {
            return {};
        }
        const OverlayScene& scene = GetParam();
        IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(device, scene.Vertices, FullScreenFvf);
        device->SetStreamSource(0, buffer, sizeof(FullScreenVertex));
        device->SetVertexShader(FullScreenFvf);
        IDirect3DTexture8* texture = nullptr;
        if (scene.Textured) {
            EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
            D3DLOCKED_RECT locked{};
            EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            for (UINT y = 0; y < 8; ++y) {
                for (UINT x = 0; x < 8; ++x) {
                    static_cast<DWORD*>(locked.pBits)[y * 8 + x] =
                        0xFF000000u | (x * 32 + 10) << 16 | (y * 32 + 5) << 8 | ((x ^ y) * 30 + 20);
                }
            }
            texture->UnlockRect(0);
            device->SetTexture(0, texture);
        }
        scene.Setup(device);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, AgreementClear, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(scene.Vertices.size() / 3)),
                  D3D_OK);
        device->EndScene();
        device->SetTexture(0, nullptr);
        if (texture != nullptr) {
            texture->Release();
        }
        buffer->Release();
        return PresentAndRelease(device);
    }
};

TEST_P(PretransformedDevicesAgree, OnTheScene) {
    const HeadlessHost::Frame software = Draw(D3DDEVTYPE_REF);
    const HeadlessHost::Frame hardware = Draw(D3DDEVTYPE_HAL);
    EXPECT_TRUE(FramesAgree(software, hardware, AgreementClear));
}

INSTANTIATE_TEST_SUITE_P(Scenes, PretransformedDevicesAgree, ::testing::ValuesIn(OverlayScenes()),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace felvaro::test
