/*
 * Connects a Surface object to pixels that the device owns. Create builds the owner first and then
 * the Surface that refers back to it; locks and reference counts reach this class through the
 * SurfaceOwner overrides. CheckLock pulls the pixels in from the device, and SurfaceWritten pushes
 * the written rectangle back. The reference count starts at zero, and only its steps between zero
 * and one touch the device's own count.
 */
#include "d3d/device/FrameSurface.h"

#include "d3d/device/DeviceFaults.h"
#include "d3d/device/FixedFunctionDevice.h"

#include <new>

namespace felvaro::device {

std::unique_ptr<FrameSurface> FrameSurface::Create(FixedFunctionDevice* device, Buffer buffer, UINT width,
                                                   UINT height, bool lockable) {
    std::unique_ptr<FrameSurface> frame(FaultFires(DeviceFaults::Allocation)
                                            ? nullptr
                                            : new (std::nothrow) FrameSurface(device, buffer, lockable));
    if (frame == nullptr) {
        return nullptr;
    }
    frame->m_surface = buffer == Buffer::Back ? Surface::Create(frame.get(), width, height, D3DFMT_X8R8G8B8,
                                                                D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT)
                                              : Surface::Create(frame.get(), width, height, D3DFMT_D16,
                                                                D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
    // A conditional expression does not move a local by itself, hence std::move. On the null path
    // frame still owns the object and frees it.
    return frame->m_surface != nullptr ? std::move(frame) : nullptr;
}

Surface* FrameSurface::HandOut() {
    AddOwnerReference();
    return m_surface.get();
}

ULONG FrameSurface::AddOwnerReference() {
    if (m_references == 0) {
        m_device->AddRef();
    }
    return ++m_references;
}

// The last reference lets go of the device, which may go with it, and this surface with the device.
ULONG FrameSurface::ReleaseOwnerReference() {
    // The count is unsigned, so decrementing zero would wrap to a huge value and the device would
    // never be released.
    if (m_references == 0) {
        return 0;
    }
    // The result is kept in a local because the object may be gone once Release returns.
    const ULONG left = --m_references;
    if (left == 0) {
        m_device->Release();
    }
    return left;
}

IDirect3DDevice8* FrameSurface::OwnerDevice() {
    return m_device;
}

HRESULT FrameSurface::CheckLock(DWORD /*flags*/) {
    if (m_buffer == Buffer::Depth || !m_lockable) {
        return D3DERR_INVALIDCALL;
    }
    return m_device->FillFromBackBuffer(*m_surface);
}

void FrameSurface::SurfaceWritten(const Surface& surface, const RECT& rect, DWORD /*flags*/) {
    m_device->WriteIntoBackBuffer(surface, rect);
}

} // namespace felvaro::device
