// The software device: a fixed-function pipeline on the processor, drawing into an X8R8G8B8 back buffer
// with a 16-bit depth buffer and presenting through the window system's surface of its window. The
// device orchestrates the pipeline stages; each stage is a function of a state snapshot and its input.
#pragma once

#include "d3d/ref/ClearedRegion.h"
#include "d3d/device/FixedFunctionDevice.h"
#include "d3d/ref/FrameBuffers.h"
#include "d3d/ref/PrimitiveAssembly.h"
#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/Rasterizer.h"
#include "d3d/ref/TexCoordProcessing.h"
#include "d3d/ref/VertexProcessing.h"
#include "d3d/ref/ViewportMapping.h"
#include "d3d/ref/WorkerPool.h"

#include <memory>
#include <vector>

namespace felvaro::ref {

using namespace felvaro::device;

// Makes a software device for adapter 0 of direct3D (which it holds a reference on). On failure
// *device is null and nothing is kept.
HRESULT CreateRefDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device);

class CRefDevice final : public FixedFunctionDevice {
public:
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;

    // The back buffer as drawn so far, colour and depth, for tests that read both without presenting.
    RenderTarget BackBuffer() const { return m_frameBuffers.Target(); }

private:
    friend HRESULT CreateRefDevice(IDirect3D8*, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**);

    CRefDevice(IDirect3D8* direct3D, HWND focusWindow);
    ~CRefDevice() override = default;

    HRESULT CreateFrameBuffers(const PresentSetup& setup) override;
    void Draw(const DrawInput& input) override;
    void ClearRect(const RECT& rect, DWORD flags, D3DCOLOR color, float z) override;
    BOOL PresentRect(HWND window, const RECT& source) override;
    bool ReadBackBuffer(const RECT& rect, DWORD* pixels, UINT pitchBytes) override;
    bool WriteBackBuffer(const RECT& rect, const DWORD* pixels, UINT pitchBytes) override;

    // Draws the colour where the window lends its memory now (see FrameBuffers::FollowWindow).
    void FollowWindow();
    void UpdateSnapshots(DWORD changed);
    RECT DrawnArea(UINT vertexCount, bool shared) const;
    void VertexStage(WorkerPool* workers, const DrawInput& input, const VertexSnapshot& snapshot);
    void ProcessVertexRange(const DrawInput& input, const VertexSnapshot& snapshot,
                            const ViewportTransform& transform, UINT first, UINT count);
    void DrawTrianglesInChunks(const DrawInput& input, const VertexSnapshot& snapshot);
    void DrawTriangles(WorkerPool* workers, const DrawInput& input, const GuardBand& guard);
    void DrawLines(const DrawInput& input, const GuardBand& guard);
    void DrawPoints(const DrawInput& input);
    AssemblyCounts AssemblyStage(WorkerPool* workers, const DrawInput& input, UINT chunk,
                                 const RasterBands& bands);
    UINT GatherTriangles(UINT primitiveCount, UINT chunk);
    // Maps the clipped vertices from the from-th on.
    void MapClippedVertices(UINT vertexCount, size_t from = 0);
    void RasterStage(WorkerPool* workers, const RasterSnapshot& snapshot, const Triangle* triangles,
                     UINT triangleCount);
    // The texture coordinates of the window vertices (none for a draw without).
    CoordStream TexCoords() const;
    void AppendClippedTexCoords(UINT vertexCount);
    void RasterizeBands(WorkerPool* workers, const RasterSnapshot& snapshot, const RasterBands& bands,
                        const Triangle* triangles, UINT chunks);
    // The workers, started at the first call; null when there is only the calling thread.
    WorkerPool* SharedWorkers();
    void EnsureCapacity(UINT vertexCount, UINT triangleCount);

    const SpanKernel m_spanKernel; // for the device's life, as FELVARO_SPANS asked when it was made
    const bool m_sharesDraws;      // FELVARO_THREADS asked for workers besides the calling thread
    FrameBuffers m_frameBuffers;
    // What the last draw read, kept for the next (see UpdateSnapshots).
    VertexSnapshot m_vertexSnapshot;
    RasterSnapshot m_rasterSnapshot;
    StagedSnapshot m_stagedSnapshot;     // what m_rasterSnapshot.Stages points at when the draw needs stages
    TexCoordSnapshot m_texCoordSnapshot; // no stages unless the draw samples textures
    ClearedRegion m_clearedColor;
    ClearedRegion m_clearedDepth;
    // Pipeline caches, grown to the largest draw seen and reused: drawing allocates nothing once warm.
    std::vector<ClipVertex> m_clipVertices;
    // Beside the vertices (the draw's, then the clipper's): texture coordinates, for staged draws only.
    std::vector<float> m_texCoords;
    std::vector<float> m_clippedTexCoords;
    std::vector<Triangle> m_triangles;
    std::vector<ClipVertex> m_clippedVertices;
    std::vector<Triangle> m_clippedTriangles;
    std::vector<WindowVertex> m_windowVertices;
    std::vector<Line> m_lines;
    std::vector<Line> m_clippedLines;
    std::vector<UINT> m_points;
    std::vector<AssemblyCounts> m_chunkCounts;
    std::vector<BandBins> m_bins; // one for each chunk of a shared draw
    // Started at the first draw large enough to share, with the threads FELVARO_THREADS asks for; small
    // draws (a cube) run on the calling thread.
    std::unique_ptr<WorkerPool> m_workers;
    bool m_drawnByWorkers = false; // a draw since the last clear was rasterised in bands by the workers
};

} // namespace felvaro::ref
