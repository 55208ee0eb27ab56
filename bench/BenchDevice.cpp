/*
 * Opens a Direct3D 8 device on a headless window and prepares the cube scene that the benchmarks
 * time on it. The constructor's order matters: the host is installed first, the window is made and
 * sized next, and the device is created on it last. The destructor lets go of the device before
 * the window. Frames presented in between end up in the host's memory surface.
 */
#include "BenchDevice.h"

#include <cmath>
#include <cstdlib>

namespace bench {

namespace {

LRESULT CALLBACK BenchWindowProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, message, wParam, lParam);
}

// Left-handed, for row vectors: _34 copies the view depth z into w, and _33 and _43 bring zn to 0
// and zf to 1 after the divide. With zn 1 and zf 300, z = 300 gives (300 * 300 - 300) / 299 = 300,
// and over w = 300 that is 1. zn and zf must differ.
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

} // namespace

BOOL MemorySurfaceHost::PresentFrame(HWND, const DWORD* pixels, UINT widthPx, UINT heightPx,
                                     UINT pitchBytes) {
    m_surface.resize(static_cast<size_t>(widthPx) * heightPx);
    if (pitchBytes == widthPx * sizeof(DWORD)) {
        std::memcpy(m_surface.data(), pixels, m_surface.size() * sizeof(DWORD));
        return TRUE;
    }
    // Source rows lie pitchBytes apart, in bytes, while the surface is packed. At width 3 and
    // pitch 16, row 2 is read from byte 32 and written from element 6, and each row's 4 bytes of
    // padding are skipped.
    for (UINT y = 0; y < heightPx; ++y) {
        std::memcpy(&m_surface[static_cast<size_t>(y) * widthPx],
                    reinterpret_cast<const BYTE*>(pixels) + static_cast<size_t>(y) * pitchBytes,
                    widthPx * sizeof(DWORD));
    }
    return TRUE;
}

DeviceOnWindow::DeviceOnWindow(int widthPx, int heightPx, D3DDEVTYPE type) {
    m_host.Install();
    setenv("FELVARO_DEVICE", type == D3DDEVTYPE_HAL ? "hal" : "ref", 1);
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = BenchWindowProcedure;
    windowClass.lpszClassName = "FelvaroBench";
    RegisterClass(&windowClass);
    m_window = CreateWindowEx(0, "FelvaroBench", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, widthPx, heightPx,
                              nullptr, nullptr, nullptr, nullptr);
    // Must come before CreateDevice: the back buffer's size stays 0 in the parameters, which for a
    // windowed device means the client size.
    m_host.SetClientSize(m_window, widthPx, heightPx);
    m_direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    parameters.hDeviceWindow = m_window;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    m_direct3D->CreateDevice(0, type, m_window,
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
    // m_host is a member, so it is still alive here and goes only after this body.
    DestroyWindow(m_window);
}

benchmark::internal::Benchmark* RegisterCase(const std::string& name, CaseFunction function) {
    return benchmark::RegisterBenchmark(name.c_str(), function)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
}

std::vector<LitVertex> CubeVertices() {
    return {{-3, 3, -3, 0, 1, 0},   {-3, 3, 3, 0, 1, 0},   {3, 3, 3, 0, 1, 0},   {3, 3, -3, 0, 1, 0},
            {-3, -3, -3, 0, -1, 0}, {-3, -3, 3, 0, -1, 0}, {3, -3, 3, 0, -1, 0}, {3, -3, -3, 0, -1, 0}};
}

std::vector<WORD> CubeIndices() {
    return {0, 1, 2, 0, 2, 3, 4, 7, 6, 4, 6, 5, 2, 1, 5, 2, 5, 6,
            0, 3, 7, 0, 7, 4, 3, 2, 6, 3, 6, 7, 1, 0, 4, 1, 4, 5};
}

void SetUpScene(IDirect3DDevice8* device, const D3DMATRIX& view, const D3DVECTOR& eye, float aspect) {
    const D3DMATRIX projection = PerspectiveFovLH(0.78539819f, aspect, 1.0f, 300.0f);
    device->SetTransform(D3DTS_WORLD, &Identity);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // With the material's 0.6, 0.6, 1.0 this gives a base colour of 0.48, 0.48, 0.8, to which the
    // light adds.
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

} // namespace bench
