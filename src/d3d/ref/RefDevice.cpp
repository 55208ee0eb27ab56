#include "d3d/ref/RefDevice.h"

#include "d3d/ref/Clipper.h"
#include "d3d/ref/LineRasterizer.h"
#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/RefCaps.h"
#include "d3d/ref/RefDeviceTestSwitches.h"
#include "d3d/ref/RefIndexBuffer.h"
#include "d3d/ref/RefVertexBuffer.h"
#include "d3d/ref/VertexFormat.h"
#include "win32/windows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace felvaro::ref {

namespace {

constexpr DWORD VertexProcessingFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                        D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                        D3DCREATE_MIXED_VERTEXPROCESSING;
constexpr DWORD BehaviorFlags =
    VertexProcessingFlags | D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED | D3DCREATE_PUREDEVICE;
constexpr DWORD ClearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;

// Exactly one way of processing vertices, and only known flags. All three ways run the same software
// pipeline here.
bool AreValidBehaviorFlags(DWORD flags) {
    switch (flags & VertexProcessingFlags) {
    case D3DCREATE_SOFTWARE_VERTEXPROCESSING:
    case D3DCREATE_HARDWARE_VERTEXPROCESSING:
    case D3DCREATE_MIXED_VERTEXPROCESSING:
        return (flags & ~BehaviorFlags) == 0;
    default:
        return false;
    }
}

bool IsKnownPrimitive(D3DPRIMITIVETYPE type) {
    return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN;
}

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
    default:
        return nullptr;
    }
}

// A state value handed out to the caller; D3DERR_INVALIDCALL for a null out-pointer.
template <typename Value> HRESULT CopyOut(const Value& value, Value* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = value;
    return D3D_OK;
}

// Smallest and largest of count indices.
void IndexRange(const BYTE* indices, UINT indexSize, UINT count, UINT* smallest, UINT* largest) {
    UINT low = 0xFFFFFFFFu;
    UINT high = 0;
    for (UINT position = 0; position < count; ++position) {
        UINT index;
        if (indexSize == 2) {
            WORD value;
            std::memcpy(&value, indices + static_cast<size_t>(position) * 2, sizeof value);
            index = value;
        } else {
            std::memcpy(&index, indices + static_cast<size_t>(position) * 4, sizeof index);
        }
        low = std::min(low, index);
        high = std::max(high, index);
    }
    *smallest = low;
    *largest = high;
}

} // namespace

HRESULT CreateRefDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (!AreValidBehaviorFlags(behaviorFlags) || (focusWindow != nullptr && !IsWindow(focusWindow))) {
        return D3DERR_INVALIDCALL;
    }
    CRefDevice* created = new (std::nothrow) CRefDevice(direct3D, focusWindow);
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT initialized = created->Initialize(parameters);
    if (initialized != D3D_OK) {
        created->Release();
        return initialized;
    }
    *device = created;
    return D3D_OK;
}

CRefDevice::CRefDevice(IDirect3D8* direct3D, HWND focusWindow)
    : m_direct3D(direct3D), m_focusWindow(focusWindow) {
    m_direct3D->AddRef();
}

CRefDevice::~CRefDevice() {
    if (m_displayListener != 0) {
        RemoveDisplayChangeListener(m_displayListener);
    }
    m_direct3D->Release();
}

HRESULT CRefDevice::Initialize(D3DPRESENT_PARAMETERS* parameters) {
    m_displayListener = AddDisplayChangeListener(&CRefDevice::OnDisplayChange, this);
    if (m_displayListener == 0) {
        return D3DERR_NOTAVAILABLE; // without the notice of mode changes device loss cannot work
    }
    return ApplyPresentParameters(parameters);
}

// Builds the buffers the parameters ask for and puts every state back to its default. Leaves the device
// as it was when the parameters are rejected or memory runs out.
HRESULT CRefDevice::ApplyPresentParameters(D3DPRESENT_PARAMETERS* parameters) {
    PresentSetup setup;
    HRESULT result = ResolvePresentParameters(parameters, m_focusWindow, &setup);
    if (result != D3D_OK) {
        return result;
    }
    result = m_frameBuffers.Allocate(setup.Width, setup.Height, setup.Depth);
    if (result != D3D_OK) {
        return result;
    }
    m_window = setup.Window;
    UpdatePresentParameters(parameters);
    ResetState();
    return D3D_OK;
}

