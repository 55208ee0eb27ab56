// An index buffer of the software device: 16- or 32-bit indices in plain memory.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/ref/BufferStorage.h"

namespace felvaro::ref {

class CRefDevice;

class CRefIndexBuffer final : public IDirect3DIndexBuffer8 {
public:
    // Checks the parameters and makes a buffer with one reference, which holds one on device.
    static HRESULT Create(CRefDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          CRefIndexBuffer** buffer);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    const BufferStorage& Storage() const { return m_storage; }
    CRefDevice* Device() const { return m_device; }
    UINT IndexSize() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }

private:
    CRefIndexBuffer(CRefDevice* device, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~CRefIndexBuffer() override;

    ULONG m_referenceCount = 1;
    CRefDevice* m_device;
    DWORD m_usage;
    D3DFORMAT m_format;
    D3DPOOL m_pool;
    BufferStorage m_storage;
};

} // namespace felvaro::ref
