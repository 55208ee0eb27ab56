// The two devices draw the same lit scenes alike, pixel by pixel: each scene is drawn by the software
// device and by the OpenGL device on the same window, and the frames compared.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"
#include "support/FrameAgreement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

constexpr D3DCOLOR Clear = 0xFF203040u;

// A bumpy grid of quads facing the camera, its normals tilted across it, its colours varying.
std::vector<FullVertex> Grid(int cells) {
    std::vector<FullVertex> vertices;
    const auto vertex = [&](int i, int j) {
        const float u = static_cast<float>(i) / cells * 2.0f - 1.0f;
        const float v = static_cast<float>(j) / cells * 2.0f - 1.0f;
        const D3DCOLOR diffuse = 0xFF000000u | (static_cast<DWORD>(i * 255 / cells) << 16) |
                                 (static_cast<DWORD>(j * 255 / cells) << 8) | 0x80u;
        return FullVertex{u * 3.0f, v * 3.0f,   0.3f * std::sin(u * 3.0f) * std::cos(v * 2.0f),
                          u * 0.6f, v * 0.5f,   -1.0f,
                          diffuse,  0xFF406080u};
    };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // Clockwise on screen (y up in the world, down on screen).
            vertices.push_back(vertex(i, j));
            vertices.push_back(vertex(i, j + 1));
            vertices.push_back(vertex(i + 1, j + 1));
            vertices.push_back(vertex(i, j));
            vertices.push_back(vertex(i + 1, j + 1));
            vertices.push_back(vertex(i + 1, j));
        }
    }
    return vertices;
}

D3DMATRIX Perspective() {
    const float n = 1.0f, f = 20.0f;
    D3DMATRIX m{};
    m._11 = 1.2f;
    m._22 = 1.6f;
    m._33 = f / (f - n);
    m._34 = 1.0f;
    m._43 = -n * f / (f - n);
    return m;
}

D3DMATRIX Translation(float x, float y, float z, float scale) {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = scale;
    m._44 = 1.0f;
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

struct Scene {
    const char* Name;
    std::function<void(IDirect3DDevice8*)> Setup;
    float ClearZ = 1.0f;
    bool DrawNearerAgain = false; // a second draw of the grid, moved nearer and aside
};

void SetMaterial(IDirect3DDevice8* device, float power) {
    D3DMATERIAL8 material{};
    material.Diffuse = {0.8f, 0.7f, 0.9f, 0.5f};
    material.Ambient = {0.3f, 0.4f, 0.5f, 1.0f};
    material.Specular = {1.0f, 0.9f, 0.7f, 1.0f};
    material.Emissive = {0.05f, 0.02f, 0.0f, 0.0f};
    material.Power = power;
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020u);
}

D3DLIGHT8 PointLight(float range) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.0f, 0.9f, 0.8f, 1.0f};
    light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Ambient = {0.1f, 0.1f, 0.2f, 1.0f};
    light.Position = {1.0f, 2.0f, 2.0f};
    light.Range = range;
    light.Attenuation0 = 0.5f;
    light.Attenuation1 = 0.1f;
    light.Attenuation2 = 0.01f;
    return light;
}

