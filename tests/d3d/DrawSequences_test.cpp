// A change of settings between two draws of one frame reaches the second draw: each sequence of changes
// and draws is drawn by the software device and by the OpenGL device, which keeps the state of its last
// draw and sends the driver only what changed, and the frames compared.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"
#include "support/FrameAgreement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

constexpr D3DCOLOR Background = 0xFF203040u;
constexpr int WidthPx = 96;
constexpr int HeightPx = 72;

constexpr int TileCells = 4;
constexpr UINT TileTriangles = TileCells * TileCells * 2;
constexpr UINT TileVertices = TileTriangles * 3;

// A square tile of 2x2 units facing the camera as a clockwise triangle list, its normals tilted across
// it and its colours varying, so that lighting, shading and the stage show in every pixel.
std::vector<FullVertex> Tile() {
    std::vector<FullVertex> vertices;
    const auto vertex = [](int i, int j) {
        const float u = static_cast<float>(i) / TileCells * 2.0f - 1.0f;
        const float v = static_cast<float>(j) / TileCells * 2.0f - 1.0f;
        const D3DCOLOR diffuse = 0xFF000000u | (static_cast<DWORD>(i * 255 / TileCells) << 16) |
                                 (static_cast<DWORD>(j * 255 / TileCells) << 8) | 0x80u;
        return FullVertex{u, v, 0.0f, u * 0.6f, v * 0.5f, -1.0f, diffuse, 0xFF406080u};
    };
    for (int j = 0; j < TileCells; ++j) {
        for (int i = 0; i < TileCells; ++i) {
            for (const auto& [di, dj] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{0, 0},
                                         std::pair{1, 1}, std::pair{1, 0}}) {
                vertices.push_back(vertex(i + di, j + dj));
            }
        }
    }
    return vertices;
}

// The tile with only positions, shrunk to 0.8 of its size, and its diffuse colours inverted.
std::vector<ColoredVertex> ColoredTile() {
    std::vector<ColoredVertex> vertices;
    for (const FullVertex& vertex : Tile()) {
        vertices.push_back({vertex.X * 0.8f, vertex.Y * 0.8f, vertex.Z, vertex.Diffuse ^ 0x00FFFFFFu});
    }
    return vertices;
}

D3DMATRIX Perspective(float scale) {
    const float n = 1.0f, f = 20.0f;
    D3DMATRIX m{};
    m._11 = 1.2f * scale;
    m._22 = 1.6f * scale;
    m._33 = f / (f - n);
    m._34 = 1.0f;
    m._43 = -n * f / (f - n);
    return m;
}

D3DMATRIX Translation(float x, float y, float z) {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

D3DMATERIAL8 Material(float red) {
    D3DMATERIAL8 material{};
    material.Diffuse = {red, 0.7f, 0.9f, 1.0f};
    material.Ambient = {0.3f, 0.4f, 0.5f, 1.0f};
    return material;
}

D3DLIGHT8 PointLight(D3DCOLORVALUE diffuse) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = diffuse;
    light.Position = {1.0f, 2.0f, 2.0f};
    light.Range = 50.0f;
    light.Attenuation0 = 1.0f;
    return light;
}

// What a sequence draws with: the device in a scene, the lit tile bound, lighting on, a point light.
struct Scenery {
    IDirect3DDevice8* Device;
    IDirect3DVertexBuffer8* LitTile;     // FullFvf
    IDirect3DVertexBuffer8* ColoredTile; // ColoredFvf
    IDirect3DIndexBuffer8* AllIndices;   // 0 .. TileVertices - 1
    IDirect3DIndexBuffer8* UpperIndices; // TileVertices / 2 .. TileVertices - 1: the upper half

    void MoveTo(float x, float y, float z = 6.0f) const {
        const D3DMATRIX world = Translation(x, y, z);
        Device->SetTransform(D3DTS_WORLD, &world);
    }
    void Draw() const { Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, TileTriangles); }
    void DrawAt(float x, float y, float z = 6.0f) const {
        MoveTo(x, y, z);
        Draw();
    }
    void BindLit() const {
        Device->SetStreamSource(0, LitTile, sizeof(FullVertex));
        Device->SetVertexShader(FullFvf);
    }
};

struct Sequence {
    const char* Name;
    std::function<void(const Scenery&)> Run;
};

