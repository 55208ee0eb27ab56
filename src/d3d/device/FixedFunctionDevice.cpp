/*
 * Checks and carries out the device's state, resource and drawing calls, leaving the pixels to
 * CreateFrameBuffers, ClearRect, PresentRect and Draw. A setter validates, stores into m_state and
 * marks a group in m_changed; a draw validates, then goes through Submit, which hands over the
 * gathered groups and clears them. Initialize must succeed before use, as it registers for display
 * changes and builds the buffers. While m_lost is set, valid clears and draws succeed without
 * effect until a successful Reset. Resources report their creation and end, which keeps the count
 * that holds Reset back.
 */
#include "d3d/device/FixedFunctionDevice.h"

#include "d3d/device/DeviceCaps.h"
#include "d3d/device/DeviceFaults.h"
#include "d3d/device/IndexBuffer.h"
#include "d3d/device/StageValidation.h"
#include "d3d/device/Texture.h"
#include "d3d/device/VertexBuffer.h"
#include "d3d/device/VertexFormat.h"
#include "win32/windows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace felvaro::device {

namespace {

constexpr DWORD ClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;

// Relies on the primitive types being numbered without gaps from point list to triangle fan.
bool IsKnownPrimitive(D3DPRIMITIVETYPE type) {
    return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
}

// Rectangles that do not meet give an empty result, not one with negative sides: [0, 10) and [20,
// 30) yield left 20 and right 10, and right is then raised to 20.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (result.right < result.left) {
        result.right = result.left;
    }
    if (result.bottom < result.top) {
        result.bottom = result.top;
    }
    return result;
}

bool IsFinite(const D3DCOLORVALUE& color) {
    return std::isfinite(color.r) && std::isfinite(color.g) && std::isfinite(color.b) &&
           std::isfinite(color.a);
}

// The matrix a transform state names, or null for one this device does not keep.
template <typename State>
auto FindTransform(State* state, D3DTRANSFORMSTATETYPE type) -> decltype(&state->World) {
    switch (type) {
    case D3DTS_WORLD:
        return &state->World;
    case D3DTS_VIEW:
        return &state->View;
    case D3DTS_PROJECTION:
        return &state->Projection;
    case D3DTS_TEXTURE0:
    case D3DTS_TEXTURE1:
    case D3DTS_TEXTURE2:
    case D3DTS_TEXTURE3:
    case D3DTS_TEXTURE4:
    case D3DTS_TEXTURE5:
    case D3DTS_TEXTURE6:
    case D3DTS_TEXTURE7:
        // The texture transforms are numbered in a row, so D3DTS_TEXTURE2 gives index 2.
        return &state->TextureTransforms[type - D3DTS_TEXTURE0];
    default:
        return nullptr;
    }
}

// The group a transform state belongs to (FindTransform has told it is one of those kept).
DWORD TransformChange(D3DTRANSFORMSTATETYPE type) {
    switch (type) {
    case D3DTS_WORLD:
        return ChangedWorld;
    case D3DTS_VIEW:
        return ChangedView;
    case D3DTS_PROJECTION:
        return ChangedProjection;
    default:
        return ChangedTextureTransforms;
    }
}

// Subtracting one flips the lowest set bit and those below it: 64 & 63 is 0, while 96 & 95 leaves
// 64. Zero counts as a power of two here.
bool IsPowerOfTwo(UINT size) {
    return (size & (size - 1)) == 0;
}

// Whether the caps take a texture of width x height with levels levels (0: the full chain).
bool IsTextureSizeAllowed(const D3DCAPS8& caps, UINT width, UINT height, UINT levels) {
    if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight) {
        return false;
    }
    // Without the POW2 cap, any size within the maxima will do. With it, other sizes need
    // NONPOW2CONDITIONAL and exactly one level; levels 0 asks for the full chain and so does not
    // qualify.
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_POW2) || (IsPowerOfTwo(width) && IsPowerOfTwo(height))) {
        return true;
    }
    return (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && levels == 1;
}

