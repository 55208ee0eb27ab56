/*
 * Decides whether a draw's combiner stages fit the eight-wide kernel, and turns the textures they
 * sample into per-level tables for it. PrepareVectorStages takes the stages in order, testing each
 * one's colour operation before filling its sampler entry in the snapshot. The first stage that
 * does not fit ends the walk and can leave tables half filled, so they count only while Usable is
 * true. Stages that pass are then tested for the simpler one- or two-texture modulate form.
 */
#include "d3d/ref/VectorStages.h"

#include "d3d/ref/RasterSnapshot.h"

#include <cmath>
#include <cstdint>

namespace felvaro::ref {

namespace {

bool IsPowerOfTwo(int value) {
    // 8 & 7 is 0, while 6 & 5 is 4. Zero would pass the bit test too, hence the check for positive
    // values.
    return value > 0 && (value & (value - 1)) == 0;
}

// Colour arguments the kernel reads without modifiers; the alpha never reaches its results.
bool IsVectorArg(const StageArg& arg) {
    return !arg.Complement && !arg.AlphaReplicate && arg.Source != ArgSource::Temp;
}

bool IsVectorStage(const CombinerStage& stage) {
    switch (stage.ColorOp) {
    case CombineOp::SelectArg1:
        return IsVectorArg(stage.ColorArgs[1]) && !stage.WritesTemp;
    case CombineOp::SelectArg2:
        return IsVectorArg(stage.ColorArgs[2]) && !stage.WritesTemp;
    case CombineOp::Modulate:
    case CombineOp::Modulate2x:
    case CombineOp::Modulate4x:
    case CombineOp::Add:
        return IsVectorArg(stage.ColorArgs[1]) && IsVectorArg(stage.ColorArgs[2]) && !stage.WritesTemp;
    default:
        return false;
    }
}

// The levels of a wrapped, power-of-two texture sampled within one level, with offsets in reach of a
// gather from the base level.
bool PrepareSampler(const Sampler& sampler, VectorSampler* vector) {
    if (sampler.MinFilter != sampler.MagFilter || sampler.Mip == MipMode::Linear ||
        sampler.AddressU != AddressMode::Wrap || sampler.AddressV != AddressMode::Wrap) {
        return false;
    }
    const int first = sampler.BaseLevel;
    // Levels count from the base: 10 levels with base 2 give 8 entries. With mipmapping on, a base
    // at or past the end gives less than 1 and is refused before its level is read.
    vector->LevelCount = sampler.Mip == MipMode::None ? 1 : sampler.LevelCount - first;
    if (vector->LevelCount < 1 || vector->LevelCount > VectorLevelSlots) {
        return false;
    }
    vector->Base = sampler.Levels[first].Texels;
    vector->Bilinear = sampler.MinFilter == TexelFilter::Linear;
    // With no bias the scale is 2: rho = 1.5 gives z = 4.5, above 4, so level 1 is reached.
    vector->LevelScale = std::exp2(1.0f + 2.0f * sampler.LodBias);
    constexpr std::ptrdiff_t reach = std::ptrdiff_t{1} << 28;
    for (int k = 0; k < vector->LevelCount; ++k) {
        const SamplerLevel& level = sampler.Levels[first + k];
        const std::ptrdiff_t offset = level.Texels - vector->Base;
        // Widened before multiplying, so that the product is not formed in an int. With offset and
        // extent each at most 2^28, their sum stays within 2^29, which an int holds.
        const std::ptrdiff_t extent = static_cast<std::ptrdiff_t>(level.Pitch) * level.Height;
        if (!IsPowerOfTwo(level.Width) || !IsPowerOfTwo(level.Height) || offset < -reach || offset > reach ||
            extent > reach) {
            return false;
        }
        vector->Offsets[k] = static_cast<int>(offset);
        // Masking wraps a coordinate: for width 8 the mask is 7, so 9 becomes 1 and -1 becomes 7.
        vector->WidthMasks[k] = level.Width - 1;
        vector->HeightMasks[k] = level.Height - 1;
        vector->Pitches[k] = level.Pitch;
        vector->Widths[k] = static_cast<float>(level.Width);
        vector->Heights[k] = static_cast<float>(level.Height);
    }
    return true;
}

// The stage modulates its texture with the colour so far (at the first stage the diffuse colour is that).
bool ModulatesCurrent(const CombinerStage& stage, UINT index) {
    const auto isCurrent = [&](const StageArg& arg) {
        // After the first stage the diffuse colour need not equal the running one, so there it
        // does not count.
        return IsVectorArg(arg) &&
               (arg.Source == ArgSource::Current || (index == 0 && arg.Source == ArgSource::Diffuse));
    };
    const auto isTexture = [&](const StageArg& arg) {
        return IsVectorArg(arg) && arg.Source == ArgSource::Texture;
    };
    const StageArg& a1 = stage.ColorArgs[1];
    const StageArg& a2 = stage.ColorArgs[2];
    return stage.ColorOp == CombineOp::Modulate && !stage.WritesTemp &&
           ((isTexture(a1) && isCurrent(a2)) || (isCurrent(a1) && isTexture(a2)));
}

int ModulateChainLength(const StagedSnapshot& stages) {
    const UINT count = stages.Combiner.StageCount;
    if (count < 1 || count > 2 || stages.Combiner.AddSpecular || stages.CoordStages != count) {
        return 0;
    }
    for (UINT index = 0; index < count; ++index) {
        if (!stages.Sampled[index] || !ModulatesCurrent(stages.Combiner.Stages[index], index)) {
            return 0;
        }
    }
    return static_cast<int>(count);
}

} // namespace

void PrepareVectorStages(StagedSnapshot* snapshot) {
    VectorStages& vector = snapshot->Vector;
    vector.Usable = true;
    for (UINT stage = 0; stage < snapshot->Combiner.StageCount && vector.Usable; ++stage) {
        // A stage that samples nothing needs neither coordinates nor a table, and its sampler
        // entry keeps whatever it held before.
        vector.Usable = IsVectorStage(snapshot->Combiner.Stages[stage]) &&
                        (!snapshot->Sampled[stage] ||
                         (stage < snapshot->CoordStages &&
                          PrepareSampler(snapshot->Samplers[stage], &vector.Samplers[stage])));
    }
    vector.ModulateChain = vector.Usable ? ModulateChainLength(*snapshot) : 0;
}

} // namespace felvaro::ref
