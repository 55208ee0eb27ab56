#include "d3d/ref/RefVertexBuffer.h"

#include "d3d/ref/RefDevice.h"
#include "d3d/ref/VertexFormat.h"

#include <new>

namespace felvaro::ref {

HRESULT CRefVertexBuffer::Create(CRefDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                 CRefVertexBuffer** buffer) {
    HRESULT result = ValidateBufferParameters(length, usage, pool);
    if (result != D3D_OK) {
        return result;
    }
    // A buffer with a vertex format must hold at least one vertex of it.
    if (fvf != 0 && (VertexFormatSize(fvf) == 0 || length < VertexFormatSize(fvf))) {
        return D3DERR_INVALIDCALL;
    }
    CRefVertexBuffer* created = new (std::nothrow) CRefVertexBuffer(device, usage, fvf, pool);
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    result = created->m_storage.Allocate(length);
    if (result != D3D_OK) {
        created->Release();
        return result;
    }
    *buffer = created;
    return D3D_OK;
}

CRefVertexBuffer::CRefVertexBuffer(CRefDevice* device, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_device(device), m_usage(usage), m_fvf(fvf), m_pool(pool) {
    m_device->AddRef();
    m_device->OnBufferCreated(pool);
}

CRefVertexBuffer::~CRefVertexBuffer() {
    m_device->OnVertexBufferDestroyed(this, m_pool);
    m_device->Release();
}

ULONG CRefVertexBuffer::AddRef() {
    return ++m_referenceCount;
}

ULONG CRefVertexBuffer::Release() {
    const ULONG count = --m_referenceCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

HRESULT CRefVertexBuffer::GetDevice(IDirect3DDevice8** device) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

HRESULT CRefVertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) {
    return m_storage.Lock(offsetToLock, sizeToLock, data, flags, m_usage);
}

HRESULT CRefVertexBuffer::Unlock() {
    return m_storage.Unlock();
}

HRESULT CRefVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool, m_storage.Length(), m_fvf};
    return D3D_OK;
}

} // namespace felvaro::ref
