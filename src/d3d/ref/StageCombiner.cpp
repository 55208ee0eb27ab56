/*
 * Works out one pixel's colour by running the enabled texture stages in order over a small set of
 * registers. CombineStages loads the registers, puts the stage's own texel in before each stage
 * and stores the clamped result in the current or the temporary register, so later stages read
 * what earlier ones left. Within a stage, EvaluateStage fetches the arguments with their modifiers
 * and applies the operation one channel at a time; the dot product takes its own path because it
 * mixes channels. No state is kept from one pixel to the next.
 */
#include "d3d/ref/StageCombiner.h"

#include <algorithm>

namespace felvaro::ref {

namespace {

// The registers a stage reads its arguments from.
struct StageRegisters {
    Color4 Diffuse;
    Color4 Specular;
    Color4 Factor;
    Color4 Current;
    Color4 Temp;
    Color4 Texel;
};

// With both modifiers set, each channel becomes one minus the alpha: an alpha of 0.25 reads as
// 0.75 in all four.
Color4 Fetch(const StageArg& arg, const StageRegisters& registers) {
    Color4 value;
    switch (arg.Source) {
    case ArgSource::Diffuse:
        value = registers.Diffuse;
        break;
    case ArgSource::Current:
        value = registers.Current;
        break;
    case ArgSource::Texture:
        value = registers.Texel;
        break;
    case ArgSource::Factor:
        value = registers.Factor;
        break;
    case ArgSource::Specular:
        value = registers.Specular;
        break;
    case ArgSource::Temp:
        value = registers.Temp;
        break;
    }
    if (arg.AlphaReplicate) {
        value = {value.A, value.A, value.A, value.A};
    }
    if (arg.Complement) {
        value = {1.0f - value.R, 1.0f - value.G, 1.0f - value.B, 1.0f - value.A};
    }
    return value;
}

// A NaN fails the first comparison and so comes out as 0.
float Saturate(float value) {
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

// One channel of an operation; alpha0 .. alpha2 are the arguments' alphas (for the operations that mix
// the alpha of an argument into the colour) and blend the alpha a blending operation weighs by.
struct ChannelInputs {
    // EvaluateStage fills these by position, so a change of their order must be made there too.
    float A0, A1, A2;
    float Alpha1;
    float Blend;
};

// The result is not clamped: Modulate4x of 0.5 and 0.75 gives 1.5, and Subtract can go below 0.
// EvaluateStage saturates it.
float Evaluate(CombineOp op, const ChannelInputs& in) {
    switch (op) {
    case CombineOp::SelectArg1:
        return in.A1;
    case CombineOp::SelectArg2:
        return in.A2;
    case CombineOp::Modulate:
        return in.A1 * in.A2;
    case CombineOp::Modulate2x:
        return 2.0f * in.A1 * in.A2;
    case CombineOp::Modulate4x:
        return 4.0f * in.A1 * in.A2;
    case CombineOp::Add:
        return in.A1 + in.A2;
    case CombineOp::AddSigned:
        return in.A1 + in.A2 - 0.5f;
    case CombineOp::AddSigned2x:
        return 2.0f * (in.A1 + in.A2 - 0.5f);
    case CombineOp::Subtract:
        return in.A1 - in.A2;
    case CombineOp::AddSmooth:
        return in.A1 + in.A2 - in.A1 * in.A2;
    case CombineOp::BlendDiffuseAlpha:
    case CombineOp::BlendTextureAlpha:
    case CombineOp::BlendFactorAlpha:
    case CombineOp::BlendCurrentAlpha:
        return in.A1 * in.Blend + in.A2 * (1.0f - in.Blend);
    case CombineOp::BlendTextureAlphaPm:
        // The first argument counts as already multiplied by its alpha, so only the second is
        // weighed: 0.3 and 0.8 with a blend of 0.5 give 0.7.
        return in.A1 + in.A2 * (1.0f - in.Blend);
    case CombineOp::ModulateAlphaAddColor:
        return in.A1 + in.Alpha1 * in.A2;
    case CombineOp::ModulateColorAddAlpha:
        return in.A1 * in.A2 + in.Alpha1;
    case CombineOp::ModulateInvAlphaAddColor:
        return (1.0f - in.Alpha1) * in.A2 + in.A1;
    case CombineOp::ModulateInvColorAddAlpha:
        return (1.0f - in.A1) * in.A2 + in.Alpha1;
    case CombineOp::DotProduct3: // made whole by the caller
        return 0.0f;
    case CombineOp::MultiplyAdd:
        return in.A0 + in.A1 * in.A2;
    case CombineOp::Lerp:
        return in.A0 * in.A1 + (1.0f - in.A0) * in.A2;
    }
    return 0.0f;
}

// The alpha a blending operation weighs its arguments by.
float BlendAlpha(CombineOp op, const StageRegisters& registers) {
    // The registers change only after the stage is evaluated, so Current.A is the alpha the stage
    // started with. The 0 for other operations has no effect, as Evaluate reads Blend in the
    // blending cases alone.
    switch (op) {
    case CombineOp::BlendDiffuseAlpha:
        return registers.Diffuse.A;
    case CombineOp::BlendTextureAlpha:
    case CombineOp::BlendTextureAlphaPm:
        return registers.Texel.A;
    case CombineOp::BlendFactorAlpha:
        return registers.Factor.A;
    case CombineOp::BlendCurrentAlpha:
        return registers.Current.A;
    default:
        return 0.0f;
    }
}

// Channels hold signed components as 0.5 + c / 2, so the factor 4 undoes both halvings: (1, 0.5,
// 0.5) with itself gives 4 * 0.25 = 1. Vectors facing apart give a negative sum, clamped to 0.
float DotProduct(const Color4& a, const Color4& b) {
    return Saturate(
        4.0f * ((a.R - 0.5f) * (b.R - 0.5f) + (a.G - 0.5f) * (b.G - 0.5f) + (a.B - 0.5f) * (b.B - 0.5f)));
}

// The stage's colour (R, G, B) and alpha, clamped. A DOTPRODUCT3 colour operation puts its result in the
// alpha too, whatever the alpha operation; as the alpha operation it takes the dot product of its
// arguments' colour channels.
Color4 EvaluateStage(const CombinerStage& stage, const StageRegisters& registers) {
    const Color4 c0 = Fetch(stage.ColorArgs[0], registers);
    const Color4 c1 = Fetch(stage.ColorArgs[1], registers);
    const Color4 c2 = Fetch(stage.ColorArgs[2], registers);
    Color4 result;
    if (stage.ColorOp == CombineOp::DotProduct3) {
        const float dot = DotProduct(c1, c2);
        return {dot, dot, dot, dot};
    }
    const float blend = BlendAlpha(stage.ColorOp, registers);
    result.R = Saturate(Evaluate(stage.ColorOp, {c0.R, c1.R, c2.R, c1.A, blend}));
    result.G = Saturate(Evaluate(stage.ColorOp, {c0.G, c1.G, c2.G, c1.A, blend}));
    result.B = Saturate(Evaluate(stage.ColorOp, {c0.B, c1.B, c2.B, c1.A, blend}));
    if (stage.AlphaDisabled) {
        // This is the current register's alpha even when the stage writes the temporary one.
        result.A = registers.Current.A;
    } else if (stage.AlphaOp == CombineOp::DotProduct3) {
        result.A = DotProduct(Fetch(stage.AlphaArgs[1], registers), Fetch(stage.AlphaArgs[2], registers));
    } else {
        const float a0 = Fetch(stage.AlphaArgs[0], registers).A;
        const float a1 = Fetch(stage.AlphaArgs[1], registers).A;
        const float a2 = Fetch(stage.AlphaArgs[2], registers).A;
        result.A = Saturate(Evaluate(stage.AlphaOp, {a0, a1, a2, a1, BlendAlpha(stage.AlphaOp, registers)}));
    }
    return result;
}

} // namespace

Color4 CombineStages(const CombinerSnapshot& snapshot, const Color4* texels, const Color4& diffuse,
                     const Color4& specular) {
    StageRegisters registers{diffuse, specular, snapshot.TextureFactor, diffuse, Color4{}, Color4{}};
    for (UINT index = 0; index < snapshot.StageCount; ++index) {
        const CombinerStage& stage = snapshot.Stages[index];
        // The caller supplies an entry for each enabled stage, textured or not; DrawStagedPixels
        // leaves white where nothing is sampled.
        registers.Texel = texels[index];
        const Color4 result = EvaluateStage(stage, registers);
        (stage.WritesTemp ? registers.Temp : registers.Current) = result;
    }
    // Only the current register reaches the pixel; what a last stage writes to the temporary one
    // is dropped.
    Color4 color = registers.Current;
    if (snapshot.AddSpecular) {
        color = {color.R + specular.R, color.G + specular.G, color.B + specular.B, color.A};
    }
    return color;
}

} // namespace felvaro::ref