void CRefDevice::ResetState() {
    m_state = DeviceState{};
    m_state.Render.ZEnable = m_frameBuffers.HasDepth() ? D3DZB_TRUE : D3DZB_FALSE;
    m_state.Viewport = {0, 0, m_frameBuffers.Width(), m_frameBuffers.Height(), 0.0f, 1.0f};
    m_inScene = false;
}

void CRefDevice::OnDisplayChange(void* context) {
    static_cast<CRefDevice*>(context)->m_lost = true;
}

// A device is lost from a change of display mode until a successful Reset, and also once the display has
// been unavailable.
bool CRefDevice::IsLost() {
    if (!IsDisplayAvailable()) {
        m_lost = true;
    }
    return m_lost;
}

HRESULT CRefDevice::TestCooperativeLevel() {
    if (!IsDisplayAvailable()) {
        m_lost = true;
        return D3DERR_DEVICELOST;
    }
    return m_lost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT CRefDevice::GetDirect3D(IDirect3D8** direct3D) {
    if (direct3D == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    m_direct3D->AddRef();
    *direct3D = m_direct3D;
    return D3D_OK;
}

HRESULT CRefDevice::GetDeviceCaps(D3DCAPS8* caps) {
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    FillRefDeviceCaps(0, caps);
    return D3D_OK;
}

// A failed reset leaves the device lost, to be reset again.
HRESULT CRefDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    RefDeviceTestSwitches& switches = GetRefDeviceTestSwitches();
    HRESULT result = D3D_OK;
    if (!IsDisplayAvailable()) {
        result = D3DERR_DEVICELOST;
    } else if (switches.FailNextReset != S_OK) {
        result = switches.FailNextReset;
        switches.FailNextReset = S_OK;
    } else if (m_defaultPoolBuffers > 0) {
        result = D3DERR_INVALIDCALL; // buffers in the default pool must be released before a reset
    } else {
        result = ApplyPresentParameters(parameters);
    }
    m_lost = result != D3D_OK;
    return result;
}

HRESULT CRefDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const RGNDATA* /*dirtyRegion: a hint; the whole source is copied*/) {
    // The surface always fills the window's whole client area, so a destination rectangle cannot be
    // honoured.
    if (m_inScene || destRect != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const RECT whole{0, 0, static_cast<LONG>(m_frameBuffers.Width()),
                     static_cast<LONG>(m_frameBuffers.Height())};
    const RECT source = sourceRect != nullptr ? *sourceRect : whole;
    if (source.left < 0 || source.top < 0 || source.right > whole.right || source.bottom > whole.bottom ||
        source.left >= source.right || source.top >= source.bottom) {
        return D3DERR_INVALIDCALL;
    }
    const HWND window = destWindowOverride != nullptr ? destWindowOverride : m_window;
    if (!IsWindow(window)) {
        return D3DERR_INVALIDCALL;
    }
    if (IsLost()) {
        return D3DERR_DEVICELOST;
    }
    const RenderTarget target = m_frameBuffers.Target();
    const DWORD* first = target.Color + static_cast<size_t>(source.top) * target.ColorPitch + source.left;
    const BOOL presented = PresentToWindow(window, first, static_cast<UINT>(source.right - source.left),
                                           static_cast<UINT>(source.bottom - source.top),
                                           target.ColorPitch * static_cast<UINT>(sizeof(DWORD)));
    return presented ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT CRefDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** vertexBuffer) {
    return CRefVertexBuffer::Create(this, length, usage, fvf, pool, vertexBuffer);
}

HRESULT CRefDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer8** indexBuffer) {
    return CRefIndexBuffer::Create(this, length, usage, format, pool, indexBuffer);
}

