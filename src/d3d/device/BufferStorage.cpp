/*
 * Checks creation parameters and keeps the memory of a buffer. Allocate provides the bytes, Lock
 * hands out a pointer into them and notes the range, and the Unlock that brings the lock count to
 * zero publishes the noted run as the changed range together with a new revision. Lock and Unlock
 * share that count, so they must come in pairs.
 */
#include "d3d/device/BufferStorage.h"

#include "d3d/device/DeviceFaults.h"
#include "d3d/device/DeviceLimits.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace felvaro::device {

namespace {

constexpr DWORD BufferUsages = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP |
                               D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;

constexpr DWORD LockFlags = D3DLOCK_READONLY | D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;

} // namespace

HRESULT ValidateBufferParameters(UINT length, DWORD usage, D3DPOOL pool) {
    if (length == 0 || (usage & ~BufferUsages) != 0 || !IsKnownPool(pool)) {
        return D3DERR_INVALIDCALL;
    }
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) {
        return D3DERR_INVALIDCALL;
    }
    return length > MaxBufferBytes ? D3DERR_OUTOFVIDEOMEMORY : D3D_OK;
}

HRESULT BufferStorage::Allocate(UINT length) {
    m_bytes.reset(NewArrayOrFail<BYTE>(DeviceFaults::Allocation, length));
    if (!m_bytes) {
        return E_OUTOFMEMORY;
    }
    m_length = length;
    m_changedFirst = 0;
    m_changedEnd = length;
    return D3D_OK;
}

HRESULT BufferStorage::Lock(UINT offset, UINT size, BYTE** data, DWORD flags, DWORD usage) {
    if (data == nullptr || (flags & ~LockFlags) != 0 || offset > m_length) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(usage & D3DUSAGE_DYNAMIC)) {
        return D3DERR_INVALIDCALL;
    }
    // Added in 64 bits, so that offset 16 with size 0xFFFFFFF8 ends beyond the buffer instead of
    // wrapping round to 8. The subtraction cannot go below zero, as offset is at most m_length
    // here.
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + (size == 0 ? m_length - offset : size);
    if (end > m_length) {
        return D3DERR_INVALIDCALL;
    }
    const UINT lockedEnd = static_cast<UINT>(end);
    // The first lock starts a new run and nested ones widen it: [0, 16) and then [64, 80) give [0,
    // 80).
    m_lockedFirst = m_lockCount == 0 ? offset : std::min(m_lockedFirst, offset);
    m_lockedEnd = m_lockCount == 0 ? lockedEnd : std::max(m_lockedEnd, lockedEnd);
    ++m_lockCount;
    *data = m_bytes.get() + offset;
    return D3D_OK;
}

HRESULT BufferStorage::Unlock() {
    if (m_lockCount == 0) {
        return D3DERR_INVALIDCALL;
    }
    if (--m_lockCount == 0) {
        ++m_revision;
        m_changedFirst = m_lockedFirst;
        m_changedEnd = m_lockedEnd;
    }
    return D3D_OK;
}

} // namespace felvaro::device