// A state value handed out to the caller; D3DERR_INVALIDCALL for a null out-pointer.
template <typename Value> HRESULT CopyOut(const Value& value, Value* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = value;
    return D3D_OK;
}

constexpr DWORD VertexProcessingFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                        D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                        D3DCREATE_MIXED_VERTEXPROCESSING;
constexpr DWORD BehaviorFlags =
    VertexProcessingFlags | D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED | D3DCREATE_PUREDEVICE;

} // namespace

// Exactly one way of processing vertices, and only known flags. Each device type processes vertices in
// one way whatever is asked: the software device on the processor, the OpenGL device in its shaders.
bool FixedFunctionDevice::AreValidCreationArguments(DWORD behaviorFlags, HWND focusWindow) {
    if (focusWindow != nullptr && !IsWindow(focusWindow)) {
        return false;
    }
    // The masked value must equal one flag, so none set and two set together both end in the
    // default case.
    switch (behaviorFlags & VertexProcessingFlags) {
    case D3DCREATE_SOFTWARE_VERTEXPROCESSING:
    case D3DCREATE_HARDWARE_VERTEXPROCESSING:
    case D3DCREATE_MIXED_VERTEXPROCESSING:
        return (behaviorFlags & ~BehaviorFlags) == 0;
    default:
        return false;
    }
}

// Takes only the reference that the destructor gives back. What can fail waits for Initialize,
// which can return an error.
FixedFunctionDevice::FixedFunctionDevice(IDirect3D8* direct3D, HWND focusWindow)
    : m_direct3D(direct3D), m_focusWindow(focusWindow) {
    m_direct3D->AddRef();
}

ULONG FixedFunctionDevice::Release() {
    // Textures are unbound before the count reaches zero, so that one freed by this still finds a
    // whole device to report its end to.
    if (ReferenceCount() == 1) {
        UnbindTextures();
    }
    return ReferenceCounted::Release();
}

FixedFunctionDevice::~FixedFunctionDevice() {
    // Zero means that no listener was registered. A registered one must go, because it was given
    // this object's address and would write m_lost into freed memory.
    if (m_displayListener != 0) {
        RemoveDisplayChangeListener(m_displayListener);
    }
    m_direct3D->Release();
}

HRESULT FixedFunctionDevice::Initialize(D3DPRESENT_PARAMETERS* parameters) {
    // Registered before the buffers are built, so that a mode change arriving meanwhile also sets
    // m_lost.
    m_displayListener = AddDisplayChangeListener(&FixedFunctionDevice::OnDisplayChange, this);
    if (m_displayListener == 0) {
        return D3DERR_NOTAVAILABLE; // without the notice of mode changes device loss cannot work
    }
    return ApplyPresentParameters(parameters);
}