const Sequence Sequences[] = {
    {"WorldAloneChanges",
     [](const Scenery& s) {
         s.DrawAt(-2.5f, 0.0f);
         s.DrawAt(2.5f, 1.0f);
     }},
    {"ViewChangesAndWithItTheLightsInCameraSpace",
     [](const Scenery& s) {
         s.DrawAt(-2.5f, 0.0f);
         const D3DMATRIX view = Translation(1.0f, -0.5f, 1.0f);
         s.Device->SetTransform(D3DTS_VIEW, &view);
         s.DrawAt(1.5f, 0.0f);
     }},
    {"ProjectionChanges",
     [](const Scenery& s) {
         s.DrawAt(0.0f, 0.0f);
         const D3DMATRIX projection = Perspective(0.6f); // the same tile drawn smaller over itself
         s.Device->SetTransform(D3DTS_PROJECTION, &projection);
         s.Draw();
     }},
    {"ViewportShrinks",
     [](const Scenery& s) {
         s.DrawAt(-2.5f, 0.0f);
         const D3DVIEWPORT8 viewport{40, 10, 48, 50, 0.0f, 1.0f};
         s.Device->SetViewport(&viewport);
         s.DrawAt(0.5f, 0.5f);
     }},
    {"MaterialChanges",
     [](const Scenery& s) {
         s.DrawAt(-2.5f, 0.0f);
         const D3DMATERIAL8 material = Material(0.1f);
         s.Device->SetMaterial(&material);
         s.DrawAt(2.5f, 0.0f);
     }},
    {"LightChangesThenGoesOff",
     [](const Scenery& s) {
         s.DrawAt(-3.0f, 0.0f);
         const D3DLIGHT8 light = PointLight({0.2f, 1.0f, 0.3f, 1.0f});
         s.Device->SetLight(0, &light);
         s.DrawAt(0.0f, 0.0f);
         s.Device->LightEnable(0, FALSE);
         s.DrawAt(3.0f, 0.0f);
     }},
    // The lit program must not keep the matrices it had before the unlit draw moved the world.
    {"LightingOffAndOnAgainAfterTheWorldMoved",
     [](const Scenery& s) {
         s.DrawAt(-2.5f, 0.0f);
         s.Device->SetRenderState(D3DRS_LIGHTING, FALSE);
         s.DrawAt(0.0f, 1.5f);
         s.Device->SetRenderState(D3DRS_LIGHTING, TRUE);
         s.MoveTo(2.5f, -1.0f);
         s.Device->SetRenderState(D3DRS_LIGHTING, FALSE);
         s.Device->SetRenderState(D3DRS_LIGHTING, TRUE);
         s.Draw();
     }},
    {"CullModeChanges",
     [](const Scenery& s) {
         s.DrawAt(-2.5f, 0.0f);
         s.Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW); // culls the tile's clockwise triangles
         s.DrawAt(0.0f, 0.0f);
         s.Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
         s.DrawAt(2.5f, 0.0f);
     }},
    // The wireframe's second pass, which puts back the lines' last pixels, leaves the next draw in wireframe.
    {"WireframeDrawnTwice",
     [](const Scenery& s) {
         s.Device->LightEnable(0, FALSE); // the ambient light alone: every line of one colour
         s.Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
         s.DrawAt(-2.5f, 0.0f);
         s.DrawAt(2.5f, 0.0f);
     }},
    // Without depth writes the farther tile drawn next covers the nearer one where they overlap.
    {"DepthWritesOffThenOn",
     [](const Scenery& s) {
         s.Device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         s.DrawAt(-1.5f, 0.0f, 5.0f);
         s.DrawAt(-1.0f, 0.3f, 6.0f);
         s.Device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
         s.DrawAt(1.5f, 0.0f, 5.0f);
         s.DrawAt(2.0f, 0.3f, 6.0f);
     }},
    // A clear sets its own scissor rectangle and depth mask; the draws after it keep their own.
    {"ClearBetweenDraws",
     [](const Scenery& s) {
         s.Device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         s.DrawAt(-2.5f, 0.0f);
         const D3DRECT corner{0, 0, 20, 16};
         s.Device->Clear(1, &corner, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080u, 1.0f, 0);
         s.DrawAt(1.5f, 0.0f, 5.0f);
         s.DrawAt(2.0f, 0.3f, 6.0f);
     }},
    {"StageCombinesOtherColours",
     [](const Scenery& s) {
         s.DrawAt(-2.5f, 0.0f);
         s.Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
         s.Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_SPECULAR);
         s.DrawAt(0.0f, 0.0f);
         s.Device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
         s.DrawAt(2.5f, 0.0f);
     }},
    {"VertexFormatAndStreamChange",
     [](const Scenery& s) {
         s.DrawAt(-2.5f, 0.0f);
         s.Device->SetStreamSource(0, s.ColoredTile, sizeof(ColoredVertex));
         s.Device->SetVertexShader(ColoredFvf);
         s.DrawAt(0.0f, 0.0f);
         s.BindLit();
         s.DrawAt(2.5f, 0.0f);
     }},
    {"IndicesAndBaseVertexChange",
     [](const Scenery& s) {
         s.MoveTo(-2.5f, 0.0f);
         s.Device->SetIndices(s.AllIndices, 0);
         s.Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, TileVertices, 0, TileTriangles);
         s.MoveTo(0.0f, 0.0f);
         s.Device->SetIndices(s.UpperIndices, 0);
         s.Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, TileVertices, 0, TileTriangles / 2);
         s.MoveTo(2.5f, 0.0f);
         s.Device->SetIndices(s.AllIndices, TileVertices / 4); // a band across the middle
         s.Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, TileVertices / 2, 0, TileTriangles / 2);
     }},
    // The bound buffers' bytes change with no call that binds them again.
    {"BoundBuffersRefilled",
     [](const Scenery& s) {
         s.MoveTo(-2.5f, 0.0f);
         s.Device->SetIndices(s.UpperIndices, 0);
         s.Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, TileVertices, 0, TileTriangles / 2);
         BYTE* bytes = nullptr;
         s.LitTile->Lock(0, 0, &bytes, 0);
         for (UINT index = 0; index < TileVertices; ++index) {
             reinterpret_cast<FullVertex*>(bytes)[index].Diffuse = 0xFF20E040u;
         }
         s.LitTile->Unlock();
         s.UpperIndices->Lock(0, 0, &bytes, 0);
         for (UINT index = 0; index < TileVertices / 2; ++index) {
             reinterpret_cast<WORD*>(bytes)[index] = static_cast<WORD>(index); // now the lower half
         }
         s.UpperIndices->Unlock();
         s.MoveTo(2.5f, 0.0f);
         s.Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, TileVertices, 0, TileTriangles / 2);
     }},
};

