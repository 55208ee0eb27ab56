// An index buffer of the devices: 16- or 32-bit indices in plain memory.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/ref/IndexRange.h"
#include "d3d/ref/RefBuffer.h"

namespace felvaro::ref {

class CRefIndexBuffer;
extern template class RefBuffer<IDirect3DIndexBuffer8, CRefIndexBuffer, D3DFORMAT>;

class CRefIndexBuffer final : public RefBuffer<IDirect3DIndexBuffer8, CRefIndexBuffer, D3DFORMAT> {
public:
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    HRESULT Unlock() override;

    UINT IndexSize() const { return BufferFormat() == D3DFMT_INDEX32 ? 4 : 2; }
    // Holds every index of the buffer (it may be wider than the indices are): a draw whose vertex range
    // contains it needs no look at its own indices. Brought up to date whenever a lock ends.
    const IndexRange& KnownRange() const { return m_knownRange; }

private:
    friend RefBuffer;

    // D3DFMT_INDEX16 or D3DFMT_INDEX32, and room for at least one index.
    static HRESULT ValidateFormat(UINT length, D3DFORMAT format);

    CRefIndexBuffer(FixedFunctionDevice* device, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~CRefIndexBuffer() override;

    IndexRange m_knownRange{0, 0}; // the bytes start as zeros
};

} // namespace felvaro::ref
