// What the cases of the devices' benchmark share: a headless window whose presented frames go into one
// memory surface, a device on it, the scenes' meshes and state, one frame as the 3D view draws it, and
// how a case is registered.
#pragma once

#include "d3d/d3d8.h"
#include "win32/headless/HeadlessHost.h"
#include "win32/windows.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace bench {

// How the memory-surface host takes a frame: copied in at Present, or drawn in place in the surface it
// lends the window (as the Qt host lends a view's backing store while the view paints).
enum class SurfaceUse { Copied, Lent };

// The headless host, except that a presented frame is copied once into one memory surface, which is all
// presenting costs a window system that hands the frame on: one copy for a frame without padding between
// rows (the software device's), else row by row. A host that lends the surface takes a frame drawn there
// as it is, without a copy.
class MemorySurfaceHost : public HeadlessHost {
public:
    explicit MemorySurfaceHost(SurfaceUse use) : m_use(use) {}
    BOOL PresentFrame(HWND, const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) override;
    BOOL LendWindowPixels(HWND hWnd, WINDOWPIXELS* pixels) override;

private:
    const SurfaceUse m_use;
    std::vector<DWORD> m_surface;
};

// A window of the given client size on the memory-surface host, installed for the life of the object.
class BenchWindow {
public:
    BenchWindow(int widthPx, int heightPx, SurfaceUse use = SurfaceUse::Copied);
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;
    HWND Window() const { return m_window; }

private:
    MemorySurfaceHost m_host;
    HWND m_window = nullptr;
};

// A window of the given client size with a device on it, as the 3D view opens one: the software device,
// or the OpenGL device (forced, so also on a software driver). The headless host reads an OpenGL frame
// back at every Present, so its figures include one wait for the driver a frame.
class DeviceOnWindow {
public:
    DeviceOnWindow(int widthPx, int heightPx, D3DDEVTYPE type = D3DDEVTYPE_REF,
                   SurfaceUse use = SurfaceUse::Copied);
    ~DeviceOnWindow();
    IDirect3DDevice8* Device() const { return m_device; }

private:
    BenchWindow m_window;
    IDirect3D8* m_direct3D = nullptr;
    IDirect3DDevice8* m_device = nullptr;
};

struct LitVertex {
    float X, Y, Z;
    float NX, NY, NZ;
};
inline constexpr DWORD LitFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

D3DMATRIX PerspectiveFovLH(float fovY, float aspect, float zn, float zf);

inline constexpr D3DMATRIX Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The cube scene's view: from (-10.392305, 12, -18) towards the origin.
inline constexpr D3DMATRIX CubeView = {0.8660254f, 0.25f,      0.4330127f, 0, 0, 0.8660254f, -0.5f, 0,
                                       -0.5f,      0.4330127f, 0.75f,      0, 0, 0,          24.0f, 1};
inline constexpr D3DVECTOR CubeEye = {-10.392305f, 12.0f, -18.0f};

// The scene's cube: 8 vertices 3 units from the centre along each axis, 12 clockwise triangles.
std::vector<LitVertex> CubeVertices();
std::vector<WORD> CubeIndices();

// A unit sphere of about the given number of triangles: stacks x slices quads (two triangles each, the
// poles' rows included), clockwise seen from outside.
void MakeSphere(double triangles, std::vector<LitVertex>* vertices, std::vector<DWORD>* indices);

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

// The scene's cube in managed buffers of the device: FALSE when there is no device or a buffer cannot be
// made and filled.
bool FillCube(IDirect3DDevice8* device, IDirect3DVertexBuffer8** vertexBuffer,
              IDirect3DIndexBuffer8** indexBuffer);

// The scene's device state: transforms, ambient 0.8, a white point light at the eye, the blue-grey
// material, the lit diffuse colour passed through stage 0. Target is a device or anything with its
// setters (the raw OpenGL cases fill a record of settings with it).
template <typename Target>
void SetUpScene(Target* device, const D3DMATRIX& view, const D3DVECTOR& eye, float aspect) {
    const D3DMATRIX projection = PerspectiveFovLH(0.78539819f, aspect, 1.0f, 300.0f);
    device->SetTransform(D3DTS_WORLD, &Identity);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFCCCCCC);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1, 1, 1, 0};
    light.Position = eye;
    light.Range = 300.0f;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {0.6f, 0.6f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
}

// One frame as the 3D view draws it: clear colour and depth, one indexed triangle list of lit vertices
// (or of vertices of another format) in a scene, present.
void DrawFrame(IDirect3DDevice8* device, IDirect3DVertexBuffer8* vertexBuffer,
               IDirect3DIndexBuffer8* indexBuffer, UINT vertexCount, UINT triangleCount,
               UINT stride = sizeof(LitVertex), DWORD fvf = LitFvf);

// The world matrices of the draw-call cases: count cubes scaled by scale, on a square grid around the
// scene's origin in its x-z plane (the floor, seen at a slant) or its x-y plane (a wall facing the eye's
// side of the scene), one matrix a draw.
enum class GridPlane { XZ, XY };
std::vector<D3DMATRIX> GridOfCubes(int count, float scale = 0.1f, GridPlane plane = GridPlane::XZ);

// The processor time the calling thread has used, in microseconds.
double ThreadCpuMicroseconds();

using CaseFunction = void (*)(benchmark::State&);

// Every case is repeated and reports its median, mean and spread in milliseconds of wall time, beside the
// processor time of the whole program.
benchmark::internal::Benchmark* RegisterCase(const std::string& name, CaseFunction function);

// Cases are named "CubeFrame/640x480" rather than by their arguments, so a filter picks them by size. The
// arguments are the width, the height and the device type.
void RegisterBySize(const std::string& name, CaseFunction function, D3DDEVTYPE type = D3DDEVTYPE_REF);

} // namespace bench