class SequenceFixture : public GraphicsFixture {
protected:
    D3DDEVTYPE DeviceType() const override { return D3DDEVTYPE_HAL; } // both types can be had

    // A device on the window (the fixture's when null), the window given the frames' size.
    IDirect3DDevice8* CreateDevice(D3DDEVTYPE type, HWND window = nullptr) {
        window = window != nullptr ? window : m_window;
        Host().SetClientSize(window, WidthPx, HeightPx);
        m_parameters = WindowedParameters(window);
        IDirect3DDevice8* device = nullptr;
        EXPECT_EQ(m_direct3D->CreateDevice(0, type, window, VertexProcessingOf(type), &m_parameters, &device),
                  D3D_OK);
        return device;
    }

    // One frame of the sequence, from the scene's state, with buffers made for it.
    HeadlessHost::Frame DrawFrame(IDirect3DDevice8* device, const Sequence& sequence) {
        std::vector<WORD> indices(TileVertices);
        for (UINT index = 0; index < TileVertices; ++index) {
            indices[index] = static_cast<WORD>(index);
        }
        const Scenery scenery{
            device, MakeVertexBuffer(device, Tile(), FullFvf),
            MakeVertexBuffer(device, ColoredTile(), ColoredFvf), MakeIndexBuffer(device, indices),
            MakeIndexBuffer(device, std::vector<WORD>(indices.begin() + TileVertices / 2, indices.end()))};
        SetUpScene(scenery);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
        device->BeginScene();
        sequence.Run(scenery);
        device->EndScene();
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        scenery.LitTile->Release();
        scenery.ColoredTile->Release();
        scenery.AllIndices->Release();
        scenery.UpperIndices->Release();
        return Frame() != nullptr ? *Frame() : HeadlessHost::Frame{};
    }

    // The sequence drawn in one frame by a new device of the type.
    HeadlessHost::Frame DrawOnNewDevice(D3DDEVTYPE type, const Sequence& sequence) {
        IDirect3DDevice8* device = CreateDevice(type);
        if (device == nullptr) {
            return {};
        }
        const HeadlessHost::Frame frame = DrawFrame(device, sequence);
        device->Release();
        return frame;
    }

