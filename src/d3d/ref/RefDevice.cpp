#include "d3d/ref/RefDevice.h"

#include "d3d/ref/Clipper.h"
#include "d3d/ref/Fog.h"
#include "d3d/ref/LineRasterizer.h"
#include "d3d/ref/PretransformedVertices.h"
#include "d3d/ref/RefCaps.h"
#include "d3d/ref/StageSnapshot.h"
#include "d3d/device/VertexFormat.h"
#include "d3d/device/DeviceFaults.h"
#include "win32/windows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace felvaro::ref {

HRESULT CreateRefDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    return CRefDevice::Create(behaviorFlags, focusWindow, parameters, device, [&] {
        return FaultFires(DeviceFaults::Allocation) ? nullptr
                                                    : new (std::nothrow) CRefDevice(direct3D, focusWindow);
    });
}

CRefDevice::CRefDevice(IDirect3D8* direct3D, HWND focusWindow)
    : FixedFunctionDevice(direct3D, focusWindow), m_spanKernel(SpanKernelFor(std::getenv("FELVARO_SPANS"))),
      m_sharesDraws(WorkerPool::ConfiguredWorkerCount() > 0) {}

HRESULT CRefDevice::CreateFrameBuffers(const PresentSetup& setup) {
    const HRESULT result = m_frameBuffers.Allocate(setup.Width, setup.Height, setup.Depth);
    if (result == D3D_OK) {
        m_clearedColor.Forget();
        m_clearedDepth.Forget();
    }
    return result;
}

HRESULT CRefDevice::GetDeviceCaps(D3DCAPS8* caps) {
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    FillRefDeviceCaps(0, caps);
    return D3D_OK;
}

void CRefDevice::FollowWindow() {
    if (m_frameBuffers.FollowWindow(DeviceWindow())) {
        m_clearedColor.Forget();
    }
}

// A frame drawn where the window is shown is presented as it is. Part of it, stretched over the window,
// is first copied out of the window's memory, which the stretch writes.
BOOL CRefDevice::PresentRect(HWND window, const RECT& source) {
    FollowWindow();
    const RenderTarget target = m_frameBuffers.Target();
    const UINT width = static_cast<UINT>(source.right - source.left);
    const UINT height = static_cast<UINT>(source.bottom - source.top);
    const DWORD* first = target.Color + static_cast<size_t>(source.top) * target.ColorPitch + source.left;
    UINT pitch = target.ColorPitch;
    if (m_frameBuffers.DrawsIntoWindow() && window == DeviceWindow() &&
        (width != target.Width || height != target.Height)) {
        DWORD* copy = m_frameBuffers.OwnColor();
        for (UINT row = 0; row < height; ++row) {
            std::memcpy(copy + static_cast<size_t>(row) * width, first + static_cast<size_t>(row) * pitch,
                        width * sizeof(DWORD));
        }
        first = copy;
        pitch = width;
    }
    return PresentToWindow(window, first, width, height, pitch * static_cast<UINT>(sizeof(DWORD)));
}

// The back buffer is where the colour is drawn now: the window's memory while it lends it.
bool CRefDevice::ReadBackBuffer(const RECT& rect, DWORD* pixels, UINT pitchBytes) {
    FollowWindow();
    const RenderTarget target = m_frameBuffers.Target();
    const UINT width = static_cast<UINT>(rect.right - rect.left);
    auto* row = reinterpret_cast<BYTE*>(pixels);
    for (LONG y = rect.top; y < rect.bottom; ++y, row += pitchBytes) {
        const DWORD* source = target.Color + static_cast<size_t>(y) * target.ColorPitch + rect.left;
        std::transform(source, source + width, reinterpret_cast<DWORD*>(row),
                       [](DWORD pixel) { return pixel | OpaqueBits; });
    }
    return true;
}