HRESULT CRefDevice::BeginScene() {
    if (m_inScene) {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = true;
    return D3D_OK;
}

HRESULT CRefDevice::EndScene() {
    if (!m_inScene) {
        return D3DERR_INVALIDCALL;
    }
    m_inScene = false;
    return D3D_OK;
}

// Clears the viewport, or the parts of the given rectangles inside it. A depth clear on a device without
// a depth buffer clears nothing and is not an error, so a colour-and-depth clear still clears the colour.
// There is never a stencil buffer to clear.
HRESULT CRefDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD /*stencil*/) {
    if (flags == 0 || (flags & ~ClearFlags) != 0 || (flags & D3DCLEAR_STENCIL) ||
        (count > 0 && rects == nullptr)) {
        return D3DERR_INVALIDCALL;
    }
    if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    if (m_lost) {
        return D3D_OK;
    }
    const D3DVIEWPORT8& viewport = m_state.Viewport;
    const RECT area{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                    static_cast<LONG>(viewport.X + viewport.Width),
                    static_cast<LONG>(viewport.Y + viewport.Height)};
    const RenderTarget target = m_frameBuffers.Target();
    for (DWORD index = 0; index < std::max<DWORD>(count, 1); ++index) {
        const RECT rect =
            count == 0
                ? area
                : Intersect(area, {rects[index].x1, rects[index].y1, rects[index].x2, rects[index].y2});
        if (flags & D3DCLEAR_TARGET) {
            FillColor(target, rect, color);
        }
        if ((flags & D3DCLEAR_ZBUFFER) && target.Depth != nullptr) {
            FillDepth(target, rect, z);
        }
    }
    return D3D_OK;
}

HRESULT CRefDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    D3DMATRIX* transform = FindTransform(&m_state, state);
    if (transform == nullptr || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *transform = *matrix;
    return D3D_OK;
}

HRESULT CRefDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    const D3DMATRIX* transform = FindTransform(&m_state, state);
    return transform != nullptr ? CopyOut(*transform, matrix) : D3DERR_INVALIDCALL;
}

HRESULT CRefDevice::SetViewport(const D3DVIEWPORT8* viewport) {
    if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0) {
        return D3DERR_INVALIDCALL;
    }
    const std::uint64_t right = static_cast<std::uint64_t>(viewport->X) + viewport->Width;
    const std::uint64_t bottom = static_cast<std::uint64_t>(viewport->Y) + viewport->Height;
    const bool depthRangeValid =
        viewport->MinZ >= 0.0f && viewport->MinZ <= 1.0f && viewport->MaxZ >= 0.0f && viewport->MaxZ <= 1.0f;
    if (right > m_frameBuffers.Width() || bottom > m_frameBuffers.Height() || !depthRangeValid) {
        return D3DERR_INVALIDCALL;
    }
    m_state.Viewport = *viewport;
    return D3D_OK;
}

HRESULT CRefDevice::GetViewport(D3DVIEWPORT8* viewport) {
    return CopyOut(m_state.Viewport, viewport);
}

HRESULT CRefDevice::SetMaterial(const D3DMATERIAL8* material) {
    if (material == nullptr || !IsFinite(material->Diffuse) || !IsFinite(material->Ambient) ||
        !IsFinite(material->Specular) || !IsFinite(material->Emissive) || !std::isfinite(material->Power)) {
        return D3DERR_INVALIDCALL;
    }
    m_state.Material = *material;
    return D3D_OK;
}

HRESULT CRefDevice::GetMaterial(D3DMATERIAL8* material) {
    return CopyOut(m_state.Material, material);
}

HRESULT CRefDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
    return m_state.Lights.SetLight(index, light);
}

HRESULT CRefDevice::GetLight(DWORD index, D3DLIGHT8* light) {
    return m_state.Lights.GetLight(index, light);
}

HRESULT CRefDevice::LightEnable(DWORD index, BOOL enable) {
    return m_state.Lights.LightEnable(index, enable);
}

HRESULT CRefDevice::GetLightEnable(DWORD index, BOOL* enable) {
    return m_state.Lights.GetLightEnable(index, enable);
}

HRESULT CRefDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    return SetRenderStateValue(&m_state.Render, state, value);
}

HRESULT CRefDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    return GetRenderStateValue(m_state.Render, state, value);
}

