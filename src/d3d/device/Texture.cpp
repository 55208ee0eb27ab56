/*
 * Keeps each level of a texture twice, as the bytes callers lock and as decoded texels. A lock
 * goes from Texture to the level's Surface, which asks back through CheckLock; the unlock reports
 * through SurfaceWritten, where NoteWritten decodes the rectangle and widens the level's dirty
 * region until TakeDirtyRegion empties it. One reference count covers callers, level surfaces and
 * stage bindings, and the texture holds its device only while some reference is not a binding.
 */
#include "d3d/device/Texture.h"

#include "d3d/device/DeviceFaults.h"
#include "d3d/device/DeviceLimits.h"
#include "d3d/device/FixedFunctionDevice.h"
#include "d3d/device/TextureFormat.h"

#include <algorithm>
#include <new>
#include <utility>

namespace felvaro::device {

namespace {

constexpr DWORD TextureUsages = D3DUSAGE_DYNAMIC;

bool IsInside(const RECT& rect, UINT width, UINT height) {
    return rect.left >= 0 && rect.top >= 0 && rect.right <= static_cast<LONG>(width) &&
           rect.bottom <= static_cast<LONG>(height) && rect.left < rect.right && rect.top < rect.bottom;
}

RECT Union(const RECT& a, const RECT& b) {
    // Only the stored region, a, is tested for being empty. The result is a bounding box:
    // {0,0,4,4} and {8,8,12,12} give {0,0,12,12}, including texels nobody wrote.
    if (a.right <= a.left) {
        return b;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

UINT LevelSize(UINT size, UINT level) {
    // The shorter side stays at 1 while the longer goes on halving: 8 x 2 becomes 4 x 1, 2 x 1, 1
    // x 1.
    return std::max(1u, size >> level);
}

// rect of level 0 scaled to level (rounded outwards, at least one texel), inside a level of width x height.
RECT ScaleToLevel(const RECT& rect, UINT level, UINT width, UINT height) {
    const LONG scale = 1L << level;
    const LONG left = rect.left >> level;
    const LONG top = rect.top >> level;
    return {left, top, std::clamp((rect.right + scale - 1) >> level, left + 1, static_cast<LONG>(width)),
            std::clamp((rect.bottom + scale - 1) >> level, top + 1, static_cast<LONG>(height))};
}

} // namespace

UINT Texture::FullChainLevels(UINT width, UINT height) {
    UINT levels = 1;
    // The larger side decides, and halves round down: 5 x 3 runs 5, 2, 1 and gives 3 levels.
    for (UINT size = std::max(width, height); size > 1; size >>= 1) {
        ++levels;
    }
    return levels;
}

HRESULT Texture::Create(FixedFunctionDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if (width == 0 || height == 0 || (usage & ~TextureUsages) != 0 || !IsKnownPool(pool) ||
        TexelBytes(format) == 0 || ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) ||
        levels > FullChainLevels(width, height)) {
        return D3DERR_INVALIDCALL;
    }
    Texture* created = FaultFires(DeviceFaults::Allocation) ? nullptr
                                                            : new (std::nothrow)
                                                                  Texture(device, usage, format, pool);
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT result =
        created->AllocateLevels(width, height, levels == 0 ? FullChainLevels(width, height) : levels);
    if (result != D3D_OK) {
        // Release rather than delete: the constructor took a device reference, and dropping the
        // only texture reference gives that back as well as freeing the levels made so far.
        created->Release();
        return result;
    }
    *texture = created;
    return D3D_OK;
}

Texture::Texture(FixedFunctionDevice* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : m_device(device), m_usage(usage), m_format(format), m_pool(pool), m_holdsDevice(true) {
    m_device->AddRef();
    m_device->OnTextureCreated(this);
}

Texture::~Texture() {
    m_device->OnTextureDestroyed(this);
}

HRESULT Texture::AllocateLevels(UINT width, UINT height, UINT levels) {
    for (UINT level = 0; level < levels; ++level) {
        const UINT levelWidth = LevelSize(width, level);
        const UINT levelHeight = LevelSize(height, level);
        std::unique_ptr<Surface> surface =
            Surface::Create(this, levelWidth, levelHeight, m_format, m_usage, m_pool);
        std::unique_ptr<DWORD[]> decoded(
            NewArrayOrFail<DWORD>(DeviceFaults::Allocation, static_cast<size_t>(levelWidth) * levelHeight));
        // Both allocations are tested before anything is appended, so this failure leaves the
        // three vectors equally long.
        if (surface == nullptr || decoded == nullptr) {
            return E_OUTOFMEMORY;
        }
        m_levels.push_back(std::move(surface));
        m_decoded.push_back(std::move(decoded));
        m_dirty.push_back({});
        // Marks the whole new level dirty, so the first TakeDirtyRegion returns all of it.
        NoteWritten(level, m_levels.back()->Whole());
    }
    return D3D_OK;
}

ULONG Texture::AddRef() {
    ++m_referenceCount;
    HoldDeviceIfReferenced();
    return m_referenceCount;
}

ULONG Texture::Release() {
    // If a caller drops its only reference while one stage has the texture bound, the count goes
    // from 2 to 1: the device reference is given up, but the texture lives until Unbind.
    return ReleaseDeviceIfUnreferenced(--m_referenceCount);
}

void Texture::Bind() {
    // Both counts rise together, so the number of other references, and with it the hold on the
    // device, stays the same.
    ++m_referenceCount;
    ++m_bindings;
}

void Texture::Unbind() {
    // Must come first. With one caller reference and one binding the count falls to 1; compared
    // with a stale m_bindings of 1, it would look as if only bindings were left, and the device
    // would be released too early.
    --m_bindings;
    ReleaseDeviceIfUnreferenced(--m_referenceCount);
}

void Texture::HoldDeviceIfReferenced() {
    if (!m_holdsDevice && m_referenceCount > m_bindings) {
        m_holdsDevice = true;
        m_device->AddRef();
    }
}

// Releasing the device may free it, and with it the bindings that are all that is left of this texture,
// so nothing of this object is read after it.
ULONG Texture::ReleaseDeviceIfUnreferenced(ULONG count) {
    FixedFunctionDevice* device = m_device;
    const bool releaseDevice = m_holdsDevice && count == m_bindings;
    if (releaseDevice) {
        // Cleared before the device is released, because that may unbind this texture and lead
        // back here, where the device must not be released a second time.
        m_holdsDevice = false;
    }
    if (count == 0) {
        // The destructor calls the device, so it runs before the reference held on it is given up.
        delete this;
    }
    if (releaseDevice) {
        device->Release();
    }
    return count;
}

HRESULT Texture::GetDevice(IDirect3DDevice8** device) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

IDirect3DDevice8* Texture::OwnerDevice() {
    return m_device;
}

DWORD Texture::SetPriority(DWORD priority) {
    if (m_pool != D3DPOOL_MANAGED) {
        return 0;
    }
    return std::exchange(m_priority, priority);
}

DWORD Texture::GetPriority() {
    return m_priority;
}

DWORD Texture::SetLOD(DWORD lod) {
    if (m_pool != D3DPOOL_MANAGED) {
        return 0;
    }
    // A level past the end becomes the last one: 9 on a chain of 4 stores 3. Create leaves at
    // least one level, so the subtraction cannot wrap.
    return std::exchange(m_lod, std::min<DWORD>(lod, LevelCount() - 1));
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    return level < LevelCount() ? m_levels[level]->GetDesc(desc) : D3DERR_INVALIDCALL;
}

// The reference taken is the texture's own, through AddOwnerReference, so a level held by a caller
// keeps the whole texture alive.
HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
    if (surface == nullptr || level >= LevelCount()) {
        return D3DERR_INVALIDCALL;
    }
    *surface = m_levels[level].get();
    (*surface)->AddRef();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    return level < LevelCount() ? m_levels[level]->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT level) {
    return level < LevelCount() ? m_levels[level]->UnlockRect() : D3DERR_INVALIDCALL;
}

HRESULT Texture::CheckLock(DWORD flags) {
    const bool dynamic = (m_usage & D3DUSAGE_DYNAMIC) != 0;
    // READONLY makes no difference here: a default pool texture that is not dynamic refuses every
    // lock.
    if ((m_pool == D3DPOOL_DEFAULT && !dynamic) || ((flags & D3DLOCK_DISCARD) && !dynamic)) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

void Texture::SurfaceWritten(const Surface& surface, const RECT& rect, DWORD flags) {
    // Leaves the decoded texels, the dirty region and the version as they were.
    if (flags & D3DLOCK_NO_DIRTY_UPDATE) {
        return;
    }
    for (UINT level = 0; level < LevelCount(); ++level) {
        if (m_levels[level].get() == &surface) {
            NoteWritten(level, rect);
        }
    }
    ++m_contentVersion;
}

HRESULT Texture::AddDirtyRect(const RECT* rect) {
    const Surface& top = *m_levels[0];
    if (rect != nullptr && !IsInside(*rect, top.Width(), top.Height())) {
        return D3DERR_INVALIDCALL;
    }
    const RECT region = rect != nullptr ? *rect : top.Whole();
    // Each level is decoded again from its own bytes; nothing is filtered down from the top level.
    for (UINT level = 0; level < LevelCount(); ++level) {
        NoteWritten(level, ScaleToLevel(region, level, m_levels[level]->Width(), m_levels[level]->Height()));
    }
    ++m_contentVersion;
    return D3D_OK;
}

void Texture::NoteWritten(UINT level, const RECT& rect) {
    const Surface& surface = *m_levels[level];
    // Source rows lie a pitch in bytes apart, decoded rows exactly Width texels, without padding.
    DecodeTexels(m_format, surface.Bytes(), surface.Pitch(), rect, m_decoded[level].get(), surface.Width());
    m_dirty[level] = Union(m_dirty[level], rect);
}

// Taking empties the stored region, so a second take with no write between returns false and
// leaves *region untouched.
bool Texture::TakeDirtyRegion(UINT level, RECT* region) {
    if (level >= LevelCount() || m_dirty[level].right <= m_dirty[level].left) {
        return false;
    }
    *region = std::exchange(m_dirty[level], RECT{});
    return true;
}

} // namespace felvaro::device