// Written pixels are what the next clear cannot skip.
bool CRefDevice::WriteBackBuffer(const RECT& rect, const DWORD* pixels, UINT pitchBytes) {
    FollowWindow();
    const RenderTarget target = m_frameBuffers.Target();
    const UINT width = static_cast<UINT>(rect.right - rect.left);
    const auto* row = reinterpret_cast<const BYTE*>(pixels);
    for (LONG y = rect.top; y < rect.bottom; ++y, row += pitchBytes) {
        const auto* source = reinterpret_cast<const DWORD*>(row);
        std::transform(source, source + width,
                       target.Color + static_cast<size_t>(y) * target.ColorPitch + rect.left,
                       [](DWORD pixel) { return pixel | OpaqueBits; });
    }
    m_clearedColor.Written(rect);
    return true;
}

namespace {

// Draws with fewer primitives than this run on the calling thread alone, up to rasterisation; their
// rasterisation is shared when their triangles cover at least SharedDrawPixels between them.
constexpr UINT SharedDrawPrimitives = 16384;
constexpr double SharedDrawPixels = 256 * 1024;
// A staged pixel (textures, several stages) costs several times a plain one, so fewer are worth sharing.
constexpr double SharedStagedDrawPixels = 32 * 1024;
// Draws of more vertices count as writing anywhere in the viewport, for the next clear.
constexpr UINT BoundedDrawVertices = 65536;
// Smaller clears are never shared.
constexpr size_t SharedClearPixels = 512 * 1024;
constexpr UINT VertexChunk = 4096;
constexpr UINT PrimitiveChunk = 8192;
// Raster bands per thread: enough for the threads to even out uneven bands.
constexpr UINT BandsPerThread = 4;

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

// A large clear is shared among the workers by stripes of rows when the draws since the last clear were
// shared: their pixels are then spread over the workers' caches, and the workers clear them faster than
// the calling thread could alone. After draws on the calling thread its own cache holds the target, and
// the calling thread clears fastest.
void CRefDevice::ClearRect(const RECT& rect, DWORD flags, D3DCOLOR color, float z) {
    FollowWindow();
    const RenderTarget target = m_frameBuffers.Target();
    const bool afterSharedDraws = m_drawnByWorkers;
    m_drawnByWorkers = false;
    // Each buffer rewrites only what differs from the clear: pixels its draws wrote since it was last
    // cleared whole to the same value.
    const auto fill = [&](const RECT& part, const auto& fillStripe) {
        const UINT rows = part.bottom > part.top ? static_cast<UINT>(part.bottom - part.top) : 0;
        const size_t pixels = part.right > part.left ? static_cast<size_t>(part.right - part.left) * rows : 0;
        if (pixels == 0) {
            return;
        }
        WorkerPool* workers = afterSharedDraws && pixels >= SharedClearPixels ? SharedWorkers() : nullptr;
        const UINT stripeRows = workers != nullptr ? std::max(1u, rows / (2 * workers->Concurrency())) : rows;
        ForEachChunk(workers, rows, stripeRows, [&](UINT first, UINT count) {
            fillStripe(RECT{part.left, part.top + static_cast<LONG>(first), part.right,
                            part.top + static_cast<LONG>(first + count)});
        });
    };
    if (flags & D3DCLEAR_TARGET) {
        const RECT part = m_clearedColor.Clear(rect, color | OpaqueBits, target.Width, target.Height);
        fill(part, [&](const RECT& stripe) { FillColor(target, stripe, color); });
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        const RECT part = m_clearedDepth.Clear(rect, QuantizeDepth(z), target.Width, target.Height);
        fill(part, [&](const RECT& stripe) { FillDepth(target, stripe, z); });
    }
}

// The pixels a draw may write: the box of its vertices in the window, with a pixel to spare on each side,
// within the viewport. A draw whose vertices need clipping (near or far, behind the eye, beyond the guard
// band), a draw of many vertices (not worth the walk) and a draw with positions that are not finite may
// write anywhere in the viewport; so may a draw shared among the workers (its vertices are many).
RECT CRefDevice::DrawnArea(UINT vertexCount, bool shared) const {
    const D3DVIEWPORT8& viewport = m_state.Viewport;
    const RECT wholeViewport{static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                             static_cast<LONG>(viewport.X + viewport.Width),
                             static_cast<LONG>(viewport.Y + viewport.Height)};
    constexpr DWORD Unbounded = OutcodeNear | OutcodeFar | OutcodeBehindEye | OutcodeGuardLeft |
                                OutcodeGuardRight | OutcodeGuardBottom | OutcodeGuardTop | OutcodeNotFinite;
    if (shared || vertexCount == 0 || vertexCount > BoundedDrawVertices) {
        return wholeViewport;
    }
    DWORD outcodes = 0;
    for (UINT index = 0; index < vertexCount; ++index) {
        outcodes |= m_clipVertices[index].Outcode;
    }
    if ((outcodes & Unbounded) != 0) {
        return wholeViewport;
    }
    float left;
    float right;
    float top;
    float bottom;
    bool finite;
#if defined(__SSE2__)
    // The window vertices' x and y in the two low lanes; any value that is not finite makes a lane of
    // notFinite a NaN (x * 0 is a NaN for infinities and NaNs, and stays one when added to).
    const __m128 zero = _mm_setzero_ps();
    __m128 low = _mm_loadu_ps(&m_windowVertices[0].X);
    __m128 high = low;
    __m128 notFinite = zero;
    for (UINT index = 0; index < vertexCount; ++index) {
        const __m128 position = _mm_loadu_ps(&m_windowVertices[index].X);
        low = _mm_min_ps(low, position);
        high = _mm_max_ps(high, position);
        notFinite = _mm_add_ps(notFinite, _mm_mul_ps(position, zero));
    }
    alignas(16) float lanes[3][4];
    _mm_store_ps(lanes[0], low);
    _mm_store_ps(lanes[1], high);
    _mm_store_ps(lanes[2], notFinite);
    left = lanes[0][0];
    top = lanes[0][1];
    right = lanes[1][0];
    bottom = lanes[1][1];
    finite = lanes[2][0] == 0.0f && lanes[2][1] == 0.0f;
#else
    left = right = m_windowVertices[0].X;
    top = bottom = m_windowVertices[0].Y;
    finite = true;
    for (UINT index = 0; index < vertexCount; ++index) {
        const WindowVertex& vertex = m_windowVertices[index];
        finite = finite && std::isfinite(vertex.X) && std::isfinite(vertex.Y);
        left = std::min(left, vertex.X);
        right = std::max(right, vertex.X);
        top = std::min(top, vertex.Y);
        bottom = std::max(bottom, vertex.Y);
    }
#endif
    if (!finite) {
        return wholeViewport;
    }
    // Bounded by the guard band, so the conversions cannot overflow.
    const RECT box{static_cast<LONG>(std::floor(left)) - 1, static_cast<LONG>(std::floor(top)) - 1,
                   static_cast<LONG>(std::ceil(right)) + 2, static_cast<LONG>(std::ceil(bottom)) + 2};
    return RECT{std::max(box.left, wholeViewport.left), std::max(box.top, wholeViewport.top),
                std::min(box.right, wholeViewport.right), std::min(box.bottom, wholeViewport.bottom)};
}

WorkerPool* CRefDevice::SharedWorkers() {
    if (!m_workers) {
        m_workers.reset(NewOrFail<WorkerPool>(DeviceFaults::Allocation, WorkerPool::ConfiguredWorkerCount()));
    }
    return m_workers && m_workers->Concurrency() > 1 ? m_workers.get() : nullptr;
}

void CRefDevice::EnsureCapacity(UINT vertexCount, UINT triangleCount) {
    if (m_clipVertices.size() < vertexCount) {
        m_clipVertices.resize(vertexCount);
    }
    if (m_windowVertices.size() < vertexCount) {
        m_windowVertices.resize(vertexCount);
    }
    if (m_triangles.size() < triangleCount) {
        m_triangles.resize(triangleCount);
    }
    const size_t coords = static_cast<size_t>(vertexCount) * m_texCoordSnapshot.StageCount * CoordsPerStage;
    if (m_texCoords.size() < coords) {
        m_texCoords.resize(coords);
    }
}

// The clipper's vertices follow the draw's, and so do their coordinates.
void CRefDevice::AppendClippedTexCoords(UINT vertexCount) {
    const UINT stride = m_texCoordSnapshot.StageCount * CoordsPerStage;
    if (stride > 0) {
        m_texCoords.resize(static_cast<size_t>(vertexCount) * stride);
        m_texCoords.insert(m_texCoords.end(), m_clippedTexCoords.begin(), m_clippedTexCoords.end());
    }
}

CoordStream CRefDevice::TexCoords() const {
    return {m_texCoords.data(), m_texCoordSnapshot.StageCount * CoordsPerStage};
}

// The pipeline: vertex processing and viewport mapping, assembly and culling, clipping, setup and
// rasterisation. Large draws share the stages among the worker threads, by chunks of vertices and
// primitives and then by bands of rows; the stages see the same inputs either way, so the picture does
// not depend on how the work was shared.
void CRefDevice::Draw(const DrawInput& input) {
    FollowWindow();
    UpdateSnapshots(input.Changed);
    const VertexSnapshot& vertexSnapshot = m_vertexSnapshot;
    const bool triangles = IsTriangleType(input.Type);
    WorkerPool* workers =
        triangles && input.PrimitiveCount >= SharedDrawPrimitives ? SharedWorkers() : nullptr;
    EnsureCapacity(input.VertexCount, input.PrimitiveCount);
    m_clippedVertices.clear();
    // Textured draws take the one pass: their clipped coordinates follow the whole draw's.
    if (triangles && workers == nullptr && !m_sharesDraws && m_state.Render.FillMode == D3DFILL_SOLID &&
        input.VertexCount > BoundedDrawVertices && TexCoords().Stride == 0) {
        const RECT drawn = DrawnArea(input.VertexCount, false); // the whole viewport, without the vertices
        m_clearedColor.Written(drawn);
        m_clearedDepth.Written(drawn);
        DrawTrianglesInChunks(input, vertexSnapshot);
        return;
    }
    VertexStage(workers, input, vertexSnapshot);
    const RECT drawn = DrawnArea(input.VertexCount, workers != nullptr);
    m_clearedColor.Written(drawn);
    m_clearedDepth.Written(drawn);
    if (triangles) {
        DrawTriangles(workers, input, vertexSnapshot.Guard);
    } else if (input.Type == D3DPT_POINTLIST) {
        DrawPoints(input);
    } else {
        DrawLines(input, vertexSnapshot.Guard);
    }
}

// The snapshots live from draw to draw: only the parts made from settings changed since the last draw are
// made again. The target's size and depth buffer change only with new buffers, after which every setting
// counts as changed.
//
// The staged parts are made again for every draw that needs them: the textures' texels may have changed
// without a change of the settings (their copies are taken again only then).
void CRefDevice::UpdateSnapshots(DWORD changed) {
    UpdateVertexSnapshot(m_state, m_state.Layout, changed, &m_vertexSnapshot);
    const bool wasStaged = m_rasterSnapshot.Stages != nullptr;
    if (changed & RasterSnapshotInputs) {
        m_rasterSnapshot = MakeRasterSnapshot(m_state, m_frameBuffers.Target());
        m_rasterSnapshot.Kernel = m_spanKernel;
    }
    if (wasStaged || (changed & StagedSnapshotInputs)) {
        const bool staged = MakeStagedSnapshots(m_state, &m_stagedSnapshot, &m_texCoordSnapshot);
        m_rasterSnapshot.Stages = staged ? &m_stagedSnapshot : nullptr;
    }
}

// Each chunk of vertices is processed and then mapped to the window while it is still in the cache (also
// on the calling thread alone).
void CRefDevice::VertexStage(WorkerPool* workers, const DrawInput& input, const VertexSnapshot& snapshot) {
    const ViewportTransform transform = MakeViewportTransform(m_state.Viewport);
    ForEachChunk(workers, input.VertexCount, VertexChunk, [&](UINT first, UINT count) {
        ProcessVertexRange(input, snapshot, transform, first, count);
    });
}

void CRefDevice::ProcessVertexRange(const DrawInput& input, const VertexSnapshot& snapshot,
                                    const ViewportTransform& transform, UINT first, UINT count) {
    const UINT stride = m_state.StreamStride;
    const BYTE* firstVertex = input.FirstVertex + static_cast<size_t>(first) * stride;
    if (snapshot.Layout.Pretransformed) {
        // Their fog factor, where vertex fog applies, is the specular alpha they carry.
        ProcessPretransformedVertices(snapshot, transform, firstVertex, stride, count,
                                      m_clipVertices.data() + first, m_windowVertices.data() + first);
    } else {
        ProcessVertices(snapshot, firstVertex, stride, count, m_clipVertices.data() + first);
        ApplyVertexFog(m_rasterSnapshot.Pixel.Vertex, snapshot, firstVertex, stride, count,
                       m_clipVertices.data() + first);
        MapToWindow(transform, m_clipVertices.data() + first, count, m_windowVertices.data() + first);
    }
    const CoordStream coords = TexCoords();
    if (coords.Stride > 0) {
        ProcessTexCoords(m_texCoordSnapshot, firstVertex, stride, count,
                         m_texCoords.data() + static_cast<size_t>(first) * coords.Stride);
    }
}

// A large draw on the calling thread alone goes through every stage a chunk of primitives at a time, the
// vertices a chunk reads processed just before it (meshes mostly read the vertices in their order): each
// chunk's vertices and triangles are still in the cache when assembly and setup read them again. Each
// triangle meets the same stages in the same order as in one pass over the whole draw.
void CRefDevice::DrawTrianglesInChunks(const DrawInput& input, const VertexSnapshot& snapshot) {
    const ViewportTransform transform = MakeViewportTransform(m_state.Viewport);
    const DWORD cullMode = m_state.Render.CullMode;
    UINT processed = 0;
    for (UINT first = 0; first < input.PrimitiveCount; first += PrimitiveChunk) {
        const UINT count = std::min(PrimitiveChunk, input.PrimitiveCount - first);
        const UINT read =
            std::min(TriangleEntriesRead(input.Type, first, count, input.Indices), input.VertexCount);
        for (; processed < read; processed += std::min(VertexChunk, read - processed)) {
            ProcessVertexRange(input, snapshot, transform, processed,
                               std::min(VertexChunk, read - processed));
        }
        const AssemblyCounts counts = AssembleTriangles(input.Type, first, count, input.Indices, cullMode,
                                                        m_clipVertices.data(), m_triangles.data());
        const Triangle* triangles = m_triangles.data();
        UINT triangleCount = counts.Kept;
        if (counts.NeedsClipping > 0) {
            const size_t mapped = m_clippedVertices.size();
            m_clippedTriangles.clear();
            ClipTriangles(m_triangles.data(), counts.Kept, m_clipVertices.data(), snapshot.Guard,
                          input.VertexCount, &m_clippedVertices, &m_clippedTriangles);
            MapClippedVertices(input.VertexCount, mapped);
            triangles = m_clippedTriangles.data();
            triangleCount = static_cast<UINT>(m_clippedTriangles.size());
        }
        RasterizeTriangles(m_rasterSnapshot, m_frameBuffers.Target(), m_windowVertices.data(), triangles,
                           triangleCount);
    }
}

// A shared draw that needs no clipping goes from assembly straight to the raster bands; every other draw
// gathers its triangles into one list first.
void CRefDevice::DrawTriangles(WorkerPool* workers, const DrawInput& input, const GuardBand& guard) {
    const RenderTarget target = m_frameBuffers.Target();
    const RasterSnapshot& snapshot = m_rasterSnapshot;
    const DWORD fillMode = m_state.Render.FillMode;
    const UINT chunk = workers != nullptr ? PrimitiveChunk : input.PrimitiveCount;
    const RasterBands bands = workers != nullptr && fillMode == D3DFILL_SOLID
                                  ? MakeRasterBands(snapshot.Scissor, BandsPerThread * workers->Concurrency())
                                  : RasterBands{};
    const AssemblyCounts counts = AssemblyStage(workers, input, chunk, bands);
    if (bands.Count > 0 && counts.NeedsClipping == 0) {
        RasterizeBands(workers, snapshot, bands, m_triangles.data(), ChunkCount(input.PrimitiveCount, chunk));
        return;
    }
    UINT triangleCount = GatherTriangles(input.PrimitiveCount, chunk);
    if (fillMode == D3DFILL_POINT) {
        // Points are drawn whole or not at all, so the corners need no clipping.
        m_points.resize(std::max<size_t>(m_points.size(), static_cast<size_t>(triangleCount) * 3));
        const UINT points =
            CollectTriangleCorners(m_triangles.data(), triangleCount, m_clipVertices.data(), m_points.data());
        RasterizePoints(snapshot, target, m_windowVertices.data(), m_points.data(), points, TexCoords());
        return;
    }
    const Triangle* triangles = m_triangles.data();
    if (counts.NeedsClipping > 0) {
        m_clippedTriangles.clear();
        m_clippedTexCoords.clear();
        const CoordStream coords = TexCoords();
        ClipTriangles(m_triangles.data(), triangleCount, m_clipVertices.data(), guard, input.VertexCount,
                      &m_clippedVertices, &m_clippedTriangles, coords, &m_clippedTexCoords);
        MapClippedVertices(input.VertexCount);
        AppendClippedTexCoords(input.VertexCount);
        triangles = m_clippedTriangles.data();
        triangleCount = static_cast<UINT>(m_clippedTriangles.size());
    }
    if (fillMode == D3DFILL_WIREFRAME) {
        RasterizeTriangleEdges(snapshot, target, m_windowVertices.data(), triangles, triangleCount,
                               TexCoords());
        return;
    }
    const double sharedPixels = snapshot.Stages != nullptr ? SharedStagedDrawPixels : SharedDrawPixels;
    if (workers == nullptr && m_sharesDraws &&
        CoverAtLeast(m_windowVertices.data(), triangles, triangleCount, sharedPixels)) {
        workers = SharedWorkers();
    }
    RasterStage(workers, snapshot, triangles, triangleCount);
}

void CRefDevice::DrawLines(const DrawInput& input, const GuardBand& guard) {
    m_lines.resize(std::max<size_t>(m_lines.size(), input.PrimitiveCount));
    const UINT kept =
        AssembleLines(input.Type, input.PrimitiveCount, input.Indices, m_clipVertices.data(), m_lines.data());
    m_clippedLines.clear();
    m_clippedTexCoords.clear();
    ClipLines(m_lines.data(), kept, m_clipVertices.data(), guard, input.VertexCount, &m_clippedVertices,
              &m_clippedLines, TexCoords(), &m_clippedTexCoords);
    MapClippedVertices(input.VertexCount);
    AppendClippedTexCoords(input.VertexCount);
    const RenderTarget target = m_frameBuffers.Target();
    RasterizeLines(m_rasterSnapshot, target, m_windowVertices.data(), m_clippedLines.data(),
                   static_cast<UINT>(m_clippedLines.size()), TexCoords());
}

void CRefDevice::DrawPoints(const DrawInput& input) {
    m_points.resize(std::max<size_t>(m_points.size(), input.PrimitiveCount));
    const UINT kept =
        AssemblePoints(input.PrimitiveCount, input.Indices, m_clipVertices.data(), m_points.data());
    const RenderTarget target = m_frameBuffers.Target();
    RasterizePoints(m_rasterSnapshot, target, m_windowVertices.data(), m_points.data(), kept, TexCoords());
}

// Each chunk of primitives is assembled into its own stretch of the triangle array, chunk c from triangle
// c * chunk on. With raster bands, the chunk then sorts its triangles into its bins, unless some of
// them need clipping: the clipped triangles are binned once they exist.
AssemblyCounts CRefDevice::AssemblyStage(WorkerPool* workers, const DrawInput& input, UINT chunk,
                                         const RasterBands& bands) {
    const UINT chunks = ChunkCount(input.PrimitiveCount, chunk);
    if (m_chunkCounts.size() < chunks) {
        m_chunkCounts.resize(chunks);
    }
    if (bands.Count > 0 && m_bins.size() < chunks) {
        m_bins.resize(chunks);
    }
    const DWORD cullMode = m_state.Render.CullMode;
    ForEachChunk(workers, input.PrimitiveCount, chunk, [&](UINT first, UINT count) {
        AssemblyCounts& counts = m_chunkCounts[first / chunk];
        counts = AssembleTriangles(input.Type, first, count, input.Indices, cullMode, m_clipVertices.data(),
                                   m_triangles.data() + first);
        if (bands.Count > 0 && counts.NeedsClipping == 0) {
            BinTriangles(bands, m_windowVertices.data(), m_triangles.data(), first, counts.Kept,
                         &m_bins[first / chunk]);
        }
    });
    AssemblyCounts total;
    for (UINT index = 0; index < chunks; ++index) {
        total.Kept += m_chunkCounts[index].Kept;
        total.NeedsClipping += m_chunkCounts[index].NeedsClipping;
    }
    return total;
}

// Moves the kept triangles of every chunk's stretch together, in drawing order; returns how many there are.
UINT CRefDevice::GatherTriangles(UINT primitiveCount, UINT chunk) {
    UINT kept = 0;
    for (UINT index = 0; index < ChunkCount(primitiveCount, chunk); ++index) {
        const UINT chunkKept = m_chunkCounts[index].Kept;
        const Triangle* from = m_triangles.data() + static_cast<size_t>(index) * chunk;
        if (from != m_triangles.data() + kept) {
            std::memmove(m_triangles.data() + kept, from, chunkKept * sizeof(Triangle));
        }
        kept += chunkKept;
    }
    return kept;
}

// The vertices the clipper made follow the draw's own among the window vertices.
void CRefDevice::MapClippedVertices(UINT vertexCount, size_t from) {
    const size_t windowVertexCount = vertexCount + m_clippedVertices.size();
    if (m_windowVertices.size() < windowVertexCount) {
        m_windowVertices.resize(windowVertexCount);
    }
    MapToWindow(MakeViewportTransform(m_state.Viewport), m_clippedVertices.data() + from,
                static_cast<UINT>(m_clippedVertices.size() - from),
                m_windowVertices.data() + vertexCount + from);
}

// A list of triangles is drawn on the calling thread, or, in a shared draw, binned by chunks and drawn in
// bands. A draw of few triangles is shared only when they cover many pixels: a smaller one's pixels stay
// on the calling thread, in the cache that the clear before it and the present after it work in.
void CRefDevice::RasterStage(WorkerPool* workers, const RasterSnapshot& snapshot, const Triangle* triangles,
                             UINT triangleCount) {
    const WindowVertex* vertices = m_windowVertices.data();
    const RasterBands bands = workers != nullptr
                                  ? MakeRasterBands(snapshot.Scissor, BandsPerThread * workers->Concurrency())
                                  : RasterBands{};
    if (bands.Count == 0) {
        RasterizeTriangles(snapshot, m_frameBuffers.Target(), vertices, triangles, triangleCount, nullptr,
                           TexCoords());
        return;
    }
    const UINT chunks = ChunkCount(triangleCount, PrimitiveChunk);
    if (m_bins.size() < chunks) {
        m_bins.resize(chunks);
    }
    ForEachChunk(workers, triangleCount, PrimitiveChunk, [&](UINT first, UINT count) {
        BinTriangles(bands, vertices, triangles, first, count, &m_bins[first / PrimitiveChunk]);
    });
    RasterizeBands(workers, snapshot, bands, triangles, chunks);
}

// Each band draws, chunk after chunk, the triangles binned to it, clipped to its rows.
void CRefDevice::RasterizeBands(WorkerPool* workers, const RasterSnapshot& snapshot, const RasterBands& bands,
                                const Triangle* triangles, UINT chunks) {
    const RenderTarget target = m_frameBuffers.Target();
    const WindowVertex* vertices = m_windowVertices.data();
    m_drawnByWorkers = true;
    const CoordStream coords = TexCoords();
    workers->Run(bands.Count, [&](UINT band) {
        RasterSnapshot bandSnapshot = snapshot;
        bandSnapshot.Scissor = BandScissor(bands, band);
        for (UINT chunk = 0; chunk < chunks; ++chunk) {
            const BandBins& bins = m_bins[chunk];
            const UINT first = bins.Starts[band];
            const UINT count = bins.Starts[band + 1] - first;
            if (count > 0) {
                RasterizeTriangles(bandSnapshot, target, vertices, triangles, count,
                                   bins.Entries.data() + first, coords);
            }
        }
    });
}

} // namespace felvaro::ref
