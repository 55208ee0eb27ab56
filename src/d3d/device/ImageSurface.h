// A surface in system memory made by CreateImageSurface: texels a program fills or reads, the source or
// destination of CopyRects and the destination of GetFrontBuffer. Nothing draws into it.
#pragma once

#include "d3d/device/Surface.h"

#include <memory>

namespace felvaro::device {

class ImageSurface final : private SurfaceOwner {
public:
    // A zero-filled surface with one reference, which holds one on device; null when memory runs out.
    // The caller has checked the size and the format.
    static Surface* Create(IDirect3DDevice8* device, UINT width, UINT height, D3DFORMAT format);

private:
    explicit ImageSurface(IDirect3DDevice8* device);
    ~ImageSurface();

    ULONG AddOwnerReference() override { return ++m_references; }
    ULONG ReleaseOwnerReference() override;
    IDirect3DDevice8* OwnerDevice() override { return m_device; }
    IDirect3DBaseTexture8* OwnerContainer() override { return nullptr; }
    HRESULT CheckLock(DWORD /*flags*/) override { return D3D_OK; }
    void SurfaceWritten(const Surface& /*surface*/, const RECT& /*rect*/, DWORD /*flags*/) override {}

    IDirect3DDevice8* m_device;
    ULONG m_references = 1;
    std::unique_ptr<Surface> m_surface;
};

} // namespace felvaro::device
