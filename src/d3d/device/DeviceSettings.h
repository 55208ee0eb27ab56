// The settings of a device as its caller made them (render and stage states, lights,
// transforms, material, viewport, bound buffers and textures), with the platform's defaults. Each draw reads
// them only through the stage snapshots made from them; Reset replaces the whole record with a fresh one.
#pragma once

#include "d3d/d3d8.h"
#include "d3d/device/LightTable.h"
#include "d3d/device/VectorMath.h"
#include "d3d/device/RenderStateValues.h"
#include "d3d/device/TextureStage.h"
#include "d3d/device/VertexFormat.h"

namespace felvaro::device {

class VertexBuffer;
class IndexBuffer;
class Texture;

// What a caller changed since the last draw, by groups of the settings: a device that keeps state of its
// own between draws (uniforms, bound buffers) need only send what changed.
enum ChangedSettings : DWORD {
    ChangedWorld = 1u << 0, // the world matrix alone: what changes between the draws of one frame
    ChangedView = 1u << 1,
    ChangedProjection = 1u << 2,
    ChangedViewport = 1u << 3,
    ChangedMaterial = 1u << 4,
    ChangedLights = 1u << 5,
    ChangedRenderStates = 1u << 6,
    ChangedStageStates = 1u << 7,
    ChangedVertexFormat = 1u << 8,
    ChangedStream = 1u << 9,
    ChangedIndices = 1u << 10,
    ChangedTextures = 1u << 11, // a binding; a device compares ContentVersion itself to see new texels
    ChangedTextureTransforms = 1u << 12,
    ChangedEverything = (1u << 13) - 1,
};

struct DeviceSettings {
    RenderStateValues Render;
    TextureStageStates Stages[MaxTextureStages] = {StageDefaults(0), StageDefaults(1), StageDefaults(2),
                                                   StageDefaults(3), StageDefaults(4), StageDefaults(5),
                                                   StageDefaults(6), StageDefaults(7)};
    // Each bound texture holds one reference (Texture::Bind); a reset and the device's last release drop
    // them.
    Texture* Textures[MaxTextureStages] = {};
    D3DMATRIX TextureTransforms[MaxTextureStages] = {IdentityMatrix, IdentityMatrix, IdentityMatrix,
                                                     IdentityMatrix, IdentityMatrix, IdentityMatrix,
                                                     IdentityMatrix, IdentityMatrix};
    LightTable Lights;
    D3DMATRIX World = IdentityMatrix;
    D3DMATRIX View = IdentityMatrix;
    D3DMATRIX Projection = IdentityMatrix;
    D3DMATERIAL8 Material{};
    D3DVIEWPORT8 Viewport{}; // set to the whole back buffer by the device
    DWORD VertexShader = 0;  // an FVF code; 0 = none set, nothing can be drawn
    VertexLayout Layout;     // of VertexShader, described once when it is set
    // Buffer bindings do not hold references: a buffer that is released for the last time unbinds itself.
    VertexBuffer* StreamSource = nullptr;
    UINT StreamStride = 0;
    IndexBuffer* Indices = nullptr;
    UINT BaseVertexIndex = 0;
};

} // namespace felvaro::device