// Builds the buffers the parameters ask for and puts every state back to its default. Leaves the device
// as it was when the parameters are rejected or memory runs out.
HRESULT FixedFunctionDevice::ApplyPresentParameters(D3DPRESENT_PARAMETERS* parameters) {
    PresentSetup setup;
    HRESULT result = ResolvePresentParameters(parameters, m_focusWindow, &setup);
    if (result != D3D_OK) {
        return result;
    }
    result = CreateFrameBuffers(setup);
    if (result != D3D_OK) {
        return result;
    }
    // No error is returned from here on, so the window, size and depth flag change together.
    // ResetState must come after them, as it derives the viewport and ZEnable from the new values.
    m_window = setup.Window;
    m_backBufferWidth = setup.Width;
    m_backBufferHeight = setup.Height;
    m_hasDepth = setup.Depth;
    ForgetFrameSurfaces((parameters->Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    UpdatePresentParameters(parameters);
    ResetState();
    return D3D_OK;
}

void FixedFunctionDevice::UnbindTextures() {
    for (Texture*& bound : m_state.Textures) {
        // The slot is emptied before Unbind is called, so whatever the texture's release sets off
        // no longer finds it bound.
        if (Texture* texture = std::exchange(bound, nullptr)) {
            texture->Unbind();
        }
    }
}

void FixedFunctionDevice::ResetState() {
    // The record holds textures as bare pointers; overwriting it first would lose the references
    // those bindings own.
    UnbindTextures();
    m_state = DeviceSettings{};
    m_state.Render.ZEnable = m_hasDepth ? D3DZB_TRUE : D3DZB_FALSE;
    m_state.Viewport = {0, 0, m_backBufferWidth, m_backBufferHeight, 0.0f, 1.0f};
    m_inScene = false;
    // The fresh record may differ anywhere from what the last draw received, so the next draw must
    // be told of all groups.
    m_changed = ChangedEverything;
}

// The setter has already run when its result arrives here, and that result is passed on unchanged.
// A refused call marks nothing, so it causes no needless work at the next draw.
HRESULT FixedFunctionDevice::NoteChange(DWORD changed, HRESULT result) {
    if (result == D3D_OK) {
        m_changed |= changed;
    }
    return result;
}

// The listener is a plain function, so the device travels as its context. Only the flag is set;
// the loss takes effect at the next call that reads it.
void FixedFunctionDevice::OnDisplayChange(void* context) {
    static_cast<FixedFunctionDevice*>(context)->m_lost = true;
}

// A device is lost from a change of display mode until a successful Reset, and also once the display has
// been unavailable or the device itself failed.
bool FixedFunctionDevice::IsLost() {
    // The flag outlasts its cause: it stays set after the display returns, until Reset clears it.
    // Clear and Submit read m_lost directly and so do not ask for the display again.
    if (!IsDisplayAvailable() || DeviceFault() != D3D_OK) {
        m_lost = true;
    }
    return m_lost;
}

// D3DERR_DEVICELOST while the display is away or the device's own fault lasts; then
// D3DERR_DEVICENOTRESET until a successful Reset.
HRESULT FixedFunctionDevice::TestCooperativeLevel() {
    // Causes that still last are tested before the remembered flag, since D3DERR_DEVICENOTRESET
    // tells the caller to go ahead with Reset.
    if (!IsDisplayAvailable()) {
        m_lost = true;
        return D3DERR_DEVICELOST;
    }
    const HRESULT fault = DeviceFault();
    if (fault != D3D_OK) {
        m_lost = true;
        return fault;
    }
    return m_lost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT FixedFunctionDevice::GetDirect3D(IDirect3D8** direct3D) {
    if (direct3D == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_direct3D->AddRef();
    *direct3D = m_direct3D;
    return D3D_OK;
}

// A failed reset leaves the device lost, to be reset again.
HRESULT FixedFunctionDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    HRESULT result = D3D_OK;
    if (!IsDisplayAvailable()) {
        result = D3DERR_DEVICELOST;
    } else if (FaultFires(DeviceFaults::Reset, &result)) {
        // the plan's result stands
    } else if (m_defaultPoolResources > 0 || FrameSurfacesReferenced()) {
        // Resources in the default pool, and the surfaces of the frame buffers, must be released before a
        // reset.
        result = D3DERR_INVALIDCALL;
    } else {
        result = ApplyPresentParameters(parameters);
    }
    // Written on each path, so a reset refused because of a leftover default-pool buffer makes
    // even a working device lost until a later Reset succeeds.
    m_lost = result != D3D_OK;
    return result;
}

HRESULT FixedFunctionDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                                     const RGNDATA* /*dirtyRegion: a hint; the whole source is copied*/) {
    // The surface always fills the window's whole client area, so a destination rectangle cannot be
    // honoured.
    if (m_inScene || destRect != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const RECT whole{0, 0, static_cast<LONG>(m_backBufferWidth), static_cast<LONG>(m_backBufferHeight)};
    const RECT source = sourceRect != nullptr ? *sourceRect : whole;
    // The source must be non-empty and lie wholly inside the back buffer; nothing is clipped. At
    // 640 x 480, {0, 0, 640, 480} passes, while {0, 0, 641, 480} and {10, 10, 10, 20} are refused.
    if (source.left < 0 || source.top < 0 || source.right > whole.right || source.bottom > whole.bottom ||
        source.left >= source.right || source.top >= source.bottom) {
        return D3DERR_INVALIDCALL;
    }
    const HWND window = destWindowOverride != nullptr ? destWindowOverride : m_window;
    if (!IsWindow(window)) {
        return D3DERR_INVALIDCALL;
    }
    // Tested after the arguments, so a bad rectangle answers D3DERR_INVALIDCALL on a lost device
    // too.
    if (IsLost()) {
        return D3DERR_DEVICELOST;
    }
    HRESULT fault = D3D_OK;
    if (FaultFires(DeviceFaults::Present, &fault)) {
        // Any other planned result fails this one call and does not mark the device lost.
        m_lost = m_lost || fault == D3DERR_DEVICELOST;
        return fault;
    }
    return PresentRect(window, source) ? D3D_OK : D3DERR_INVALIDCALL;
}

// A fixed display format will do, because the texture branch does not look at it beyond requiring
// a known one.
HRESULT FixedFunctionDevice::CheckTextureFormat(DWORD usage, D3DFORMAT format) {
    return CheckCommonDeviceFormat(D3DFMT_X8R8G8B8, usage, D3DRTYPE_TEXTURE, format);
}

HRESULT FixedFunctionDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                           D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    D3DCAPS8 caps{};
    // The size limits come from the device's own caps, so a type that reports a smaller maximum
    // has it enforced here. A format that is merely unavailable also reaches the caller as
    // D3DERR_INVALIDCALL.
    if (GetDeviceCaps(&caps) != D3D_OK || CheckTextureFormat(usage, format) != D3D_OK ||
        !IsTextureSizeAllowed(caps, width, height, levels)) {
        return D3DERR_INVALIDCALL;
    }
    return Texture::Create(this, width, height, levels, usage, format, pool, texture);
}

HRESULT FixedFunctionDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                IDirect3DVertexBuffer8** vertexBuffer) {
    // A planned failure returns before any object exists, so nothing has been counted or needs
    // undoing.
    HRESULT fault = D3D_OK;
    if (FaultFires(DeviceFaults::CreateVertexBuffer, &fault)) {
        return fault;
    }
    return VertexBuffer::Create(this, length, usage, fvf, pool, vertexBuffer);
}

HRESULT FixedFunctionDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                               IDirect3DIndexBuffer8** indexBuffer) {
    HRESULT fault = D3D_OK;
    if (FaultFires(DeviceFaults::CreateIndexBuffer, &fault)) {
        return fault;
    }
    return IndexBuffer::Create(this, length, usage, format, pool, indexBuffer);
}

