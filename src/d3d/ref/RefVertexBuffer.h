// A vertex buffer of the software device: plain memory in every pool.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/ref/BufferStorage.h"

namespace felvaro::ref {

class CRefDevice;

class CRefVertexBuffer final : public IDirect3DVertexBuffer8 {
public:
    // Checks the parameters and makes a buffer with one reference, which holds one on device.
    static HRESULT Create(CRefDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          CRefVertexBuffer** buffer);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice8** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    const BufferStorage& Storage() const { return m_storage; }
    CRefDevice* Device() const { return m_device; }

private:
    CRefVertexBuffer(CRefDevice* device, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~CRefVertexBuffer() override;

    ULONG m_referenceCount = 1;
    CRefDevice* m_device;
    DWORD m_usage;
    DWORD m_fvf;
    D3DPOOL m_pool;
    BufferStorage m_storage;
};

} // namespace felvaro::ref
