// An index buffer of the devices: 16- or 32-bit indices in plain memory.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/device/IndexRange.h"
#include "d3d/device/DeviceBuffer.h"

namespace felvaro::device {

class IndexBuffer;
extern template class DeviceBuffer<IDirect3DIndexBuffer8, IndexBuffer, D3DFORMAT>;

class IndexBuffer final : public DeviceBuffer<IDirect3DIndexBuffer8, IndexBuffer, D3DFORMAT> {
public:
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    HRESULT Unlock() override;

    UINT IndexSize() const { return BufferFormat() == D3DFMT_INDEX32 ? 4 : 2; }
    // Holds every index of the buffer (it may be wider than the indices are): a draw whose vertex range
    // contains it needs no look at its own indices. Brought up to date whenever a lock ends.
    const IndexRange& KnownRange() const { return m_knownRange; }

private:
    friend DeviceBuffer;

    // D3DFMT_INDEX16 or D3DFMT_INDEX32, and room for at least one index.
    static HRESULT ValidateFormat(UINT length, D3DFORMAT format);

    IndexBuffer(FixedFunctionDevice* device, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~IndexBuffer() override;

    IndexRange m_knownRange{0, 0}; // the bytes start as zeros
};

} // namespace felvaro::device
