// The staged parts of a draw's snapshots, made from the device settings: the stage combiners, each stage's
// sampler over its texture's levels, and how each stage's texture coordinates are made.
#pragma once

#include "d3d/device/DeviceSettings.h"
#include "d3d/ref/RasterSnapshot.h"
#include "d3d/ref/TexCoordProcessing.h"

namespace felvaro::ref {

using namespace felvaro::device;

// The groups of settings (ChangedSettings bits) the staged parts are made from, besides the texels.
inline constexpr DWORD StagedSnapshotInputs = RasterSnapshotInputs | ChangedTextures |
                                              ChangedTextureTransforms | ChangedVertexFormat | ChangedWorld |
                                              ChangedView;

// Whether the pixel colour needs the stage combiners: a texture bound to an active stage, or stage states
// beyond what the recipe of the shared raster snapshot computes (more than one stage, another operation
// or argument, a modifier). Without, a draw keeps the recipe's plain span kernels.
bool NeedsStages(const DeviceSettings& state);

// Makes stages (the combiners, the samplers, the eight-wide tables) and coords for state when it needs the
// stages (NeedsStages), and answers whether it does; coords has no stages when it does not.
bool MakeStagedSnapshots(const DeviceSettings& state, StagedSnapshot* stages, TexCoordSnapshot* coords);

} // namespace felvaro::ref
