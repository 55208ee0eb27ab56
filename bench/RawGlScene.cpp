/*
 * Keeps one OpenGL context set up for a single mesh, so that a frame is only a clear, a draw and a
 * read-back. The constructor makes the context current, records the settings and describes the
 * vertex layout, then calls CreateTargets, CreateBuffers and UseProgram in turn. The framebuffer,
 * vertex array and program they bind stay bound, and the frame methods rely on that instead of
 * binding again. AddTexture comes after construction, as it needs the chosen program and the
 * recorded stage states.
 */
#include "RawGlScene.h"

namespace bench {

namespace {

using namespace felvaro;

// Records the attribute in the bound vertex array, reading from the buffer then bound to
// GL_ARRAY_BUFFER, so both must be bound first.
void BindAttribute(GLuint location, int offset, GLint size, GLenum type, GLboolean normalized,
                   GLsizei stride) {
    // A negative offset marks an element the vertex format lacks; its array stays disabled and the
    // shader reads the attribute's constant value.
    if (offset < 0) {
        return;
    }
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, type, normalized, stride,
                          reinterpret_cast<const void*>(static_cast<size_t>(offset)));
}

// The GL filter of a stage's D3D filters.
GLint MinFilter(DWORD min, DWORD mip) {
    // LINEAR within a level and POINT between levels gives GL_LINEAR_MIPMAP_NEAREST; a mip filter
    // that is neither POINT nor LINEAR samples level 0 alone.
    const bool linear = min == D3DTEXF_LINEAR;
    if (mip == D3DTEXF_POINT) {
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    }
    if (mip == D3DTEXF_LINEAR) {
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    return linear ? GL_LINEAR : GL_NEAREST;
}

GLint Wrap(DWORD address) {
    return address == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE
                                        : (address == D3DTADDRESS_MIRROR ? GL_MIRRORED_REPEAT : GL_REPEAT);
}

} // namespace

// GL names can be deleted only with their context current. After a constructor that stopped early
// the names are still 0, which GL ignores.
RawGlScene::~RawGlScene() {
    if (m_surface != nullptr && m_surface->MakeCurrent()) {
        m_programs.Release();
        glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
        glDeleteBuffers(2, m_buffers);
        glDeleteVertexArrays(1, &m_vertexArray);
        glDeleteRenderbuffers(2, m_renderbuffers);
        glDeleteFramebuffers(1, &m_framebuffer);
    }
}

void RawGlScene::AddTexture(unsigned unit, UINT width, UINT height,
                            const std::vector<std::vector<DWORD>>& levels) {
    if (m_program == nullptr) {
        return;
    }
    const device::TextureStageStates& stage = m_recorder.Settings().Stages[unit];
    GLuint texture = 0;
    glGenTextures(1, &texture);
    m_textures.push_back(texture);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default maximum is level 1000, so a chain ending before 1x1 would count as incomplete.
    // The nine levels of a 256x256 image give 8 here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size() - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(stage.MinFilter, stage.MipFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    stage.MagFilter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, Wrap(stage.AddressU));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, Wrap(stage.AddressV));
    for (size_t level = 0; level < levels.size(); ++level) {
        // A side stops at 1 while the other still shrinks: 8x2 at level 3 is 1x1, not 1x0. Texels
        // of four bytes meet the default unpack alignment, so rows need no padding.
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8,
                     static_cast<GLsizei>(std::max(1u, width >> level)),
                     static_cast<GLsizei>(std::max(1u, height >> level)), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     levels[level].data());
    }
    // glUniform writes to the program in use, which is the one UseProgram left current.
    glUniform2f(m_program->TextureSizes[unit], static_cast<float>(width), static_cast<float>(height));
    glUniform1f(m_program->LodBiases[unit], 0.0f);
}

