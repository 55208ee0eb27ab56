// What vertex processing reads for one draw, the same on every device.
#pragma once

#include "d3d/device/DeviceSettings.h"
#include "d3d/device/GuardBand.h"
#include "d3d/device/LightingSnapshot.h"
#include "d3d/device/VectorMath.h"
#include "d3d/device/VertexFormat.h"

namespace felvaro::device {

// What vertex processing reads for one draw, made from the device settings when the draw starts and
// the same for all its vertices (on every thread): the combined transforms, whether and how to light, and
// the guard band.
struct VertexSnapshot {
    VertexLayout Layout;
    D3DMATRIX WorldViewProjection = IdentityMatrix;
    D3DMATRIX WorldView = IdentityMatrix;
    Matrix3 NormalMatrix; // inverse transpose of world * view
    bool Lighting = false;
    bool NormalizeNormals = false;
    LightingSnapshot LightingInputs;
    GuardBand Guard;
};

VertexSnapshot MakeVertexSnapshot(const DeviceSettings& state, const VertexLayout& layout);

// Brings a snapshot made from earlier settings up to date after the changes (ChangedSettings bits) since:
// re-derives only the parts made from the changed groups, so a draw after a new world matrix alone
// multiplies the matrices again and keeps the lights and the guard band.
void UpdateVertexSnapshot(const DeviceSettings& state, const VertexLayout& layout, DWORD changed,
                          VertexSnapshot* snapshot);
// Makes the snapshot's combined transforms again from the settings: all a draw needs anew when only the
// world or the projection matrix changed since the snapshot was made.
void UpdateSnapshotTransforms(const DeviceSettings& state, VertexSnapshot* snapshot);

} // namespace felvaro::device
