/*
 * Gives the benchmarks a window whose frames land in memory, a device on it, meshes to draw, and
 * the timing and registration around them. SurfaceUse picks a frame's way: either the surface is
 * lent out by LendWindowPixels and PresentFrame recognises its own memory, or PresentFrame copies
 * the pixels in. A case builds the device first, then its buffers and scene state, and draws
 * frames in its timed loop.
 */
#include "DeviceBench.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace bench {

namespace {

LRESULT CALLBACK BenchWindowProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, message, wParam, lParam);
}

} // namespace

BOOL MemorySurfaceHost::PresentFrame(HWND, const DWORD* pixels, UINT widthPx, UINT heightPx,
                                     UINT pitchBytes) {
    const size_t pixelCount = static_cast<size_t>(widthPx) * heightPx;
    // A frame counts as drawn in place only with the surface's own address, its present size and
    // rows without padding, which is the layout LendWindowPixels gives out.
    if (pixels == m_surface.data() && pixelCount == m_surface.size() &&
        pitchBytes == widthPx * sizeof(DWORD)) {
        return TRUE; // drawn where the window is shown
    }
    m_surface.resize(pixelCount);
    if (pitchBytes == widthPx * sizeof(DWORD)) {
        std::memcpy(m_surface.data(), pixels, m_surface.size() * sizeof(DWORD));
        return TRUE;
    }
    for (UINT y = 0; y < heightPx; ++y) {
        std::memcpy(&m_surface[static_cast<size_t>(y) * widthPx],
                    reinterpret_cast<const BYTE*>(pixels) + static_cast<size_t>(y) * pitchBytes,
                    widthPx * sizeof(DWORD));
    }
    return TRUE;
}

// The surface at the window's client size, kept from frame to frame (so always the same version).
BOOL MemorySurfaceHost::LendWindowPixels(HWND hWnd, WINDOWPIXELS* pixels) {
    RECT client{};
    if (m_use != SurfaceUse::Lent || !GetClientRect(hWnd, &client)) {
        return FALSE;
    }
    const auto width = static_cast<UINT>(client.right);
    const auto height = static_cast<UINT>(client.bottom);
    // An unchanged size keeps both address and pixels, which the address test in PresentFrame
    // relies on. A changed size can move the memory, and a pointer lent earlier is then no longer
    // valid.
    m_surface.resize(static_cast<size_t>(width) * height);
    *pixels = WINDOWPIXELS{m_surface.data(), width, height, width * static_cast<UINT>(sizeof(DWORD)), 1};
    return TRUE;
}

BenchWindow::BenchWindow(int widthPx, int heightPx, SurfaceUse use) : m_host(use) {
    m_host.Install();
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = BenchWindowProcedure;
    windowClass.lpszClassName = "FelvaroBench";
    RegisterClass(&windowClass);
    m_window = CreateWindowEx(0, "FelvaroBench", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, widthPx, heightPx,
                              nullptr, nullptr, nullptr, nullptr);
    m_host.SetClientSize(m_window, widthPx, heightPx);
}

BenchWindow::~BenchWindow() {
    DestroyWindow(m_window);
}

// m_window is built before this body and destroyed after the destructor's, so the window and its
// host outlive the device.
DeviceOnWindow::DeviceOnWindow(int widthPx, int heightPx, D3DDEVTYPE type, SurfaceUse use)
    : m_window(widthPx, heightPx, use) {
    setenv("FELVARO_DEVICE", type == D3DDEVTYPE_HAL ? "hal" : "ref", 1);
    m_direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    parameters.hDeviceWindow = m_window.Window();
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    m_direct3D->CreateDevice(0, type, m_window.Window(),
                             type == D3DDEVTYPE_HAL ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                    : D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                             &parameters, &m_device);
    unsetenv("FELVARO_DEVICE");
}

DeviceOnWindow::~DeviceOnWindow() {
    if (m_device != nullptr) {
        m_device->Release();
    }
    m_direct3D->Release();
}

D3DMATRIX PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    D3DMATRIX m{};
    m._11 = yScale / aspect;
    m._22 = yScale;
    m._33 = zf / (zf - zn);
    m._34 = 1.0f;
    m._43 = -zn * zf / (zf - zn);
    return m;
}

std::vector<LitVertex> CubeVertices() {
    return {{-3, 3, -3, 0, 1, 0},   {-3, 3, 3, 0, 1, 0},   {3, 3, 3, 0, 1, 0},   {3, 3, -3, 0, 1, 0},
            {-3, -3, -3, 0, -1, 0}, {-3, -3, 3, 0, -1, 0}, {3, -3, 3, 0, -1, 0}, {3, -3, -3, 0, -1, 0}};
}