HRESULT FixedFunctionDevice::BeginScene() {
    // Scenes do not nest. The flag is also read elsewhere: a draw needs it set, Present needs it
    // clear.
    if (m_inScene) {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = true;
    return D3D_OK;
}

HRESULT FixedFunctionDevice::EndScene() {
    if (!m_inScene) {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = false;
    return D3D_OK;
}

// Clears the viewport, or the parts of the given rectangles inside it. A depth clear on a device without
// a depth buffer clears nothing and is not an error, so a colour-and-depth clear still clears the colour.
// There is never a stencil buffer to clear.
HRESULT FixedFunctionDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                   DWORD /*stencil*/) {
    if (flags == 0 || (flags & ~ClearFlags) != 0 || (flags & D3DCLEAR_STENCIL) ||
        (count > 0 && rects == nullptr)) {
        return D3DERR_INVALIDCALL;
    }
    // Written as a negated range test so that a NaN depth, for which both comparisons are false,
    // is refused as well. z is ignored unless a depth clear is asked for.
    if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    // Comes after the argument checks, so a wrong call is still reported while the device is lost.
    if (m_lost) {
        return D3D_OK;
    }
    if (!m_hasDepth) {
        flags &= ~D3DCLEAR_ZBUFFER;
    }
    const D3DVIEWPORT8& viewport = m_state.Viewport;
    // The sums cannot wrap, because SetViewport takes only viewports that lie inside the back
    // buffer.
    const RECT area{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                    static_cast<LONG>(viewport.X + viewport.Width),
                    static_cast<LONG>(viewport.Y + viewport.Height)};
    // At least one pass is made, so that count 0 clears the viewport as a single rectangle. flags
    // may be 0 by now, if only depth was asked for and there is none.
    for (DWORD index = 0; index < std::max<DWORD>(count, 1); ++index) {
        const RECT rect =
            count == 0
                ? area
                : Intersect(area, {rects[index].x1, rects[index].y1, rects[index].x2, rects[index].y2});
        if (flags != 0) {
            ClearRect(rect, flags, color, z);
        }
    }
    return D3D_OK;
}

HRESULT FixedFunctionDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    // A state that is not kept must be refused before TransformChange sees it, as that would file
    // it under texture transforms.
    D3DMATRIX* transform = FindTransform(&m_state, state);
    if (transform == nullptr || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *transform = *matrix;
    m_changed |= TransformChange(state);
    return D3D_OK;
}

HRESULT FixedFunctionDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    const D3DMATRIX* transform = FindTransform(&m_state, state);
    return transform != nullptr ? CopyOut(*transform, matrix) : D3DERR_INVALIDCALL;
}