// The device makes no textures, so the only texture it can be given is none.
HRESULT CRefDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    return stage < 8 && texture == nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT CRefDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    return GetTextureStageValue(m_state.Stage, stage, type, value);
}

HRESULT CRefDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    return SetTextureStageValue(&m_state.Stage, stage, type, value);
}

HRESULT CRefDevice::SetVertexShader(DWORD handle) {
    VertexLayout layout;
    if (!DescribeVertexFormat(handle, &layout)) {
        return D3DERR_INVALIDCALL;
    }
    m_state.VertexShader = handle;
    return D3D_OK;
}

HRESULT CRefDevice::GetVertexShader(DWORD* handle) {
    return CopyOut(m_state.VertexShader, handle);
}

HRESULT CRefDevice::SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) {
    if (streamNumber != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (streamData == nullptr) {
        m_state.StreamSource = nullptr;
        m_state.StreamStride = 0;
        return D3D_OK;
    }
    auto* buffer = dynamic_cast<CRefVertexBuffer*>(streamData);
    if (buffer == nullptr || buffer->Device() != this || stride == 0 || stride > 255) {
        return D3DERR_INVALIDCALL;
    }
    m_state.StreamSource = buffer;
    m_state.StreamStride = stride;
    return D3D_OK;
}

HRESULT CRefDevice::SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex) {
    if (indexData == nullptr) {
        m_state.Indices = nullptr;
        m_state.BaseVertexIndex = baseVertexIndex;
        return D3D_OK;
    }
    auto* buffer = dynamic_cast<CRefIndexBuffer*>(indexData);
    if (buffer == nullptr || buffer->Device() != this) {
        return D3DERR_INVALIDCALL;
    }
    m_state.Indices = buffer;
    m_state.BaseVertexIndex = baseVertexIndex;
    return D3D_OK;
}

void CRefDevice::OnBufferCreated(D3DPOOL pool) {
    m_defaultPoolBuffers += pool == D3DPOOL_DEFAULT ? 1 : 0;
}

void CRefDevice::OnBufferDestroyed(const CRefVertexBuffer* buffer, D3DPOOL pool) {
    m_defaultPoolBuffers -= pool == D3DPOOL_DEFAULT ? 1 : 0;
    if (m_state.StreamSource == buffer) {
        m_state.StreamSource = nullptr;
        m_state.StreamStride = 0;
    }
}

void CRefDevice::OnBufferDestroyed(const CRefIndexBuffer* buffer, D3DPOOL pool) {
    m_defaultPoolBuffers -= pool == D3DPOOL_DEFAULT ? 1 : 0;
    if (m_state.Indices == buffer) {
        m_state.Indices = nullptr;
    }
}

// What every draw needs: a scene, a vertex format, a stream that is not locked, a known primitive type.
HRESULT CRefDevice::ValidateDrawCommon(D3DPRIMITIVETYPE type, UINT primitiveCount) const {
    const CRefVertexBuffer* stream = m_state.StreamSource;
    VertexLayout layout;
    if (!m_inScene || !IsKnownPrimitive(type) || primitiveCount == 0 || primitiveCount > 0x00FFFFFF ||
        stream == nullptr || stream->Storage().IsLocked() ||
        !DescribeVertexFormat(m_state.VertexShader, &layout) || m_state.StreamStride < layout.Size) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT CRefDevice::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) {
    const HRESULT result = ValidateDrawCommon(primitiveType, primitiveCount);
    if (result != D3D_OK) {
        return result;
    }
    const BufferStorage& stream = m_state.StreamSource->Storage();
    const UINT vertexCount = PrimitiveVertexCount(primitiveType, primitiveCount);
    const std::uint64_t available = stream.Length() / m_state.StreamStride;
    if (static_cast<std::uint64_t>(startVertex) + vertexCount > available) {
        return D3DERR_INVALIDCALL;
    }
    if (m_lost) {
        return D3D_OK;
    }
    DrawInput input;
    input.Type = primitiveType;
    input.PrimitiveCount = primitiveCount;
    input.FirstVertex = stream.Data() + static_cast<size_t>(startVertex) * m_state.StreamStride;
    input.VertexCount = vertexCount;
    Draw(input);
    return D3D_OK;
}

