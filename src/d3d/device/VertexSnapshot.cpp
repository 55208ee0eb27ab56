#include "d3d/device/VertexSnapshot.h"

namespace felvaro::device {

VertexSnapshot MakeVertexSnapshot(const DeviceSettings& state, const VertexLayout& layout) {
    VertexSnapshot snapshot;
    snapshot.Layout = layout;
    UpdateSnapshotTransforms(state, &snapshot);
    snapshot.Lighting = state.Render.Lighting != FALSE;
    snapshot.NormalizeNormals = state.Render.NormalizeNormals != FALSE;
    if (snapshot.Lighting) {
        snapshot.LightingInputs =
            MakeLightingSnapshot(state, layout.DiffuseOffset >= 0, layout.SpecularOffset >= 0);
    }
    const D3DVIEWPORT8& viewport = state.Viewport;
    snapshot.Guard = MakeGuardBand(static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
                                   static_cast<float>(viewport.Width), static_cast<float>(viewport.Height));
    return snapshot;
}

void UpdateSnapshotTransforms(const DeviceSettings& state, VertexSnapshot* snapshot) {
    snapshot->WorldView = MultiplyMatrices(state.World, state.View);
    snapshot->WorldViewProjection = MultiplyMatrices(snapshot->WorldView, state.Projection);
    snapshot->NormalMatrix = InverseTransposeUpper3x3(snapshot->WorldView);
}

} // namespace felvaro::device