HRESULT FixedFunctionDevice::SetViewport(const D3DVIEWPORT8* viewport) {
    if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Added in 64 bits: X 0xFFFFFFFF with Width 2 would wrap to 1 in 32 bits and pass as lying
    // inside the back buffer.
    const std::uint64_t right = static_cast<std::uint64_t>(viewport->X) + viewport->Width;
    const std::uint64_t bottom = static_cast<std::uint64_t>(viewport->Y) + viewport->Height;
    // The two depths are bounded separately, so MinZ may exceed MaxZ. A NaN fails the comparisons
    // and is refused.
    const bool depthRangeValid =
        viewport->MinZ >= 0.0f && viewport->MinZ <= 1.0f && viewport->MaxZ >= 0.0f && viewport->MaxZ <= 1.0f;
    if (right > m_backBufferWidth || bottom > m_backBufferHeight || !depthRangeValid) {
        return D3DERR_INVALIDCALL;
    }
    m_state.Viewport = *viewport;
    m_changed |= ChangedViewport;
    return D3D_OK;
}

HRESULT FixedFunctionDevice::GetViewport(D3DVIEWPORT8* viewport) {
    return CopyOut(m_state.Viewport, viewport);
}

HRESULT FixedFunctionDevice::SetMaterial(const D3DMATERIAL8* material) {
    // Only infinities and NaN are kept out of the stored material; negative components and those
    // above 1 are accepted.
    if (material == nullptr || !IsFinite(material->Diffuse) || !IsFinite(material->Ambient) ||
        !IsFinite(material->Specular) || !IsFinite(material->Emissive) || !std::isfinite(material->Power)) {
        return D3DERR_INVALIDCALL;
    }
    m_state.Material = *material;
    m_changed |= ChangedMaterial;
    return D3D_OK;
}

HRESULT FixedFunctionDevice::GetMaterial(D3DMATERIAL8* material) {
    return CopyOut(m_state.Material, material);
}

HRESULT FixedFunctionDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
    return NoteChange(ChangedLights, m_state.Lights.SetLight(index, light));
}

HRESULT FixedFunctionDevice::GetLight(DWORD index, D3DLIGHT8* light) {
    return m_state.Lights.GetLight(index, light);
}

HRESULT FixedFunctionDevice::LightEnable(DWORD index, BOOL enable) {
    return NoteChange(ChangedLights, m_state.Lights.LightEnable(index, enable));
}

HRESULT FixedFunctionDevice::GetLightEnable(DWORD index, BOOL* enable) {
    return m_state.Lights.GetLightEnable(index, enable);
}

HRESULT FixedFunctionDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    return NoteChange(ChangedRenderStates, SetRenderStateValue(&m_state.Render, state, value));
}

HRESULT FixedFunctionDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    return GetRenderStateValue(m_state.Render, state, value);
}

HRESULT FixedFunctionDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    if (stage >= MaxTextureStages || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = m_state.Textures[stage];
    // The caller gets a reference of its own to release, apart from the one the binding holds. An
    // empty stage succeeds with a null texture.
    if (*texture != nullptr) {
        (*texture)->AddRef();
    }
    return D3D_OK;
}

