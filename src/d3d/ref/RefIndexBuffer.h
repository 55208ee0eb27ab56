// An index buffer of the devices: 16- or 32-bit indices in plain memory.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/ref/RefBuffer.h"

namespace felvaro::ref {

class CRefIndexBuffer;
extern template class RefBuffer<IDirect3DIndexBuffer8, CRefIndexBuffer, D3DFORMAT>;

class CRefIndexBuffer final : public RefBuffer<IDirect3DIndexBuffer8, CRefIndexBuffer, D3DFORMAT> {
public:
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    UINT IndexSize() const { return BufferFormat() == D3DFMT_INDEX32 ? 4 : 2; }

private:
    friend RefBuffer;

    // D3DFMT_INDEX16 or D3DFMT_INDEX32, and room for at least one index.
    static HRESULT ValidateFormat(UINT length, D3DFORMAT format);

    CRefIndexBuffer(FixedFunctionDevice* device, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~CRefIndexBuffer() override;
};

} // namespace felvaro::ref
