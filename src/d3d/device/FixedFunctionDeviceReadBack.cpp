// FixedFunctionDevice's reading back of frames: image surfaces, the front buffer, the back and depth
// buffers as surfaces, and CopyRects. Every check is made before anything is copied.
#include "d3d/device/FixedFunctionDevice.h"

#include "d3d/device/DeviceFaults.h"
#include "d3d/device/DeviceLimits.h"
#include "d3d/device/FrontBuffer.h"
#include "d3d/device/ImageSurface.h"
#include "d3d/device/SurfaceCopy.h"
#include "d3d/device/TextureFormat.h"
#include "win32/surface.h"

#include <memory>
#include <new>

namespace felvaro::device {

namespace {

// Out-pointers of the calls that hand out a surface are null unless the call succeeds.
template <typename Out> bool ClearOut(Out** out) {
    if (out == nullptr) {
        return false;
    }
    *out = nullptr;
    return true;
}

// Only the extent of size counts, not its position. For point (10, 20) and size {5, 5, 25, 15}, 20
// wide and 10 high, the result is {10, 20, 30, 30}.
RECT RectAt(POINT point, const RECT& size) {
    return RECT{point.x, point.y, point.x + (size.right - size.left), point.y + (size.bottom - size.top)};
}

} // namespace

HRESULT FixedFunctionDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                                IDirect3DSurface8** surface) {
    // ClearOut stands first in the chain so that the caller's pointer is already null when a later
    // test refuses the size or the format.
    if (!ClearOut(surface) || width == 0 || height == 0 || width > MaxTargetSize || height > MaxTargetSize ||
        TexelBytes(format) == 0) {
        return D3DERR_INVALIDCALL;
    }
    Surface* made = ImageSurface::Create(this, width, height, format);
    if (made == nullptr) {
        return E_OUTOFMEMORY;
    }
    *surface = made;
    return D3D_OK;
}

// A null pointer or a surface of another implementation fails the cast and gives null, so callers
// need no null check of their own before this one. A surface of another device passes the cast but
// fails the comparison at the end.
Surface* FixedFunctionDevice::OwnSurface(IDirect3DSurface8* surface) {
    auto* own = dynamic_cast<Surface*>(surface);
    IDirect3DDevice8* device = nullptr;
    if (own == nullptr || own->GetDevice(&device) != D3D_OK) {
        return nullptr;
    }
    device->Release(); // the caller's reference on the surface holds the device
    return device == this ? own : nullptr;
}

// Compares addresses, so it can be true only once the back buffer's surface has been made. The
// depth surface never counts as the back buffer here.
bool FixedFunctionDevice::IsBackBuffer(const Surface& surface) const {
    return m_backBufferSurface != nullptr && &m_backBufferSurface->Get() == &surface;
}

// A kept surface may exist with no reference held on it, so its existence alone does not count as
// use.
bool FixedFunctionDevice::FrameSurfacesReferenced() const {
    return (m_backBufferSurface != nullptr && m_backBufferSurface->IsReferenced()) ||
           (m_depthSurface != nullptr && m_depthSurface->IsReferenced());
}

// The flag is only stored here; HandOutFrameSurface reads it, with the buffer size of that moment,
// when it next makes a surface.
void FixedFunctionDevice::ForgetFrameSurfaces(bool lockableBackBuffer) {
    m_backBufferSurface.reset();
    m_depthSurface.reset();
    m_lockableBackBuffer = lockableBackBuffer;
}

HRESULT FixedFunctionDevice::HandOutFrameSurface(FrameSurface::Buffer buffer, IDirect3DSurface8** surface) {
    // A reference to the member, so a surface made below stays with the device and later calls
    // hand out the same one. GetBackBuffer and GetRenderTarget share it, which lets IsBackBuffer
    // recognise a surface got from either.
    std::unique_ptr<FrameSurface>& kept =
        buffer == FrameSurface::Buffer::Back ? m_backBufferSurface : m_depthSurface;
    if (kept == nullptr) {
        kept =
            FrameSurface::Create(this, buffer, m_backBufferWidth, m_backBufferHeight, m_lockableBackBuffer);
        if (kept == nullptr) {
            return E_OUTOFMEMORY;
        }
    }
    *surface = kept->HandOut();
    return D3D_OK;
}

// The devices draw into one back buffer, seen by the one eye of a mono display.
HRESULT FixedFunctionDevice::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                                           IDirect3DSurface8** backBuffer) {
    if (!ClearOut(backBuffer) || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) {
        return D3DERR_INVALIDCALL;
    }
    return HandOutFrameSurface(FrameSurface::Buffer::Back, backBuffer);
}

HRESULT FixedFunctionDevice::GetRenderTarget(IDirect3DSurface8** renderTarget) {
    if (!ClearOut(renderTarget)) {
        return D3DERR_INVALIDCALL;
    }
    return HandOutFrameSurface(FrameSurface::Buffer::Back, renderTarget);
}

HRESULT FixedFunctionDevice::GetDepthStencilSurface(IDirect3DSurface8** depthStencil) {
    if (!ClearOut(depthStencil)) {
        return D3DERR_INVALIDCALL;
    }
    if (!m_hasDepth) {
        return D3DERR_NOTFOUND;
    }
    return HandOutFrameSurface(FrameSurface::Buffer::Depth, depthStencil);
}