void RawGlScene::Clear() {
    glClearColor(0x54 / 255.0f, 0x54 / 255.0f, 0x54 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Sends the products World x View and World x View x Projection without storing world in the
// settings, so a later DrawMesh() keeps the last matrices sent. Call it only when Ready(), as
// m_program is read unchecked.
void RawGlScene::DrawMesh(const D3DMATRIX& world) {
    const device::DeviceSettings& settings = m_recorder.Settings();
    const D3DMATRIX worldView = device::MultiplyMatrices(world, settings.View);
    const D3DMATRIX worldViewProjection = device::MultiplyMatrices(worldView, settings.Projection);
    const device::Matrix3 normalMatrix = device::InverseTransposeUpper3x3(worldView);
    glUniformMatrix4fv(m_program->WorldViewProjection, 1, GL_FALSE, &worldViewProjection._11);
    glUniformMatrix4fv(m_program->WorldView, 1, GL_FALSE, &worldView._11);
    glUniformMatrix3fv(m_program->NormalMatrix, 1, GL_FALSE, &normalMatrix.M[0][0]);
    DrawMesh();
}

void RawGlScene::Present() {
    // Waits for the drawing to finish, so the frame's time includes it. GL returns its lowest row
    // first and nothing is flipped here: top row first depends on the image being drawn upside
    // down. Each DWORD reads as 0xAARRGGBB.
    glReadPixels(0, 0, m_widthPx, m_heightPx, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, m_frame.data());
    PresentToWindow(m_window.Window(), m_frame.data(), static_cast<UINT>(m_widthPx),
                    static_cast<UINT>(m_heightPx), static_cast<UINT>(m_widthPx) * sizeof(DWORD));
}

void RawGlScene::CreateTargets() {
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
    // Turning the image upside down also reverses winding, so clockwise Direct3D triangles arrive
    // counter-clockwise.
    glFrontFace(GL_CCW);
    // Direct3D flat shading takes the first vertex's colour, whereas GL defaults to the last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
}

void RawGlScene::CreateBuffers(const void* vertices, size_t vertexBytes, const void* indices,
                               size_t indexBytes) {
    glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    glGenBuffers(2, m_buffers);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
    // The vertex array remembers this binding, which is why DrawMesh can pass a null index offset.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(m_layout.Size);
    BindAttribute(gl::PositionAttribute, 0, 3, GL_FLOAT, GL_FALSE, stride);
    BindAttribute(gl::NormalAttribute, m_layout.NormalOffset, 3, GL_FLOAT, GL_FALSE, stride);
    // A D3DCOLOR lies in memory as B, G, R, A; GL_BGRA as the size restores the order, and
    // normalizing maps 255 to 1.0.
    BindAttribute(gl::DiffuseAttribute, m_layout.DiffuseOffset, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride);
    BindAttribute(gl::SpecularAttribute, m_layout.SpecularOffset, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride);
    for (UINT set = 0; set < m_layout.TexCoordSets; ++set) {
        BindAttribute(gl::TexCoordAttribute + set, m_layout.TexCoordOffset[set], m_layout.TexCoordSize[set],
                      GL_FLOAT, GL_FALSE, stride);
    }
}

void RawGlScene::UseProgram() {
    device::DeviceSettings& settings = m_recorder.Settings();
    // These settings must agree with the depth test and viewport fixed in CreateTargets, and be in
    // place before the snapshots are taken.
    settings.Render.ZEnable = D3DZB_TRUE;
    settings.Viewport = {0, 0, static_cast<DWORD>(m_widthPx), static_cast<DWORD>(m_heightPx), 0.0f, 1.0f};
    settings.Layout = m_layout;
    const device::VertexSnapshot vertex = device::MakeVertexSnapshot(settings, m_layout);
    const device::RasterSnapshot raster = device::MakeRasterSnapshot(settings, static_cast<UINT>(m_widthPx),
                                                                     static_cast<UINT>(m_heightPx), true);
    // Textured stages are part of the key, so the set-up must note them beforehand; AddTexture
    // does not choose another program.
    const gl::StagesKey stages = gl::MakeStagesKey(settings, m_recorder.TexturedStages());
    m_program = m_programs.Find(gl::MakeProgramKey(vertex, raster, stages));
    // A null program leaves Ready() false, and RunFrames then skips the case.
    if (m_program != nullptr) {
        glUseProgram(m_program->Name);
        gl::SetUniforms(*m_program, vertex, settings.Viewport, gl::MakeStageUniformValues(settings));
    }
}

} // namespace bench