// Every index must lie in [minIndex, minIndex + numVertices), and that range (after the base vertex
// index) inside the vertex stream; the draw reads nothing outside the bound buffers.
HRESULT CRefDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, UINT minIndex, UINT numVertices,
                                         UINT startIndex, UINT primitiveCount) {
    HRESULT result = ValidateDrawCommon(primitiveType, primitiveCount);
    const CRefIndexBuffer* indexBuffer = m_state.Indices;
    if (result != D3D_OK || indexBuffer == nullptr || indexBuffer->Storage().IsLocked() || numVertices == 0) {
        return D3DERR_INVALIDCALL;
    }
    const BufferStorage& stream = m_state.StreamSource->Storage();
    const BufferStorage& indices = indexBuffer->Storage();
    const UINT indexSize = indexBuffer->IndexSize();
    const UINT indexCount = PrimitiveVertexCount(primitiveType, primitiveCount);
    const std::uint64_t firstVertex = static_cast<std::uint64_t>(m_state.BaseVertexIndex) + minIndex;
    if ((static_cast<std::uint64_t>(startIndex) + indexCount) * indexSize > indices.Length() ||
        firstVertex + numVertices > stream.Length() / m_state.StreamStride) {
        return D3DERR_INVALIDCALL;
    }
    const BYTE* firstIndex = indices.Data() + static_cast<size_t>(startIndex) * indexSize;
    UINT smallest = 0;
    UINT largest = 0;
    IndexRange(firstIndex, indexSize, indexCount, &smallest, &largest);
    if (smallest < minIndex ||
        static_cast<std::uint64_t>(largest) >= static_cast<std::uint64_t>(minIndex) + numVertices) {
        return D3DERR_INVALIDCALL;
    }
    if (m_lost) {
        return D3D_OK;
    }
    DrawInput input;
    input.Type = primitiveType;
    input.PrimitiveCount = primitiveCount;
    input.FirstVertex = stream.Data() + static_cast<size_t>(firstVertex) * m_state.StreamStride;
    input.VertexCount = numVertices;
    input.Indices = {firstIndex, indexSize, minIndex};
    Draw(input);
    return D3D_OK;
}

namespace {

// Draws with fewer primitives than this run on the calling thread alone.
constexpr UINT SharedDrawPrimitives = 16384;
constexpr UINT VertexChunk = 4096;
constexpr UINT PrimitiveChunk = 8192;

UINT ChunkCount(UINT total, UINT chunk) {
    return (total + chunk - 1) / chunk;
}

// Runs job(first, count) over [0, total) in chunks, on the workers when there are some.
template <typename Job> void ForEachChunk(WorkerPool* workers, UINT total, UINT chunk, const Job& job) {
    const UINT chunks = ChunkCount(total, chunk);
    const auto part = [&](UINT index) { job(index * chunk, std::min(chunk, total - index * chunk)); };
    if (workers != nullptr) {
        workers->Run(chunks, part);
    } else {
        for (UINT index = 0; index < chunks; ++index) {
            part(index);
        }
    }
}

} // namespace

void CRefDevice::EnsureCapacity(UINT vertexCount, UINT triangleCount) {
    if (m_clipVertices.size() < vertexCount) {
        m_clipVertices.resize(vertexCount);
    }
    if (m_triangles.size() < triangleCount) {
        m_triangles.resize(triangleCount);
    }
}

WorkerPool* CRefDevice::WorkersFor(const DrawInput& input) {
    if (input.PrimitiveCount < SharedDrawPrimitives) {
        return nullptr;
    }
    if (!m_workers) {
        m_workers.reset(new (std::nothrow) WorkerPool(WorkerPool::DefaultWorkerCount()));
    }
    return m_workers && m_workers->Concurrency() > 1 ? m_workers.get() : nullptr;
}

