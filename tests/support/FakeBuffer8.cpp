// The fake vertex and index buffers of FakeGraphics.h. Lock hands out the buffer's own bytes; Unlock
// records a copy of the locked range as the caller left it.
#include "support/FakeGraphics.h"

#include <utility>

namespace felvaro::test {

// The device is kept by reference and no reference is counted for it here, so it must outlive the
// buffer.
template <class Interface, class Description>
FakeBuffer8<Interface, Description>::FakeBuffer8(FakeGraphics& graphics, FakeDevice8& device,
                                                 const char* interfaceName, FakeBufferState state)
    : FakeObject(graphics, interfaceName, static_cast<Interface*>(this)), m_device(device),
      m_state(std::move(state)) {}

template <class Interface, class Description> ULONG FakeBuffer8<Interface, Description>::AddRef() {
    return LoggedAddRef();
}

template <class Interface, class Description> ULONG FakeBuffer8<Interface, Description>::Release() {
    return LoggedRelease();
}

template <class Interface, class Description>
HRESULT FakeBuffer8<Interface, Description>::GetDevice(IDirect3DDevice8** ppDevice) {
    // The argument is tested only when Decide answers D3D_OK, so a failure it chose is returned
    // unchanged. The device is handed out, with a reference that the caller must release, only if
    // the result is still D3D_OK after Finish.
    FakeCall call = Begin("GetDevice", {FakeArg(ppDevice)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && ppDevice == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    result = Finish(std::move(call), result);
    if (result == D3D_OK) {
        m_device.AddRef();
        *ppDevice = &m_device;
    }
    return result;
}

// There is no HRESULT to decide, so the type itself is logged as the result and Finish is not
// used. Any format other than D3DFMT_VERTEXDATA counts as an index buffer.
template <class Interface, class Description> D3DRESOURCETYPE FakeBuffer8<Interface, Description>::GetType() {
    FakeCall call = Begin("GetType");
    D3DRESOURCETYPE type = m_state.format == D3DFMT_VERTEXDATA ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER;
    call.result = type;
    m_graphics.Log().Add(std::move(call));
    return type;
}

template <class Interface, class Description>
HRESULT FakeBuffer8<Interface, Description>::Lock(UINT offsetToLock, UINT sizeToLock, BYTE** ppbData,
                                                  DWORD flags) {
    FakeCall call = Begin("Lock", {offsetToLock, sizeToLock, FakeArg(ppbData), flags});
    HRESULT result = Decide(call);
    // A size of 0 locks from the offset to the end, as on the platform.
    UINT size =
        sizeToLock == 0 && offsetToLock <= m_state.length ? m_state.length - offsetToLock : sizeToLock;
    // Subtracting from the length, once the offset is known to fit, avoids the wraparound that
    // offset + size could have. In a 64-byte buffer, offset 60 with size 8 fails because 8 exceeds
    // 4, while offset 64 with size 0 is an accepted empty range.
    bool inside = offsetToLock <= m_state.length && size <= m_state.length - offsetToLock;
    if (result == D3D_OK && (ppbData == nullptr || !inside || m_state.locked)) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        // The range is kept for Unlock, which is not told it. A refused call changes neither this
        // state nor the caller's pointer, so an earlier lock stays in force.
        m_state.locked = true;
        m_state.lockOffset = offsetToLock;
        m_state.lockSize = size;
        *ppbData = m_state.contents.data() + offsetToLock;
    }
    return Finish(std::move(call), result);
}

template <class Interface, class Description> HRESULT FakeBuffer8<Interface, Description>::Unlock() {
    FakeCall call = Begin("Unlock");
    HRESULT result = Decide(call);
    // Has to be tested before the block below clears the flag. An Unlock without a lock fails and
    // records no bytes.
    if (result == D3D_OK && !m_state.locked) {
        result = D3DERR_INVALIDCALL;
    }
    if (m_state.locked) {
        // The bytes are recorded and the lock ends whatever the answer: after Unlock the caller no longer
        // writes through its pointer.
        auto begin = m_state.contents.begin() + m_state.lockOffset;
        // Uses the size worked out by Lock: locking a 64-byte buffer at 16 with size 0 records the
        // 48 bytes from 16 on.
        call.data.assign(begin, begin + m_state.lockSize);
        m_state.locked = false;
    }
    return Finish(std::move(call), result);
}

template <class Interface, class Description>
HRESULT FakeBuffer8<Interface, Description>::GetDesc(Description* pDesc) {
    FakeCall call = Begin("GetDesc", {FakeArg(pDesc)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && pDesc == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        Description description{};
        description.Format = m_state.format;
        description.Type = m_state.format == D3DFMT_VERTEXDATA ? D3DRTYPE_VERTEXBUFFER : D3DRTYPE_INDEXBUFFER;
        description.Usage = m_state.usage;
        description.Pool = m_state.pool;
        description.Size = m_state.length;
        // Only a description type that has an FVF member compiles this branch, so one template
        // body serves both kinds of buffer.
        if constexpr (requires { description.FVF; }) {
            description.FVF = m_state.fvf;
        }
        *pDesc = description;
    }
    return Finish(std::move(call), result);
}

// The member bodies are defined in this source file, so other sources can link only to the pairs
// instantiated here; a further pair needs its own line.
template class FakeBuffer8<IDirect3DVertexBuffer8, D3DVERTEXBUFFER_DESC>;
template class FakeBuffer8<IDirect3DIndexBuffer8, D3DINDEXBUFFER_DESC>;

} // namespace felvaro::test
