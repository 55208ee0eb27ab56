// The software device: a fixed-function pipeline on the processor, drawing into an X8R8G8B8 back buffer
// with a 16-bit depth buffer and presenting through the window system's surface of its window. The
// device orchestrates the pipeline stages; each stage is a function of a state snapshot and its input.
#pragma once

#include "d3d/ReferenceCounted.h"
#include "d3d/d3d8.h"
#include "d3d/ref/DeviceState.h"
#include "d3d/ref/FrameBuffers.h"
#include "d3d/ref/PresentParameters.h"
#include "d3d/ref/PrimitiveAssembly.h"
#include "d3d/ref/Rasterizer.h"
#include "d3d/ref/VertexProcessing.h"
#include "d3d/ref/ViewportMapping.h"
#include "d3d/ref/WorkerPool.h"

#include <memory>
#include <vector>

namespace felvaro::ref {

class CRefVertexBuffer;
class CRefIndexBuffer;

// Makes a software device for adapter 0 of direct3D (which it holds a reference on). On failure
// *device is null and nothing is kept.
HRESULT CreateRefDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device);

class CRefDevice final : public ReferenceCounted<IDirect3DDevice8> {
public:
    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D8** direct3D) override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const RGNDATA* dirtyRegion) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8** vertexBuffer) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer8** indexBuffer) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT GetMaterial(D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, UINT minIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT GetVertexShader(DWORD* handle) override;
    HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* streamData, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer8* indexData, UINT baseVertexIndex) override;

    // Book-keeping of the buffers this device made; a destroyed buffer is unbound.
    void OnBufferCreated(D3DPOOL pool);
    void OnBufferDestroyed(const CRefVertexBuffer* buffer, D3DPOOL pool);
    void OnBufferDestroyed(const CRefIndexBuffer* buffer, D3DPOOL pool);

    // The back buffer as drawn so far, for tests and tools that read pixels without presenting.
    RenderTarget BackBuffer() const { return m_frameBuffers.Target(); }

private:
    friend HRESULT CreateRefDevice(IDirect3D8*, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**);

    // What one draw reads from the bound buffers.
    struct DrawInput {
        D3DPRIMITIVETYPE Type = D3DPT_TRIANGLELIST;
        UINT PrimitiveCount = 0;
        const BYTE* FirstVertex = nullptr;
        UINT VertexCount = 0;
        IndexSource Indices;
    };

    CRefDevice(IDirect3D8* direct3D, HWND focusWindow);
    ~CRefDevice() override;

    HRESULT Initialize(D3DPRESENT_PARAMETERS* parameters);
    HRESULT ApplyPresentParameters(D3DPRESENT_PARAMETERS* parameters);
    void ResetState();
    bool IsLost();
    static void OnDisplayChange(void* context);

    HRESULT ValidateDrawCommon(D3DPRIMITIVETYPE type, UINT primitiveCount) const;
    void Draw(const DrawInput& input);
    void DrawTriangles(WorkerPool* workers, const DrawInput& input, const GuardBand& guard);
    void DrawLines(const DrawInput& input, const GuardBand& guard);
    void DrawPoints(const DrawInput& input);
    WorkerPool* WorkersFor(const DrawInput& input);
    void ProcessVertexStage(WorkerPool* workers, const DrawInput& input, const VertexSnapshot& snapshot);
    UINT AssemblyStage(WorkerPool* workers, const DrawInput& input, UINT* needsClipping);
    void MappingStage(WorkerPool* workers, UINT vertexCount);
    void RasterStage(WorkerPool* workers, UINT triangleCount, const Triangle* triangles);
    void EnsureCapacity(UINT vertexCount, UINT triangleCount);

    IDirect3D8* m_direct3D;
    HWND m_focusWindow;
    HWND m_window = nullptr;
    UINT_PTR m_displayListener = 0;
    FrameBuffers m_frameBuffers;
    DeviceState m_state;
    bool m_inScene = false;
    bool m_lost = false;
    UINT m_defaultPoolBuffers = 0;

    // Pipeline caches, grown to the largest draw seen and reused: drawing allocates nothing once warm.
    std::vector<ClipVertex> m_clipVertices;
    std::vector<Triangle> m_triangles;
    std::vector<ClipVertex> m_clippedVertices;
    std::vector<Triangle> m_clippedTriangles;
    std::vector<WindowVertex> m_windowVertices;
    std::vector<Line> m_lines;
    std::vector<Line> m_clippedLines;
    std::vector<UINT> m_points;
    std::vector<AssemblyCounts> m_chunkCounts;
    std::vector<RowExtent> m_rowExtents;
    // Started at the first draw large enough to share; small draws (a cube) run on the calling thread.
    std::unique_ptr<WorkerPool> m_workers;
};

} // namespace felvaro::ref
