// The texture stage combiners: each stage's colour and alpha operations on its arguments, stage after stage,
// into the colour of a pixel, specular added after the last stage.
#pragma once

#include "d3d/device/DeviceLimits.h"
#include "d3d/device/VectorMath.h"
#include "d3d/d3dtypes.h"

namespace felvaro::ref {

using namespace felvaro::device;

// The operations, as the platform defines them on arguments a0, a1, a2 (channels in [0, 1]); every stage's
// result is clamped to [0, 1].
enum class CombineOp {
    SelectArg1,               // a1
    SelectArg2,               // a2
    Modulate,                 // a1 a2
    Modulate2x,               // 2 a1 a2
    Modulate4x,               // 4 a1 a2
    Add,                      // a1 + a2
    AddSigned,                // a1 + a2 - 0.5
    AddSigned2x,              // 2 (a1 + a2 - 0.5)
    Subtract,                 // a1 - a2
    AddSmooth,                // a1 + a2 - a1 a2
    BlendDiffuseAlpha,        // a1 d + a2 (1 - d), d the interpolated diffuse alpha
    BlendTextureAlpha,        // the same with the stage's texture alpha
    BlendFactorAlpha,         // the same with the texture factor's alpha
    BlendTextureAlphaPm,      // a1 + a2 (1 - t), t the stage's texture alpha
    BlendCurrentAlpha,        // the same as BlendDiffuseAlpha with the alpha so far
    ModulateAlphaAddColor,    // colour only: a1 + a1.alpha a2
    ModulateColorAddAlpha,    // colour only: a1 a2 + a1.alpha
    ModulateInvAlphaAddColor, // colour only: (1 - a1.alpha) a2 + a1
    ModulateInvColorAddAlpha, // colour only: (1 - a1) a2 + a1.alpha
    DotProduct3,              // 4 ((a1.r - 0.5)(a2.r - 0.5) + ... for g and b) in every channel
    MultiplyAdd,              // a0 + a1 a2
    Lerp,                     // a0 a1 + (1 - a0) a2
};

// Where an argument comes from (D3DTA_* without the modifiers).
enum class ArgSource {
    Diffuse,
    Current, // the result so far; the diffuse colour at the first stage
    Texture, // the stage's sampled texel
    Factor,  // D3DRS_TEXTUREFACTOR
    Specular,
    Temp, // the temporary register, (0, 0, 0, 0) until a stage writes it
};

struct StageArg {
    ArgSource Source = ArgSource::Current;
    bool Complement = false;     // 1 - x
    bool AlphaReplicate = false; // x.alpha in every channel
};

// One enabled stage, resolved from its states.
struct CombinerStage {
    CombineOp ColorOp = CombineOp::SelectArg1;
    StageArg ColorArgs[3]; // a0, a1, a2
    CombineOp AlphaOp = CombineOp::SelectArg1;
    StageArg AlphaArgs[3];
    bool AlphaDisabled = false; // D3DTOP_DISABLE as the alpha operation: the alpha so far passes on
    bool WritesTemp = false;    // D3DTSS_RESULTARG is D3DTA_TEMP: the current colour stays as it was
};

// The enabled stages of a draw (those before the first whose colour operation is DISABLE).
struct CombinerSnapshot {
    CombinerStage Stages[MaxTextureStages];
    UINT StageCount = 0;
    Color4 TextureFactor;
    bool AddSpecular = false; // D3DRS_SPECULARENABLE
};

// The colour of a pixel from its interpolated colours and each stage's texel (texels[s] for stage s),
// before conversion: channels in [0, 1] but for the specular sum, which the caller clamps. With no stage
// enabled the diffuse colour passes through.
Color4 CombineStages(const CombinerSnapshot& snapshot, const Color4* texels, const Color4& diffuse,
                     const Color4& specular);

} // namespace felvaro::ref
