// The first frame on new buffers: FirstFrame/<w>x<h> resets the device (which makes its colour and depth
// buffers anew, as at start-up and after a resize) and then draws the cube scene's frame once. The first
// clear of new buffers writes every pixel of memory the system has not handed out yet.
// FreshFirstFrame/<w>x<h> is the same with the buffers in fresh pages every time, as at start-up: it fixes
// glibc's threshold for mapping large blocks of their own, which glibc otherwise raises once a block is
// given back, so that new buffers reuse the old ones' memory. The threshold stays fixed for the rest of
// the run: run the case alone (--benchmark_filter='^FreshFirstFrame').
#include "DeviceBench.h"

#include <malloc.h>

namespace {

using namespace bench;

void RunFirstFrames(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    DeviceOnWindow window(width, height);
    IDirect3DDevice8* device = window.Device();
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    if (!FillCube(device, &vertexBuffer, &indexBuffer)) {
        state.SkipWithError("no device or buffers");
        return;
    }
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    for (auto _ : state) {
        if (device->Reset(&parameters) != D3D_OK) {
            state.SkipWithError("reset failed");
            break;
        }
        SetUpScene(device, CubeView, CubeEye, static_cast<float>(width) / static_cast<float>(height));
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF545454, 1.0f, 0);
        device->BeginScene();
        device->SetStreamSource(0, vertexBuffer, sizeof(LitVertex));
        device->SetVertexShader(LitFvf);
        device->SetIndices(indexBuffer, 0);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 12);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    vertexBuffer->Release();
    indexBuffer->Release();
}

void FirstFrame(benchmark::State& state) {
    RunFirstFrames(state);
}

void FreshFirstFrame(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    RunFirstFrames(state);
}

const bool s_registered = [] {
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1920, 1080}}) {
        RegisterCase("FirstFrame/" + std::to_string(width) + "x" + std::to_string(height), FirstFrame)
            ->Args({width, height});
    }
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1920, 1080}}) {
        RegisterCase("FreshFirstFrame/" + std::to_string(width) + "x" + std::to_string(height),
                     FreshFirstFrame)
            ->Args({width, height});
    }
    return true;
}();

} // namespace
