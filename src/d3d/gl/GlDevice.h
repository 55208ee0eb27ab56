// The hardware device: the fixed-function pipeline of this graphics layer drawn by the system's OpenGL
// driver. The calls, their checks and the state are those of every device (FixedFunctionDevice); the
// vertex and pixel stages are generated shaders (GlPrograms), the back buffer an X8R8G8B8 colour and a
// 16-bit depth renderbuffer, presented by the window's OpenGL surface in one step. Buffers keep their
// bytes in system memory, so managed buffers survive a reset and a lost context, and are copied to the
// driver once after each Unlock.
#pragma once

#include "d3d/gl/GlPrograms.h"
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
    HRESULT DeviceFault() override;
    void BufferDestroyed(const device::BufferStorage* storage) override;

    // A context for the window, with its vertex array; FALSE when the driver refuses one.
    bool OpenContext(HWND window);
    void CloseContext();
    bool MakeCurrent();
    GLuint Upload(const device::BufferStorage& storage, GLenum target);
    void ApplyRasterState(const device::RasterSnapshot& raster);
    void BindVertexStream(const device::VertexLayout& layout);
    void DrawElements(const DrawInput& input, GLenum mode);

    std::unique_ptr<OpenGLSurface> m_surface;
    HWND m_surfaceWindow = nullptr;
    bool m_contextLost = false;
    GLuint m_vertexArray = 0;
    GLuint m_framebuffer = 0;
    GLuint m_colorBuffer = 0;
    GLuint m_depthBuffer = 0;
    ProgramCache m_programs;
    std::unordered_map<const device::BufferStorage*, DriverBuffer> m_driverBuffers;
};

} // namespace felvaro::gl
