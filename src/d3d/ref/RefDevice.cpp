#include "d3d/ref/RefDevice.h"

#include "d3d/ref/Clipper.h"
#include "d3d/ref/LineRasterizer.h"
#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/RefCaps.h"
#include "d3d/ref/VertexFormat.h"
#include "win32/windows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace felvaro::ref {

HRESULT CreateRefDevice(IDirect3D8* direct3D, HWND focusWindow, DWORD behaviorFlags,
                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    return CRefDevice::Create(behaviorFlags, focusWindow, parameters, device,
                              [&] { return new (std::nothrow) CRefDevice(direct3D, focusWindow); });
}

HRESULT CRefDevice::CreateFrameBuffers(const PresentSetup& setup) {
    return m_frameBuffers.Allocate(setup.Width, setup.Height, setup.Depth);
}

HRESULT CRefDevice::GetDeviceCaps(D3DCAPS8* caps) {
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    FillRefDeviceCaps(0, caps);
    return D3D_OK;
}

void CRefDevice::ClearRect(const RECT& rect, DWORD flags, D3DCOLOR color, float z) {
    const RenderTarget target = m_frameBuffers.Target();
    if (flags & D3DCLEAR_TARGET) {
        FillColor(target, rect, color);
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        FillDepth(target, rect, z);
    }
}

BOOL CRefDevice::PresentRect(HWND window, const RECT& source) {
    const RenderTarget target = m_frameBuffers.Target();
    const DWORD* first = target.Color + static_cast<size_t>(source.top) * target.ColorPitch + source.left;
    return PresentToWindow(window, first, static_cast<UINT>(source.right - source.left),
                           static_cast<UINT>(source.bottom - source.top),
                           target.ColorPitch * static_cast<UINT>(sizeof(DWORD)));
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

WorkerPool* CRefDevice::SharedWorkers() {
    if (!m_workers) {
        m_workers.reset(new (std::nothrow) WorkerPool(WorkerPool::ConfiguredWorkerCount()));
    }
    return m_workers && m_workers->Concurrency() > 1 ? m_workers.get() : nullptr;
}

void CRefDevice::EnsureCapacity(UINT vertexCount, UINT triangleCount) {
    if (m_clipVertices.size() < vertexCount) {
        m_clipVertices.resize(vertexCount);
    }
    if (m_triangles.size() < triangleCount) {
        m_triangles.resize(triangleCount);
    }
}

WorkerPool* CRefDevice::WorkersFor(const DrawInput& input) {
    return input.PrimitiveCount >= SharedDrawPrimitives ? SharedWorkers() : nullptr;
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
