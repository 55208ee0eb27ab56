// What the vertex and index buffers of every device share: creation, the device reference,
// locking and reference counting. Each kind adds its own format check, type and description.
#pragma once

#include "d3d/device/ReferenceCounted.h"
#include "d3d/d3d8.h"
#include "d3d/device/BufferStorage.h"

namespace felvaro::device {

class FixedFunctionDevice;

// Interface is the buffer interface Derived implements; Format is what says how its bytes are read (a
// vertex format code, an index format). Derived provides
//   static HRESULT ValidateFormat(UINT length, Format format);
//   Derived(FixedFunctionDevice* device, DWORD usage, Format format, D3DPOOL pool);  (passing them on to this
//   base)
// and in its destructor tells the device that it goes.
template <typename Interface, typename Derived, typename Format>
class DeviceBuffer : public ReferenceCounted<Interface> {
public:
    // Checks the parameters and makes a buffer with one reference, which holds one on device. *buffer is
    // null unless it succeeds.
    static HRESULT Create(FixedFunctionDevice* device, UINT length, DWORD usage, Format format, D3DPOOL pool,
                          Interface** buffer);

    HRESULT GetDevice(IDirect3DDevice8** device) override;
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;

    const BufferStorage& Storage() const { return m_storage; }
    FixedFunctionDevice* Device() const { return m_device; }

protected:
    DeviceBuffer(FixedFunctionDevice* device, DWORD usage, Format format, D3DPOOL pool);
    ~DeviceBuffer() override;

    DWORD Usage() const { return m_usage; }
    Format BufferFormat() const { return m_format; }
    D3DPOOL Pool() const { return m_pool; }

private:
    FixedFunctionDevice* m_device;
    DWORD m_usage;
    Format m_format;
    D3DPOOL m_pool;
    BufferStorage m_storage;
};

} // namespace felvaro::device
