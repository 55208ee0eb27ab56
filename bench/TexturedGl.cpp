// The textured cases on the OpenGL device, and each done with plain OpenGL calls on the same driver
// (RawGlScene: the device's shaders, GL textures with the same filters). Cases:
//   HalTexturedCubeFrame/<w>x<h>      the cube scene with the 256x256 mipmapped checker on every face,
//                                     bilinear within the nearest level, modulated with the lit colour
//   RawGlTexturedCubeFrame/<w>x<h>    the same in plain OpenGL
//   HalTexturedMesh/<triangles>       the lit sphere at 1920x1080 with two stages: the checker, then the
//                                     light map on the second coordinate set, each MODULATE
//   RawGlTexturedMesh/<triangles>     the same in plain OpenGL
#include "RawGlScene.h"
#include "TexturedScenes.h"

namespace {

using namespace bench;

// The textures of a case, made once and shared by its device and plain OpenGL sides.
const TextureImage& Checker() {
    static const TextureImage image = MakeCheckerTexture(256);
    return image;
}

const TextureImage& LightMap() {
    static const TextureImage image = MakeLightTexture(64);
    return image;
}

// A textured mesh on the OpenGL device, in the scene's state with stageCount stages, each with its texture.
class TexturedDeviceScene {
public:
    template <typename Index>
    TexturedDeviceScene(int widthPx, int heightPx, const std::vector<TexturedVertex>& vertices,
                        const std::vector<Index>& indices, const D3DMATRIX& view, const D3DVECTOR& eye,
                        DWORD stageCount)
        : m_window(widthPx, heightPx, D3DDEVTYPE_HAL), m_vertexCount(static_cast<UINT>(vertices.size())),
          m_triangleCount(static_cast<UINT>(indices.size() / 3)) {
        IDirect3DDevice8* device = m_window.Device();
        if (device == nullptr || !FillBuffer(device, vertices, &m_vertexBuffer, TexturedFvf) ||
            !FillIndices(device, indices, &m_indexBuffer)) {
            return;
        }
        SetUpScene(device, view, eye, static_cast<float>(widthPx) / static_cast<float>(heightPx));
        SetUpTexturedStages(device, stageCount);
        const TextureImage* images[] = {&Checker(), &LightMap()};
        for (DWORD stage = 0; stage < stageCount; ++stage) {
            if (!FillTexture(device, *images[stage], &m_textures[stage])) {
                return;
            }
            device->SetTexture(stage, m_textures[stage]);
        }
        m_ready = true;
    }
    ~TexturedDeviceScene() {
        for (IDirect3DTexture8* texture : m_textures) {
            if (texture != nullptr) {
                texture->Release();
            }
        }
        if (m_vertexBuffer != nullptr) {
            m_vertexBuffer->Release();
        }
        if (m_indexBuffer != nullptr) {
            m_indexBuffer->Release();
        }
    }
    bool Ready() const { return m_ready; }

    // Clear colour and depth, the mesh, present: one frame as the 3D view draws it.
    [[gnu::noinline]] void HalTexturedDrawFrame() {
        DrawFrame(m_window.Device(), m_vertexBuffer, m_indexBuffer, m_vertexCount, m_triangleCount,
                  sizeof(TexturedVertex), TexturedFvf);
    }

private:
    DeviceOnWindow m_window;
    UINT m_vertexCount;
    UINT m_triangleCount;
    IDirect3DVertexBuffer8* m_vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* m_indexBuffer = nullptr;
    IDirect3DTexture8* m_textures[2] = {};
    bool m_ready = false;
};

void RunDeviceFrames(benchmark::State& state, TexturedDeviceScene& scene) {
    if (!scene.Ready()) {
        state.SkipWithError("no OpenGL device, buffers or textures");
        return;
    }
    scene.HalTexturedDrawFrame(); // the driver's copies of the buffers and textures are made here
    for (auto _ : state) {
        scene.HalTexturedDrawFrame();
    }
}

// The plain OpenGL side's settings: the scene's, stageCount textured stages.
RawGlScene::SetUp TexturedSetUp(const D3DMATRIX& view, const D3DVECTOR& eye, float aspect, DWORD stageCount) {
    return [=](SettingsRecorder* recorder) {
        SetUpScene(recorder, view, eye, aspect);
        SetUpTexturedStages(recorder, stageCount);
        for (DWORD stage = 0; stage < stageCount; ++stage) {
            recorder->SetTexture(stage, recorder); // noted as bound; the scene makes the GL texture
        }
    };
}

void AddTextures(RawGlScene* scene, DWORD stageCount) {
    const TextureImage* images[] = {&Checker(), &LightMap()};
    for (DWORD stage = 0; stage < stageCount; ++stage) {
        scene->AddTexture(stage, images[stage]->Size, images[stage]->Size, images[stage]->Levels);
    }
}

[[gnu::noinline]] void RawGlTexturedDrawFrame(RawGlScene& scene) {
    scene.Clear();
    scene.DrawMesh();
    scene.Present();
}

void HalTexturedCubeFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    TexturedDeviceScene scene(width, height, TexturedCubeVertices(), TexturedCubeIndices(), CubeView, CubeEye,
                              1);
    RunDeviceFrames(state, scene);
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetLabel("pixels");
}

void RawGlTexturedCubeFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    RawGlScene scene(width, height, TexturedCubeVertices(), TexturedFvf, TexturedCubeIndices(),
                     TexturedSetUp(CubeView, CubeEye, aspect, 1));
    AddTextures(&scene, 1);
    RunFrames(state, scene, [&] { RawGlTexturedDrawFrame(scene); });
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetLabel("pixels");
}

// The sphere seen from 3 units away along -z, lit by a point light beside the eye, as LitMesh.
constexpr D3DMATRIX MeshView = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3.0f, 1};
constexpr D3DVECTOR MeshLight = {1.0f, 1.0f, -3.0f};

void HalTexturedMesh(benchmark::State& state) {
    std::vector<TexturedVertex> vertices;
    std::vector<DWORD> indices;
    MakeTexturedSphere(static_cast<double>(state.range(0)), &vertices, &indices);
    TexturedDeviceScene scene(1920, 1080, vertices, indices, MeshView, MeshLight, 2);
    RunDeviceFrames(state, scene);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(indices.size() / 3));
    state.SetLabel("triangles");
}

void RawGlTexturedMesh(benchmark::State& state) {
    std::vector<TexturedVertex> vertices;
    std::vector<DWORD> indices;
    MakeTexturedSphere(static_cast<double>(state.range(0)), &vertices, &indices);
    RawGlScene scene(1920, 1080, vertices, TexturedFvf, indices,
                     TexturedSetUp(MeshView, MeshLight, 1920.0f / 1080.0f, 2));
    AddTextures(&scene, 2);
    RunFrames(state, scene, [&] { RawGlTexturedDrawFrame(scene); });
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(indices.size() / 3));
    state.SetLabel("triangles");
}

[[maybe_unused]] const bool s_registered = [] {
    RegisterBySize("HalTexturedCubeFrame", HalTexturedCubeFrame, D3DDEVTYPE_HAL);
    RegisterBySize("RawGlTexturedCubeFrame", RawGlTexturedCubeFrame, D3DDEVTYPE_HAL);
    for (int triangles : {100000, 1000000}) {
        RegisterCase("HalTexturedMesh/" + std::to_string(triangles), HalTexturedMesh)->Args({triangles});
        RegisterCase("RawGlTexturedMesh/" + std::to_string(triangles), RawGlTexturedMesh)->Args({triangles});
    }
    return true;
}();

} // namespace