HRESULT FixedFunctionDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    // The cast gives null both for a null argument, which is a valid request to unbind, and for a
    // foreign implementation, which is refused; testing texture itself tells them apart.
    auto* ours = dynamic_cast<Texture*>(texture);
    if (stage >= MaxTextureStages || (texture != nullptr && (ours == nullptr || ours->Device() != this ||
                                                             ours->Pool() == D3DPOOL_SYSTEMMEM))) {
        return D3DERR_INVALIDCALL;
    }
    // Bound before the old one goes, so that binding a texture again never frees it.
    if (ours != nullptr) {
        ours->Bind();
    }
    if (Texture* previous = std::exchange(m_state.Textures[stage], ours)) {
        previous->Unbind();
    }
    // Marked even when the same texture is bound again, which makes the next Submit repeat its
    // stage check.
    m_changed |= ChangedTextures;
    return D3D_OK;
}

HRESULT FixedFunctionDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    return GetTextureStageValue(m_state.Stages, stage, type, value);
}

HRESULT FixedFunctionDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    return NoteChange(ChangedStageStates, SetTextureStageValue(m_state.Stages, stage, type, value));
}

HRESULT FixedFunctionDevice::ValidateDevice(DWORD* passes) {
    if (passes == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3DCAPS8 caps{};
    // Each check runs only if the one before it passed, so the first failure is the one returned
    // and the pass count is written on success alone.
    HRESULT result = GetDeviceCaps(&caps);
    if (result == D3D_OK) {
        result = ValidateStageStates(m_state, caps);
    }
    if (result == D3D_OK) {
        result = ValidateStates();
    }
    if (result == D3D_OK) {
        *passes = 1;
    }
    return result;
}

HRESULT FixedFunctionDevice::SetVertexShader(DWORD handle) {
    // Described into a local first, so a refused code leaves the previous handle and layout in
    // place and the two change together.
    VertexLayout layout;
    if (!DescribeVertexFormat(handle, &layout)) {
        return D3DERR_INVALIDCALL;
    }
    m_state.VertexShader = handle;
    m_state.Layout = layout;
    m_changed |= ChangedVertexFormat;
    return D3D_OK;
}

HRESULT FixedFunctionDevice::GetVertexShader(DWORD* handle) {
    return CopyOut(m_state.VertexShader, handle);
}

HRESULT FixedFunctionDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData,
                                             UINT stride) {
    // Stream 0 is the only one, in line with MaxStreams 1 in the common caps.
    if (streamNumber != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (streamData == nullptr) {
        m_state.StreamSource = nullptr;
        m_state.StreamStride = 0;
        m_changed |= ChangedStream;
        return D3D_OK;
    }
    auto* buffer = dynamic_cast<VertexBuffer*>(streamData);
    // The stride is compared with the vertex size only when drawing, because the vertex format may
    // be set after the stream.
    if (buffer == nullptr || buffer->Device() != this || stride == 0 || stride > MaxStreamStride) {
        return D3DERR_INVALIDCALL;
    }
    m_state.StreamSource = buffer;
    m_state.StreamStride = stride;
    m_changed |= ChangedStream;
    return D3D_OK;
}

HRESULT FixedFunctionDevice::SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex) {
    if (indexData == nullptr) {
        m_state.Indices = nullptr;
        // The base index is stored even when the buffer is unbound.
        m_state.BaseVertexIndex = baseVertexIndex;
        m_changed |= ChangedIndices;
        return D3D_OK;
    }
    auto* buffer = dynamic_cast<IndexBuffer*>(indexData);
    if (buffer == nullptr || buffer->Device() != this) {
        return D3DERR_INVALIDCALL;
    }
    m_state.Indices = buffer;
    m_state.BaseVertexIndex = baseVertexIndex;
    m_changed |= ChangedIndices;
    return D3D_OK;
}

