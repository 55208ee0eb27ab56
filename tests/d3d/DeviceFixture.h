// The headless host with a 16x16 window and the Direct3D object (GraphicsFixture), and a device of the
// fixture's type (the software or the OpenGL device) on that window (DeviceFixture), with helpers to fill
// buffers, draw and read the presented pixels.
#pragma once

#include "d3d/Direct3DDeviceChoice.h"
#include "d3d/d3d8.h"
#include "support/HeadlessFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace felvaro::test {

// The parameters the 3D view passes: size 0 (the window's), the desktop format, a D16 depth buffer.
inline D3DPRESENT_PARAMETERS WindowedParameters(HWND window, BOOL depth = TRUE) {
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = depth;
    parameters.AutoDepthStencilFormat = depth ? D3DFMT_D16 : D3DFMT_UNKNOWN;
    return parameters;
}

struct ColoredVertex {
    float X, Y, Z;
    D3DCOLOR Color;
};
inline constexpr DWORD ColoredFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct LitVertex {
    float X, Y, Z;
    float NX, NY, NZ;
};
inline constexpr DWORD LitFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

// A vertex with a normal and both colours.
struct FullVertex {
    float X, Y, Z;
    float NX, NY, NZ;
    D3DCOLOR Diffuse;
    D3DCOLOR Specular;
};
inline constexpr DWORD FullFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// Copies the data into the whole of a vertex or index buffer.
template <typename Buffer, typename Element>
bool FillWhole(Buffer* buffer, const std::vector<Element>& data) {
    BYTE* bytes = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &bytes, 0), D3D_OK);
    if (bytes == nullptr) {
        return false;
    }
    std::memcpy(bytes, data.data(), data.size() * sizeof(Element));
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    return true;
}

