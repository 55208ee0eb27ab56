/*
 * Translates the device's texture stage settings into the snapshots that staged drawing reads, so
 * that the pixel loops need not decode state values. MakeStagedSnapshots first asks NeedsStages
 * whether the draw needs combiners at all; if so it fills the combiner stages and the samplers,
 * then the coordinate sources and matrices. The order matters: the samplers decide how many stages
 * need coordinates, and the projection flags are read back from the finished coordinate snapshot.
 * The small To... functions map one state value each and give unknown values a default.
 */
#include "d3d/ref/StageSnapshot.h"

#include "d3d/device/Texture.h"
#include "d3d/ref/TextureTexels.h"

#include <algorithm>
#include <bit>

namespace felvaro::ref {

namespace {

// An operation the combiners do not have (the bump-mapping ones, PREMODULATE: the caps leave them out and
// ValidateDevice refuses them) selects its first argument.
CombineOp ToCombineOp(DWORD op) {
    // DISABLE falls to the default as well, so ToCombinerStage has to record a disabled alpha
    // operation separately.
    switch (op) {
    case D3DTOP_SELECTARG2:
        return CombineOp::SelectArg2;
    case D3DTOP_MODULATE:
        return CombineOp::Modulate;
    case D3DTOP_MODULATE2X:
        return CombineOp::Modulate2x;
    case D3DTOP_MODULATE4X:
        return CombineOp::Modulate4x;
    case D3DTOP_ADD:
        return CombineOp::Add;
    case D3DTOP_ADDSIGNED:
        return CombineOp::AddSigned;
    case D3DTOP_ADDSIGNED2X:
        return CombineOp::AddSigned2x;
    case D3DTOP_SUBTRACT:
        return CombineOp::Subtract;
    case D3DTOP_ADDSMOOTH:
        return CombineOp::AddSmooth;
    case D3DTOP_BLENDDIFFUSEALPHA:
        return CombineOp::BlendDiffuseAlpha;
    case D3DTOP_BLENDTEXTUREALPHA:
        return CombineOp::BlendTextureAlpha;
    case D3DTOP_BLENDFACTORALPHA:
        return CombineOp::BlendFactorAlpha;
    case D3DTOP_BLENDTEXTUREALPHAPM:
        return CombineOp::BlendTextureAlphaPm;
    case D3DTOP_BLENDCURRENTALPHA:
        return CombineOp::BlendCurrentAlpha;
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        return CombineOp::ModulateAlphaAddColor;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return CombineOp::ModulateColorAddAlpha;
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return CombineOp::ModulateInvAlphaAddColor;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return CombineOp::ModulateInvColorAddAlpha;
    case D3DTOP_DOTPRODUCT3:
        return CombineOp::DotProduct3;
    case D3DTOP_MULTIPLYADD:
        return CombineOp::MultiplyAdd;
    case D3DTOP_LERP:
        return CombineOp::Lerp;
    default:
        return CombineOp::SelectArg1;
    }
}

StageArg ToStageArg(DWORD arg) {
    StageArg result;
    // The mask strips the modifier bits, which are read separately below; D3DTA_CURRENT is handled
    // by the default.
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        result.Source = ArgSource::Diffuse;
        break;
    case D3DTA_TEXTURE:
        result.Source = ArgSource::Texture;
        break;
    case D3DTA_TFACTOR:
        result.Source = ArgSource::Factor;
        break;
    case D3DTA_SPECULAR:
        result.Source = ArgSource::Specular;
        break;
    case D3DTA_TEMP:
        result.Source = ArgSource::Temp;
        break;
    default:
        result.Source = ArgSource::Current;
        break;
    }
    result.Complement = (arg & D3DTA_COMPLEMENT) != 0;
    result.AlphaReplicate = (arg & D3DTA_ALPHAREPLICATE) != 0;
    return result;
}

CombinerStage ToCombinerStage(const TextureStageStates& states) {
    CombinerStage stage;
    stage.ColorOp = ToCombineOp(states.ColorOp);
    stage.ColorArgs[0] = ToStageArg(states.ColorArg0);
    stage.ColorArgs[1] = ToStageArg(states.ColorArg1);
    stage.ColorArgs[2] = ToStageArg(states.ColorArg2);
    stage.AlphaOp = ToCombineOp(states.AlphaOp);
    stage.AlphaArgs[0] = ToStageArg(states.AlphaArg0);
    stage.AlphaArgs[1] = ToStageArg(states.AlphaArg1);
    stage.AlphaArgs[2] = ToStageArg(states.AlphaArg2);
    // ToCombineOp has turned DISABLE into SelectArg1 by now. Without this flag the stage would
    // take its first alpha argument instead of passing the current alpha on.
    stage.AlphaDisabled = states.AlphaOp == D3DTOP_DISABLE;
    stage.WritesTemp = states.ResultArg == D3DTA_TEMP;
    return stage;
}

TexelFilter ToTexelFilter(DWORD filter) {
    // LINEAR, and ANISOTROPIC (which the caps do not offer), filter between texels; NONE and POINT do not.
    return filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC ? TexelFilter::Linear
                                                                     : TexelFilter::Point;
}

// Any filter other than NONE and POINT, ANISOTROPIC included, blends between levels.
MipMode ToMipMode(DWORD filter) {
    switch (filter) {
    case D3DTEXF_NONE:
        return MipMode::None;
    case D3DTEXF_POINT:
        return MipMode::Point;
    default:
        return MipMode::Linear;
    }
}

AddressMode ToAddressMode(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR:
        return AddressMode::Mirror;
    case D3DTADDRESS_CLAMP:
        return AddressMode::Clamp;
    case D3DTADDRESS_BORDER:
        return AddressMode::Border;
    case D3DTADDRESS_MIRRORONCE:
        return AddressMode::MirrorOnce;
    default:
        return AddressMode::Wrap;
    }
}

