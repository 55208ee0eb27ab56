// A square turned away from the camera, lit by one directional light, drawn with the graphics API on the
// in-memory host and checked in memory: the square's pixels have the colour the lighting formula gives
// for its turn, the pixels around it the clear colour.
//
//   lit_quad [ref|hal]     the software device (the default) or the OpenGL device
//
// The steps are those of any program on the graphics API: register a window class, create the window,
// make the Direct3D object and a device on the window, fill a vertex and an index buffer, set the
// transforms, light and material, draw in WM_PAINT and present. Prints one line a check; ends with
// status 1 when any failed, 2 for an argument it does not know.
#include "d3d/Direct3DDeviceChoice.h"
#include "d3d/d3d8.h"
#include "math3d/Matrix.h"
#include "win32/headless/HeadlessHost.h"
#include "win32/windows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

namespace {

constexpr int WindowWidthPx = 64;
constexpr int WindowHeightPx = 48;
constexpr D3DCOLOR ClearColour = 0xFF000040;
constexpr float TurnRadians = std::numbers::pi_v<float> / 3; // about y, 60 degrees

// The lighting the check expects: the global ambient level times the material's ambient colour, plus the
// light's diffuse colour times the material's diffuse colour times the cosine between the normal and the
// direction towards the light.
constexpr D3DCOLOR AmbientLevel = 0x00202020;
constexpr D3DCOLORVALUE MaterialDiffuse = {0.8f, 0.4f, 0.2f, 1.0f};
constexpr D3DCOLORVALUE MaterialAmbient = {1.0f, 1.0f, 1.0f, 1.0f};

struct Vertex {
    float x, y, z;    // position
    float nx, ny, nz; // normal
};
constexpr DWORD VertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL;

// The unit square in the plane z = 0, facing the camera (normal -z). Front faces wind clockwise as the
// camera sees them.
constexpr Vertex QuadVertices[] = {
    {-1, 1, 0, 0, 0, -1}, {1, 1, 0, 0, 0, -1}, {1, -1, 0, 0, 0, -1}, {-1, -1, 0, 0, 0, -1}};
constexpr WORD QuadIndices[] = {0, 1, 2, 0, 2, 3};

// What WM_PAINT draws with; set up in main before the window is first painted.
struct Scene {
    IDirect3DDevice8* device = nullptr;
    IDirect3DVertexBuffer8* vertices = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    HRESULT lastResult = D3D_OK;
} s_scene;

int s_failures = 0;

void Check(bool passed, const std::string& what) {
    std::printf("%s: %s\n", passed ? "ok" : "FAILED", what.c_str());
    if (!passed) {
        ++s_failures;
    }
}

HRESULT DrawFrame() {
    IDirect3DDevice8* device = s_scene.device;
    HRESULT result = device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ClearColour, 1.0f, 0);
    if (FAILED(result) || FAILED(result = device->BeginScene())) {
        return result;
    }
    device->SetStreamSource(0, s_scene.vertices, sizeof(Vertex));
    device->SetIndices(s_scene.indices, 0);
    device->SetVertexShader(VertexFormat);
    const HRESULT drawn = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
    device->EndScene();
    if (FAILED(drawn)) {
        return drawn;
    }
    return device->Present(nullptr, nullptr, nullptr, nullptr);
}

LRESULT CALLBACK WindowProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        if (s_scene.device != nullptr) {
            s_scene.lastResult = DrawFrame();
        }
        ValidateRect(hWnd, nullptr);
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

HWND CreateQuadWindow() {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.lpszClassName = "LitQuadWindow";
    if (RegisterClass(&windowClass) == 0) {
        return nullptr;
    }
    return CreateWindowEx(0, "LitQuadWindow", "Lit quad", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                          WindowWidthPx, WindowHeightPx, nullptr, nullptr, nullptr, nullptr);
}

// A managed buffer holding bytes, made with the make function (CreateVertexBuffer or CreateIndexBuffer).
template <typename Buffer, typename Make> Buffer* FilledBuffer(const void* bytes, UINT length, Make make) {
    Buffer* buffer = nullptr;
    if (FAILED(make(length, &buffer))) {
        return nullptr;
    }
    BYTE* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, 0))) {
        buffer->Release();
        return nullptr;
    }
    std::memcpy(data, bytes, length);
    buffer->Unlock();
    return buffer;
}

// The camera 3 units in front of the square looking at it, a 60-degree vertical field of view; the
// square turned about y; a white light shining along +z (from the camera); the material above.
bool SetUpScene(IDirect3DDevice8* device) {
    const D3DVECTOR eye = {0, 0, -3};
    const D3DVECTOR at = {0, 0, 0};
    const D3DVECTOR up = {0, 1, 0};
    D3DMATRIX world, view, projection;
    RotationYMatrix(&world, TurnRadians);
    LookAtMatrixLH(&view, &eye, &at, &up);
    PerspectiveFovMatrixLH(&projection, std::numbers::pi_v<float> / 3,
                           static_cast<float>(WindowWidthPx) / WindowHeightPx, 1, 10);

    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 1};
    D3DMATERIAL8 material{};
    material.Diffuse = MaterialDiffuse;
    material.Ambient = MaterialAmbient;

    return SUCCEEDED(device->SetTransform(D3DTS_WORLD, &world)) &&
           SUCCEEDED(device->SetTransform(D3DTS_VIEW, &view)) &&
           SUCCEEDED(device->SetTransform(D3DTS_PROJECTION, &projection)) &&
           SUCCEEDED(device->SetLight(0, &light)) && SUCCEEDED(device->LightEnable(0, TRUE)) &&
           SUCCEEDED(device->SetMaterial(&material)) &&
           SUCCEEDED(device->SetRenderState(D3DRS_AMBIENT, AmbientLevel));
}

