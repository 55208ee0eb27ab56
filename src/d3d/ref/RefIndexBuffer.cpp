/*
 * Validates, describes and tears down index buffers; the RefBuffer base supplies their format,
 * usage, pool and storage.
 */
#include "d3d/ref/RefIndexBuffer.h"

#include "d3d/ref/FixedFunctionDevice.h"

namespace felvaro::ref {

HRESULT CRefIndexBuffer::ValidateFormat(UINT length, D3DFORMAT format) {
    switch (format) {
    case D3DFMT_INDEX16:
    case D3DFMT_INDEX32:
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    // Length is in bytes: 3 fails for 32-bit indices but passes for 16-bit ones.
    return length < (format == D3DFMT_INDEX32 ? 4u : 2u) ? D3DERR_INVALIDCALL : D3D_OK;
}

CRefIndexBuffer::CRefIndexBuffer(FixedFunctionDevice* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : RefBuffer(device, usage, format, pool) {}

CRefIndexBuffer::~CRefIndexBuffer() {
    // Told here because the base, which Device() and Pool() read, is still intact.
    Device()->OnBufferDestroyed(this, Pool());
}

HRESULT CRefIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {BufferFormat(), D3DRTYPE_INDEXBUFFER, Usage(), Pool(), Storage().Length()};
    return D3D_OK;
}

} // namespace felvaro::ref
