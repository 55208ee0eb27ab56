// Draw calls on each device. Cases:
//   DrawCalls/<draws>     (software device) and
//   HalDrawCalls/<draws>  (OpenGL device): the cube scene's state, <draws> small lit cubes a frame at
//                         640x480, one world matrix each and nothing else changed between draws: clear, the
//                         draws, present. draw_us is the calling thread's processor time a draw
//                         (SetTransform and DrawIndexedPrimitive), the present left out. The frame function
//                         is named so that bench/frame-instructions.sh counts its instructions as a frame's.
//                         The cubes are a tenth of the scene's, on the floor: each covers about a hundred
//                         pixels, so the software device's figure is mostly rasterisation.
//   SmallDrawCalls/<draws> (software device) the same with cubes a fiftieth of the scene's, on a wall facing
//                         the eye's side: each covers a few pixels, so draw_us is the cost of a draw itself
//                         (state change, snapshot update, vertex processing, assembly, setup).
#include "DeviceBench.h"

namespace {

using namespace bench;

// One frame of the cubes; answers the processor time the draws took on this thread, in microseconds.
double DrawFrameOfCubes(IDirect3DDevice8* device, IDirect3DVertexBuffer8* vertexBuffer,
                        IDirect3DIndexBuffer8* indexBuffer, const std::vector<D3DMATRIX>& worlds) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF545454, 1.0f, 0);
    device->BeginScene();
    device->SetStreamSource(0, vertexBuffer, sizeof(LitVertex));
    device->SetVertexShader(LitFvf);
    device->SetIndices(indexBuffer, 0);
    const double start = ThreadCpuMicroseconds();
    for (const D3DMATRIX& world : worlds) {
        device->SetTransform(D3DTS_WORLD, &world);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 8, 0, 12);
    }
    const double drawsUs = ThreadCpuMicroseconds() - start;
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    return drawsUs;
}

void RunDrawCalls(benchmark::State& state, float scale, GridPlane plane) {
    const int draws = static_cast<int>(state.range(0));
    DeviceOnWindow window(640, 480, static_cast<D3DDEVTYPE>(state.range(1)));
    IDirect3DDevice8* device = window.Device();
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    if (!FillCube(device, &vertexBuffer, &indexBuffer)) {
        state.SkipWithError("no device or buffers");
        return;
    }
    SetUpScene(device, CubeView, CubeEye, 640.0f / 480.0f);
    const std::vector<D3DMATRIX> worlds = GridOfCubes(draws, scale, plane);
    DrawFrameOfCubes(device, vertexBuffer, indexBuffer, worlds); // compiles the program, fills the driver
    double drawsUs = 0.0;
    for (auto _ : state) {
        drawsUs += DrawFrameOfCubes(device, vertexBuffer, indexBuffer, worlds);
    }
    state.counters["draw_us"] = drawsUs / static_cast<double>(state.iterations() * draws);
    state.SetItemsProcessed(state.iterations() * draws);
    state.SetLabel("draws");
    vertexBuffer->Release();
    indexBuffer->Release();
}

void DrawCalls(benchmark::State& state) {
    RunDrawCalls(state, 0.1f, GridPlane::XZ);
}

void SmallDrawCalls(benchmark::State& state) {
    RunDrawCalls(state, 0.02f, GridPlane::XY);
}

[[maybe_unused]] const bool s_registered = [] {
    RegisterCase("DrawCalls/10000", DrawCalls)->Args({10000, D3DDEVTYPE_REF});
    RegisterCase("SmallDrawCalls/10000", SmallDrawCalls)->Args({10000, D3DDEVTYPE_REF});
    RegisterCase("HalDrawCalls/10000", DrawCalls)->Args({10000, D3DDEVTYPE_HAL});
    return true;
}();

} // namespace