// The expected colour of the square, by the formula, from the same constants: the turned normal
// (0, 0, -1) * world is (-sin, 0, -cos), towards the light (0, 0, -1), so the cosine is cos(turn).
DWORD ExpectedQuadColour() {
    const double cosine = std::cos(static_cast<double>(TurnRadians));
    const double ambient = (AmbientLevel & 0xFF) / 255.0;
    auto channel = [&](double diffuse, double materialAmbient) {
        const double value = ambient * materialAmbient + diffuse * cosine;
        return static_cast<DWORD>(std::lround(std::fmin(value, 1.0) * 255));
    };
    return channel(MaterialDiffuse.r, MaterialAmbient.r) << 16 |
           channel(MaterialDiffuse.g, MaterialAmbient.g) << 8 | channel(MaterialDiffuse.b, MaterialAmbient.b);
}

// Each channel within tolerance: both devices round lighting and colour slightly differently.
bool IsNearColour(DWORD actual, DWORD expected, int tolerance) {
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return false;
        }
    }
    return true;
}

std::string Hex(DWORD colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour & 0xFFFFFF));
    return text;
}

void CheckFrame(const HeadlessHost& host, HWND window) {
    const HeadlessHost::Frame* frame = host.PresentedFrame(window);
    Check(frame != nullptr && frame->widthPx == WindowWidthPx && frame->heightPx == WindowHeightPx,
          "a frame of the window's size was presented");
    if (frame == nullptr || frame->widthPx != WindowWidthPx || frame->heightPx != WindowHeightPx) {
        return;
    }
    auto pixel = [frame](int x, int y) { return frame->pixels[static_cast<size_t>(y) * frame->widthPx + x]; };
    const DWORD centre = pixel(WindowWidthPx / 2, WindowHeightPx / 2);
    const DWORD expected = ExpectedQuadColour();
    Check(IsNearColour(centre, expected, 2),
          "the square is lit as the formula says: " + Hex(centre) + ", expected " + Hex(expected));
    // Turned by 60 degrees the square covers about the middle third across, all of the height but a margin.
    const int inside = WindowWidthPx / 2 + WindowWidthPx / 8;
    const int outside = WindowWidthPx / 2 + WindowWidthPx / 3;
    Check(IsNearColour(pixel(inside, WindowHeightPx / 2), expected, 2), "the square reaches past the centre");
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{outside, WindowHeightPx / 2},
                               std::pair{WindowWidthPx - 1, WindowHeightPx - 1}}) {
        Check((pixel(x, y) & 0xFFFFFF) == (ClearColour & 0xFFFFFF),
              "the clear colour around the square at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
}

// Releases the object, if there is one; returns the references left.
template <typename Object> ULONG Release(Object* object) {
    return object != nullptr ? object->Release() : 0;
}

int Run(D3DDEVTYPE deviceType) {
    HeadlessHost host;
    host.Install();
    HWND window = CreateQuadWindow();
    Check(window != nullptr, "the window was created");
    IDirect3D8* direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    Check(direct3D != nullptr, "the Direct3D object was made");
    if (window == nullptr || direct3D == nullptr) {
        return 1;
    }
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    parameters.hDeviceWindow = window;
    const DWORD processing = deviceType == D3DDEVTYPE_HAL ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                          : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    const HRESULT created =
        direct3D->CreateDevice(0, deviceType, window, processing, &parameters, &s_scene.device);
    Check(SUCCEEDED(created), "the device was created");
    if (SUCCEEDED(created)) {
        IDirect3DDevice8* device = s_scene.device;
        s_scene.vertices = FilledBuffer<IDirect3DVertexBuffer8>(
            QuadVertices, sizeof QuadVertices, [device](UINT length, IDirect3DVertexBuffer8** buffer) {
                return device->CreateVertexBuffer(length, 0, VertexFormat, D3DPOOL_MANAGED, buffer);
            });
        s_scene.indices = FilledBuffer<IDirect3DIndexBuffer8>(
            QuadIndices, sizeof QuadIndices, [device](UINT length, IDirect3DIndexBuffer8** buffer) {
                return device->CreateIndexBuffer(length, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, buffer);
            });
        Check(s_scene.vertices != nullptr && s_scene.indices != nullptr && SetUpScene(device),
              "the buffers, transforms, light and material were set");
        // The window asks for its first paint; the host's pump delivers WM_PAINT, which draws and presents.
        InvalidateRect(window, nullptr, FALSE);
        host.Pump();
        Check(s_scene.lastResult == D3D_OK && host.PresentCount(window) == 1,
              "WM_PAINT drew and presented once");
        CheckFrame(host, window);
    }
    // The buffers first, then the device, then the Direct3D object: each last reference goes.
    ULONG left = Release(s_scene.indices) + Release(s_scene.vertices) + Release(s_scene.device);
    left += Release(direct3D);
    Check(left == 0, "every reference was released");
    s_scene = {};
    DestroyWindow(window);
    return s_failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    D3DDEVTYPE deviceType = D3DDEVTYPE_REF;
    if (argc == 2 && std::strcmp(argv[1], "hal") == 0) {
        // The OpenGL device, also on a software OpenGL driver such as the in-memory host's.
        Direct3DSetDeviceChoice(DeviceChoice::Hardware);
        deviceType = D3DDEVTYPE_HAL;
    } else if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "ref") != 0)) {
        std::fprintf(stderr, "usage: %s [ref|hal]\n", argv[0]);
        return 2;
    }
    const int status = Run(deviceType);
    std::printf("%s\n", status == 0 ? "all checks passed" : "some checks FAILED");
    return status;
}