void FixedFunctionDevice::OnBufferCreated(D3DPOOL pool) {
    // OnBufferDestroyed must be told the same pool. Otherwise the count drifts, and Reset either
    // refuses for good or runs while default-pool buffers still exist.
    m_defaultPoolResources += pool == D3DPOOL_DEFAULT ? 1 : 0;
}

void FixedFunctionDevice::OnTextureCreated(Texture* texture) {
    m_defaultPoolResources += texture->Pool() == D3DPOOL_DEFAULT ? 1 : 0;
    // The list holds bare pointers without references, so a texture must be reported destroyed
    // before its memory goes.
    m_textures.push_back(texture);
}

void FixedFunctionDevice::OnTextureDestroyed(Texture* texture) {
    m_defaultPoolResources -= texture->Pool() == D3DPOOL_DEFAULT ? 1 : 0;
    // The texture must be in the list, since erasing at the end iterator is undefined. Each one
    // may thus be reported destroyed once, after it was reported created.
    m_textures.erase(std::find(m_textures.begin(), m_textures.end(), texture));
}

void FixedFunctionDevice::OnBufferDestroyed(const VertexBuffer* buffer, D3DPOOL pool) {
    m_defaultPoolResources -= pool == D3DPOOL_DEFAULT ? 1 : 0;
    // The binding holds no reference, so it has to be cut here; otherwise the next draw would read
    // a destroyed buffer.
    if (m_state.StreamSource == buffer) {
        m_state.StreamSource = nullptr;
        m_state.StreamStride = 0;
        m_changed |= ChangedStream;
    }
    BufferDestroyed(&buffer->Storage());
}

void FixedFunctionDevice::OnBufferDestroyed(const IndexBuffer* buffer, D3DPOOL pool) {
    m_defaultPoolResources -= pool == D3DPOOL_DEFAULT ? 1 : 0;
    if (m_state.Indices == buffer) {
        // BaseVertexIndex is kept, as an indexed draw is refused anyway while no index buffer is
        // bound.
        m_state.Indices = nullptr;
        m_changed |= ChangedIndices;
    }
    BufferDestroyed(&buffer->Storage());
}

// What every draw needs: a scene, a vertex format, a stream that is not locked, a known primitive type.
// SetVertexShader takes only codes the devices can draw, so a code set has its layout described.
HRESULT FixedFunctionDevice::ValidateDrawCommon(D3DPRIMITIVETYPE type, UINT primitiveCount) const {
    const VertexBuffer* stream = m_state.StreamSource;
    // The stride must cover a whole vertex of the current format: for a 24-byte layout, 20 is
    // refused and 32 accepted. The null test on stream has to precede the lock test.
    if (!m_inScene || !IsKnownPrimitive(type) || primitiveCount == 0 || primitiveCount > MaxPrimitiveCount ||
        stream == nullptr || stream->Storage().IsLocked() || m_state.VertexShader == 0 ||
        m_state.StreamStride < m_state.Layout.Size) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// A draw with stage states the device cannot honour is refused rather than drawn differently; the check
// runs again only after the stages or textures changed.
HRESULT FixedFunctionDevice::Submit(DrawInput input) {
    // m_changed is cleared only after a Draw, so when the check fails its groups stay marked and
    // the next draw checks again. ResetState marks all groups, which brings the check about for
    // the first draw after it.
    if (m_changed & (ChangedStageStates | ChangedTextures)) {
        D3DCAPS8 caps{};
        m_stageCheck = GetDeviceCaps(&caps);
        if (m_stageCheck == D3D_OK) {
            m_stageCheck = ValidateStageStates(m_state, caps);
        }
    }
    if (m_stageCheck != D3D_OK) {
        return D3DERR_INVALIDCALL;
    }
    if (m_lost) {
        return D3D_OK;
    }
    // Callers leave Changed at 0; the gathered groups go in here and are cleared once Draw has
    // received them.
    input.Changed = m_changed;
    Draw(input);
    m_changed = 0;
    return D3D_OK;
}

HRESULT FixedFunctionDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex,
                                           UINT primitiveCount) {
    const HRESULT result = ValidateDrawCommon(primitiveType, primitiveCount);
    if (result != D3D_OK) {
        return result;
    }
    const BufferStorage& stream = m_state.StreamSource->Storage();
    // The limit on primitiveCount keeps this from overflowing: 0x00FFFFFF triangles in a list take
    // 0x02FFFFFD vertices, which fits a UINT.
    const UINT vertexCount = PrimitiveVertexCount(primitiveType, primitiveCount);
    // Only whole vertices count: 100 bytes at a stride of 32 hold 3, so startVertex 1 with 3
    // vertices is refused. The stride is not zero here, as SetStreamSource refuses that for a
    // bound buffer.
    const std::uint64_t available = stream.Length() / m_state.StreamStride;
    if (static_cast<std::uint64_t>(startVertex) + vertexCount > available) {
        return D3DERR_INVALIDCALL;
    }
    // FirstVertex already includes the offset that StartVertex gives as a number; applying both
    // would count it twice.
    return Submit({.Type = primitiveType,
                   .PrimitiveCount = primitiveCount,
                   .FirstVertex = stream.Data() + static_cast<size_t>(startVertex) * m_state.StreamStride,
                   .VertexCount = vertexCount,
                   .Indices = {},
                   .StartVertex = startVertex,
                   .StartIndex = 0,
                   .Changed = 0});
}