// The pipeline, stage by stage: vertex processing, assembly and culling, clipping, viewport mapping,
// setup and rasterisation. Large draws share the stages among the worker threads; the stages see the
// same inputs either way, so the picture does not depend on how the work was shared.
void CRefDevice::Draw(const DrawInput& input) {
    VertexLayout layout;
    DescribeVertexFormat(m_state.VertexShader, &layout);
    const VertexSnapshot vertexSnapshot = MakeVertexSnapshot(m_state, layout);
    WorkerPool* workers = IsTriangleType(input.Type) ? WorkersFor(input) : nullptr;
    EnsureCapacity(input.VertexCount, input.PrimitiveCount);
    ProcessVertexStage(workers, input, vertexSnapshot);
    m_clippedVertices.clear();
    if (IsTriangleType(input.Type)) {
        DrawTriangles(workers, input, vertexSnapshot.Guard);
    } else if (input.Type == D3DPT_POINTLIST) {
        DrawPoints(input);
    } else {
        DrawLines(input, vertexSnapshot.Guard);
    }
}

void CRefDevice::DrawTriangles(WorkerPool* workers, const DrawInput& input, const GuardBand& guard) {
    UINT needsClipping = 0;
    UINT triangleCount = AssemblyStage(workers, input, &needsClipping);
    const RenderTarget target = m_frameBuffers.Target();
    if (m_state.Render.FillMode == D3DFILL_POINT) {
        // Points are drawn whole or not at all, so the corners need no clipping.
        m_points.resize(std::max<size_t>(m_points.size(), static_cast<size_t>(triangleCount) * 3));
        const UINT points =
            CollectTriangleCorners(m_triangles.data(), triangleCount, m_clipVertices.data(), m_points.data());
        MappingStage(workers, input.VertexCount);
        RasterizePoints(MakeRasterSnapshot(m_state, target), target, m_windowVertices.data(), m_points.data(),
                        points);
        return;
    }
    const Triangle* triangles = m_triangles.data();
    if (needsClipping > 0) {
        m_clippedTriangles.clear();
        ClipTriangles(m_triangles.data(), triangleCount, m_clipVertices.data(), guard, input.VertexCount,
                      &m_clippedVertices, &m_clippedTriangles);
        triangles = m_clippedTriangles.data();
        triangleCount = static_cast<UINT>(m_clippedTriangles.size());
    }
    MappingStage(workers, input.VertexCount);
    if (m_state.Render.FillMode == D3DFILL_WIREFRAME) {
        RasterizeTriangleEdges(MakeRasterSnapshot(m_state, target), target, m_windowVertices.data(),
                               triangles, triangleCount);
        return;
    }
    RasterStage(workers, triangleCount, triangles);
}

void CRefDevice::DrawLines(const DrawInput& input, const GuardBand& guard) {
    m_lines.resize(std::max<size_t>(m_lines.size(), input.PrimitiveCount));
    const UINT kept =
        AssembleLines(input.Type, input.PrimitiveCount, input.Indices, m_clipVertices.data(), m_lines.data());
    m_clippedLines.clear();
    ClipLines(m_lines.data(), kept, m_clipVertices.data(), guard, input.VertexCount, &m_clippedVertices,
              &m_clippedLines);
    MappingStage(nullptr, input.VertexCount);
    const RenderTarget target = m_frameBuffers.Target();
    RasterizeLines(MakeRasterSnapshot(m_state, target), target, m_windowVertices.data(),
                   m_clippedLines.data(), static_cast<UINT>(m_clippedLines.size()));
}

void CRefDevice::DrawPoints(const DrawInput& input) {
    m_points.resize(std::max<size_t>(m_points.size(), input.PrimitiveCount));
    const UINT kept =
        AssemblePoints(input.PrimitiveCount, input.Indices, m_clipVertices.data(), m_points.data());
    MappingStage(nullptr, input.VertexCount);
    const RenderTarget target = m_frameBuffers.Target();
    RasterizePoints(MakeRasterSnapshot(m_state, target), target, m_windowVertices.data(), m_points.data(),
                    kept);
}

