// Each OpenGL device case done with plain OpenGL calls on the same driver and context kind: the device's
// generated shaders with its uniforms, an RGBA8 colour and a 16-bit depth renderbuffer, the frame read back
// top row first in BGRA and presented into the window as the headless host's surface does. Cases:
//   RawGlCubeFrame/<w>x<h>   the cube scene: clear, 12 lit triangles, read back, present
//   RawGlLitMesh/<triangles> the lit sphere at 1920x1080
//   RawGlDrawCalls/<draws>   <draws> small cubes at 640x480, each draw sending only its matrices;
//                            draw_us is the calling thread's processor time a draw
#include "DeviceBench.h"

#include "d3d/device/LightingSnapshot.h"
#include "d3d/device/RasterSnapshot.h"
#include "d3d/device/VertexSnapshot.h"
#include "d3d/gl/GlPrograms.h"
#include "win32/surface.h"

#include <memory>

namespace {

using namespace bench;
using namespace felvaro;

// The scene's settings as a device would hold them, filled by the same SetUpScene as the devices.
class SettingsRecorder {
public:
    void SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
        switch (type) {
        case D3DTS_VIEW:
            m_settings.View = *matrix;
            break;
        case D3DTS_PROJECTION:
            m_settings.Projection = *matrix;
            break;
        default:
            m_settings.World = *matrix;
            break;
        }
    }
    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
        device::SetRenderStateValue(&m_settings.Render, state, value);
    }
    void SetLight(DWORD index, const D3DLIGHT8* light) { m_settings.Lights.SetLight(index, light); }
    void LightEnable(DWORD index, BOOL enable) { m_settings.Lights.LightEnable(index, enable); }
    void SetMaterial(const D3DMATERIAL8* material) { m_settings.Material = *material; }
    void SetTexture(DWORD, const void*) {}
    void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
        device::SetTextureStageValue(m_settings.Stages, stage, type, value);
    }
    device::DeviceSettings& Settings() { return m_settings; }

private:
    device::DeviceSettings m_settings;
};