// Every index must lie in [minIndex, minIndex + numVertices), and that range (after the base vertex
// index) inside the vertex stream; the draw reads nothing outside the bound buffers.
HRESULT FixedFunctionDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, UINT minIndex,
                                                  UINT numVertices, UINT startIndex, UINT primitiveCount) {
    HRESULT result = ValidateDrawCommon(primitiveType, primitiveCount);
    const IndexBuffer* indexBuffer = m_state.Indices;
    // With numVertices 0 the permitted range would be empty, and no index could lie in it.
    if (result != D3D_OK || indexBuffer == nullptr || indexBuffer->Storage().IsLocked() || numVertices == 0) {
        return D3DERR_INVALIDCALL;
    }
    const BufferStorage& stream = m_state.StreamSource->Storage();
    const BufferStorage& indices = indexBuffer->Storage();
    const UINT indexSize = indexBuffer->IndexSize();
    const UINT indexCount = PrimitiveVertexCount(primitiveType, primitiveCount);
    // The base shifts vertices and not the stored indices: base 100 with minIndex 4 starts at
    // vertex 104.
    const std::uint64_t firstVertex = static_cast<std::uint64_t>(m_state.BaseVertexIndex) + minIndex;
    // Both ends are worked out in 64 bits. Starting at index 6, 12 two-byte indices need 36 bytes
    // of the buffer.
    if ((static_cast<std::uint64_t>(startIndex) + indexCount) * indexSize > indices.Length() ||
        firstVertex + numVertices > stream.Length() / m_state.StreamStride) {
        return D3DERR_INVALIDCALL;
    }
    // Formed after the check above, so a scan of indexCount indices from here stays inside the
    // buffer.
    const BYTE* firstIndex = indices.Data() + static_cast<size_t>(startIndex) * indexSize;
    // The buffer's known range usually settles it at once; only when it does not are the draw's own
    // indices read.
    if (!indexBuffer->KnownRange().IsInside(minIndex, numVertices) &&
        !ScanIndexRange(firstIndex, indexSize, indexCount).IsInside(minIndex, numVertices)) {
        return D3DERR_INVALIDCALL;
    }
    // FirstVertex belongs to minIndex and not to index 0, which is why minIndex goes along with
    // the indices: with base 100 and minIndex 4, index 6 lies 2 vertices after FirstVertex.
    return Submit({.Type = primitiveType,
                   .PrimitiveCount = primitiveCount,
                   .FirstVertex = stream.Data() + static_cast<size_t>(firstVertex) * m_state.StreamStride,
                   .VertexCount = numVertices,
                   .Indices = {firstIndex, indexSize, minIndex},
                   .StartVertex = 0,
                   .StartIndex = startIndex,
                   .Changed = 0});
}

} // namespace felvaro::device
