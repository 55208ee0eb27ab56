/*
 * Creates buffers and carries out the parts of their interface that do not depend on the kind.
 * Create checks the common parameters, then the format through Derived, constructs the object and
 * only then allocates its bytes. The constructor takes a device reference and has the device count
 * the buffer by pool; the base destructor gives the reference back. Locking goes to the storage,
 * with the usage given at creation.
 */
#include "d3d/device/DeviceBuffer.h"

#include "d3d/device/FixedFunctionDevice.h"
#include "d3d/device/IndexBuffer.h"
#include "d3d/device/VertexBuffer.h"
#include "d3d/device/DeviceFaults.h"

#include <new>

namespace felvaro::device {

template <typename Interface, typename Derived, typename Format>
HRESULT DeviceBuffer<Interface, Derived, Format>::Create(FixedFunctionDevice* device, UINT length,
                                                         DWORD usage, Format format, D3DPOOL pool,
                                                         Interface** buffer) {
    if (buffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    HRESULT result = ValidateBufferParameters(length, usage, pool);
    if (result != D3D_OK) {
        return result;
    }
    result = Derived::ValidateFormat(length, format);
    if (result != D3D_OK) {
        return result;
    }
    Derived* created = FaultFires(DeviceFaults::Allocation) ? nullptr
                                                            : new (std::nothrow)
                                                                  Derived(device, usage, format, pool);
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    result = static_cast<DeviceBuffer*>(created)->m_storage.Allocate(length);
    if (result != D3D_OK) {
        // The constructor has already taken a device reference and had the buffer counted, so the
        // object is given up through its own reference, letting the destructors undo both.
        created->Release();
        return result;
    }
    *buffer = created;
    return D3D_OK;
}

template <typename Interface, typename Derived, typename Format>
DeviceBuffer<Interface, Derived, Format>::DeviceBuffer(FixedFunctionDevice* device, DWORD usage,
                                                       Format format, D3DPOOL pool)
    : m_device(device), m_usage(usage), m_format(format), m_pool(pool) {
    m_device->AddRef();
    // A default-pool buffer counted here makes the device's Reset answer D3DERR_INVALIDCALL while
    // the count stands.
    m_device->OnBufferCreated(pool);
}

// The derived destructor has already told the device; the device may go with this last reference.
template <typename Interface, typename Derived, typename Format>
DeviceBuffer<Interface, Derived, Format>::~DeviceBuffer() {
    m_device->Release();
}

template <typename Interface, typename Derived, typename Format>
HRESULT DeviceBuffer<Interface, Derived, Format>::GetDevice(IDirect3DDevice8** device) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

template <typename Interface, typename Derived, typename Format>
HRESULT DeviceBuffer<Interface, Derived, Format>::Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data,
                                                       DWORD flags) {
    // Tried before the storage is touched, so a planned failure leaves the lock count alone and
    // needs no Unlock.
    HRESULT fault = D3D_OK;
    if (FaultFires(DeviceFaults::BufferLock, &fault)) {
        return fault;
    }
    return m_storage.Lock(offsetToLock, sizeToLock, data, flags, m_usage);
}

template <typename Interface, typename Derived, typename Format>
HRESULT DeviceBuffer<Interface, Derived, Format>::Unlock() {
    return m_storage.Unlock();
}

// The member definitions are not in the header, so both kinds must be instantiated here for other
// sources to link.
template class DeviceBuffer<IDirect3DVertexBuffer8, VertexBuffer, DWORD>;
template class DeviceBuffer<IDirect3DIndexBuffer8, IndexBuffer, D3DFORMAT>;

} // namespace felvaro::device
