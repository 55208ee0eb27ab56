// A lockable rectangle of texels of one format, with the platform's lock rules. A texture's levels are
// surfaces; the object that owns a surface (its container) counts its references and decides what a lock
// of it may do and what a write to it means.
#pragma once

#include "d3d/d3d8.h"

#include <memory>

namespace felvaro::device {

class Surface;

// What a surface asks of the object it belongs to.
class SurfaceOwner {
public:
    // The surface's references are its owner's: one on the surface is one on the owner.
    virtual ULONG AddOwnerReference() = 0;
    virtual ULONG ReleaseOwnerReference() = 0;
    virtual IDirect3DDevice8* OwnerDevice() = 0;
    // The texture the surface is a level of, or null.
    virtual IDirect3DBaseTexture8* OwnerContainer() = 0;
    // D3D_OK when a lock with flags may be taken (the owner's pool and usage allow it).
    virtual HRESULT CheckLock(DWORD flags) = 0;
    // A lock that may have written rect of surface has ended (flags as it was taken with).
    virtual void SurfaceWritten(const Surface& surface, const RECT& rect, DWORD flags) = 0;

protected:
    ~SurfaceOwner() = default;
};

class Surface final : public IDirect3DSurface8 {
public:
    // Zero-filled texels of format (a texture format, TexelBytes non-zero); null when memory runs out.
    static std::unique_ptr<Surface> Create(SurfaceOwner* owner, UINT width, UINT height, D3DFORMAT format,
                                           DWORD usage, D3DPOOL pool);
    ~Surface() override = default;

    ULONG AddRef() override { return m_owner->AddOwnerReference(); }
    ULONG Release() override { return m_owner->ReleaseOwnerReference(); }
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT GetContainer(IDirect3DBaseTexture8** container) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    // One lock at a time. D3DERR_INVALIDCALL for a null out-pointer, unknown flags (D3DLOCK_READONLY,
    // DISCARD, NOSYSLOCK, NO_DIRTY_UPDATE are known), READONLY with DISCARD, a surface locked already, a
    // rectangle that is empty or reaches outside, or a lock the owner refuses.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    // D3DERR_INVALIDCALL when not locked. A lock without READONLY tells the owner what it may have written.
    HRESULT UnlockRect() override;

    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }
    D3DFORMAT Format() const { return m_format; }
    UINT Pitch() const { return m_pitch; } // bytes from one row to the next
    const BYTE* Bytes() const { return m_bytes.get(); }
    // For a copy of the device's into the texels (CopyRects, GetFrontBuffer), which then tells the owner
    // what it wrote with Written, as an unlock would.
    BYTE* Bytes() { return m_bytes.get(); }
    void Written(const RECT& rect) { m_owner->SurfaceWritten(*this, rect, 0); }
    bool IsLocked() const { return m_locked; }
    RECT Whole() const { return {0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)}; }

private:
    Surface(SurfaceOwner* owner, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool);

    SurfaceOwner* m_owner;
    UINT m_width;
    UINT m_height;
    D3DFORMAT m_format;
    DWORD m_usage;
    D3DPOOL m_pool;
    UINT m_pitch;
    std::unique_ptr<BYTE[]> m_bytes;
    bool m_locked = false;
    RECT m_lockedRect{};
    DWORD m_lockFlags = 0;
};

} // namespace felvaro::device
