#include "d3d/device/VertexSnapshot.h"

namespace felvaro::device {

namespace {

// The groups of settings each part of the snapshot is made from.
constexpr DWORD WorldViewInputs = ChangedWorld | ChangedView;
constexpr DWORD ProjectionInputs = WorldViewInputs | ChangedProjection;
// The lights are carried into camera space with the view; where the material colours come from depends
// on the render states and on which colours the vertex format carries.
constexpr DWORD LightingInputs =
    ChangedView | ChangedMaterial | ChangedLights | ChangedRenderStates | ChangedVertexFormat;

} // namespace

VertexSnapshot MakeVertexSnapshot(const DeviceSettings& state, const VertexLayout& layout) {
    VertexSnapshot snapshot;
    UpdateVertexSnapshot(state, layout, ChangedEverything, &snapshot);
    return snapshot;
}

void UpdateVertexSnapshot(const DeviceSettings& state, const VertexLayout& layout, DWORD changed,
                          VertexSnapshot* snapshot) {
    if (changed & ChangedVertexFormat) {
        snapshot->Layout = layout;
    }
    if (changed & WorldViewInputs) {
        snapshot->WorldView = MultiplyMatrices(state.World, state.View);
        snapshot->NormalMatrix = InverseTransposeUpper3x3(snapshot->WorldView);
    }
    if (changed & ProjectionInputs) {
        snapshot->WorldViewProjection = MultiplyMatrices(snapshot->WorldView, state.Projection);
    }
    // Pre-transformed vertices are never lit, whatever D3DRS_LIGHTING says.
    if (changed & (ChangedRenderStates | ChangedVertexFormat)) {
        snapshot->Lighting = state.Render.Lighting != FALSE && !layout.Pretransformed;
        snapshot->NormalizeNormals = state.Render.NormalizeNormals != FALSE;
    }
    // Left as it was while lighting is off: turning it on is a change of the render states or of the
    // vertex format, both lighting inputs.
    if (snapshot->Lighting && (changed & LightingInputs)) {
        snapshot->LightingInputs =
            MakeLightingSnapshot(state, layout.DiffuseOffset >= 0, layout.SpecularOffset >= 0);
    }
    if (changed & ChangedViewport) {
        const D3DVIEWPORT8& viewport = state.Viewport;
        snapshot->Guard =
            MakeGuardBand(static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
                          static_cast<float>(viewport.Width), static_cast<float>(viewport.Height));
    }
}

void UpdateSnapshotTransforms(const DeviceSettings& state, VertexSnapshot* snapshot) {
    UpdateVertexSnapshot(state, snapshot->Layout, ProjectionInputs, snapshot);
}

} // namespace felvaro::device
