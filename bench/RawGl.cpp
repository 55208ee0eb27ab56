// Each OpenGL device case done with plain OpenGL calls on the same driver and context kind: the device's
// generated shaders with its uniforms, an RGBA8 colour and a 16-bit depth renderbuffer, the frame read back
// top row first in BGRA and presented into the window as the headless host's surface does. Cases:
//   RawGlCubeFrame/<w>x<h>   the cube scene: clear, 12 lit triangles, read back, present
//   RawGlLitMesh/<triangles> the lit sphere at 1920x1080
//   RawGlDrawCalls/<draws>   <draws> small cubes at 640x480, each draw sending only its matrices;
//                            draw_us is the calling thread's processor time a draw
#include "RawGlScene.h"

namespace {

using namespace bench;

// The untextured scene's mesh in its settings.
template <typename Index>
RawGlScene MakeScene(int widthPx, int heightPx, const std::vector<LitVertex>& vertices,
                     const std::vector<Index>& indices, const D3DMATRIX& view, const D3DVECTOR& eye) {
    const float aspect = static_cast<float>(widthPx) / static_cast<float>(heightPx);
    return RawGlScene(widthPx, heightPx, vertices, LitFvf, indices,
                      [&](SettingsRecorder* recorder) { SetUpScene(recorder, view, eye, aspect); });
}

[[gnu::noinline]] void RawGlDrawFrame(RawGlScene& scene) {
    scene.Clear();
    scene.DrawMesh();
    scene.Present();
}

void RawGlCubeFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    RawGlScene scene = MakeScene(width, height, CubeVertices(), CubeIndices(), CubeView, CubeEye);
    RunFrames(state, scene, [&] { RawGlDrawFrame(scene); });
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetLabel("pixels");
}

void RawGlLitMesh(benchmark::State& state) {
    std::vector<LitVertex> vertices;
    std::vector<DWORD> indices;
    MakeSphere(static_cast<double>(state.range(0)), &vertices, &indices);
    D3DMATRIX view = Identity;
    view._43 = 3.0f;
    RawGlScene scene = MakeScene(1920, 1080, vertices, indices, view, {1.0f, 1.0f, -3.0f});
    RunFrames(state, scene, [&] { RawGlDrawFrame(scene); });
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(indices.size() / 3));
    state.SetLabel("triangles");
}

// One frame of the cubes; answers the processor time the draws took on this thread, in microseconds. Kept
// a function of its own, as bench/frame-instructions.sh counts the instructions inside each *DrawFrame*.
[[gnu::noinline]] double RawGlDrawFrameOfCubes(RawGlScene& scene, const std::vector<D3DMATRIX>& worlds) {
    scene.Clear();
    const double start = ThreadCpuMicroseconds();
    for (const D3DMATRIX& world : worlds) {
        scene.DrawMesh(world);
    }
    const double drawsUs = ThreadCpuMicroseconds() - start;
    scene.Present();
    return drawsUs;
}

void RawGlDrawCalls(benchmark::State& state) {
    const int draws = static_cast<int>(state.range(0));
    RawGlScene scene = MakeScene(640, 480, CubeVertices(), CubeIndices(), CubeView, CubeEye);
    const std::vector<D3DMATRIX> worlds = GridOfCubes(draws);
    double drawsUs = 0.0;
    RunFrames(state, scene, [&] { drawsUs += RawGlDrawFrameOfCubes(scene, worlds); });
    // The warming frame's draws count too: the driver's copies of the buffers were made before it.
    const auto frames = static_cast<double>(state.iterations() + 1);
    state.counters["draw_us"] = drawsUs / (frames * static_cast<double>(draws));
    state.SetItemsProcessed(state.iterations() * draws);
    state.SetLabel("draws");
}

[[maybe_unused]] const bool s_registered = [] {
    RegisterBySize("RawGlCubeFrame", RawGlCubeFrame, D3DDEVTYPE_HAL);
    for (int triangles : {100000, 1000000}) {
        RegisterCase("RawGlLitMesh/" + std::to_string(triangles), RawGlLitMesh)->Args({triangles});
    }
    RegisterCase("RawGlDrawCalls/10000", RawGlDrawCalls)->Args({10000});
    return true;
}();

} // namespace
