// What the device benchmarks share: a device on a headless window whose frames are presented into
// memory, the lit vertex format of their meshes, the cube's geometry and the scene's device state.
#pragma once

#include "d3d/d3d8.h"
#include "win32/headless/HeadlessHost.h"
#include "win32/windows.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace bench {

// The headless host, except that a presented frame is copied once into one memory surface, which is all
// presenting costs a window system that hands the frame on: one copy for a frame without padding between
// rows (the software device's), else row by row.
class MemorySurfaceHost : public HeadlessHost {
public:
    BOOL PresentFrame(HWND, const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) override;

private:
    std::vector<DWORD> m_surface;
};

// A window of the given client size with a device on it, as the 3D view opens one: the software device,
// or the OpenGL device (forced, so also on a software driver). The headless host reads an OpenGL frame
// back at every Present, so its figures include one wait for the driver a frame.
class DeviceOnWindow {
public:
    DeviceOnWindow(int widthPx, int heightPx, D3DDEVTYPE type = D3DDEVTYPE_REF);
    ~DeviceOnWindow();
    DeviceOnWindow(const DeviceOnWindow&) = delete;
    DeviceOnWindow& operator=(const DeviceOnWindow&) = delete;
    IDirect3DDevice8* Device() const { return m_device; }

private:
    MemorySurfaceHost m_host;
    HWND m_window = nullptr;
    IDirect3D8* m_direct3D = nullptr;
    IDirect3DDevice8* m_device = nullptr;
};

struct LitVertex {
    float X, Y, Z;
    float NX, NY, NZ;
};

inline constexpr DWORD LitVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL;

inline constexpr D3DMATRIX Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The cube scene's view: from (-10.392305, 12, -18) towards the origin.
inline constexpr D3DMATRIX CubeView = {0.8660254f, 0.25f,      0.4330127f, 0, 0, 0.8660254f, -0.5f, 0,
                                       -0.5f,      0.4330127f, 0.75f,      0, 0, 0,          24.0f, 1};
inline constexpr D3DVECTOR CubeEye = {-10.392305f, 12.0f, -18.0f};

// The scene's cube: 8 vertices of half side 3 and 12 triangles, clockwise seen from outside.
std::vector<LitVertex> CubeVertices();
std::vector<WORD> CubeIndices();

template <typename Element>
bool FillBuffer(IDirect3DDevice8* device, const std::vector<Element>& data, IDirect3DVertexBuffer8** buffer,
                DWORD fvf) {
    const UINT length = static_cast<UINT>(data.size() * sizeof(Element));
    BYTE* bytes = nullptr;
    if (device->CreateVertexBuffer(length, 0, fvf, D3DPOOL_MANAGED, buffer) != D3D_OK ||
        (*buffer)->Lock(0, length, &bytes, 0) != D3D_OK) {
        return false;
    }
    std::memcpy(bytes, data.data(), length);
    return (*buffer)->Unlock() == D3D_OK;
}

template <typename Index>
bool FillIndices(IDirect3DDevice8* device, const std::vector<Index>& data, IDirect3DIndexBuffer8** buffer) {
    const UINT length = static_cast<UINT>(data.size() * sizeof(Index));
    BYTE* bytes = nullptr;
    const D3DFORMAT format = sizeof(Index) == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
    if (device->CreateIndexBuffer(length, 0, format, D3DPOOL_MANAGED, buffer) != D3D_OK ||
        (*buffer)->Lock(0, length, &bytes, 0) != D3D_OK) {
        return false;
    }
    std::memcpy(bytes, data.data(), length);
    return (*buffer)->Unlock() == D3D_OK;
}

using CaseFunction = void (*)(benchmark::State&);

// Every case is repeated and reports its median, mean and spread in milliseconds of wall time, beside the
// processor time of the whole program.
benchmark::internal::Benchmark* RegisterCase(const std::string& name, CaseFunction function);

// The scene's device state: transforms, ambient 0.8, a white point light at the eye, the blue-grey
// material, the lit diffuse colour passed through stage 0.
void SetUpScene(IDirect3DDevice8* device, const D3DMATRIX& view, const D3DVECTOR& eye, float aspect);

} // namespace bench
