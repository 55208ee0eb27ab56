// A vertex buffer of the devices: plain memory in every pool (a device may keep a copy in video memory).
#pragma once

#include "d3d/d3d8.h"
#include "d3d/ref/RefBuffer.h"

namespace felvaro::ref {

class CRefVertexBuffer;
extern template class RefBuffer<IDirect3DVertexBuffer8, CRefVertexBuffer, DWORD>;

// The format is a flexible vertex format code, or 0 for a buffer of untyped vertices.
class CRefVertexBuffer final : public RefBuffer<IDirect3DVertexBuffer8, CRefVertexBuffer, DWORD> {
public:
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

private:
    friend RefBuffer;

    static HRESULT ValidateFormat(UINT length, DWORD fvf);

    CRefVertexBuffer(FixedFunctionDevice* device, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~CRefVertexBuffer() override;
};

} // namespace felvaro::ref