// A lit indexed mesh in the scene's state, drawn with plain OpenGL into a framebuffer object of the
// window's size.
class RawGlScene {
public:
    template <typename Index>
    RawGlScene(int widthPx, int heightPx, const std::vector<LitVertex>& vertices,
               const std::vector<Index>& indices, const D3DMATRIX& view, const D3DVECTOR& eye)
        : m_window(widthPx, heightPx), m_widthPx(widthPx), m_heightPx(heightPx),
          m_indexCount(static_cast<GLsizei>(indices.size())),
          m_indexType(sizeof(Index) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT),
          m_frame(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx)) {
        m_surface.reset(CreateOpenGLSurface(m_window.Window()));
        if (m_surface == nullptr || !m_surface->MakeCurrent()) {
            return;
        }
        SetUpScene(&m_recorder, view, eye, static_cast<float>(widthPx) / static_cast<float>(heightPx));
        CreateTargets();
        CreateBuffers(vertices.data(), vertices.size() * sizeof(LitVertex), indices.data(),
                      indices.size() * sizeof(Index));
        UseProgram();
    }
    ~RawGlScene() {
        if (m_surface != nullptr && m_surface->MakeCurrent()) {
            m_programs.Release();
            glDeleteBuffers(2, m_buffers);
            glDeleteVertexArrays(1, &m_vertexArray);
            glDeleteRenderbuffers(2, m_renderbuffers);
            glDeleteFramebuffers(1, &m_framebuffer);
        }
    }
    bool Ready() const { return m_program != nullptr; }

    void Clear() {
        glClearColor(0x54 / 255.0f, 0x54 / 255.0f, 0x54 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void DrawMesh() { glDrawElements(GL_TRIANGLES, m_indexCount, m_indexType, nullptr); }
    // The mesh under another world matrix: only the matrices that depend on it are sent.
    void DrawMesh(const D3DMATRIX& world) {
        const device::DeviceSettings& settings = m_recorder.Settings();
        const D3DMATRIX worldView = device::MultiplyMatrices(world, settings.View);
        const D3DMATRIX worldViewProjection = device::MultiplyMatrices(worldView, settings.Projection);
        const device::Matrix3 normalMatrix = device::InverseTransposeUpper3x3(worldView);
        glUniformMatrix4fv(m_program->WorldViewProjection, 1, GL_FALSE, &worldViewProjection._11);
        glUniformMatrix4fv(m_program->WorldView, 1, GL_FALSE, &worldView._11);
        glUniformMatrix3fv(m_program->NormalMatrix, 1, GL_FALSE, &normalMatrix.M[0][0]);
        DrawMesh();
    }
    // Reads the frame back top row first and presents it, as the headless host's surface does.
    void Present() {
        glReadPixels(0, 0, m_widthPx, m_heightPx, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, m_frame.data());
        PresentToWindow(m_window.Window(), m_frame.data(), static_cast<UINT>(m_widthPx),
                        static_cast<UINT>(m_heightPx), static_cast<UINT>(m_widthPx) * sizeof(DWORD));
    }

private:
    void CreateTargets() {
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glGenRenderbuffers(2, m_renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_widthPx, m_heightPx);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_renderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, m_widthPx, m_heightPx);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_renderbuffers[1]);
        glViewport(0, 0, m_widthPx, m_heightPx);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    }
    void CreateBuffers(const void* vertices, size_t vertexBytes, const void* indices, size_t indexBytes) {
        glGenVertexArrays(1, &m_vertexArray);
        glBindVertexArray(m_vertexArray);
        glGenBuffers(2, m_buffers);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(gl::PositionAttribute);
        glVertexAttribPointer(gl::PositionAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), nullptr);
        glEnableVertexAttribArray(gl::NormalAttribute);
        glVertexAttribPointer(gl::NormalAttribute, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
    }
    // The device's program for the scene's state, with every uniform set once.
    void UseProgram() {
        device::DeviceSettings& settings = m_recorder.Settings();
        settings.Render.ZEnable = D3DZB_TRUE;
        settings.Viewport = {0, 0, static_cast<DWORD>(m_widthPx), static_cast<DWORD>(m_heightPx), 0.0f, 1.0f};
        device::VertexLayout layout;
        device::DescribeVertexFormat(LitFvf, &layout);
        const device::VertexSnapshot vertex = device::MakeVertexSnapshot(settings, layout);
        const device::RasterSnapshot raster = device::MakeRasterSnapshot(
            settings, static_cast<UINT>(m_widthPx), static_cast<UINT>(m_heightPx), true);
        m_program = m_programs.Find(gl::MakeProgramKey(vertex, raster, gl::MakeStagesKey(settings)));
        if (m_program != nullptr) {
            glUseProgram(m_program->Name);
            gl::SetUniforms(*m_program, vertex, settings.Viewport, gl::StageUniformValues{});
        }
    }

    BenchWindow m_window;
    int m_widthPx;
    int m_heightPx;
    GLsizei m_indexCount;
    GLenum m_indexType;
    std::vector<DWORD> m_frame;
    std::unique_ptr<OpenGLSurface> m_surface;
    SettingsRecorder m_recorder;
    gl::ProgramCache m_programs;
    const gl::Program* m_program = nullptr;
    GLuint m_framebuffer = 0;
    GLuint m_renderbuffers[2] = {};
    GLuint m_vertexArray = 0;
    GLuint m_buffers[2] = {};
};

[[gnu::noinline]] void RawGlDrawFrame(RawGlScene& scene) {
    scene.Clear();
    scene.DrawMesh();
    scene.Present();
}

// Runs the frame once to warm up, then once an iteration.
template <typename Frame> void RunFrames(benchmark::State& state, RawGlScene& scene, const Frame& frame) {
    if (!scene.Ready()) {
        state.SkipWithError("no OpenGL context or program");
        return;
    }
    frame();
    for (auto _ : state) {
        frame();
    }
}

void RawGlCubeFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    RawGlScene scene(width, height, CubeVertices(), CubeIndices(), CubeView, CubeEye);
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
    RawGlScene scene(1920, 1080, vertices, indices, view, {1.0f, 1.0f, -3.0f});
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
    RawGlScene scene(640, 480, CubeVertices(), CubeIndices(), CubeView, CubeEye);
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