// The destination holds its own texels (an image surface or a texture's level) in A8R8G8B8 and has the
// size of the desktop.
HRESULT FixedFunctionDevice::GetFrontBuffer(IDirect3DSurface8* destination) {
    Surface* target = OwnSurface(destination);
    DISPLAYMODEINFO mode{};
    // The order matters: target is tested for null before it is used, and mode is filled before
    // its width and height are compared.
    if (target == nullptr || IsBackBuffer(*target) || target->Format() != D3DFMT_A8R8G8B8 ||
        target->IsLocked() || !GetScreenDisplayMode(0, &mode) || target->Width() != mode.Width ||
        target->Height() != mode.Height) {
        return D3DERR_INVALIDCALL;
    }
    // Tested after the arguments, so a wrong call gets D3DERR_INVALIDCALL even on a lost device.
    if (IsLost()) {
        return D3DERR_DEVICELOST;
    }
    const HRESULT result =
        CopyFrontBuffer(m_window, target->Bytes(), target->Width(), target->Height(), target->Pitch());
    if (result == D3D_OK) {
        target->Written(target->Whole());
    }
    return result;
}

HRESULT FixedFunctionDevice::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                                       IDirect3DSurface8* destination, const POINT* destinationPoints) {
    Surface* from = OwnSurface(source);
    Surface* to = OwnSurface(destination);
    if (from == nullptr || to == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const HRESULT checked = CheckCopyRects(*from, sourceRects, count, *to, destinationPoints);
    if (checked != D3D_OK) {
        return checked;
    }
    // Only copies that touch the back buffer need a working device; copies between texels in
    // memory go on while it is lost.
    if ((IsBackBuffer(*from) || IsBackBuffer(*to)) && IsLost()) {
        return D3DERR_DEVICELOST;
    }
    // Regions are copied in order and the first failure ends the call, leaving the earlier regions
    // copied. Within the back buffer, a later region reads what an earlier one wrote.
    for (UINT index = 0; index < CopyRegionCount(sourceRects, count); ++index) {
        const CopyRegion region = CopyRegionAt(*from, sourceRects, destinationPoints, index);
        const HRESULT copied = CopyBetween(*from, region.Source, *to, region.Destination);
        if (copied != D3D_OK) {
            return copied;
        }
    }
    return D3D_OK;
}

// Texels in memory are copied as they are; the back buffer's pixels are read or written by the device. A
// copy within the back buffer goes through memory of its own.
HRESULT FixedFunctionDevice::CopyBetween(Surface& source, const RECT& sourceRect, Surface& destination,
                                         POINT destinationPoint) {
    const bool fromBack = IsBackBuffer(source);
    const bool toBack = IsBackBuffer(destination);
    const RECT destinationRect = RectAt(destinationPoint, sourceRect);
    // The row offset is in bytes and the column offset in DWORDs, so this fits four-byte texels
    // only. With a pitch of 256, texel (3, 2) lies at 2 * 256 + 3 * 4 = 524 bytes.
    const auto texelsAt = [](Surface& surface, LONG x, LONG y) {
        return reinterpret_cast<DWORD*>(surface.Bytes() + static_cast<size_t>(y) * surface.Pitch()) + x;
    };
    if (!fromBack && !toBack) {
        CopyTexels(source, {sourceRect, destinationPoint}, destination);
        destination.Written(destinationRect);
        return D3D_OK;
    }
    if (!toBack) {
        // The device writes straight into the destination's rows, using its pitch. Written is
        // called only after a successful read.
        if (!ReadBackBuffer(sourceRect, texelsAt(destination, destinationPoint.x, destinationPoint.y),
                            destination.Pitch())) {
            return D3DERR_DEVICELOST;
        }
        destination.Written(destinationRect);
        return D3D_OK;
    }
    // Written is not called for the back buffer: its surface gets its texels afresh from
    // FillFromBackBuffer for a lock.
    if (!fromBack) {
        return WriteBackBuffer(destinationRect, texelsAt(source, sourceRect.left, sourceRect.top),
                               source.Pitch())
                   ? D3D_OK
                   : D3DERR_DEVICELOST;
    }
    const UINT width = static_cast<UINT>(sourceRect.right - sourceRect.left);
    const UINT height = static_cast<UINT>(sourceRect.bottom - sourceRect.top);
    // The whole source is read before anything is written, so overlapping rectangles copy
    // correctly. A region of 100 by 50 takes 5000 DWORDs at a pitch of 400 bytes.
    std::unique_ptr<DWORD[]> pixels(
        NewArrayOrFail<DWORD>(DeviceFaults::Allocation, static_cast<size_t>(width) * height));
    if (pixels == nullptr) {
        return E_OUTOFMEMORY;
    }
    const UINT pitch = width * static_cast<UINT>(sizeof(DWORD));
    // The write runs only if the read succeeded, so a failed read never puts unfilled memory into
    // the back buffer.
    return ReadBackBuffer(sourceRect, pixels.get(), pitch) &&
                   WriteBackBuffer(destinationRect, pixels.get(), pitch)
               ? D3D_OK
               : D3DERR_DEVICELOST;
}

HRESULT FixedFunctionDevice::FillFromBackBuffer(Surface& surface) {
    if (IsLost()) {
        return D3DERR_DEVICELOST;
    }
    // Reads the whole surface, whatever part the lock is for.
    return ReadBackBuffer(surface.Whole(), reinterpret_cast<DWORD*>(surface.Bytes()), surface.Pitch())
               ? D3D_OK
               : D3DERR_DEVICELOST;
}

// A lost device keeps nothing written.
void FixedFunctionDevice::WriteIntoBackBuffer(const Surface& surface, const RECT& rect) {
    if (IsLost()) {
        return;
    }
    // The surface was made in the back buffer's size, so rect serves both as the place in its
    // texels and as the place in the back buffer.
    const auto* first =
        reinterpret_cast<const DWORD*>(surface.Bytes() + static_cast<size_t>(rect.top) * surface.Pitch()) +
        rect.left;
    WriteBackBuffer(rect, first, surface.Pitch());
}

} // namespace felvaro::device
