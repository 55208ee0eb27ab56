/*
 * Makes a standalone surface whose owner object lives exactly as long as its references. Create
 * hands out the inner Surface while the ImageSurface behind it keeps the count, which starts at
 * one for the caller, and holds the device from constructor to destructor.
 */
#include "d3d/device/ImageSurface.h"

#include "d3d/device/DeviceFaults.h"

#include <new>

namespace felvaro::device {

ImageSurface::ImageSurface(IDirect3DDevice8* device) : m_device(device) {
    m_device->AddRef();
}

ImageSurface::~ImageSurface() {
    m_device->Release();
}

Surface* ImageSurface::Create(IDirect3DDevice8* device, UINT width, UINT height, D3DFORMAT format) {
    auto* image = FaultFires(DeviceFaults::Allocation) ? nullptr : new (std::nothrow) ImageSurface(device);
    if (image == nullptr) {
        return nullptr;
    }
    image->m_surface = Surface::Create(image, width, height, format, 0, D3DPOOL_SYSTEMMEM);
    if (image->m_surface == nullptr) {
        // Deleting the owner also gives back the device reference its constructor took.
        delete image;
        return nullptr;
    }
    return image->m_surface.get();
}

// The last reference frees the texels and lets go of the device.
ULONG ImageSurface::ReleaseOwnerReference() {
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

} // namespace felvaro::device
