#include "d3d/ref/RefIndexBuffer.h"

#include "d3d/ref/RefDevice.h"

#include <new>

namespace felvaro::ref {

HRESULT CRefIndexBuffer::Create(CRefDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                CRefIndexBuffer** buffer) {
    HRESULT result = ValidateBufferParameters(length, usage, pool);
    if (result != D3D_OK) {
        return result;
    }
    switch (format) {
    case D3DFMT_INDEX16:
    case D3DFMT_INDEX32:
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    if (length < (format == D3DFMT_INDEX32 ? 4u : 2u)) {
        return D3DERR_INVALIDCALL;
    }
    CRefIndexBuffer* created = new (std::nothrow) CRefIndexBuffer(device, usage, format, pool);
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

CRefIndexBuffer::CRefIndexBuffer(CRefDevice* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : m_device(device), m_usage(usage), m_format(format), m_pool(pool) {
    m_device->AddRef();
    m_device->OnBufferCreated(pool);
}

CRefIndexBuffer::~CRefIndexBuffer() {
    m_device->OnIndexBufferDestroyed(this, m_pool);
    m_device->Release();
}

ULONG CRefIndexBuffer::AddRef() {
    return ++m_referenceCount;
}

ULONG CRefIndexBuffer::Release() {
    const ULONG count = --m_referenceCount;
    if (count == 0) {
        delete this;
    }
    return count;
}

HRESULT CRefIndexBuffer::GetDevice(IDirect3DDevice8** device) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

HRESULT CRefIndexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, BYTE** data, DWORD flags) {
    return m_storage.Lock(offsetToLock, sizeToLock, data, flags, m_usage);
}

HRESULT CRefIndexBuffer::Unlock() {
    return m_storage.Unlock();
}

HRESULT CRefIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {m_format, D3DRTYPE_INDEXBUFFER, m_usage, m_pool, m_storage.Length()};
    return D3D_OK;
}

} // namespace felvaro::ref
