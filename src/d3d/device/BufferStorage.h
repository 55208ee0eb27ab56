// The bytes of a vertex or index buffer, with the platform's rules for creating and locking them.
#pragma once

#include "d3d/d3d8.h"

#include <memory>

namespace felvaro::device {

// Larger requests answer D3DERR_OUTOFVIDEOMEMORY.
inline constexpr UINT MaxBufferBytes = 256u << 20;

// D3DERR_INVALIDCALL for a zero length, unknown usage bits, an unknown pool, or a dynamic buffer in the
// managed pool; D3DERR_OUTOFVIDEOMEMORY beyond MaxBufferBytes.
HRESULT ValidateBufferParameters(UINT length, DWORD usage, D3DPOOL pool);

class BufferStorage {
public:
    // Zero-filled bytes; E_OUTOFMEMORY when they cannot be had.
    HRESULT Allocate(UINT length);

    // offset 0 and size 0 lock the whole buffer; size 0 with an offset locks the rest from offset. Locks
    // nest: each Lock needs its Unlock. D3DERR_INVALIDCALL for a range outside the buffer, a null out
    // pointer, unknown flags, or DISCARD / NOOVERWRITE on a buffer that is not dynamic.
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags, DWORD usage);
    HRESULT Unlock();

    bool IsLocked() const { return m_lockCount > 0; }
    // Grows at every Unlock that ends the last lock: a device that keeps a copy elsewhere (in video
    // memory) copies again when this has changed.
    UINT Revision() const { return m_revision; }
    // The bytes [ChangedFirst, ChangedEnd) that the locks ending at the last revision may have written:
    // the smallest run holding all of their ranges (the whole buffer before the first revision).
    UINT ChangedFirst() const { return m_changedFirst; }
    UINT ChangedEnd() const { return m_changedEnd; }
    const BYTE* Data() const { return m_bytes.get(); }
    UINT Length() const { return m_length; }

private:
    std::unique_ptr<BYTE[]> m_bytes;
    UINT m_length = 0;
    UINT m_lockCount = 0;
    UINT m_revision = 0;
    UINT m_changedFirst = 0;
    UINT m_changedEnd = 0;
    UINT m_lockedFirst = 0; // the run of the locks held now
    UINT m_lockedEnd = 0;
};

} // namespace felvaro::device