const Scene Scenes[] = {
    {"PointLightWithRangeAndAttenuation",
     [](IDirect3DDevice8* device) {
         SetMaterial(device, 0.0f);
         const D3DLIGHT8 light = PointLight(4.5f);
         device->SetLight(0, &light);
         device->LightEnable(0, TRUE);
     }},
    {"SpotLightsAndSpecular",
     [](IDirect3DDevice8* device) {
         SetMaterial(device, 12.0f);
         device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         D3DLIGHT8 spot = PointLight(50.0f);
         spot.Type = D3DLIGHT_SPOT;
         spot.Position = {0.0f, 0.0f, 1.0f};
         spot.Direction = {0.2f, 0.1f, 1.0f};
         spot.Theta = 0.4f;
         spot.Phi = 0.9f;
         spot.Falloff = 2.0f;
         device->SetLight(0, &spot);
         device->LightEnable(0, TRUE);
         D3DLIGHT8 directional{};
         directional.Type = D3DLIGHT_DIRECTIONAL;
         directional.Diffuse = {0.2f, 0.3f, 0.1f, 1.0f};
         directional.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
         directional.Direction = {-0.5f, -0.3f, 1.0f};
         device->SetLight(3, &directional);
         device->LightEnable(3, TRUE);
     }},
    {"VertexColoursAsMaterialWithNormalisedNormals",
     [](IDirect3DDevice8* device) {
         SetMaterial(device, 4.0f);
         device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
         device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
         device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
         device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
         const D3DMATRIX world = Translation(0.0f, 0.0f, 5.0f, 0.5f); // scaled normals, renormalised
         device->SetTransform(D3DTS_WORLD, &world);
         const D3DLIGHT8 light = PointLight(100.0f);
         device->SetLight(0, &light);
         device->LightEnable(0, TRUE);
         device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_SPECULAR);
     }},
    {"FlatShadingModulatedWithoutLighting",
     [](IDirect3DDevice8* device) {
         device->SetRenderState(D3DRS_LIGHTING, FALSE);
         device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
         device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
         device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
         device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_SPECULAR);
     }},
    {"DepthTestOfOverlappingDraws",
     [](IDirect3DDevice8* device) {
         device->SetRenderState(D3DRS_LIGHTING, FALSE);
         device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
         device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
     },
     0.0f, true},
};

class DevicesAgree : public GraphicsFixture, public ::testing::WithParamInterface<Scene> {
protected:
    D3DDEVTYPE DeviceType() const override { return D3DDEVTYPE_HAL; } // both types can be had

    // The scene drawn on a 96x72 window by a new device of the type.
    HeadlessHost::Frame Draw(D3DDEVTYPE type) {
        Host().SetClientSize(m_window, 96, 72);
        D3DPRESENT_PARAMETERS parameters = WindowedParameters(m_window);
        IDirect3DDevice8* device = nullptr;
        const DWORD processing = type == D3DDEVTYPE_HAL ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                        : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        EXPECT_EQ(m_direct3D->CreateDevice(0, type, m_window, processing, &parameters, &device), D3D_OK);
        if (device == nullptr) {
            return {};
        }
        const std::vector<FullVertex> vertices = Grid(12);
        const UINT length = static_cast<UINT>(vertices.size() * sizeof(FullVertex));
        IDirect3DVertexBuffer8* buffer = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(length, 0, FullFvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
        BYTE* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), length);
        buffer->Unlock();
        device->SetStreamSource(0, buffer, sizeof(FullVertex));
        device->SetVertexShader(FullFvf);
        const D3DMATRIX world = Translation(0.0f, 0.0f, 6.0f, 1.0f);
        const D3DMATRIX projection = Perspective();
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        GetParam().Setup(device);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Clear, GetParam().ClearZ, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size() / 3)),
                  D3D_OK);
        if (GetParam().DrawNearerAgain) {
            // With the depth cleared to 0 and the test GREATER, the first draw stays where they overlap.
            const D3DMATRIX nearer = Translation(0.3f, 0.2f, 5.5f, 1.0f);
            device->SetTransform(D3DTS_WORLD, &nearer);
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size() / 3));
        }
        device->EndScene();
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        buffer->Release();
        device->Release();
        return Frame() != nullptr ? *Frame() : HeadlessHost::Frame{};
    }
};

TEST_P(DevicesAgree, OnTheScene) {
    const HeadlessHost::Frame software = Draw(D3DDEVTYPE_REF);
    const HeadlessHost::Frame hardware = Draw(D3DDEVTYPE_HAL);
    EXPECT_TRUE(FramesAgree(software, hardware, Clear));
}

INSTANTIATE_TEST_SUITE_P(Scenes, DevicesAgree, ::testing::ValuesIn(Scenes),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace felvaro::test
