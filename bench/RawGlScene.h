// A scene of the OpenGL device's cases done with plain OpenGL calls on the same driver and context kind:
// the device's generated shaders with its uniforms, the vertex attributes of the vertex format, plain GL
// textures with the filters of the stage states, an RGBA8 colour and a 16-bit depth renderbuffer, the
// frame read back top row first in BGRA and presented into the window as the headless host's surface does.
#pragma once

#include "DeviceBench.h"

#include "d3d/device/LightingSnapshot.h"
#include "d3d/device/RasterSnapshot.h"
#include "d3d/device/VertexSnapshot.h"
#include "d3d/gl/GlPrograms.h"
#include "win32/surface.h"

#include <functional>
#include <memory>
#include <vector>

namespace bench {

// The scene's settings as a device would hold them, filled by the same set-up functions as the devices.
// A texture set on a stage is only noted: the scene binds its own GL textures.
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
        case D3DTS_WORLD:
            m_settings.World = *matrix;
            break;
        default:
            if (type >= D3DTS_TEXTURE0 && type < D3DTS_TEXTURE0 + felvaro::device::MaxTextureStages) {
                m_settings.TextureTransforms[type - D3DTS_TEXTURE0] = *matrix;
            }
            break;
        }
    }
    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
        felvaro::device::SetRenderStateValue(&m_settings.Render, state, value);
    }
    void SetLight(DWORD index, const D3DLIGHT8* light) { m_settings.Lights.SetLight(index, light); }
    void LightEnable(DWORD index, BOOL enable) { m_settings.Lights.LightEnable(index, enable); }
    void SetMaterial(const D3DMATERIAL8* material) { m_settings.Material = *material; }
    void SetTexture(DWORD stage, const void* texture) {
        m_textured = texture != nullptr ? m_textured | (1u << stage) : m_textured & ~(1u << stage);
    }
    void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
        felvaro::device::SetTextureStageValue(m_settings.Stages, stage, type, value);
    }
    felvaro::device::DeviceSettings& Settings() { return m_settings; }
    unsigned TexturedStages() const { return m_textured; }

private:
    felvaro::device::DeviceSettings m_settings;
    unsigned m_textured = 0;
};

// An indexed mesh of any vertex format the devices draw, in the scene's settings, drawn with plain OpenGL
// into a framebuffer object of the window's size.
class RawGlScene {
public:
    using SetUp = std::function<void(SettingsRecorder*)>;

    template <typename Vertex, typename Index>
    RawGlScene(int widthPx, int heightPx, const std::vector<Vertex>& vertices, DWORD fvf,
               const std::vector<Index>& indices, const SetUp& setUp)
        : m_window(widthPx, heightPx), m_widthPx(widthPx), m_heightPx(heightPx),
          m_indexCount(static_cast<GLsizei>(indices.size())),
          m_indexType(sizeof(Index) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT),
          m_frame(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx)) {
        m_surface.reset(CreateOpenGLSurface(m_window.Window()));
        if (m_surface == nullptr || !m_surface->MakeCurrent()) {
            return;
        }
        setUp(&m_recorder);
        felvaro::device::DescribeVertexFormat(fvf, &m_layout);
        CreateTargets();
        CreateBuffers(vertices.data(), vertices.size() * sizeof(Vertex), indices.data(),
                      indices.size() * sizeof(Index));
        UseProgram();
    }
    ~RawGlScene();
    bool Ready() const { return m_program != nullptr; }

    // A texture on the unit of a stage: its levels (A8R8G8B8, level 0 width x height), filtered and
    // addressed as the stage's states say.
    void AddTexture(unsigned unit, UINT width, UINT height, const std::vector<std::vector<DWORD>>& levels);

    void Clear();
    void DrawMesh() { glDrawElements(GL_TRIANGLES, m_indexCount, m_indexType, nullptr); }
    // The mesh under another world matrix: only the matrices that depend on it are sent.
    void DrawMesh(const D3DMATRIX& world);
    // Reads the frame back top row first and presents it, as the headless host's surface does.
    void Present();

private:
    void CreateTargets();
    void CreateBuffers(const void* vertices, size_t vertexBytes, const void* indices, size_t indexBytes);
    // The device's program for the scene's state, with every uniform set once.
    void UseProgram();

    BenchWindow m_window;
    int m_widthPx;
    int m_heightPx;
    GLsizei m_indexCount;
    GLenum m_indexType;
    std::vector<DWORD> m_frame;
    std::unique_ptr<OpenGLSurface> m_surface;
    SettingsRecorder m_recorder;
    felvaro::device::VertexLayout m_layout;
    felvaro::gl::ProgramCache m_programs;
    const felvaro::gl::Program* m_program = nullptr;
    GLuint m_framebuffer = 0;
    GLuint m_renderbuffers[2] = {};
    GLuint m_vertexArray = 0;
    GLuint m_buffers[2] = {};
    std::vector<GLuint> m_textures;
};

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

} // namespace bench