    static void SetUpScene(const Scenery& scenery) {
        IDirect3DDevice8* device = scenery.Device;
        scenery.BindLit();
        const D3DMATRIX projection = Perspective(1.0f);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        const D3DMATERIAL8 material = Material(0.8f);
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_AMBIENT, 0xFF202020u);
        device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
        const D3DLIGHT8 light = PointLight({1.0f, 0.9f, 0.8f, 1.0f});
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    }

    D3DPRESENT_PARAMETERS m_parameters{};
};

class DrawSequences : public SequenceFixture, public ::testing::WithParamInterface<Sequence> {};

TEST_P(DrawSequences, DrawEachChangeAlikeOnBothDevices) {
    const HeadlessHost::Frame software = DrawOnNewDevice(D3DDEVTYPE_REF, GetParam());
    const HeadlessHost::Frame hardware = DrawOnNewDevice(D3DDEVTYPE_HAL, GetParam());
    EXPECT_TRUE(FramesAgree(software, hardware, Background));
}

INSTANTIATE_TEST_SUITE_P(Changes, DrawSequences, ::testing::ValuesIn(Sequences),
                         [](const auto& info) { return std::string(info.param.Name); });

using OpenGLContexts = SequenceFixture;

// After a Reset, on the same context or on a new one once the old was lost, the OpenGL device holds
// nothing of what it sent before: the same frame, drawn again from the start, is the same picture.
TEST_F(OpenGLContexts, FrameAfterAResetIsTheFrameBefore) {
    const Sequence& twoPrograms = Sequences[6];
    ASSERT_STREQ(twoPrograms.Name, "LightingOffAndOnAgainAfterTheWorldMoved");
    for (const bool loseContext : {false, true}) {
        SCOPED_TRACE(loseContext ? "the context was lost" : "the context was kept");
        IDirect3DDevice8* device = CreateDevice(D3DDEVTYPE_HAL);
        ASSERT_NE(device, nullptr);
        const HeadlessHost::Frame before = DrawFrame(device, twoPrograms);
        ASSERT_TRUE(std::any_of(before.pixels.begin(), before.pixels.end(),
                                [](DWORD pixel) { return (pixel & 0xFFFFFF) != (Background & 0xFFFFFF); }));
        if (loseContext) {
            Host().LoseOpenGLContexts();
            EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
        }
        ASSERT_EQ(device->Reset(&m_parameters), D3D_OK);
        const HeadlessHost::Frame after = DrawFrame(device, twoPrograms);
        EXPECT_TRUE(after.pixels == before.pixels);
        device->Release();
    }
}

// Each device makes its own context current again after another device drew with its own.
TEST_F(OpenGLContexts, DevicesTakingTurnsDrawEachIntoTheirOwnWindow) {
    const Sequence& worldAlone = Sequences[0];
    ASSERT_STREQ(worldAlone.Name, "WorldAloneChanges");
    const HeadlessHost::Frame software = DrawOnNewDevice(D3DDEVTYPE_REF, worldAlone);
    TestWindow otherTestWindow;
    const HWND otherWindow = otherTestWindow.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    IDirect3DDevice8* other = CreateDevice(D3DDEVTYPE_HAL, otherWindow);
    ASSERT_NE(other, nullptr);
    constexpr D3DCOLOR Green = 0xFF00FF00u;
    const Sequence byTurns{"WorldAloneChangesWhileTheOtherDeviceClears", [&](const Scenery& s) {
                               s.DrawAt(-2.5f, 0.0f);
                               other->Clear(0, nullptr, D3DCLEAR_TARGET, Green, 1.0f, 0);
                               s.DrawAt(2.5f, 1.0f);
                           }};
    IDirect3DDevice8* device = CreateDevice(D3DDEVTYPE_HAL);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(FramesAgree(software, DrawFrame(device, byTurns), Background));
    ASSERT_EQ(other->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const HeadlessHost::Frame* otherFrame = Host().PresentedFrame(otherWindow);
    ASSERT_NE(otherFrame, nullptr);
    EXPECT_TRUE(std::all_of(otherFrame->pixels.begin(), otherFrame->pixels.end(),
                            [&](DWORD pixel) { return (pixel & 0xFFFFFF) == (Green & 0xFFFFFF); }));
    device->Release();
    other->Release();
}

} // namespace
} // namespace felvaro::test
