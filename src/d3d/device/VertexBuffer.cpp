/*
 * Vertex buffer specifics on top of DeviceBuffer: the format check, the description and the notice
 * to the device on destruction.
 */
#include "d3d/device/VertexBuffer.h"

#include "d3d/device/FixedFunctionDevice.h"
#include "d3d/device/VertexFormat.h"

namespace felvaro::device {

// A buffer with a vertex format must hold at least one vertex of it.
HRESULT VertexBuffer::ValidateFormat(UINT length, DWORD fvf) {
    // The test for size 0 is needed on its own: no unsigned length is below 0, so a malformed code
    // would otherwise pass.
    if (fvf != 0 && (VertexFormatSize(fvf) == 0 || length < VertexFormatSize(fvf))) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

VertexBuffer::VertexBuffer(FixedFunctionDevice* device, DWORD usage, DWORD fvf, D3DPOOL pool)
    : DeviceBuffer(device, usage, fvf, pool) {}

VertexBuffer::~VertexBuffer() {
    // Runs before the base class is destroyed, while Device() and Pool() can still be called.
    Device()->OnBufferDestroyed(this, Pool());
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Usage(), Pool(), Storage().Length(), BufferFormat()};
    return D3D_OK;
}

} // namespace felvaro::device
