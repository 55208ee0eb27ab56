// The stage combiners on known inputs: every operation by its published formula worked out in the test, the
// argument modifiers, the temporary register and the chaining of stages.
#include "d3d/ref/StageCombiner.h"

#include "support/FloatCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace felvaro::test {
namespace {

using ref::ArgSource;
using ref::Color4;
using ref::CombineOp;
using ref::CombinerSnapshot;
using ref::CombinerStage;
using ref::StageArg;

// The four colours differ from one another in every channel, so an operation that takes the wrong
// argument or the wrong alpha gives a different number. Keep that when changing a value, and
// recheck the sums traced below.
const Color4 Texel = {0.8f, 0.4f, 0.2f, 0.6f};
const Color4 Diffuse = {0.5f, 0.25f, 1.0f, 0.3f};
const Color4 Specular = {0.1f, 0.2f, 0.3f, 0.9f};
const Color4 Factor = {0.3f, 0.6f, 0.9f, 0.7f};

// Compares channel by channel within IsNear's tolerance, since the combiner may round otherwise
// than the test's own arithmetic. The checks are EXPECT, not ASSERT, so one wrong channel doesn't
// hide the others.
void ExpectColor(const Color4& actual, const Color4& expected) {
    EXPECT_TRUE(IsNear(actual.R, expected.R));
    EXPECT_TRUE(IsNear(actual.G, expected.G));
    EXPECT_TRUE(IsNear(actual.B, expected.B));
    EXPECT_TRUE(IsNear(actual.A, expected.A));
}

// Expected values saturate to 0..1 as a stage's result does: Modulate4x in red is 4 * 0.8 * 0.5 =
// 1.6 and becomes 1, Subtract in blue is 0.2 - 1.0 = -0.8 and becomes 0.
float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// A single stage with a0 = the texture factor, a1 = the texel, a2 = the diffuse colour, for colour and
// alpha alike.
CombinerSnapshot OneStage(CombineOp colorOp, CombineOp alphaOp) {
    // Whatever isn't set below keeps the snapshot's defaults, so the tests also rely on no write
    // to the temporary register and no specular being added by default.
    CombinerSnapshot snapshot;
    snapshot.StageCount = 1;
    snapshot.TextureFactor = Factor;
    CombinerStage& stage = snapshot.Stages[0];
    stage.ColorOp = colorOp;
    stage.AlphaOp = alphaOp;
    // The index is the argument number, so the order matters: slot 0 is read by the three-argument
    // formulas, MultiplyAdd and Lerp. Naming just the source leaves the complement and
    // alpha-replicate flags off.
    const StageArg args[3] = {{ArgSource::Factor}, {ArgSource::Texture}, {ArgSource::Diffuse}};
    std::copy(args, args + 3, stage.ColorArgs);
    std::copy(args, args + 3, stage.AlphaArgs);
    return snapshot;
}

TEST(CombineStages, EachOperationFollowsItsFormula) {
    // f(a0, a1, a2, alpha1, blend) for one channel; colour-only operations are checked on the colour.
    using Formula = std::function<float(float, float, float, float, float)>;
    // One row of the table: the operation under test and the same operation written as plain
    // arithmetic, before clamping.
    struct Case {
        const char* Name;
        CombineOp Op;
        // Stays 0 in rows whose formula ignores it.
        float Blend; // the alpha a blending operation weighs by
        Formula F;
        // Set for the operations that mix a1's alpha into the colour; their alpha is then produced
        // by SelectArg1 instead.
        bool ColorOnly = false;
    };
    // Two rows traced in red: BlendTextureAlpha gives 0.8 * 0.6 + 0.5 * 0.4 = 0.68, and Lerp, with
    // the factor's 0.3 as weight, gives 0.3 * 0.8 + 0.7 * 0.5 = 0.59.
    const Case cases[] = {
        {"SelectArg1", CombineOp::SelectArg1, 0, [](float, float a1, float, float, float) { return a1; }},
        {"SelectArg2", CombineOp::SelectArg2, 0, [](float, float, float a2, float, float) { return a2; }},
        {"Modulate", CombineOp::Modulate, 0, [](float, float a1, float a2, float, float) { return a1 * a2; }},
        {"Modulate2x", CombineOp::Modulate2x, 0,
         [](float, float a1, float a2, float, float) { return 2 * a1 * a2; }},
        {"Modulate4x", CombineOp::Modulate4x, 0,
         [](float, float a1, float a2, float, float) { return 4 * a1 * a2; }},
        {"Add", CombineOp::Add, 0, [](float, float a1, float a2, float, float) { return a1 + a2; }},
        {"AddSigned", CombineOp::AddSigned, 0,
         [](float, float a1, float a2, float, float) { return a1 + a2 - 0.5f; }},
        {"AddSigned2x", CombineOp::AddSigned2x, 0,
         [](float, float a1, float a2, float, float) { return 2 * (a1 + a2 - 0.5f); }},
        {"Subtract", CombineOp::Subtract, 0, [](float, float a1, float a2, float, float) { return a1 - a2; }},
        {"AddSmooth", CombineOp::AddSmooth, 0,
         [](float, float a1, float a2, float, float) { return a1 + a2 - a1 * a2; }},
        {"BlendDiffuseAlpha", CombineOp::BlendDiffuseAlpha, Diffuse.A,
         [](float, float a1, float a2, float, float b) { return a1 * b + a2 * (1 - b); }},
        {"BlendTextureAlpha", CombineOp::BlendTextureAlpha, Texel.A,
         [](float, float a1, float a2, float, float b) { return a1 * b + a2 * (1 - b); }},
        {"BlendFactorAlpha", CombineOp::BlendFactorAlpha, Factor.A,
         [](float, float a1, float a2, float, float b) { return a1 * b + a2 * (1 - b); }},
        {"BlendTextureAlphaPm", CombineOp::BlendTextureAlphaPm, Texel.A,
         [](float, float a1, float a2, float, float b) { return a1 + a2 * (1 - b); }},
        // At the first stage the alpha so far is the diffuse alpha.
        {"BlendCurrentAlpha", CombineOp::BlendCurrentAlpha, Diffuse.A,
         [](float, float a1, float a2, float, float b) { return a1 * b + a2 * (1 - b); }},
        {"ModulateAlphaAddColor", CombineOp::ModulateAlphaAddColor, 0,
         [](float, float a1, float a2, float alpha1, float) { return a1 + alpha1 * a2; }, true},
        {"ModulateColorAddAlpha", CombineOp::ModulateColorAddAlpha, 0,
         [](float, float a1, float a2, float alpha1, float) { return a1 * a2 + alpha1; }, true},
        {"ModulateInvAlphaAddColor", CombineOp::ModulateInvAlphaAddColor, 0,
         [](float, float a1, float a2, float alpha1, float) { return (1 - alpha1) * a2 + a1; }, true},
        {"ModulateInvColorAddAlpha", CombineOp::ModulateInvColorAddAlpha, 0,
         [](float, float a1, float a2, float alpha1, float) { return (1 - a1) * a2 + alpha1; }, true},
        {"MultiplyAdd", CombineOp::MultiplyAdd, 0,
         [](float a0, float a1, float a2, float, float) { return a0 + a1 * a2; }},
        {"Lerp", CombineOp::Lerp, 0,
         [](float a0, float a1, float a2, float, float) { return a0 * a1 + (1 - a0) * a2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const CombinerSnapshot snapshot = OneStage(c.Op, c.ColorOnly ? CombineOp::SelectArg1 : c.Op);
        const Color4 result = ref::CombineStages(snapshot, &Texel, Diffuse, Specular);
        // Argument 1 is the texel in every row, so alpha1 is Texel.A whichever channel is worked
        // out.
        const auto channel = [&](float a0, float a1, float a2) {
            return Clamp01(c.F(a0, a1, a2, Texel.A, c.Blend));
        };
        // SelectArg1 passes the texel's alpha, 0.6, through; the other operations apply their
        // formula to the alphas, so Modulate gives 0.6 * 0.3 = 0.18.
        const float alpha = c.ColorOnly ? Texel.A : channel(Factor.A, Texel.A, Diffuse.A);
        ExpectColor(result, {channel(Factor.R, Texel.R, Diffuse.R), channel(Factor.G, Texel.G, Diffuse.G),
                             channel(Factor.B, Texel.B, Diffuse.B), alpha});
    }
}

TEST(CombineStages, DotProductFillsEveryChannelAlphaIncluded) {
    // SelectArg2 alone would leave the diffuse alpha, 0.3, in the result, so an alpha equal to the
    // dot product shows that the colour operation overrides the alpha operation.
    const CombinerSnapshot snapshot = OneStage(CombineOp::DotProduct3, CombineOp::SelectArg2);
    // Each channel is shifted by a half to make it signed. Here the sum is 4 * (0 + 0.025 - 0.15)
    // = -0.5, which clamps to 0 in all four channels.
    const float dot = 4 * ((Texel.R - 0.5f) * (Diffuse.R - 0.5f) + (Texel.G - 0.5f) * (Diffuse.G - 0.5f) +
                           (Texel.B - 0.5f) * (Diffuse.B - 0.5f));
    ExpectColor(ref::CombineStages(snapshot, &Texel, Diffuse, Specular),
                {Clamp01(dot), Clamp01(dot), Clamp01(dot), Clamp01(dot)});
}

TEST(CombineStages, ModifiersComplementAndReplicateTheAlpha) {
    CombinerSnapshot snapshot = OneStage(CombineOp::SelectArg1, CombineOp::SelectArg1);
    // The flags are complement, then replicate alpha. The alpha argument is a separate one and
    // stays plain, so alpha remains 0.6 while red becomes 1 - 0.8 = 0.2.
    snapshot.Stages[0].ColorArgs[1] = {ArgSource::Texture, true, false};
    ExpectColor(ref::CombineStages(snapshot, &Texel, Diffuse, Specular),
                {1 - Texel.R, 1 - Texel.G, 1 - Texel.B, Texel.A});
    // Assigning the whole argument also clears the complement set before.
    snapshot.Stages[0].ColorArgs[1] = {ArgSource::Texture, false, true};
    ExpectColor(ref::CombineStages(snapshot, &Texel, Diffuse, Specular),
                {Texel.A, Texel.A, Texel.A, Texel.A});
    // With both flags each colour channel is 1 - 0.9 = 0.1, while alpha takes its own source and
    // modifier: 1 - 0.7 = 0.3.
    snapshot.Stages[0].ColorArgs[1] = {ArgSource::Specular, true, true};
    snapshot.Stages[0].AlphaArgs[1] = {ArgSource::Factor, true, false};
    ExpectColor(ref::CombineStages(snapshot, &Texel, Diffuse, Specular),
                {1 - Specular.A, 1 - Specular.A, 1 - Specular.A, 1 - Factor.A});
}

TEST(CombineStages, StagesChainThroughCurrentAndTemp) {
    // One texel for each stage, found by the stage's index.
    Color4 texels[3] = {Texel, {0.5f, 0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.5f, 1.0f}};
    CombinerSnapshot snapshot;
    snapshot.StageCount = 3;
    // Stage 0: texel * diffuse into TEMP (current stays the diffuse colour).
    snapshot.Stages[0].ColorOp = snapshot.Stages[0].AlphaOp = CombineOp::Modulate;
    snapshot.Stages[0].ColorArgs[1] = snapshot.Stages[0].AlphaArgs[1] = {ArgSource::Texture};
    snapshot.Stages[0].ColorArgs[2] = snapshot.Stages[0].AlphaArgs[2] = {ArgSource::Diffuse};
    // Without this the product would become the current colour, and stage 1 would add its half to
    // that instead of to the diffuse colour.
    snapshot.Stages[0].WritesTemp = true;
    // Stage 1: current + texel (the diffuse colour plus a half).
    snapshot.Stages[1].ColorOp = snapshot.Stages[1].AlphaOp = CombineOp::Add;
    snapshot.Stages[1].ColorArgs[1] = snapshot.Stages[1].AlphaArgs[1] = {ArgSource::Current};
    snapshot.Stages[1].ColorArgs[2] = snapshot.Stages[1].AlphaArgs[2] = {ArgSource::Texture};
    // Stage 2: lerp(temp; texel, current) for the colour; the alpha so far passes on.
    snapshot.Stages[2].ColorOp = CombineOp::Lerp;
    snapshot.Stages[2].ColorArgs[0] = {ArgSource::Temp};
    snapshot.Stages[2].ColorArgs[1] = {ArgSource::Texture};
    snapshot.Stages[2].ColorArgs[2] = {ArgSource::Current};
    // Alpha therefore stays at stage 1's 0.3 + 0.5 = 0.8.
    snapshot.Stages[2].AlphaDisabled = true;
    snapshot.AddSpecular = true;
    const Color4 temp = {Texel.R * Diffuse.R, Texel.G * Diffuse.G, Texel.B * Diffuse.B, Texel.A * Diffuse.A};
    // The clamp falls between the stages: blue reaches 1.5 and must enter stage 2 as 1.0, or the
    // lerp there would come out too high.
    const Color4 current = {Clamp01(Diffuse.R + 0.5f), Clamp01(Diffuse.G + 0.5f), Clamp01(Diffuse.B + 0.5f),
                            Clamp01(Diffuse.A + 0.5f)};
    const auto lerp = [](float t, float a, float b) { return t * a + (1 - t) * b; };
    // Specular is added after the last stage, to the colour only, and the sum isn't clamped: red
    // is 0.4 * 1 + 0.6 * 1 + 0.1 = 1.1, green 0.1 * 0 + 0.9 * 0.75 + 0.2 = 0.875. Alpha stays 0.8.
    ExpectColor(ref::CombineStages(snapshot, texels, Diffuse, Specular),
                {lerp(temp.R, texels[2].R, current.R) + Specular.R,
                 lerp(temp.G, texels[2].G, current.G) + Specular.G,
                 lerp(temp.B, texels[2].B, current.B) + Specular.B, current.A});
}

TEST(CombineStages, NoStagePassesTheDiffuseColour) {
    CombinerSnapshot snapshot;
    // With no stage to sample for, the texel pointer may be null. Specular is passed but must not
    // show, as adding it was not asked for.
    ExpectColor(ref::CombineStages(snapshot, nullptr, Diffuse, Specular), Diffuse);
}

} // namespace
} // namespace felvaro::test