void CRefDevice::ProcessVertexStage(WorkerPool* workers, const DrawInput& input,
                                    const VertexSnapshot& snapshot) {
    const UINT stride = m_state.StreamStride;
    ClipVertex* out = m_clipVertices.data();
    ForEachChunk(workers, input.VertexCount, VertexChunk, [&](UINT first, UINT count) {
        ProcessVertices(snapshot, input.FirstVertex + static_cast<size_t>(first) * stride, stride, count,
                        out + first);
    });
}

// Each chunk of primitives is assembled into its own stretch of the triangle array; the kept triangles
// are then moved together, in drawing order.
UINT CRefDevice::AssemblyStage(WorkerPool* workers, const DrawInput& input, UINT* needsClipping) {
    const UINT chunks = ChunkCount(input.PrimitiveCount, PrimitiveChunk);
    if (m_chunkCounts.size() < chunks) {
        m_chunkCounts.resize(chunks);
    }
    const DWORD cullMode = m_state.Render.CullMode;
    ForEachChunk(workers, input.PrimitiveCount, PrimitiveChunk, [&](UINT first, UINT count) {
        m_chunkCounts[first / PrimitiveChunk] =
            AssembleTriangles(input.Type, first, count, input.Indices, cullMode, m_clipVertices.data(),
                              m_triangles.data() + first);
    });
    UINT kept = 0;
    *needsClipping = 0;
    for (UINT chunk = 0; chunk < chunks; ++chunk) {
        const AssemblyCounts& counts = m_chunkCounts[chunk];
        const Triangle* from = m_triangles.data() + static_cast<size_t>(chunk) * PrimitiveChunk;
        if (from != m_triangles.data() + kept) {
            std::memmove(m_triangles.data() + kept, from, counts.Kept * sizeof(Triangle));
        }
        kept += counts.Kept;
        *needsClipping += counts.NeedsClipping;
    }
    return kept;
}

void CRefDevice::MappingStage(WorkerPool* workers, UINT vertexCount) {
    const size_t windowVertexCount = vertexCount + m_clippedVertices.size();
    if (m_windowVertices.size() < windowVertexCount) {
        m_windowVertices.resize(windowVertexCount);
    }
    const ViewportTransform transform = MakeViewportTransform(m_state.Viewport);
    ForEachChunk(workers, vertexCount, VertexChunk, [&](UINT first, UINT count) {
        MapToWindow(transform, m_clipVertices.data() + first, count, m_windowVertices.data() + first);
    });
    MapToWindow(transform, m_clippedVertices.data(), static_cast<UINT>(m_clippedVertices.size()),
                m_windowVertices.data() + vertexCount);
}

// Shared among the workers by horizontal bands of the viewport: each band draws every triangle that
// reaches it, in order, and writes only its own rows.
void CRefDevice::RasterStage(WorkerPool* workers, UINT triangleCount, const Triangle* triangles) {
    const RenderTarget target = m_frameBuffers.Target();
    const RasterSnapshot snapshot = MakeRasterSnapshot(m_state, target);
    if (workers == nullptr) {
        RasterizeTriangles(snapshot, target, m_windowVertices.data(), triangles, triangleCount);
        return;
    }
    if (m_rowExtents.size() < triangleCount) {
        m_rowExtents.resize(triangleCount);
    }
    ForEachChunk(workers, triangleCount, PrimitiveChunk, [&](UINT first, UINT count) {
        ComputeRowExtents(m_windowVertices.data(), triangles + first, count, m_rowExtents.data() + first);
    });
    const LONG top = snapshot.Scissor.top;
    const LONG rows = snapshot.Scissor.bottom - top;
    const UINT bands = std::min<UINT>(workers->Concurrency() * 2, static_cast<UINT>(std::max<LONG>(rows, 1)));
    workers->Run(bands, [&](UINT band) {
        RasterSnapshot bandSnapshot = snapshot;
        bandSnapshot.Scissor.top = top + static_cast<LONG>(static_cast<std::int64_t>(rows) * band / bands);
        bandSnapshot.Scissor.bottom =
            top + static_cast<LONG>(static_cast<std::int64_t>(rows) * (band + 1) / bands);
        RasterizeTriangles(bandSnapshot, target, m_windowVertices.data(), triangles, triangleCount,
                           m_rowExtents.data());
    });
}

} // namespace felvaro::ref
