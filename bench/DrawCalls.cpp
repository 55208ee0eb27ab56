// The cost of a draw call: DrawCalls/<draws> draws that many small lit cubes a frame at 640x480, each with
// its own world matrix and nothing else changed between draws, as a scene of many objects does. The
// "draw" counter is the wall time of a frame divided by its draws.
#include "BenchDevice.h"

namespace {

using namespace bench;

constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;

// A square grid of draws cubes across the cube scene's view, each a fiftieth of the scene's cube.
std::vector<D3DMATRIX> GridOfWorlds(int draws) {
    int side = 1;
    while (side * side < draws) {
        ++side;
    }
    const float spacing = 18.0f / static_cast<float>(side);
    const float scale = 0.02f;
    std::vector<D3DMATRIX> worlds;
    for (int index = 0; index < draws; ++index) {
        D3DMATRIX world = Identity;
        world._11 = world._22 = world._33 = scale;
        world._41 = (static_cast<float>(index % side) - 0.5f * static_cast<float>(side)) * spacing;
        world._42 = (static_cast<float>(index / side) - 0.5f * static_cast<float>(side)) * spacing;
        worlds.push_back(world);
    }
    return worlds;
}

// One frame of the case: clear, one draw of the cube for each world matrix, present. Named so that
// bench/frame-instructions.sh counts its instructions as a frame's.
void DrawFrameOfCubes(IDirect3DDevice8* device, IDirect3DVertexBuffer8* vertexBuffer,
                      IDirect3DIndexBuffer8* indexBuffer, const std::vector<D3DMATRIX>& worlds) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF545454, 1.0f, 0);
    device->BeginScene();
    device->SetStreamSource(0, vertexBuffer, sizeof(LitVertex));
    device->SetVertexShader(LitVertexFormat);
    device->SetIndices(indexBuffer, 0);
    for (const D3DMATRIX& world : worlds) {
        device->SetTransform(D3DTS_WORLD, &world);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 12);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void DrawCalls(benchmark::State& state) {
    const int draws = static_cast<int>(state.range(0));
    DeviceOnWindow window(FrameWidth, FrameHeight, static_cast<D3DDEVTYPE>(state.range(1)));
    IDirect3DDevice8* device = window.Device();
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    if (device == nullptr || !FillBuffer(device, CubeVertices(), &vertexBuffer, LitVertexFormat) ||
        !FillIndices(device, CubeIndices(), &indexBuffer)) {
        state.SkipWithError("no device or buffers");
        return;
    }
    SetUpScene(device, CubeView, CubeEye, static_cast<float>(FrameWidth) / static_cast<float>(FrameHeight));
    const std::vector<D3DMATRIX> worlds = GridOfWorlds(draws);
    DrawFrameOfCubes(device, vertexBuffer, indexBuffer, worlds); // warms the caches and the memory surface up
    for (auto _ : state) {
        DrawFrameOfCubes(device, vertexBuffer, indexBuffer, worlds);
    }
    state.counters["draw"] = benchmark::Counter(static_cast<double>(state.iterations()) * draws,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    vertexBuffer->Release();
    indexBuffer->Release();
}

const bool s_registered = [] {
    RegisterCase("DrawCalls/10000", DrawCalls)->Args({10000, D3DDEVTYPE_REF});
    return true;
}();

} // namespace
