#include "d3d/device/IndexBuffer.h"

#include "d3d/device/FixedFunctionDevice.h"

#include <algorithm>

namespace felvaro::device {

HRESULT IndexBuffer::ValidateFormat(UINT length, D3DFORMAT format) {
    switch (format) {
    case D3DFMT_INDEX16:
    case D3DFMT_INDEX32:
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    return length < (format == D3DFMT_INDEX32 ? 4u : 2u) ? D3DERR_INVALIDCALL : D3D_OK;
}

IndexBuffer::IndexBuffer(FixedFunctionDevice* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : DeviceBuffer(device, usage, format, pool) {}

IndexBuffer::~IndexBuffer() {
    Device()->OnBufferDestroyed(this, Pool());
}

// The indices the ended locks may have changed are scanned; the rest keep the range they had, so the
// known range is exact after a lock of the whole buffer and may only grow wider after partial ones.
HRESULT IndexBuffer::Unlock() {
    const BufferStorage& storage = Storage();
    const UINT revision = storage.Revision();
    const HRESULT result = DeviceBuffer::Unlock();
    if (result != D3D_OK || storage.Revision() == revision) {
        return result;
    }
    const UINT indexSize = IndexSize();
    const UINT indexCount = storage.Length() / indexSize;
    const UINT first = storage.ChangedFirst() / indexSize;
    const UINT end = std::min(indexCount, (storage.ChangedEnd() + indexSize - 1) / indexSize);
    const IndexRange changed =
        first < end
            ? ScanIndexRange(storage.Data() + static_cast<size_t>(first) * indexSize, indexSize, end - first)
            : IndexRange{};
    m_knownRange = first == 0 && end == indexCount ? changed : MergeIndexRanges(m_knownRange, changed);
    return result;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = {BufferFormat(), D3DRTYPE_INDEXBUFFER, Usage(), Pool(), Storage().Length()};
    return D3D_OK;
}

} // namespace felvaro::device
