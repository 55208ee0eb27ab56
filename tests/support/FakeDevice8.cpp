// The fake device of FakeGraphics.h: records every call, answers as scripted, keeps the state set.
#include "support/FakeGraphics.h"

namespace felvaro::test {

namespace {

// The braces zero all sixteen elements first, so only the diagonal needs setting. GetTransform
// hands this out for a transform that was not set.
D3DMATRIX IdentityMatrix() {
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    return identity;
}

} // namespace

// The address given to the base is that of the IDirect3DDevice8 part, the same pointer
// CreateDevice hands out, so a test can compare FakeCall::object with the device pointer it holds.
// No AddRef is made on the Direct3D object here.
FakeDevice8::FakeDevice8(FakeGraphics& graphics, FakeDirect3D8& direct3D, FakeDeviceState state)
    : FakeObject(graphics, "IDirect3DDevice8", static_cast<IDirect3DDevice8*>(this)), m_direct3D(direct3D),
      m_state(std::move(state)) {}

ULONG FakeDevice8::AddRef() {
    return LoggedAddRef();
}

ULONG FakeDevice8::Release() {
    return LoggedRelease();
}

// The plainest form of the pattern the other methods build on. Begin makes the record and fails
// the test if the device was already released, Decide asks the script for a result, and Finish
// stores that result and appends the record to the log. Unscripted, the answer is D3D_OK; a lost
// device is played by scripting an error such as D3DERR_DEVICELOST.
HRESULT FakeDevice8::TestCooperativeLevel() {
    FakeCall call = Begin("TestCooperativeLevel");
    HRESULT result = Decide(call);
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::GetDirect3D(IDirect3D8** ppD3D8) {
    FakeCall call = Begin("GetDirect3D", {FakeArg(ppD3D8)});
    HRESULT result = Decide(call);
    // The argument check can only turn D3D_OK into an error. A scripted failure passes through
    // unchanged, so the test sees exactly the code it asked for.
    if (result == D3D_OK && ppD3D8 == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    // Finish runs before AddRef because AddRef writes its own log entry: the log then reads
    // GetDirect3D followed by IDirect3D8::AddRef. The caller owns the added reference and has to
    // release it.
    result = Finish(std::move(call), result);
    if (result == D3D_OK) {
        m_direct3D.AddRef();
        *ppD3D8 = &m_direct3D;
    }
    return result;
}

HRESULT FakeDevice8::GetDeviceCaps(D3DCAPS8* pCaps) {
    FakeCall call = Begin("GetDeviceCaps", {FakeArg(pCaps)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && pCaps == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        // The device type was fixed at CreateDevice. Any type other than D3DDEVTYPE_HAL gets the
        // capsREF set.
        const FakeGraphicsSettings& settings = m_graphics.Settings();
        *pCaps = m_state.deviceType == D3DDEVTYPE_HAL ? settings.capsHAL : settings.capsREF;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) {
    FakeCall call = Begin("Reset", {FakeArg(pPresentationParameters)});
    // The copy is taken before the parameters are changed below, so the log shows what the caller
    // passed, even when the call is then refused.
    if (pPresentationParameters != nullptr) {
        call.presentParameters = *pPresentationParameters;
    }
    HRESULT result = Decide(call);
    if (result == D3D_OK && pPresentationParameters == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    // A refused Reset leaves the caller's parameters, the device state and resetCount as they
    // were, so resetCount counts successful resets only.
    if (result == D3D_OK) {
        // A count of zero is replaced in the caller's own structure. With backBufferCountForZero
        // at 1, a caller passing 0 reads back 1 and m_state also holds 1, while the logged copy
        // still says 0.
        if (pPresentationParameters->BackBufferCount == 0) {
            pPresentationParameters->BackBufferCount = m_graphics.Settings().backBufferCountForZero;
        }
        m_state.presentParameters = *pPresentationParameters;
        m_state.viewport = m_graphics.Settings().viewport;
        // A scene left open does not survive the reset: the next BeginScene is accepted, and an
        // EndScene without one fails the test.
        m_state.inScene = false;
        ++m_state.resetCount;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                             const RGNDATA* pDirtyRegion) {
    FakeCall call = Begin("Present", {FakeArg(pSourceRect), FakeArg(pDestRect), FakeArg(hDestWindowOverride),
                                      FakeArg(pDirtyRegion)});
    HRESULT result = Decide(call);
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                        IDirect3DVertexBuffer8** ppVertexBuffer) {
    FakeCall call = Begin("CreateVertexBuffer", {length, usage, fvf, pool, FakeArg(ppVertexBuffer)});
    HRESULT result = Decide(call);
    // A null out-pointer or a zero length is refused before any buffer is made. On every failure
    // the caller's pointer is left unwritten.
    if (result == D3D_OK && (ppVertexBuffer == nullptr || length == 0)) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        FakeBufferState state;
        state.length = length;
        state.usage = usage;
        state.fvf = fvf;
        state.format = D3DFMT_VERTEXDATA;
        state.pool = pool;
        // One zero byte for each byte of length, so a buffer of 96 bytes starts as 96 zeros. The
        // graphics fake owns the buffer made from this state; the caller gets a plain interface
        // pointer.
        state.contents.assign(length, 0);
        *ppVertexBuffer = &m_graphics.MakeVertexBuffer(*this, std::move(state));
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                       IDirect3DIndexBuffer8** ppIndexBuffer) {
    FakeCall call = Begin("CreateIndexBuffer", {length, usage, format, pool, FakeArg(ppIndexBuffer)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && (ppIndexBuffer == nullptr || length == 0)) {
        result = D3DERR_INVALIDCALL;
    }
    // The format takes the place that fvf has for a vertex buffer, and fvf keeps its default.
    // Contents again start as zeros, one per byte and not one per index.
    if (result == D3D_OK) {
        FakeBufferState state;
        state.length = length;
        state.usage = usage;
        state.format = format;
        state.pool = pool;
        state.contents.assign(length, 0);
        *ppIndexBuffer = &m_graphics.MakeIndexBuffer(*this, std::move(state));
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::BeginScene() {
    FakeCall call = Begin("BeginScene");
    HRESULT result = Decide(call);
    // Scenes do not nest. A second BeginScene fails the test and returns D3DERR_INVALIDCALL, but
    // the flag stays true, so a single EndScene still closes the first scene. A scripted failure
    // skips this check and opens no scene.
    if (result == D3D_OK && m_state.inScene) {
        ADD_FAILURE() << "IDirect3DDevice8::BeginScene inside a scene";
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        m_state.inScene = true;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::EndScene() {
    FakeCall call = Begin("EndScene");
    HRESULT result = Decide(call);
    if (result == D3D_OK && !m_state.inScene) {
        ADD_FAILURE() << "IDirect3DDevice8::EndScene without a scene";
        result = D3DERR_INVALIDCALL;
    }
    // With a scripted failure the scene stays open, and a later EndScene can still close it.
    if (result == D3D_OK) {
        m_state.inScene = false;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::Clear(DWORD count, const D3DRECT* pRects, DWORD flags, D3DCOLOR color, float z,
                           DWORD stencil) {
    FakeCall call = Begin("Clear", {count, FakeArg(pRects), flags, color, stencil});
    // The depth is the one float argument and goes to floats, so in args the stencil follows the
    // colour directly: count is args[0], color is args[3] and stencil is args[4].
    call.floats = {z};
    HRESULT result = Decide(call);
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix) {
    FakeCall call = Begin("SetTransform", {state, FakeArg(pMatrix)});
    // The matrix is copied before Decide, so a scripted answer can inspect it and a refused call
    // still shows it in the log.
    if (pMatrix != nullptr) {
        call.matrix = *pMatrix;
    }
    HRESULT result = Decide(call);
    if (result == D3D_OK && pMatrix == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        // Stored by value under its transform type, replacing an earlier one, so the caller may
        // change or discard its matrix afterwards.
        m_state.transforms[state] = *pMatrix;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix) {
    FakeCall call = Begin("GetTransform", {state, FakeArg(pMatrix)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && pMatrix == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        // The lookup uses find and not operator[], which would insert a zero matrix for a type
        // that was not set and lose the identity default.
        auto found = m_state.transforms.find(state);
        *pMatrix = found == m_state.transforms.end() ? IdentityMatrix() : found->second;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::SetViewport(const D3DVIEWPORT8* pViewport) {
    FakeCall call = Begin("SetViewport", {FakeArg(pViewport)});
    if (pViewport != nullptr) {
        call.viewport = *pViewport;
    }
    HRESULT result = Decide(call);
    if (result == D3D_OK && pViewport == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        // Replaces the viewport taken from the settings at CreateDevice or at the last successful
        // Reset. It is not checked against the back buffer size.
        m_state.viewport = *pViewport;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::GetViewport(D3DVIEWPORT8* pViewport) {
    FakeCall call = Begin("GetViewport", {FakeArg(pViewport)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && pViewport == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        *pViewport = m_state.viewport;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::SetMaterial(const D3DMATERIAL8* pMaterial) {
    FakeCall call = Begin("SetMaterial", {FakeArg(pMaterial)});
    if (pMaterial != nullptr) {
        call.material = *pMaterial;
    }
    HRESULT result = Decide(call);
    if (result == D3D_OK && pMaterial == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        m_state.material = *pMaterial;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::GetMaterial(D3DMATERIAL8* pMaterial) {
    FakeCall call = Begin("GetMaterial", {FakeArg(pMaterial)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && pMaterial == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        *pMaterial = m_state.material;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::SetLight(DWORD index, const D3DLIGHT8* pLight) {
    FakeCall call = Begin("SetLight", {index, FakeArg(pLight)});
    if (pLight != nullptr) {
        call.light = *pLight;
    }
    HRESULT result = Decide(call);
    if (result == D3D_OK && pLight == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        // Any index is accepted, since the lights are kept by index in a map and not in a fixed
        // array. Setting a light does not enable it; LightEnable keeps its flags separately.
        m_state.lights[index] = *pLight;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::GetLight(DWORD index, D3DLIGHT8* pLight) {
    FakeCall call = Begin("GetLight", {index, FakeArg(pLight)});
    HRESULT result = Decide(call);
    // A light has no default here, unlike a transform: asking for an index that SetLight has not
    // stored gives D3DERR_INVALIDCALL. The check below also guarantees that found can be
    // dereferenced when the result is D3D_OK.
    auto found = m_state.lights.find(index);
    if (result == D3D_OK && (pLight == nullptr || found == m_state.lights.end())) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        *pLight = found->second;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::LightEnable(DWORD index, BOOL enable) {
    // BOOL is a signed int, and a braced list does not allow its implicit narrowing to an unsigned
    // type, hence the cast. TRUE is logged as 1.
    FakeCall call = Begin("LightEnable", {index, static_cast<std::uint64_t>(enable)});
    HRESULT result = Decide(call);
    if (result == D3D_OK) {
        m_state.lightEnabled[index] = enable;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::GetLightEnable(DWORD index, BOOL* pEnable) {
    FakeCall call = Begin("GetLightEnable", {index, FakeArg(pEnable)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && pEnable == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        // An index that LightEnable has not touched reads as FALSE and is not an error, whether or
        // not a light was set there.
        auto found = m_state.lightEnabled.find(index);
        *pEnable = found == m_state.lightEnabled.end() ? FALSE : found->second;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    FakeCall call = Begin("SetRenderState", {state, value});
    HRESULT result = Decide(call);
    if (result == D3D_OK) {
        m_state.renderStates[state] = value;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) {
    FakeCall call = Begin("GetRenderState", {state, FakeArg(pValue)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && pValue == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        // A state that was not set reads as 0, whatever value a real device would start with. A
        // test that depends on another starting value has to set it first.
        auto found = m_state.renderStates.find(state);
        *pValue = found == m_state.renderStates.end() ? 0 : found->second;
    }
    return Finish(std::move(call), result);
}

// Only the log remembers the texture: no device state changes and no reference is taken. A test
// finds the pointer in args[1], where null shows as 0.
HRESULT FakeDevice8::SetTexture(DWORD stage, IDirect3DBaseTexture8* pTexture) {
    FakeCall call = Begin("SetTexture", {stage, FakeArg(pTexture)});
    HRESULT result = Decide(call);
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* pValue) {
    FakeCall call = Begin("GetTextureStageState", {stage, type, FakeArg(pValue)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && pValue == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        // The key is the stage together with the type, so the same type set on stages 0 and 1
        // gives two separate entries. A pair that was not set reads as 0.
        auto found = m_state.textureStageStates.find({stage, type});
        *pValue = found == m_state.textureStageStates.end() ? 0 : found->second;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    FakeCall call = Begin("SetTextureStageState", {stage, type, value});
    HRESULT result = Decide(call);
    if (result == D3D_OK) {
        m_state.textureStageStates[{stage, type}] = value;
    }
    return Finish(std::move(call), result);
}

// SetStreamSource and SetIndices take no reference, so a buffer can reach count zero while still
// bound, and this is where the test learns of it. Reading the count then works because Release
// only lowers it and the graphics fake keeps owning the object. Having nothing bound is accepted,
// and the result of the draw is not affected.
void FakeDevice8::CheckBoundBuffers(const char* method) const {
    if (m_state.streamSource != nullptr && m_state.streamSource->RefCount() == 0) {
        ADD_FAILURE() << "IDirect3DDevice8::" << method << " with a released vertex buffer bound";
    }
    if (m_state.indices != nullptr && m_state.indices->RefCount() == 0) {
        ADD_FAILURE() << "IDirect3DDevice8::" << method << " with a released index buffer bound";
    }
}

HRESULT FakeDevice8::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) {
    FakeCall call = Begin("DrawPrimitive", {primitiveType, startVertex, primitiveCount});
    // Runs ahead of Decide, so a released buffer is reported even when the draw itself is scripted
    // to fail.
    CheckBoundBuffers("DrawPrimitive");
    HRESULT result = Decide(call);
    if (result == D3D_OK && !m_state.inScene) {
        ADD_FAILURE() << "IDirect3DDevice8::DrawPrimitive outside a scene";
        result = D3DERR_INVALIDCALL;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, UINT minIndex, UINT numVertices,
                                          UINT startIndex, UINT primitiveCount) {
    FakeCall call =
        Begin("DrawIndexedPrimitive", {primitiveType, minIndex, numVertices, startIndex, primitiveCount});
    CheckBoundBuffers("DrawIndexedPrimitive");
    HRESULT result = Decide(call);
    // Drawing is accepted only between BeginScene and EndScene. Otherwise the test fails and the
    // caller gets D3DERR_INVALIDCALL, while a scripted error is returned without that complaint.
    if (result == D3D_OK && !m_state.inScene) {
        ADD_FAILURE() << "IDirect3DDevice8::DrawIndexedPrimitive outside a scene";
        result = D3DERR_INVALIDCALL;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::SetVertexShader(DWORD handle) {
    FakeCall call = Begin("SetVertexShader", {handle});
    HRESULT result = Decide(call);
    if (result == D3D_OK) {
        // The handle is stored as given, with no check of its value, and GetVertexShader returns
        // the same number.
        m_state.vertexShader = handle;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::GetVertexShader(DWORD* pHandle) {
    FakeCall call = Begin("GetVertexShader", {FakeArg(pHandle)});
    HRESULT result = Decide(call);
    if (result == D3D_OK && pHandle == nullptr) {
        result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        *pHandle = m_state.vertexShader;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* pStreamData, UINT stride) {
    FakeCall call = Begin("SetStreamSource", {streamNumber, FakeArg(pStreamData), stride});
    HRESULT result = Decide(call);
    // A stream other than 0 is refused without failing the test, and the buffer and stride bound
    // before stay in place.
    if (result == D3D_OK && streamNumber != 0) {
        result = D3DERR_INVALIDCALL; // one stream is all a fixed-function device of this kind has
    }
    if (result == D3D_OK) {
        // The downcast is valid only for buffers made by this fake's CreateVertexBuffer. A null
        // pointer stays null and so unbinds the stream.
        m_state.streamSource = static_cast<FakeVertexBuffer8*>(pStreamData);
        m_state.streamStride = stride;
    }
    return Finish(std::move(call), result);
}

HRESULT FakeDevice8::SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT baseVertexIndex) {
    FakeCall call = Begin("SetIndices", {FakeArg(pIndexData), baseVertexIndex});
    HRESULT result = Decide(call);
    if (result == D3D_OK) {
        // As with the stream source, the buffer has to come from this fake, null unbinds it, and
        // no reference is taken. The base vertex index is replaced along with it.
        m_state.indices = static_cast<FakeIndexBuffer8*>(pIndexData);
        m_state.baseVertexIndex = baseVertexIndex;
    }
    return Finish(std::move(call), result);
}

} // namespace felvaro::test
