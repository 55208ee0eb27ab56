// The back buffer or the depth buffer of a device as a surface, as GetBackBuffer, GetRenderTarget and
// GetDepthStencilSurface hand it out. Its pixels live in the device: a lock of the back buffer (of a
// device made with D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) fills the surface's texels from the back buffer
// and writes them back when it ends; the depth buffer cannot be locked. The device keeps the surface
// for the life of its frame buffers; while a caller holds a reference on it, it holds one on the device.
#pragma once

#include "d3d/device/Surface.h"

#include <memory>

namespace felvaro::device {

class FixedFunctionDevice;

class FrameSurface final : private SurfaceOwner {
public:
    enum class Buffer { Back, Depth };

    // A surface of the buffer with no reference yet; null when memory runs out.
    static std::unique_ptr<FrameSurface> Create(FixedFunctionDevice* device, Buffer buffer, UINT width,
                                                UINT height, bool lockable);
    ~FrameSurface() = default;

    // The surface with one more reference, for the caller.
    Surface* HandOut();
    bool IsReferenced() const { return m_references > 0; }
    const Surface& Get() const { return *m_surface; }

private:
    FrameSurface(FixedFunctionDevice* device, Buffer buffer, bool lockable)
        : m_device(device), m_buffer(buffer), m_lockable(lockable) {}

    ULONG AddOwnerReference() override;
    ULONG ReleaseOwnerReference() override;
    IDirect3DDevice8* OwnerDevice() override;
    IDirect3DBaseTexture8* OwnerContainer() override { return nullptr; }
    HRESULT CheckLock(DWORD flags) override;
    void SurfaceWritten(const Surface& surface, const RECT& rect, DWORD flags) override;

    FixedFunctionDevice* m_device;
    Buffer m_buffer;
    bool m_lockable;
    ULONG m_references = 0;
    std::unique_ptr<Surface> m_surface;
};

} // namespace felvaro::device