// The texture must not be null; MakeStagedSnapshots calls this only for stages with one bound.
Sampler MakeSampler(const TextureStageStates& states, Texture* texture) {
    const TextureTexels& texels = PackedTexels(texture);
    Sampler sampler;
    sampler.LevelCount = static_cast<int>(std::min<UINT>(texture->LevelCount(), MaxSamplerLevels));
    for (int level = 0; level < sampler.LevelCount; ++level) {
        const Surface& surface = texture->Level(static_cast<UINT>(level));
        const int width = static_cast<int>(surface.Width());
        sampler.Levels[level] = {texels.Level(static_cast<UINT>(level)), width,
                                 static_cast<int>(surface.Height()), width};
    }
    // Level 0 is the most detailed, so the larger of the two limits is the stricter one. It is
    // then held to the last level: limits of 1 and 3 on a texture with three levels give 3, then
    // 2. This relies on the texture having at least one level.
    const DWORD base = std::max(states.MaxMipLevel, texture->LodLevel());
    sampler.BaseLevel = static_cast<int>(std::min<DWORD>(base, static_cast<DWORD>(sampler.LevelCount - 1)));
    sampler.MinFilter = ToTexelFilter(states.MinFilter);
    sampler.MagFilter = ToTexelFilter(states.MagFilter);
    sampler.Mip = ToMipMode(states.MipFilter);
    sampler.AddressU = ToAddressMode(states.AddressU);
    sampler.AddressV = ToAddressMode(states.AddressV);
    sampler.Border = states.BorderColor;
    // The state carries the bits of a float in a DWORD: 0x3F800000 means 1.0, where a numeric
    // conversion would give about a billion.
    sampler.LodBias = std::bit_cast<float>(states.MipMapLodBias);
    return sampler;
}

StageCoordinates MakeStageCoordinates(const TextureStageStates& states, const D3DMATRIX& transform,
                                      const VertexLayout& layout) {
    StageCoordinates coordinates;
    // Pre-transformed vertices have no camera space: their coordinates are always read from a set.
    switch (layout.Pretransformed ? 0u : states.TexCoordIndex & 0xFFFF0000u) {
    case D3DTSS_TCI_CAMERASPACENORMAL:
        coordinates.Source = CoordSource::CameraSpaceNormal;
        break;
    case D3DTSS_TCI_CAMERASPACEPOSITION:
        coordinates.Source = CoordSource::CameraSpacePosition;
        break;
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR:
        coordinates.Source = CoordSource::CameraSpaceReflection;
        break;
    default: {
        coordinates.Source = CoordSource::VertexSet;
        // The low half of the state is the set's index and the high half the source chosen above.
        // A set the vertices do not have leaves SetOffset and SetSize at their defaults.
        const UINT set = states.TexCoordIndex & 0xFFFFu;
        if (set < layout.TexCoordSets) {
            coordinates.SetOffset = layout.TexCoordOffset[set];
            coordinates.SetSize = layout.TexCoordSize[set];
        }
        break;
    }
    }
    // The low byte is the count and PROJECTED is a bit above it: COUNT3 with PROJECTED is 0x103,
    // which gives a count of 3 and a projected divide. A count of 0 or above 4 means no transform,
    // and PROJECTED is then ignored.
    const DWORD count = states.TextureTransformFlags & 0xFFu;
    coordinates.Transformed = count >= D3DTTFF_COUNT1 && count <= D3DTTFF_COUNT4;
    if (coordinates.Transformed) {
        // Pre-transformed vertices skip the texture transform; only the projected divide applies, by the
        // count-th value of the set.
        coordinates.Matrix = layout.Pretransformed ? IdentityMatrix : transform;
        coordinates.Count = count;
        coordinates.Projected = (states.TextureTransformFlags & D3DTTFF_PROJECTED) != 0;
    }
    return coordinates;
}

