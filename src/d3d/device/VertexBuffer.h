// A vertex buffer of the devices: plain memory in every pool (a device may keep a copy in video memory).
#pragma once

#include "d3d/d3d8.h"
#include "d3d/device/DeviceBuffer.h"

namespace felvaro::device {

class VertexBuffer;
extern template class DeviceBuffer<IDirect3DVertexBuffer8, VertexBuffer, DWORD>;

// The format is a flexible vertex format code, or 0 for a buffer of untyped vertices.
class VertexBuffer final : public DeviceBuffer<IDirect3DVertexBuffer8, VertexBuffer, DWORD> {
public:
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    friend DeviceBuffer;

    static HRESULT ValidateFormat(UINT length, DWORD fvf);

    VertexBuffer(FixedFunctionDevice* device, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBuffer() override;
};

} // namespace felvaro::device
