/*
 * Allocates the texel memory of one surface and hands out pointers into it under a single lock.
 * LockRect checks the request itself, then asks the owner through CheckLock, and only then records
 * the rectangle and flags; UnlockRect uses that record to report a possible write through
 * SurfaceWritten. The owner is a plain pointer that also carries the reference count, so it must
 * outlive the surface.
 */
#include "d3d/device/Surface.h"

#include "d3d/device/DeviceFaults.h"
#include "d3d/device/TextureFormat.h"

#include <new>

namespace felvaro::device {

namespace {

constexpr DWORD SurfaceLockFlags =
    D3DLOCK_READONLY | D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE;

// Rows are padded to whole 32-bit words, as display memory is.
UINT PitchOf(UINT width, D3DFORMAT format) {
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: five 2-byte texels take
    // 10 bytes and get a pitch of 12.
    return (width * TexelBytes(format) + 3u) & ~3u;
}

bool IsInside(const RECT& rect, const RECT& whole) {
    return rect.left >= whole.left && rect.top >= whole.top && rect.right <= whole.right &&
           rect.bottom <= whole.bottom && rect.left < rect.right && rect.top < rect.bottom;
}

} // namespace

Surface::Surface(SurfaceOwner* owner, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : m_owner(owner), m_width(width), m_height(height), m_format(format), m_usage(usage), m_pool(pool),
      m_pitch(PitchOf(width, format)) {}

std::unique_ptr<Surface> Surface::Create(SurfaceOwner* owner, UINT width, UINT height, D3DFORMAT format,
                                         DWORD usage, D3DPOOL pool) {
    std::unique_ptr<Surface> surface(FaultFires(DeviceFaults::Allocation)
                                         ? nullptr
                                         : new (std::nothrow)
                                               Surface(owner, width, height, format, usage, pool));
    if (surface == nullptr) {
        return nullptr;
    }
    // If this allocation fails, the unique_ptr frees the surface object and the caller gets null
    // rather than a surface without memory.
    surface->m_bytes.reset(
        NewArrayOrFail<BYTE>(DeviceFaults::Allocation, static_cast<size_t>(surface->m_pitch) * height));
    return surface->m_bytes != nullptr ? std::move(surface) : nullptr;
}

HRESULT Surface::GetDevice(IDirect3DDevice8** device) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = m_owner->OwnerDevice();
    (*device)->AddRef();
    return D3D_OK;
}

HRESULT Surface::GetContainer(IDirect3DBaseTexture8** container) {
    IDirect3DBaseTexture8* owner = m_owner->OwnerContainer();
    if (container == nullptr || owner == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    owner->AddRef();
    *container = owner;
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {m_format,           D3DRTYPE_SURFACE,    m_usage, m_pool,
             m_pitch * m_height, D3DMULTISAMPLE_NONE, m_width, m_height};
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    const RECT area = rect != nullptr ? *rect : Whole();
    // IsInside also protects the address computed below: once it passes, area's edges are
    // non-negative and the casts to size_t keep their value.
    if (locked == nullptr || (flags & ~SurfaceLockFlags) != 0 ||
        ((flags & D3DLOCK_READONLY) && (flags & D3DLOCK_DISCARD)) || m_locked || !IsInside(area, Whole())) {
        return D3DERR_INVALIDCALL;
    }
    const HRESULT allowed = m_owner->CheckLock(flags);
    if (allowed != D3D_OK) {
        return allowed;
    }
    // State changes only after the owner agrees, so a refused lock leaves the surface unlocked and
    // *locked untouched.
    m_locked = true;
    m_lockedRect = area;
    m_lockFlags = flags;
    locked->Pitch = static_cast<INT>(m_pitch);
    // With 2-byte texels and a pitch of 12, a rectangle starting at left 2, top 3 begins at byte 3
    // * 12 + 2 * 2 = 40.
    locked->pBits = m_bytes.get() + static_cast<size_t>(area.top) * m_pitch +
                    static_cast<size_t>(area.left) * TexelBytes(m_format);
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (!m_locked) {
        return D3DERR_INVALIDCALL;
    }
    // Cleared before the owner is told, so the surface already counts as unlocked inside
    // SurfaceWritten.
    m_locked = false;
    if (!(m_lockFlags & D3DLOCK_READONLY)) {
        m_owner->SurfaceWritten(*this, m_lockedRect, m_lockFlags);
    }
    return D3D_OK;
}

} // namespace felvaro::device