void MakeCoordSnapshot(const DeviceSettings& state, UINT stages, TexCoordSnapshot* coords) {
    coords->StageCount = stages;
    for (UINT stage = 0; stage < stages; ++stage) {
        coords->Stages[stage] =
            MakeStageCoordinates(state.Stages[stage], state.TextureTransforms[stage], state.Layout);
    }
    // Vectors are rows on this platform, so the world matrix comes first in the product.
    coords->WorldView = MultiplyMatrices(state.World, state.View);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling: a
    // world that doubles x halves a normal's x. It is made from WorldView, which must be set
    // before it.
    coords->NormalMatrix = InverseTransposeUpper3x3(coords->WorldView);
    coords->NormalOffset = state.Layout.NormalOffset;
    coords->NormalizeNormals = state.Render.NormalizeNormals != FALSE;
    coords->LocalViewer = state.Render.LocalViewer != FALSE;
}

} // namespace

bool NeedsStages(const DeviceSettings& state) {
    const UINT active = ActiveStageCount(state);
    for (UINT stage = 0; stage < active; ++stage) {
        if (state.Textures[stage] != nullptr) {
            return true;
        }
    }
    // With no texture bound to an active stage, a single stage can still need the combiners if its
    // operation or arguments go beyond the recipe. With no active stage, the answer rests on stage
    // 0's states alone.
    return active > 1 || !IsRecipeStage(state.Stages[0]);
}

bool MakeStagedSnapshots(const DeviceSettings& state, StagedSnapshot* stages, TexCoordSnapshot* coords) {
    // Cleared before the test, so that a draw without stages does not keep the coordinate stages
    // of an earlier one. The contents of stages are left as they were in that case.
    coords->StageCount = 0;
    if (!NeedsStages(state)) {
        return false;
    }
    CombinerSnapshot& combiner = stages->Combiner;
    combiner.StageCount = ActiveStageCount(state);
    combiner.TextureFactor = ToColor4(static_cast<D3DCOLOR>(state.Render.TextureFactor));
    combiner.AddSpecular = state.Render.SpecularEnable != FALSE;
    stages->CoordStages = 0;
    // The loop covers all stages, not just the enabled ones, so that Sampled is also reset where
    // an earlier draw had a texture.
    for (UINT stage = 0; stage < MaxTextureStages; ++stage) {
        Texture* texture = stage < combiner.StageCount ? state.Textures[stage] : nullptr;
        stages->Sampled[stage] = texture != nullptr;
        if (stage < combiner.StageCount) {
            combiner.Stages[stage] = ToCombinerStage(state.Stages[stage]);
        }
        if (texture != nullptr) {
            stages->Samplers[stage] = MakeSampler(state.Stages[stage], texture);
            // Ends as one past the last textured stage: textures on stages 0 and 2 give 3. Stage 1
            // then gets coordinates too, but Sampled keeps it from being sampled.
            stages->CoordStages = stage + 1;
        }
    }
    for (UINT stage = 0; stage < stages->CoordStages; ++stage) {
        const UINT set = state.Stages[stage].TexCoordIndex & 0xFFFFu;
        // There are eight wrap states, one for each coordinate set, so a higher index gets no
        // wrapping. Only the U and V bits are kept, as the samplers address in two dimensions.
        stages->CoordWraps[stage] = set < 8 ? state.Render.Wrap[set] & (D3DWRAP_U | D3DWRAP_V) : 0;
    }
    MakeCoordSnapshot(state, stages->CoordStages, coords);
    // Runs after MakeCoordSnapshot, whose results it copies for the pixel loop. There a projected
    // stage divides by its own interpolated q, while the others multiply by the pixel's w. Stages
    // without coordinates are set to false.
    for (UINT stage = 0; stage < MaxTextureStages; ++stage) {
        stages->Projected[stage] = stage < coords->StageCount && coords->Stages[stage].Transformed &&
                                   coords->Stages[stage].Projected;
    }
    // Comes last, when the combiners, samplers, wraps and projection flags it is handed are all
    // filled in.
    PrepareVectorStages(stages);
    return true;
}

} // namespace felvaro::ref