std::vector<WORD> CubeIndices() {
    return {0, 1, 2, 0, 2, 3, 4, 7, 6, 4, 6, 5, 2, 1, 5, 2, 5, 6,
            0, 3, 7, 0, 7, 4, 3, 2, 6, 3, 6, 7, 1, 0, 4, 1, 4, 5};
}

// Appends to both vectors but counts indices from 0, so vertices must be empty on entry. The count
// is rounded to a square grid: 1000 triangles give sqrt(500) = 22.4, hence 22 stacks and slices
// and 968 triangles. It must be large enough for at least one stack, since the angles are divided
// by that number.
void MakeSphere(double triangles, std::vector<LitVertex>* vertices, std::vector<DWORD>* indices) {
    const int stacks = static_cast<int>(std::lround(std::sqrt(triangles / 2.0)));
    const int slices = stacks;
    const float pi = 3.14159265358979f;
    for (int stack = 0; stack <= stacks; ++stack) {
        const float polar = pi * static_cast<float>(stack) / static_cast<float>(stacks);
        // Runs to slices inclusive: the last column repeats the first one's positions, so the
        // quads at the seam can use slice + 1 without wrapping round.
        for (int slice = 0; slice <= slices; ++slice) {
            const float azimuth = 2.0f * pi * static_cast<float>(slice) / static_cast<float>(slices);
            const float x = std::sin(polar) * std::cos(azimuth);
            const float y = std::cos(polar);
            const float z = std::sin(polar) * std::sin(azimuth);
            vertices->push_back({x, y, z, x, y, z});
        }
    }
    const DWORD row = static_cast<DWORD>(slices + 1);
    for (int stack = 0; stack < stacks; ++stack) {
        for (int slice = 0; slice < slices; ++slice) {
            // a lies on the upper ring and b straight below it. With 22 slices a row has 23
            // vertices, so stack 1, slice 0 gives a = 23, b = 46 and the triangles 23, 24, 46 and
            // 24, 47, 46.
            const DWORD a = static_cast<DWORD>(stack) * row + static_cast<DWORD>(slice);
            const DWORD b = a + row;
            indices->insert(indices->end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
}

bool FillCube(IDirect3DDevice8* device, IDirect3DVertexBuffer8** vertexBuffer,
              IDirect3DIndexBuffer8** indexBuffer) {
    // Stops at the first failure, so *indexBuffer is left untouched when the vertex buffer fails.
    // The caller releases both buffers.
    return device != nullptr && FillBuffer(device, CubeVertices(), vertexBuffer, LitFvf) &&
           FillIndices(device, CubeIndices(), indexBuffer);
}

void DrawFrame(IDirect3DDevice8* device, IDirect3DVertexBuffer8* vertexBuffer,
               IDirect3DIndexBuffer8* indexBuffer, UINT vertexCount, UINT triangleCount, UINT stride,
               DWORD fvf) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF545454, 1.0f, 0);
    device->BeginScene();
    device->SetStreamSource(0, vertexBuffer, stride);
    device->SetVertexShader(fvf);
    device->SetIndices(indexBuffer, 0);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount, 0, triangleCount);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

std::vector<D3DMATRIX> GridOfCubes(int count, float scale, GridPlane plane) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    // The grid is laid out over 16 units whatever the count. For 10000 cubes side is 100 and
    // spacing 0.16, so index 5712 is column 12, row 57, at x = (12 - 50) * 0.16 = -6.08 and at
    // 1.12 on the plane's other axis. For a count of 0 the loop does not run and the result is
    // empty.
    const float spacing = 16.0f / static_cast<float>(side);
    std::vector<D3DMATRIX> worlds;
    for (int index = 0; index < count; ++index) {
        D3DMATRIX world = Identity;
        world._11 = world._22 = world._33 = scale;
        world._41 = (static_cast<float>(index % side) - 0.5f * static_cast<float>(side)) * spacing;
        const float row = (static_cast<float>(index / side) - 0.5f * static_cast<float>(side)) * spacing;
        (plane == GridPlane::XZ ? world._43 : world._42) = row;
        worlds.push_back(world);
    }
    return worlds;
}

// Meant for differences between two readings on one thread; time asleep and the work of other
// threads are not in it.
double ThreadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

benchmark::internal::Benchmark* RegisterCase(const std::string& name, CaseFunction function) {
    return benchmark::RegisterBenchmark(name.c_str(), function)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
}

void RegisterBySize(const std::string& name, CaseFunction function, D3DDEVTYPE type) {
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        // The case reads these back as state.range(0), range(1) and range(2), so their order must
        // match what function expects.
        RegisterCase(name + "/" + std::to_string(width) + "x" + std::to_string(height), function)
            ->Args({width, height, type});
    }
}

} // namespace bench
