// The textured cases of the devices' benchmark, on the software device:
//   TexturedCubeFrame/<w>x<h>  the cube scene with a bilinear, mipmapped 256x256 texture on every face
//                              (modulating the lit colour), beside CubeFrame, the same scene untextured
//   TexturedMesh/<triangles>   a lit sphere of about that many triangles at 1920x1080 with two stages,
//                              each modulating a texture of its own (a 256x256 pattern, a 64x64 light map)
// The OpenGL twins of the same scenes come from TexturedScenes.h too.
#include "TexturedScenes.h"

#include <string>

namespace bench {

namespace {

template <typename Resource> void ReleaseIfMade(Resource* resource) {
    if (resource != nullptr) {
        resource->Release();
    }
}

// A textured scene on a device: its buffers and textures, bound, with the scene's lights and stages set.
class TexturedScene {
public:
    ~TexturedScene() {
        ReleaseIfMade(m_vertices);
        ReleaseIfMade(m_indices);
        for (IDirect3DTexture8* texture : m_textures) {
            ReleaseIfMade(texture);
        }
    }

    // FALSE when there is no device or a resource cannot be made.
    template <typename Index>
    bool Make(IDirect3DDevice8* device, const std::vector<TexturedVertex>& vertices,
              const std::vector<Index>& indices, const std::vector<TextureImage>& images) {
        if (device == nullptr || !FillBuffer(device, vertices, &m_vertices, TexturedFvf) ||
            !FillIndices(device, indices, &m_indices)) {
            return false;
        }
        for (size_t stage = 0; stage < images.size(); ++stage) {
            if (!FillTexture(device, images[stage], &m_textures[stage]) ||
                device->SetTexture(static_cast<DWORD>(stage), m_textures[stage]) != D3D_OK) {
                return false;
            }
        }
        m_vertexCount = static_cast<UINT>(vertices.size());
        m_triangleCount = static_cast<UINT>(indices.size() / 3);
        return true;
    }

    void Draw(IDirect3DDevice8* device) const {
        DrawFrame(device, m_vertices, m_indices, m_vertexCount, m_triangleCount, sizeof(TexturedVertex),
                  TexturedFvf);
    }

private:
    IDirect3DVertexBuffer8* m_vertices = nullptr;
    IDirect3DIndexBuffer8* m_indices = nullptr;
    IDirect3DTexture8* m_textures[2] = {};
    UINT m_vertexCount = 0;
    UINT m_triangleCount = 0;
};

// Allocations a frame made on average since allocationsBefore (taken after a first, warming frame).
void ReportAllocations(benchmark::State& state, long allocationsBefore) {
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - allocationsBefore) / frames;
}

template <typename Frame> void RunFrames(benchmark::State& state, const Frame& frame) {
    frame(); // warms the device's caches, its copy of the texels and the memory surface up
    const long allocationsBefore = AllocationCount();
    for (auto _ : state) {
        frame();
    }
    ReportAllocations(state, allocationsBefore);
}

void TexturedCubeFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    DeviceOnWindow window(width, height, static_cast<D3DDEVTYPE>(state.range(2)));
    IDirect3DDevice8* device = window.Device();
    if (device != nullptr) {
        SetUpScene(device, CubeView, CubeEye, static_cast<float>(width) / static_cast<float>(height));
        SetUpTexturedStages(device, 1);
    }
    TexturedScene scene;
    if (!scene.Make(device, TexturedCubeVertices(), TexturedCubeIndices(), {MakeCheckerTexture()})) {
        state.SkipWithError("no device, buffers or texture");
        return;
    }
    RunFrames(state, [&] { scene.Draw(device); });
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetLabel("pixels");
}

void TexturedMesh(benchmark::State& state) {
    std::vector<TexturedVertex> vertices;
    std::vector<DWORD> indices;
    MakeTexturedSphere(static_cast<double>(state.range(0)), &vertices, &indices);
    DeviceOnWindow window(1920, 1080, static_cast<D3DDEVTYPE>(state.range(1)));
    IDirect3DDevice8* device = window.Device();
    if (device != nullptr) {
        // Seen from 3 units away along -z, lit by a point light beside the eye, as LitMesh.
        D3DMATRIX view = Identity;
        view._43 = 3.0f;
        SetUpScene(device, view, {1.0f, 1.0f, -3.0f}, 1920.0f / 1080.0f);
        SetUpTexturedStages(device, 2);
    }
    TexturedScene scene;
    if (!scene.Make(device, vertices, indices, {MakeCheckerTexture(), MakeLightTexture()})) {
        state.SkipWithError("no device, buffers or textures");
        return;
    }
    RunFrames(state, [&] { scene.Draw(device); });
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(indices.size() / 3));
    state.SetLabel("triangles");
}

} // namespace

void RegisterTexturedCases() {
    RegisterBySize("TexturedCubeFrame", TexturedCubeFrame);
    for (int triangles : {100000, 1000000}) {
        RegisterCase("TexturedMesh/" + std::to_string(triangles), TexturedMesh)
            ->Args({triangles, D3DDEVTYPE_REF});
    }
}

} // namespace bench
