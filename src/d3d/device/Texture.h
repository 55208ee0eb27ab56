// A texture of the devices: a chain of levels, each a Surface in system memory, with its texels also kept
// decoded to A8R8G8B8 so that no device converts formats while drawing. Made by
// FixedFunctionDevice::CreateTexture for both device types.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/device/Surface.h"

#include <memory>
#include <vector>

namespace felvaro::device {

class FixedFunctionDevice;

// The owning device's own data for one texture (the OpenGL device's texture name). Destroyed with the
// texture, or by the device when it loses or resets what it holds.
class TextureBacking {
public:
    virtual ~TextureBacking() = default;
};

class Texture final : public IDirect3DTexture8, private SurfaceOwner {
public:
    // The levels a chain of levels down to 1x1 has for a texture of width x height.
    static UINT FullChainLevels(UINT width, UINT height);

    // Checks what every device checks (sizes, levels, usage, pool, a texture format) and makes a texture
    // with one reference, which holds one on device. The device has checked its own limits and formats.
    // *texture is null unless it succeeds.
    static HRESULT Create(FixedFunctionDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);

    // References: the caller's, the level surfaces', and one for each stage the device has bound it to.
    // The texture holds its device while any but the bindings' are held, so that a device released by
    // its caller frees the textures only it still holds.
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    DWORD SetPriority(DWORD priority) override;
    DWORD GetPriority() override;
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD lod) override;
    DWORD GetLOD() override { return m_lod; }
    DWORD GetLevelCount() override { return LevelCount(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    // The lock rules of Surface, and: a texture in the default pool is locked only when dynamic, DISCARD
    // only when dynamic.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* rect) override;

    // What the devices read.
    UINT LevelCount() const { return static_cast<UINT>(m_levels.size()); }
    const Surface& Level(UINT level) const { return *m_levels[level]; }
    // Width*Height D3DCOLOR (A8R8G8B8) values of the level, row after row, as DecodeTexels gives them
    // (TextureFormat.h says what each format decodes to). Current after every unlock that may have
    // written, except a lock with D3DLOCK_NO_DIRTY_UPDATE, whose texels count from the AddDirtyRect that
    // names them.
    const DWORD* DecodedTexels(UINT level) const { return m_decoded[level].get(); }
    // Grows with every unlock that may have written and every AddDirtyRect.
    UINT64 ContentVersion() const { return m_contentVersion; }
    // The region of level written since the last take (the whole level before the first), for the
    // owning device to upload only that; false when nothing was written.
    bool TakeDirtyRegion(UINT level, RECT* region);
    // SetLOD's level for a managed texture, else 0.
    DWORD LodLevel() const { return m_lod; }
    D3DPOOL Pool() const { return m_pool; }
    DWORD Usage() const { return m_usage; }
    D3DFORMAT Format() const { return m_format; }
    FixedFunctionDevice* Device() const { return m_device; }
    TextureBacking* Backing() const { return m_backing.get(); }
    void SetBacking(std::unique_ptr<TextureBacking> backing) { m_backing = std::move(backing); }

    // The device binds the texture to a stage and unbinds it; each binding holds a reference.
    void Bind();
    void Unbind();

private:
    Texture(FixedFunctionDevice* device, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~Texture() override;

    HRESULT AllocateLevels(UINT width, UINT height, UINT levels);
    // Decodes rect of level again and adds it to the level's dirty region.
    void NoteWritten(UINT level, const RECT& rect);
    // The device's reference held while references other than the bindings are.
    void HoldDeviceIfReferenced();
    // Deletes this texture when no reference is left; the device reference it held goes last.
    ULONG ReleaseDeviceIfUnreferenced(ULONG count);

    ULONG AddOwnerReference() override { return AddRef(); }
    ULONG ReleaseOwnerReference() override { return Release(); }
    IDirect3DDevice8* OwnerDevice() override;
    IDirect3DBaseTexture8* OwnerContainer() override { return this; }
    HRESULT CheckLock(DWORD flags) override;
    void SurfaceWritten(const Surface& surface, const RECT& rect, DWORD flags) override;

    FixedFunctionDevice* m_device;
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    std::vector<std::unique_ptr<Surface>> m_levels;
    std::vector<std::unique_ptr<DWORD[]>> m_decoded;
    std::vector<RECT> m_dirty; // of each level; empty (right == left) when nothing was written
    UINT64 m_contentVersion = 1;
    DWORD m_lod = 0;
    DWORD m_priority = 0;
    std::unique_ptr<TextureBacking> m_backing;
    ULONG m_referenceCount = 1;
    ULONG m_bindings = 0;
    bool m_holdsDevice = false;
};

} // namespace felvaro::device
