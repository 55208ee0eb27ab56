/*
 * Supplies the vertex-specific parts of a buffer: the check of length against format, the
 * description, and the notice to the device on destruction.
 */
#include "d3d/ref/RefVertexBuffer.h"

#include "d3d/ref/FixedFunctionDevice.h"
#include "d3d/ref/VertexFormat.h"

namespace felvaro::ref {

// A buffer with a vertex format must hold at least one vertex of it.
HRESULT CRefVertexBuffer::ValidateFormat(UINT length, DWORD fvf) {
    // A format of 0 passes with any length; a format whose size comes out as 0 is refused.
    if (fvf != 0 && (VertexFormatSize(fvf) == 0 || length < VertexFormatSize(fvf))) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

CRefVertexBuffer::CRefVertexBuffer(FixedFunctionDevice* device, DWORD usage, DWORD fvf, D3DPOOL pool)
    : RefBuffer(device, usage, fvf, pool) {}

CRefVertexBuffer::~CRefVertexBuffer() {
    // Runs before the base destructor, so the device and pool can still be read here.
    Device()->OnBufferDestroyed(this, Pool());
}

HRESULT CRefVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Usage(), Pool(), Storage().Length(), BufferFormat()};
    return D3D_OK;
}

} // namespace felvaro::ref
