#include "d3d/gl/GlDevice.h"

#include "d3d/gl/GlDriver.h"
#include "d3d/gl/GlPixelOperations.h"
#include "d3d/device/DeviceFaults.h"

#include "d3d/device/IndexBuffer.h"
#include "d3d/device/VertexBuffer.h"
#include "d3d/device/VertexFormat.h"
#include "win32/windows.h"

#include <algorithm>
#include <new>
#include <vector>

namespace felvaro::gl {

namespace {

// A texture unit beyond the eight of the texture stages; OpenGL 3.3 has at least 16 a stage of drawing.
constexpr GLuint ScratchTextureUnit = 15;

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

GLenum DepthFunction(DWORD func) {
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum PolygonMode(DWORD fillMode) {
    switch (fillMode) {
    case D3DFILL_POINT:
        return GL_POINT;
    case D3DFILL_WIREFRAME:
        return GL_LINE;
    default:
        return GL_FILL;
    }
}

const void* ByteOffset(size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

// An attribute read from the stream at a byte offset, or a constant when the format lacks it (the
// shader then does not read it).
void BindAttribute(GLuint location, int offset, GLint size, GLenum type, GLboolean normalized,
                   GLsizei stride) {
    if (offset < 0) {
        glDisableVertexAttribArray(location);
        return;
    }
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, type, normalized, stride, ByteOffset(static_cast<size_t>(offset)));
}

// What the vertex snapshot is made from besides the world and projection matrices; when only those two
// changed, only its transforms are made again.
constexpr DWORD VertexSnapshotSettings = device::ChangedView | device::ChangedViewport |
                                         device::ChangedMaterial | device::ChangedLights |
                                         device::ChangedRenderStates | device::ChangedVertexFormat;
constexpr DWORD TransformSettings = device::ChangedWorld | device::ChangedView | device::ChangedProjection;
constexpr DWORD RasterSnapshotSettings = device::RasterSnapshotInputs;
// The projection decides between depth and w fog.
constexpr DWORD ProgramKeySettings = device::ChangedRenderStates | device::ChangedStageStates |
                                     device::ChangedVertexFormat | device::ChangedTextures |
                                     device::ChangedProjection;
constexpr DWORD StageUniformSettings = device::ChangedRenderStates | device::ChangedTextureTransforms;

// The uniform groups made from the changed settings. The lights are carried into camera space, so they
// follow the view too.
unsigned StaleUniforms(DWORD changed) {
    unsigned groups = 0;
    if (changed & TransformSettings) {
        groups |= UniformTransforms;
    }
    if (changed & device::ChangedViewport) {
        groups |= UniformViewport;
    }
    if (changed & (VertexSnapshotSettings & ~device::ChangedViewport)) {
        groups |= UniformLighting;
    }
    if (changed & device::ChangedRenderStates) {
        groups |= UniformPixel;
    }
    if (changed & StageUniformSettings) {
        groups |= UniformStages;
    }
    return groups;
}

} // namespace

HRESULT CreateGlDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    return CGlDevice::Create(behaviorFlags, focusWindow, parameters, device, [&] {
        return FaultFires(DeviceFaults::Allocation) ? nullptr
                                                    : new (std::nothrow) CGlDevice(direct3D, focusWindow);
    });
}

CGlDevice::~CGlDevice() {
    CloseContext();
}

HRESULT CGlDevice::GetDeviceCaps(D3DCAPS8* caps) {
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    FillGlDeviceCaps(0, m_textureLimits, caps);
    return D3D_OK;
}

bool CGlDevice::MakeCurrent() {
    return m_surface != nullptr && !m_contextLost && m_surface->MakeCurrent();
}

bool CGlDevice::OpenContext(HWND window) {
    m_surface.reset(CreateOpenGLSurface(window));
    m_surfaceWindow = window;
    m_contextLost = false;
    if (!MakeCurrent()) {
        m_surface.reset();
        return false;
    }
    // A new context holds nothing of the last draw's state, and its programs are made anew.
    m_unsent = device::ChangedEverything;
    m_contextStale = ContextEverything;
    m_programInUse = 0;
    glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    // The first vertex of each primitive gives its colours under flat shading, as on the software device.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Front faces are clockwise on screen; with window y growing downwards in the framebuffer object,
    // OpenGL sees them counter-clockwise.
    glFrontFace(GL_CCW);
    glEnable(GL_SCISSOR_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!m_textureLimitsRead) {
        m_textureLimits = ReadTextureLimits();
        m_textureLimitsRead = true;
    }
    m_textureUnits.Open(m_textureLimits.MirrorClampToEdge);
    return true;
}

// Everything the context held goes with it; what can be deleted (the context still works) is deleted.
void CGlDevice::CloseContext() {
    const bool current = m_surface != nullptr && MakeCurrent();
    m_textureUnits.Close(current);
    if (current) {
        for (auto& [storage, buffer] : m_driverBuffers) {
            glDeleteBuffers(1, &buffer.Name);
        }
        glDeleteRenderbuffers(1, &m_colorBuffer);
        glDeleteRenderbuffers(1, &m_depthBuffer);
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteVertexArrays(1, &m_vertexArray);
        m_programs.Release();
    }
    m_programs.Abandon();
    m_driverBuffers.clear();
    m_program = nullptr;
    m_streamCopy = m_indexCopy = nullptr;
    m_colorBuffer = m_depthBuffer = m_framebuffer = m_vertexArray = 0;
    m_surface.reset();
    m_surfaceWindow = nullptr;
}

// A new context when there is none for this window or the old one was lost; then a framebuffer object
// of the back buffer's size, swapped in only once it is complete.
HRESULT CGlDevice::CreateFrameBuffers(const device::PresentSetup& setup) {
    if (m_surface == nullptr || m_contextLost || m_surfaceWindow != setup.Window || !MakeCurrent()) {
        CloseContext();
        if (!OpenContext(setup.Window)) {
            return D3DERR_NOTAVAILABLE;
        }
    }
    GLuint buffers[2] = {};
    GLuint framebuffer = 0;
    glGenRenderbuffers(2, buffers);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(setup.Width),
                          static_cast<GLsizei>(setup.Height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    if (setup.Depth) {
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, static_cast<GLsizei>(setup.Width),
                              static_cast<GLsizei>(setup.Height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteRenderbuffers(2, buffers);
        glDeleteFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    glDeleteRenderbuffers(1, &m_colorBuffer);
    glDeleteRenderbuffers(1, &m_depthBuffer);
    glDeleteFramebuffers(1, &m_framebuffer);
    m_colorBuffer = buffers[0];
    m_depthBuffer = buffers[1];
    m_framebuffer = framebuffer;
    return D3D_OK;
}

// A reset of the context (a GPU fault, a driver restart) loses the device once; from then on it waits
// for Reset, which makes a new context, as after a change of display mode.
HRESULT CGlDevice::DeviceFault() {
    if (m_contextLost) {
        return D3D_OK;
    }
    if (m_surface == nullptr || !m_surface->MakeCurrent() || m_surface->IsContextLost()) {
        m_contextLost = true;
        return D3DERR_DEVICELOST;
    }
    return D3D_OK;
}

void CGlDevice::BufferDestroyed(const device::BufferStorage* storage) {
    auto found = m_driverBuffers.find(storage);
    if (found == m_driverBuffers.end()) {
        return;
    }
    if (MakeCurrent()) {
        glDeleteBuffers(1, &found->second.Name);
    }
    // Deleting a bound buffer unbinds it: the next draw binds the stream or the indices again.
    if (&found->second == m_streamCopy) {
        m_streamCopy = nullptr;
        m_contextStale |= ContextStream;
    }
    if (&found->second == m_indexCopy) {
        m_indexCopy = nullptr;
        m_contextStale |= ContextIndices;
    }
    m_driverBuffers.erase(found);
}

// The driver's copy of a buffer, bound, copied again only when the bytes changed since (an Unlock).
CGlDevice::DriverBuffer* CGlDevice::Upload(const device::BufferStorage& storage, GLenum target) {
    DriverBuffer& buffer = m_driverBuffers[&storage];
    const bool fresh = buffer.Name == 0;
    if (fresh) {
        glGenBuffers(1, &buffer.Name);
    }
    glBindBuffer(target, buffer.Name);
    if (fresh || buffer.Revision != storage.Revision()) {
        glBufferData(target, storage.Length(), storage.Data(), GL_STATIC_DRAW);
        buffer.Revision = storage.Revision();
    }
    return &buffer;
}

void CGlDevice::Refresh(const device::BufferStorage& storage, GLenum target, DriverBuffer** copy) {
    if (*copy == nullptr || (*copy)->Revision != storage.Revision()) {
        *copy = Upload(storage, target);
    }
}

void CGlDevice::ApplyViewport() {
    const D3DVIEWPORT8& viewport = m_state.Viewport;
    const auto x = static_cast<GLint>(viewport.X);
    const auto y = static_cast<GLint>(viewport.Y);
    const auto width = static_cast<GLsizei>(viewport.Width);
    const auto height = static_cast<GLsizei>(viewport.Height);
    glViewport(x, y, width, height);
    glScissor(x, y, width, height);
    glDepthRange(viewport.MinZ, viewport.MaxZ);
}

void CGlDevice::ApplyRasterState() {
    switch (m_raster.CullMode) {
    case D3DCULL_NONE:
        glDisable(GL_CULL_FACE);
        break;
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    }
    if (m_raster.DepthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(DepthFunction(m_raster.DepthFunc));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(m_raster.DepthWrite ? GL_TRUE : GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, PolygonMode(m_state.Render.FillMode));
    ApplyPixelOperations(m_raster.Pixel);
}

void CGlDevice::BindVertexStream() {
    const device::VertexLayout& layout = m_state.Layout;
    const auto stride = static_cast<GLsizei>(m_state.StreamStride);
    m_streamCopy = Upload(m_state.StreamSource->Storage(), GL_ARRAY_BUFFER);
    BindAttribute(PositionAttribute, 0, layout.Pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, stride);
    BindAttribute(NormalAttribute, layout.NormalOffset, 3, GL_FLOAT, GL_FALSE, stride);
    // A D3DCOLOR is the bytes B, G, R, A: OpenGL reads them in that order as GL_BGRA.
    BindAttribute(DiffuseAttribute, layout.DiffuseOffset, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride);
    BindAttribute(SpecularAttribute, layout.SpecularOffset, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride);
    for (UINT set = 0; set < TextureUnitCount; ++set) {
        BindAttribute(TexCoordAttribute + set, layout.TexCoordOffset[set], layout.TexCoordSize[set], GL_FLOAT,
                      GL_FALSE, stride);
    }
}

// The snapshots made again from the settings that changed: only the transforms when the world or the
// projection matrix alone changed, as between the draws of one frame.
void CGlDevice::UpdateSnapshots(DWORD changed) {
    if (changed & VertexSnapshotSettings) {
        m_vertex = device::MakeVertexSnapshot(m_state, m_state.Layout);
    } else if (changed & TransformSettings) {
        device::UpdateSnapshotTransforms(m_state, &m_vertex);
    }
    if (changed & RasterSnapshotSettings) {
        m_raster = device::MakeRasterSnapshot(m_state, BackBufferWidth(), BackBufferHeight(), HasDepth());
    }
    if (changed & ProgramKeySettings) {
        m_stages = MakeStagesKey(m_state);
        m_programStale = true;
    }
    m_programs.MarkStale(StaleUniforms(changed));
}

// The program of the settings; of the primitive kind too where a stage wraps coordinates, which only
// triangles do.
void CGlDevice::ChooseProgram(bool triangles) {
    if (!m_programStale && (triangles == m_programTriangles || !HasWrapping(m_stages))) {
        return;
    }
    StagesKey stages = m_stages;
    if (!triangles) {
        DropWrapping(&stages);
    }
    m_program = m_programs.Find(MakeProgramKey(m_vertex, m_raster, stages));
    m_programTriangles = triangles;
    m_programStale = false;
}

bool CGlDevice::PrepareDraw(bool triangles) {
    const DWORD changed = m_unsent;
    UpdateSnapshots(changed);
    m_unsent = 0;
    ChooseProgram(triangles);
    if (changed & device::ChangedViewport) {
        m_contextStale |= ContextViewport;
    }
    if (changed & device::ChangedRenderStates) {
        m_contextStale |= ContextRaster;
    }
    if (changed & (device::ChangedStream | device::ChangedVertexFormat)) {
        m_contextStale |= ContextStream;
    }
    if (changed & device::ChangedIndices) {
        m_contextStale |= ContextIndices;
    }
    if (m_program == nullptr) {
        return false;
    }
    if (m_programInUse != m_program->Name) {
        glUseProgram(m_program->Name);
        m_programInUse = m_program->Name;
    }
    if (m_program->StaleUniforms != 0) {
        SetUniforms(*m_program, m_vertex, m_state.Viewport, MakeStageUniformValues(m_state), m_raster.Pixel,
                    m_program->StaleUniforms);
        m_program->StaleUniforms = 0;
    }
    m_textureUnits.Bind(m_state, m_stages, *m_program);
    if (m_contextStale & ContextViewport) {
        ApplyViewport();
    }
    if (m_contextStale & ContextRaster) {
        ApplyRasterState();
    }
    if (m_contextStale & ContextStream) {
        BindVertexStream();
    } else {
        Refresh(m_state.StreamSource->Storage(), GL_ARRAY_BUFFER, &m_streamCopy);
    }
    m_contextStale &= ~(ContextViewport | ContextRaster | ContextStream);
    return true;
}

void CGlDevice::Draw(const DrawInput& input) {
    m_unsent |= input.Changed;
    const GLenum mode = PrimitiveMode(input.Type);
    const bool triangles = mode != GL_POINTS && mode != GL_LINES && mode != GL_LINE_STRIP;
    if (!MakeCurrent() || !PrepareDraw(triangles)) {
        return;
    }
    DrawElements(input, mode);
    // Lines end on their last pixel, as the software device draws them; OpenGL leaves it out. The
    // vertices drawn once more as points put it back (of triangles in wireframe: of those not culled).
    if ((mode == GL_LINES || mode == GL_LINE_STRIP) && m_raster.Pixel.Blend) {
        DrawLineEnds(input, mode);
    } else if (mode == GL_LINES || mode == GL_LINE_STRIP) {
        DrawElements(input, GL_POINTS);
    } else if (m_state.Render.FillMode == D3DFILL_WIREFRAME) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        DrawElements(input, mode);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
}

UINT CGlDevice::BindIndexCopy() {
    const device::IndexBuffer* indices = m_state.Indices;
    if (m_contextStale & ContextIndices) {
        m_indexCopy = Upload(indices->Storage(), GL_ELEMENT_ARRAY_BUFFER);
        m_contextStale &= ~ContextIndices;
    } else {
        Refresh(indices->Storage(), GL_ELEMENT_ARRAY_BUFFER, &m_indexCopy);
    }
    return indices->IndexSize();
}

// Only each line's last vertex as a point: OpenGL drew the first ones with the lines, and a blended pixel
// drawn twice would be blended twice. A strip's inner vertices end one line and start the next, so they
// are drawn twice, as the software device draws them.
void CGlDevice::DrawLineEnds(const DrawInput& input, GLenum mode) {
    const UINT lines = input.PrimitiveCount;
    const UINT step = mode == GL_LINES ? 2 : 1;
    std::vector<GLsizei> counts(lines, 1);
    if (input.Indices.Indices == nullptr) {
        std::vector<GLint> firsts(lines);
        for (UINT line = 0; line < lines; ++line) {
            firsts[line] = static_cast<GLint>(input.StartVertex + 1 + line * step);
        }
        glMultiDrawArrays(GL_POINTS, firsts.data(), counts.data(), static_cast<GLsizei>(lines));
        return;
    }
    const UINT indexSize = BindIndexCopy();
    std::vector<const void*> offsets(lines);
    for (UINT line = 0; line < lines; ++line) {
        offsets[line] = ByteOffset(static_cast<size_t>(input.StartIndex + 1 + line * step) * indexSize);
    }
    const std::vector<GLint> baseVertices(lines, static_cast<GLint>(m_state.BaseVertexIndex));
    glMultiDrawElementsBaseVertex(GL_POINTS, counts.data(),
                                  indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, offsets.data(),
                                  static_cast<GLsizei>(lines), baseVertices.data());
}

void CGlDevice::DrawElements(const DrawInput& input, GLenum mode) {
    const auto count = static_cast<GLsizei>(device::PrimitiveVertexCount(input.Type, input.PrimitiveCount));
    if (input.Indices.Indices == nullptr) {
        glDrawArrays(mode, static_cast<GLint>(input.StartVertex), count);
        return;
    }
    const UINT indexSize = BindIndexCopy();
    glDrawElementsBaseVertex(mode, count, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             ByteOffset(static_cast<size_t>(input.StartIndex) * indexSize),
                             static_cast<GLint>(m_state.BaseVertexIndex));
}

void CGlDevice::ClearRect(const RECT& rect, DWORD flags, D3DCOLOR color, float z) {
    if (!MakeCurrent() || rect.right <= rect.left || rect.bottom <= rect.top) {
        return;
    }
    // The scissor rectangle, and the depth mask below, are the next draw's to set again.
    glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_contextStale |= ContextViewport;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        // A clear writes every channel whatever the draws' write mask, which the next draw sets again.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_contextStale |= ContextRaster;
        constexpr float scale = 1.0f / 255.0f;
        glClearColor(static_cast<float>((color >> 16) & 0xFF) * scale,
                     static_cast<float>((color >> 8) & 0xFF) * scale,
                     static_cast<float>(color & 0xFF) * scale, 1.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        m_contextStale |= ContextRaster;
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(mask);
}

// The window's surface shows the back buffer (top row first) in one step, stretched over the window when
// the sizes differ; the scissor test is off meanwhile and the back buffer is bound again after.
BOOL CGlDevice::PresentRect(HWND window, const RECT& source) {
    if (window != m_surfaceWindow || !MakeCurrent()) {
        return FALSE;
    }
    glDisable(GL_SCISSOR_TEST);
    const BOOL shown = m_surface->PresentFramebuffer(m_framebuffer, source);
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    return shown;
}

// The back buffer holds its top row at row 0, so rows are read in the order they are shown. Its alpha
// is not part of an X8R8G8B8 pixel.
bool CGlDevice::ReadBackBuffer(const RECT& rect, DWORD* pixels, UINT pitchBytes) {
    if (!MakeCurrent()) {
        return false;
    }
    const GLsizei width = rect.right - rect.left;
    const GLsizei height = rect.bottom - rect.top;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitchBytes / sizeof(DWORD)));
    glReadPixels(rect.left, rect.top, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    auto* row = reinterpret_cast<BYTE*>(pixels);
    for (GLsizei y = 0; y < height; ++y, row += pitchBytes) {
        auto* rowPixels = reinterpret_cast<DWORD*>(row);
        std::for_each(rowPixels, rowPixels + width, [](DWORD& pixel) { pixel |= 0xFF000000u; });
    }
    return true;
}

// The pixels go up as a texture of their own, on a unit no texture stage uses (so no binding of the
// stages changes), and are blitted into the back buffer with the scissor test off.
bool CGlDevice::WriteBackBuffer(const RECT& rect, const DWORD* pixels, UINT pitchBytes) {
    if (!MakeCurrent()) {
        return false;
    }
    const GLsizei width = rect.right - rect.left;
    const GLsizei height = rect.bottom - rect.top;
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glActiveTexture(GL_TEXTURE0 + ScratchTextureUnit);
    GLuint texture = 0;
    GLuint source = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitchBytes / sizeof(DWORD)));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glGenFramebuffers(1, &source);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, width, height, rect.left, rect.top, rect.right, rect.bottom, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glDeleteFramebuffers(1, &source);
    glDeleteTextures(1, &texture);
    glActiveTexture(static_cast<GLenum>(activeUnit));
    return true;
}

} // namespace felvaro::gl
