// A device keeps what it derived from the settings from one draw to the next and derives again only what
// a change touched. For each group of settings: a lit scene is drawn, one setting of the group is changed
// and the scene drawn again; that frame must be the frame of the same settings made all at once after a
// Reset, when the device derives everything afresh.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace felvaro::test {
namespace {

struct StateChange {
    const char* Name;
    std::function<void(IDirect3DDevice8*)> Apply;
};

// The changes. VertexFormat (a stream of coloured vertices without normals) is applied by the fixture,
// which makes the buffers.
const StateChange Changes[] = {
    {"World",
     [](IDirect3DDevice8* device) {
         D3DMATRIX world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.3f, -0.1f, 0, 1};
         device->SetTransform(D3DTS_WORLD, &world);
     }},
    {"View",
     [](IDirect3DDevice8* device) {
         // Moves the geometry and the light together; the light's camera-space position changes.
         D3DMATRIX view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.25f, 0.2f, 1};
         device->SetTransform(D3DTS_VIEW, &view);
     }},
    {"Projection",
     [](IDirect3DDevice8* device) {
         D3DMATRIX projection = {0.7f, 0, 0, 0, 0, 1.2f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
         device->SetTransform(D3DTS_PROJECTION, &projection);
     }},
    {"Viewport",
     [](IDirect3DDevice8* device) {
         // The whole 16x16 window, from the scene's smaller viewport: the triangle reaches past the old one.
         D3DVIEWPORT8 viewport{0, 0, 16, 16, 0.0f, 1.0f};
         device->SetViewport(&viewport);
     }},
    {"Material",
     [](IDirect3DDevice8* device) {
         D3DMATERIAL8 material{};
         material.Diffuse = {1.0f, 0.2f, 0.2f, 1.0f};
         material.Ambient = {0.1f, 0.1f, 0.5f, 1.0f};
         device->SetMaterial(&material);
     }},
    {"LightColour",
     [](IDirect3DDevice8* device) {
         D3DLIGHT8 light{};
         device->GetLight(0, &light);
         light.Diffuse = {0.2f, 1.0f, 0.4f, 1.0f};
         device->SetLight(0, &light);
     }},
    {"LightDisabled", [](IDirect3DDevice8* device) { device->LightEnable(0, FALSE); }},
    {"Ambient", [](IDirect3DDevice8* device) { device->SetRenderState(D3DRS_AMBIENT, 0xFF806040u); }},
    {"LightingOff", [](IDirect3DDevice8* device) { device->SetRenderState(D3DRS_LIGHTING, FALSE); }},
    {"CullMode", [](IDirect3DDevice8* device) { device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW); }},
    {"FlatShading", [](IDirect3DDevice8* device) { device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT); }},
    {"StageColour",
     [](IDirect3DDevice8* device) { device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE); }},
    {"VertexFormat", nullptr},
};

class StateChangeTest : public DeviceFixture,
                        public ::testing::WithParamInterface<std::tuple<D3DDEVTYPE, StateChange>> {
protected:
    static constexpr DWORD SceneViewportSize = WindowSize - 2;

    D3DDEVTYPE DeviceType() const override { return std::get<0>(GetParam()); }

    // The scene every case starts from: the lit triangle under a grey ambient level and a point light in
    // front of it, its lit colour passed through stage 0, in a viewport a pixel inside the window (the
    // triangle reaches out of it).
    void SetUpScene() {
        const D3DVIEWPORT8 viewport{1, 1, SceneViewportSize, SceneViewportSize, 0.0f, 1.0f};
        ASSERT_EQ(m_device->SetViewport(&viewport), D3D_OK);
        D3DMATERIAL8 material{};
        material.Diffuse = material.Ambient = {0.6f, 0.6f, 1.0f, 1.0f};
        ASSERT_EQ(m_device->SetMaterial(&material), D3D_OK);
        ASSERT_EQ(m_device->SetRenderState(D3DRS_AMBIENT, 0xFF303030u), D3D_OK);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_POINT;
        light.Diffuse = {1.0f, 0.8f, 0.6f, 1.0f};
        light.Position = {-0.2f, 0.1f, -1.0f};
        light.Range = 10.0f;
        light.Attenuation0 = 1.0f;
        ASSERT_EQ(m_device->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(m_device->LightEnable(0, TRUE), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        // One triangle with normals fanning out, so that the lighting differs across it.
        BindVertices(std::vector<LitVertex>{{-1.3f, -1.3f, 0.5f, -0.3f, -0.3f, -1.0f},
                                            {-0.8f, 0.6f, 0.5f, -0.3f, 0.3f, -1.0f},
                                            {0.6f, 0.6f, 0.5f, 0.3f, 0.3f, -1.0f}},
                     LitFvf);
    }

    void ApplyChange() {
        const StateChange& change = std::get<1>(GetParam());
        if (change.Apply) {
            change.Apply(m_device);
        } else {
            BindVertices(std::vector<ColoredVertex>{{-1.3f, -1.3f, 0.5f, 0xFFFF0000u},
                                                    {-0.8f, 0.6f, 0.5f, 0xFF00FF00u},
                                                    {0.6f, 0.6f, 0.5f, 0xFF0000FFu}},
                         ColoredFvf);
        }
    }

    // The pixels of the frame inside the viewport, row after row: a clear leaves those outside as they were.
    std::vector<DWORD> DrawFrame() {
        EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020u, 1.0f, 0),
                  D3D_OK);
        EXPECT_EQ(m_device->BeginScene(), D3D_OK);
        EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        EXPECT_EQ(m_device->EndScene(), D3D_OK);
        EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        const HeadlessHost::Frame* frame = Frame();
        D3DVIEWPORT8 viewport{};
        EXPECT_EQ(m_device->GetViewport(&viewport), D3D_OK);
        std::vector<DWORD> pixels;
        for (DWORD y = viewport.Y; frame != nullptr && y < viewport.Y + viewport.Height; ++y) {
            const auto row = frame->pixels.begin() + static_cast<std::ptrdiff_t>(y * frame->widthPx);
            pixels.insert(pixels.end(), row + viewport.X, row + viewport.X + viewport.Width);
        }
        return pixels;
    }
};

TEST_P(StateChangeTest, DrawAfterAChangeIsTheDrawOfTheChangedSettingsMadeAfresh) {
    SetUpScene();
    const std::vector<DWORD> before = DrawFrame();
    ApplyChange();
    const std::vector<DWORD> changed = DrawFrame();
    ASSERT_EQ(m_device->Reset(&m_parameters), D3D_OK);
    SetUpScene();
    ApplyChange();
    const std::vector<DWORD> afresh = DrawFrame();
    ASSERT_EQ(before.size(), static_cast<size_t>(SceneViewportSize * SceneViewportSize));
    ASSERT_FALSE(afresh.empty());
    EXPECT_NE(changed, before) << "the change shows in the picture";
    EXPECT_EQ(changed, afresh);
}

INSTANTIATE_TEST_SUITE_P(Devices, StateChangeTest,
                         ::testing::Combine(::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                                            ::testing::ValuesIn(Changes)),
                         [](const auto& info) {
                             return std::string(std::get<1>(info.param).Name) +
                                    DeviceTypeName(std::get<0>(info.param));
                         });

} // namespace
} // namespace felvaro::test