// A managed vertex buffer of the format holding the vertices; null when it cannot be made.
template <typename Vertex>
IDirect3DVertexBuffer8* MakeVertexBuffer(IDirect3DDevice8* device, const std::vector<Vertex>& vertices,
                                         DWORD fvf) {
    const UINT length = static_cast<UINT>(vertices.size() * sizeof(Vertex));
    IDirect3DVertexBuffer8* buffer = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(length, 0, fvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
    if (buffer != nullptr) {
        FillWhole(buffer, vertices);
    }
    return buffer;
}

// A managed buffer of 16-bit indices holding the indices; null when it cannot be made.
inline IDirect3DIndexBuffer8* MakeIndexBuffer(IDirect3DDevice8* device, const std::vector<WORD>& indices) {
    const UINT length = static_cast<UINT>(indices.size() * sizeof(WORD));
    IDirect3DIndexBuffer8* buffer = nullptr;
    EXPECT_EQ(device->CreateIndexBuffer(length, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer), D3D_OK);
    if (buffer != nullptr && !FillWhole(buffer, indices)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

// The device type a fixture's devices are made of: the software device, or the OpenGL device taken on
// any driver (Mesa's software rasteriser here), as the hardware device choice asks.
inline const char* DeviceTypeName(D3DDEVTYPE type) {
    return type == D3DDEVTYPE_HAL ? "OpenGL" : "Software";
}

// A left-handed perspective projection from 1 to 20 units in front of the eye, 1.2 wide and 1.6 high at
// a distance of 1 (for the 96x72 agreement window).
inline D3DMATRIX Perspective() {
    const float n = 1.0f, f = 20.0f;
    D3DMATRIX m{};
    m._11 = 1.2f;
    m._22 = 1.6f;
    m._33 = f / (f - n);
    m._34 = 1.0f;
    m._43 = -n * f / (f - n);
    return m;
}

// The vertex processing a device of type is made with: in hardware for the OpenGL device.
inline DWORD VertexProcessingOf(D3DDEVTYPE type) {
    return type == D3DDEVTYPE_HAL ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

class GraphicsFixture : public HeadlessFixture {
protected:
    static constexpr int WindowSize = 16;

    virtual D3DDEVTYPE DeviceType() const { return D3DDEVTYPE_REF; }

    void SetUp() override {
        HeadlessFixture::SetUp();
        if (DeviceType() == D3DDEVTYPE_HAL) {
            Direct3DSetDeviceChoice(DeviceChoice::Hardware);
        }
        m_window = m_testWindow.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, WindowSize, WindowSize);
        ASSERT_NE(m_window, nullptr);
        m_direct3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_direct3D, nullptr);
    }

    void TearDown() override {
        if (m_direct3D != nullptr) {
            m_direct3D->Release();
        }
        Direct3DResetDeviceChoice();
        HeadlessFixture::TearDown();
    }

    void SetScreenCount(UINT count) {
        Host().SetScreens(std::vector<DISPLAYMODEINFO>(count, DISPLAYMODEINFO{1920, 1080, 60, 32}));
    }
    const HeadlessHost::Frame* Frame() { return Host().PresentedFrame(m_window); }
    // A pixel of the last frame presented into the window; 0 when there is none or (x, y) is outside it.
    DWORD Pixel(int x, int y) {
        const HeadlessHost::Frame* frame = Frame();
        if (frame == nullptr || x < 0 || y < 0 || UINT(x) >= frame->widthPx || UINT(y) >= frame->heightPx) {
            return 0;
        }
        return frame->pixels[static_cast<size_t>(y) * frame->widthPx + x];
    }

    TestWindow m_testWindow;
    HWND m_window = nullptr;
    IDirect3D8* m_direct3D = nullptr;
};

// Draws scenes on a 96x72 window by a new device of either type.
class AgreementFixture : public GraphicsFixture {
protected:
    D3DDEVTYPE DeviceType() const override { return D3DDEVTYPE_HAL; } // both types can be had

    IDirect3DDevice8* CreateDevice(D3DDEVTYPE type) {
        Host().SetClientSize(m_window, 96, 72);
        D3DPRESENT_PARAMETERS parameters = WindowedParameters(m_window);
        IDirect3DDevice8* device = nullptr;
        EXPECT_EQ(m_direct3D->CreateDevice(0, type, m_window, VertexProcessingOf(type), &parameters, &device),
                  D3D_OK);
        return device;
    }

    // Presents the frame and releases the device; the frame the window shows then.
    HeadlessHost::Frame PresentAndRelease(IDirect3DDevice8* device) {
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        device->Release();
        return Frame() != nullptr ? *Frame() : HeadlessHost::Frame{};
    }
};

class DeviceFixture : public GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        m_parameters = WindowedParameters(m_window);
        ASSERT_EQ(m_direct3D->CreateDevice(0, DeviceType(), m_window, VertexProcessingOf(DeviceType()),
                                           &m_parameters, &m_device),
                  D3D_OK);
    }

    void TearDown() override {
        for (IDirect3DVertexBuffer8* buffer : m_vertexBuffers) {
            buffer->Release();
        }
        for (IDirect3DIndexBuffer8* buffer : m_indexBuffers) {
            buffer->Release();
        }
        if (m_device != nullptr) {
            m_device->Release();
        }
        GraphicsFixture::TearDown();
    }

    // A managed vertex buffer holding the given vertices, bound as stream 0 with their format.
    template <typename Vertex>
    IDirect3DVertexBuffer8* BindVertices(const std::vector<Vertex>& vertices, DWORD fvf) {
        IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(m_device, vertices, fvf);
        EXPECT_EQ(m_device->SetStreamSource(0, buffer, sizeof(Vertex)), D3D_OK);
        EXPECT_EQ(m_device->SetVertexShader(fvf), D3D_OK);
        m_vertexBuffers.push_back(buffer);
        return buffer;
    }

    // A managed buffer of 16-bit indices, bound with the base vertex index; null when it cannot be made.
    IDirect3DIndexBuffer8* BindIndices(const std::vector<WORD>& indices, UINT baseVertexIndex) {
        IDirect3DIndexBuffer8* buffer = MakeIndexBuffer(m_device, indices);
        if (buffer == nullptr) {
            return nullptr;
        }
        m_indexBuffers.push_back(buffer);
        EXPECT_EQ(m_device->SetIndices(buffer, baseVertexIndex), D3D_OK);
        return buffer;
    }

    // Identity transforms map x, y in [-1, 1] across the window (y up) and z straight to depth. Lighting
    // is turned off, so vertex colours are drawn as they are.
    void UseScreenSpaceColors() {
        ASSERT_EQ(m_device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        ASSERT_EQ(m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
    }

    HRESULT ClearAll(D3DCOLOR color, float z = 1.0f) {
        return m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, z, 0);
    }

    // One scene with one triangle-list draw of the bound stream.
    HRESULT DrawList(UINT startVertex, UINT triangles) {
        EXPECT_EQ(m_device->BeginScene(), D3D_OK);
        const HRESULT result = m_device->DrawPrimitive(D3DPT_TRIANGLELIST, startVertex, triangles);
        EXPECT_EQ(m_device->EndScene(), D3D_OK);
        return result;
    }

    HRESULT Present() { return m_device->Present(nullptr, nullptr, nullptr, nullptr); }

    IDirect3DDevice8* m_device = nullptr;
    D3DPRESENT_PARAMETERS m_parameters{};
    std::vector<IDirect3DVertexBuffer8*> m_vertexBuffers;
    std::vector<IDirect3DIndexBuffer8*> m_indexBuffers;
};

// A device fixture run once on each device type.
class EachDeviceFixture : public DeviceFixture, public ::testing::WithParamInterface<D3DDEVTYPE> {
protected:
    D3DDEVTYPE DeviceType() const override { return GetParam(); }
};

} // namespace felvaro::test
