// Benchmarks of the devices. Cases (filter with --benchmark_filter):
//   CubeFrame/<w>x<h>   the cube scene: clear colour and depth, 12 lit triangles, present into memory
//   LentCubeFrame/<w>x<h> the same drawn in the memory the window lends (as a Qt view lends its backing
//                       store while it paints): presenting it copies nothing
//   LitMesh/<triangles> a lit sphere of about that many triangles at 1920x1080
//   Floor/<w>x<h>       the memory floor of one frame: fill the colour and depth buffers, copy the colour
//   DrawCalls/<draws>   (DrawCalls.cpp) that many small lit cubes a frame, one world matrix each
//   FirstFrame/<w>x<h>  (FirstFrame.cpp) the cube scene's frame right after a Reset, on new buffers
//   TexturedCubeFrame/<w>x<h>, TexturedMesh/<triangles>  (Textured.cpp) the same scenes textured
// and the same on the OpenGL device with the prefix Hal, and done with plain OpenGL calls with RawGl
// (RawGl.cpp). bench/thread-scaling.sh runs the software cases at FELVARO_THREADS=1, 2, 4, 8 and all.
// Each case is repeated and reports its median (and mean and spread). Time is wall time; the CPU column is
// the processor time of all the program's threads, so the device's worker threads count in it.
#include "DeviceBench.h"
#include "TexturedScenes.h"

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// Every allocation of the program is counted, so that the frame cases can report how many a frame makes.
namespace {
std::atomic<long> g_allocations{0};
}

long bench::AllocationCount() {
    return g_allocations.load();
}

// The replacements pair malloc with free; GCC cannot see that they replace the standard pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

using namespace bench;

// Allocations a frame made on average since allocationsBefore (taken after a first, warming frame).
void ReportAllocations(benchmark::State& state, long allocationsBefore) {
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - allocationsBefore) / frames;
}

void RunCubeFrames(benchmark::State& state, SurfaceUse use) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    DeviceOnWindow window(width, height, static_cast<D3DDEVTYPE>(state.range(2)), use);
    IDirect3DDevice8* device = window.Device();
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    if (!FillCube(device, &vertexBuffer, &indexBuffer)) {
        state.SkipWithError("no device or buffers");
        return;
    }
    SetUpScene(device, CubeView, CubeEye, static_cast<float>(width) / static_cast<float>(height));
    const auto frame = [&] { DrawFrame(device, vertexBuffer, indexBuffer, 8, 12); };
    frame(); // warms the device's caches and the memory surface up
    const long allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        frame();
    }
    ReportAllocations(state, allocationsBefore);
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetLabel("pixels");
    vertexBuffer->Release();
    indexBuffer->Release();
}

void CubeFrame(benchmark::State& state) {
    RunCubeFrames(state, SurfaceUse::Copied);
}

void LentCubeFrame(benchmark::State& state) {
    RunCubeFrames(state, SurfaceUse::Lent);
}

void LitMesh(benchmark::State& state) {
    std::vector<LitVertex> vertices;
    std::vector<DWORD> indices;
    MakeSphere(static_cast<double>(state.range(0)), &vertices, &indices);
    const UINT triangleCount = static_cast<UINT>(indices.size() / 3);
    DeviceOnWindow window(1920, 1080, static_cast<D3DDEVTYPE>(state.range(1)));
    IDirect3DDevice8* device = window.Device();
    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    if (device == nullptr || !FillBuffer(device, vertices, &vertexBuffer, D3DFVF_XYZ | D3DFVF_NORMAL) ||
        !FillIndices(device, indices, &indexBuffer)) {
        state.SkipWithError("no device or buffers");
        return;
    }
    // Seen from 3 units away along -z, lit by a point light beside the eye.
    D3DMATRIX view = Identity;
    view._43 = 3.0f;
    SetUpScene(device, view, {1.0f, 1.0f, -3.0f}, 1920.0f / 1080.0f);
    const auto frame = [&] {
        DrawFrame(device, vertexBuffer, indexBuffer, static_cast<UINT>(vertices.size()), triangleCount);
    };
    frame(); // starts the worker threads and sizes the caches
    const long allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        frame();
    }
    ReportAllocations(state, allocationsBefore);
    state.SetItemsProcessed(state.iterations() * triangleCount);
    state.SetLabel("triangles");
    vertexBuffer->Release();
    indexBuffer->Release();
}

// The fastest plain fill of 32-bit values this machine has: 32-byte stores. Written out here, not taken
// from the device's clear, so that the floor stays fixed when the device's own fill changes.
__attribute__((target("avx2"))) void FillWords(DWORD* out, size_t count, DWORD value) {
    const __m256i lanes = _mm256_set1_epi32(static_cast<int>(value));
    size_t index = 0;
    for (; index + 8 <= count; index += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + index), lanes);
    }
    for (; index < count; ++index) {
        out[index] = value;
    }
}

// What any frame must at least cost: fill the colour and the 16-bit depth buffer, copy the colour once,
// each with the fastest plain loop (32-byte stores, memset, memcpy).
void Floor(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx2")) {
        state.SkipWithError("the floor is measured with AVX2 stores");
        return;
    }
    const size_t pixels = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
    std::vector<DWORD> color(pixels);
    std::vector<WORD> depth(pixels);
    std::vector<DWORD> surface(pixels);
    for (auto _ : state) {
        FillWords(color.data(), pixels, 0xFF545454u);
        std::memset(depth.data(), 0xFF, pixels * sizeof(WORD));
        std::memcpy(surface.data(), color.data(), pixels * sizeof(DWORD));
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels * (4 + 2 + 8)));
    state.SetLabel("pixels");
}

// Each device's cases side by side: "CubeFrame" and "LitMesh" on the software device, "HalCubeFrame"
// and "HalLitMesh" on the OpenGL device.
void Register() {
    for (const auto& [prefix, type] : {std::pair{"", D3DDEVTYPE_REF}, std::pair{"Hal", D3DDEVTYPE_HAL}}) {
        RegisterBySize(std::string(prefix) + "CubeFrame", CubeFrame, type);
        for (int triangles : {100000, 1000000}) {
            RegisterCase(std::string(prefix) + "LitMesh/" + std::to_string(triangles), LitMesh)
                ->Args({triangles, type});
        }
    }
    RegisterBySize("LentCubeFrame", LentCubeFrame);
    RegisterBySize("Floor", Floor);
    RegisterTexturedCases();
}

} // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
