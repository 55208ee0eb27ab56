// The hardware device: the fixed-function pipeline of this graphics layer drawn by the system's OpenGL
// driver. The calls, their checks and the state are those of every device (FixedFunctionDevice); the
// vertex and pixel stages are generated shaders (GlPrograms), the back buffer an X8R8G8B8 colour and a
// 16-bit depth renderbuffer, presented by the window's OpenGL surface in one step. Buffers keep their
// bytes in system memory, so managed buffers survive a reset and a lost context, and are copied to the
// driver once after each Unlock; textures likewise (GlTextures), a texture's copy sent again only where
// unlocks wrote, and made anew on a new context. The device keeps the snapshots of its last draw and what the
// context holds, and a draw makes again and sends only what the settings changed since (between the draws of
// one frame, typically the world matrix alone).
#pragma once

#include "d3d/gl/GlDriver.h"
#include "d3d/gl/GlPrograms.h"
#include "d3d/gl/GlTextures.h"
#include "d3d/device/FixedFunctionDevice.h"
#include "win32/surface.h"

#include <memory>
#include <unordered_map>

namespace felvaro::gl {

// Makes a hardware device on the window of the parameters (or the focus window), holding a reference on
// direct3D. On failure *device is null and nothing is kept.
HRESULT CreateGlDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device);

class CGlDevice final : public device::FixedFunctionDevice {
public:
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;

private:
    friend HRESULT CreateGlDevice(IDirect3D8*, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**);

    // A buffer's copy in the driver, and the revision of the bytes it holds.
    struct DriverBuffer {
        GLuint Name = 0;
        UINT Revision = 0;
    };

    CGlDevice(IDirect3D8* direct3D, HWND focusWindow) : FixedFunctionDevice(direct3D, focusWindow) {}
    ~CGlDevice() override;

    HRESULT CreateFrameBuffers(const device::PresentSetup& setup) override;
    void Draw(const DrawInput& input) override;
    void ClearRect(const RECT& rect, DWORD flags, D3DCOLOR color, float z) override;
    BOOL PresentRect(HWND window, const RECT& source) override;
    bool ReadBackBuffer(const RECT& rect, DWORD* pixels, UINT pitchBytes) override;
    bool WriteBackBuffer(const RECT& rect, const DWORD* pixels, UINT pitchBytes) override;
    HRESULT DeviceFault() override;
    void BufferDestroyed(const device::BufferStorage* storage) override;

    // What the context holds of the device's state between draws, by groups: a group is sent again only
    // when a draw finds it stale.
    enum ContextState : unsigned {
        ContextViewport = 1u << 0, // viewport, scissor rectangle, depth range
        ContextRaster = 1u << 1,   // culling, depth test and writes, fill mode
        ContextStream = 1u << 2,   // the vertex attributes of the stream
        ContextIndices = 1u << 3,  // the index buffer bound
        ContextEverything = (1u << 4) - 1,
    };

    // A context for the window, with its vertex array; FALSE when the driver refuses one.
    bool OpenContext(HWND window);
    void CloseContext();
    bool MakeCurrent();
    // Brings the snapshots, the program and the context up to date with what changed since the last draw,
    // for a draw of triangles or not; FALSE when the driver has no program for the settings.
    bool PrepareDraw(bool triangles);
    void ChooseProgram(bool triangles);
    void UpdateSnapshots(DWORD changed);
    DriverBuffer* Upload(const device::BufferStorage& storage, GLenum target);
    // The driver's copy of a bound buffer, copied again when its bytes changed; *copy remembers it.
    void Refresh(const device::BufferStorage& storage, GLenum target, DriverBuffer** copy);
    void ApplyViewport();
    void ApplyRasterState();
    void BindVertexStream();
    void DrawElements(const DrawInput& input, GLenum mode);

    std::unique_ptr<OpenGLSurface> m_surface;
    HWND m_surfaceWindow = nullptr;
    bool m_contextLost = false;
    GLuint m_vertexArray = 0;
    GLuint m_framebuffer = 0; // bound as GL_FRAMEBUFFER whenever the context is current, but inside Present
    GLuint m_colorBuffer = 0;
    GLuint m_depthBuffer = 0;
    ProgramCache m_programs;
    TextureUnits m_textureUnits;
    DriverTextureLimits m_textureLimits; // of the driver, read on the first context
    bool m_textureLimitsRead = false;
    std::unordered_map<const device::BufferStorage*, DriverBuffer> m_driverBuffers;

    // The state of the last draw, kept between draws and made again only where the settings changed.
    DWORD m_unsent = device::ChangedEverything; // ChangedSettings the snapshots and the context lack
    unsigned m_contextStale = ContextEverything;
    device::VertexSnapshot m_vertex;
    device::RasterSnapshot m_raster;
    StagesKey m_stages;                   // of the settings
    bool m_programStale = true;           // the settings of the program changed
    bool m_programTriangles = true;       // the program's primitives: only triangles wrap coordinates
    Program* m_program = nullptr;         // of the settings; null when the driver refused it
    GLuint m_programInUse = 0;            // glUseProgram's
    DriverBuffer* m_streamCopy = nullptr; // the bound stream's and index buffer's copies
    DriverBuffer* m_indexCopy = nullptr;
};

} // namespace felvaro::gl
