// The stage and sampler states as the core keeps and checks them: each state's default on each stage, the
// values each takes, the stages that count as active, and the checks of ValidateDevice against caps.
#include "d3d/device/TextureStage.h"

#include "d3d/device/DeviceCaps.h"
#include "d3d/device/DeviceSettings.h"
#include "d3d/device/StageValidation.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using device::DeviceSettings;

// Stage states are passed as DWORDs, so a float state travels as its bit pattern: -1.5f becomes
// 0xBFC00000.
constexpr DWORD FloatBits(float value) {
    return std::bit_cast<DWORD>(value);
}

// The published default of every state; stage is the stage asked about.
struct StateDefault {
    D3DTEXTURESTAGESTATETYPE Type;
    DWORD Stage0;
    DWORD Others; // ~0u: the stage's own number
};

// Runs through the state numbers 1 to 28 without 12, which is not a state. The texture coordinate
// index is the one entry whose default differs from stage to stage.
constexpr StateDefault Defaults[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTOP_DISABLE},
    {D3DTSS_COLORARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_CURRENT, D3DTA_CURRENT},
    {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1, D3DTOP_DISABLE},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT, D3DTA_CURRENT},
    {D3DTSS_BUMPENVMAT00, 0, 0},
    {D3DTSS_BUMPENVMAT01, 0, 0},
    {D3DTSS_BUMPENVMAT10, 0, 0},
    {D3DTSS_BUMPENVMAT11, 0, 0},
    {D3DTSS_TEXCOORDINDEX, 0, ~0u},
    {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
    {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
    {D3DTSS_BORDERCOLOR, 0, 0},
    {D3DTSS_MAGFILTER, D3DTEXF_POINT, D3DTEXF_POINT},
    {D3DTSS_MINFILTER, D3DTEXF_POINT, D3DTEXF_POINT},
    {D3DTSS_MIPFILTER, D3DTEXF_NONE, D3DTEXF_NONE},
    {D3DTSS_MIPMAPLODBIAS, 0, 0},
    {D3DTSS_MAXMIPLEVEL, 0, 0},
    {D3DTSS_MAXANISOTROPY, 1, 1},
    {D3DTSS_BUMPENVLSCALE, 0, 0},
    {D3DTSS_BUMPENVLOFFSET, 0, 0},
    {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE, D3DTTFF_DISABLE},
    {D3DTSS_ADDRESSW, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
    {D3DTSS_COLORARG0, D3DTA_CURRENT, D3DTA_CURRENT},
    {D3DTSS_ALPHAARG0, D3DTA_CURRENT, D3DTA_CURRENT},
    {D3DTSS_RESULTARG, D3DTA_CURRENT, D3DTA_CURRENT},
};

TEST(TextureStageStatesTest, EveryStateStartsAtItsPublishedDefaultOnEveryStage) {
    const DeviceSettings settings;
    for (const StateDefault& state : Defaults) {
        for (DWORD stage = 0; stage < device::MaxTextureStages; ++stage) {
            SCOPED_TRACE("state " + std::to_string(state.Type) + " stage " + std::to_string(stage));
            // A value that is no state's default, so a getter that reports success without writing
            // is caught.
            DWORD value = 0xDEADBEEF;
            ASSERT_EQ(device::GetTextureStageValue(settings.Stages, stage, state.Type, &value), D3D_OK);
            // On stage 5 the colour operation should read D3DTOP_DISABLE, while the coordinate
            // index, marked ~0u, should read 5.
            const DWORD expected = stage == 0 ? state.Stage0 : state.Others == ~0u ? stage : state.Others;
            EXPECT_EQ(value, expected);
        }
    }
}

// What each kind of state takes, and that a refused value changes nothing.
TEST(TextureStageStatesTest, EachStateTakesItsValuesAndRefusesOthers) {
    struct Case {
        const char* Name;
        DWORD Stage;
        D3DTEXTURESTAGESTATETYPE Type;
        DWORD Value;
        bool Accepted;
    };
    // Many cases come in pairs around a limit, the last value taken and the first refused:
    // D3DTOP_LERP is 26, so 27 fails, and coordinate set 7 passes where 8 fails. Setting checks
    // the value alone, not what a device can do, which is why a bump operation is stored here
    // although ValidateStageStates may refuse it later.
    const Case cases[] = {
        {"LastOperation", 3, D3DTSS_COLOROP, D3DTOP_LERP, true},
        {"OperationPastTheLast", 3, D3DTSS_COLOROP, D3DTOP_LERP + 1, false},
        {"OperationZero", 0, D3DTSS_ALPHAOP, 0, false},
        {"BumpOperationIsStored", 1, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP, true},
        {"ArgumentWithBothModifiers", 2, D3DTSS_COLORARG1,
         D3DTA_TFACTOR | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE, true},
        {"TempArgument", 7, D3DTSS_ALPHAARG0, D3DTA_TEMP, true},
        {"SourcePastTemp", 0, D3DTSS_COLORARG2, 6, false},
        {"UnknownModifier", 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE | 0x40, false},
        {"ResultToTemp", 1, D3DTSS_RESULTARG, D3DTA_TEMP, true},
        {"ResultToTexture", 1, D3DTSS_RESULTARG, D3DTA_TEXTURE, false},
        {"ResultComplemented", 1, D3DTSS_RESULTARG, D3DTA_CURRENT | D3DTA_COMPLEMENT, false},
        {"CoordinateSetSeven", 0, D3DTSS_TEXCOORDINDEX, 7, true},
        {"CoordinateSetEight", 0, D3DTSS_TEXCOORDINDEX, 8, false},
        {"ReflectionVector", 0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR | 2, true},
        {"UnknownGeneration", 0, D3DTSS_TEXCOORDINDEX, 0x00040000, false},
        {"MirrorOnce", 4, D3DTSS_ADDRESSW, D3DTADDRESS_MIRRORONCE, true},
        {"AddressZero", 4, D3DTSS_ADDRESSU, 0, false},
        {"AddressPastMirrorOnce", 4, D3DTSS_ADDRESSV, 6, false},
        {"GaussianCubic", 0, D3DTSS_MAGFILTER, D3DTEXF_GAUSSIANCUBIC, true},
        {"FilterPastGaussianCubic", 0, D3DTSS_MINFILTER, 6, false},
        {"ProjectedThree", 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, true},
        {"CountFive", 0, D3DTSS_TEXTURETRANSFORMFLAGS, 5, false},
        {"NegativeBias", 0, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.5f), true},
        {"NaNBias", 0, D3DTSS_MIPMAPLODBIAS, 0x7FC00000u, false},
        {"AnyBorderColour", 6, D3DTSS_BORDERCOLOR, 0x80FF00FFu, true},
        {"StateTwelveDoesNotExist", 0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), 0, false},
        {"StatePastResult", 0, static_cast<D3DTEXTURESTAGESTATETYPE>(29), 0, false},
        {"NinthStage", 8, D3DTSS_COLOROP, D3DTOP_DISABLE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Fresh settings for each case keep an accepted value from reaching the next one; the
        // untouched copy supplies the default that a refused call must leave in place.
        DeviceSettings settings;
        const DeviceSettings untouched;
        EXPECT_EQ(device::SetTextureStageValue(settings.Stages, c.Stage, c.Type, c.Value),
                  c.Accepted ? D3D_OK : D3DERR_INVALIDCALL);
        DWORD value = 0;
        // A stage past the end or a state that does not exist has nothing to read back, so those
        // cases end with the check of the result.
        if (c.Stage < device::MaxTextureStages &&
            device::GetTextureStageValue(settings.Stages, c.Stage, c.Type, &value) == D3D_OK) {
            DWORD before = 0;
            device::GetTextureStageValue(untouched.Stages, c.Stage, c.Type, &before);
            // After the refused NaN bias this must read the default 0; after the accepted
            // D3DTOP_LERP it must read 26.
            EXPECT_EQ(value, c.Accepted ? c.Value : before);
        }
    }
    DeviceSettings settings;
    EXPECT_EQ(device::GetTextureStageValue(settings.Stages, 0, D3DTSS_COLOROP, nullptr), D3DERR_INVALIDCALL);
    // Stage 5 is written and its neighbour read, which would show a value landing on the wrong
    // stage.
    ASSERT_EQ(device::SetTextureStageValue(settings.Stages, 5, D3DTSS_MAXMIPLEVEL, 3), D3D_OK);
    EXPECT_EQ(settings.Stages[5].MaxMipLevel, 3u) << "each stage keeps its own";
    EXPECT_EQ(settings.Stages[4].MaxMipLevel, 0u);
}

TEST(TextureStageStatesTest, ActiveStagesEndAtTheFirstDisabledColourOperation) {
    DeviceSettings settings;
    // By default stage 0 modulates and stage 1 is disabled, so the count stops at one.
    EXPECT_EQ(device::ActiveStageCount(settings), 1u);
    settings.Stages[1].ColorOp = D3DTOP_ADD;
    settings.Stages[3].ColorOp = D3DTOP_ADD;
    EXPECT_EQ(device::ActiveStageCount(settings), 2u) << "stage 3 is past the disabled stage 2";
    // With no disabled stage left to stop at, the count has to end at the size of the array.
    for (device::TextureStageStates& stage : settings.Stages) {
        stage.ColorOp = D3DTOP_MODULATE;
    }
    EXPECT_EQ(device::ActiveStageCount(settings), device::MaxTextureStages);
    // The stages after it are still enabled, yet none of them counts once stage 0 is disabled.
    settings.Stages[0].ColorOp = D3DTOP_DISABLE;
    EXPECT_EQ(device::ActiveStageCount(settings), 0u);
}

// The bit is the operation number less one: D3DTOP_MODULATE is 4 and gives 0x8, D3DTOP_LERP is 26
// and gives 0x02000000. Numbers outside 1 to 26 have no bit and must give zero, which then matches
// no caps.
TEST(StageValidationTest, OperationCapsAreOneBitEachInPublishedOrder) {
    EXPECT_EQ(device::TextureOpCap(D3DTOP_DISABLE), DWORD{D3DTEXOPCAPS_DISABLE});
    EXPECT_EQ(device::TextureOpCap(D3DTOP_MODULATE), DWORD{D3DTEXOPCAPS_MODULATE});
    EXPECT_EQ(device::TextureOpCap(D3DTOP_BLENDCURRENTALPHA), DWORD{D3DTEXOPCAPS_BLENDCURRENTALPHA});
    EXPECT_EQ(device::TextureOpCap(D3DTOP_DOTPRODUCT3), DWORD{D3DTEXOPCAPS_DOTPRODUCT3});
    EXPECT_EQ(device::TextureOpCap(D3DTOP_LERP), DWORD{D3DTEXOPCAPS_LERP});
    EXPECT_EQ(device::TextureOpCap(0), 0u);
    EXPECT_EQ(device::TextureOpCap(D3DTOP_LERP + 1), 0u);
}

// Caps of a device that does everything but bump mapping, premodulation and the cubic and anisotropic
// filters, on two stages with one texture, with the border address mode taken away.
D3DCAPS8 TwoStageCaps() {
    D3DCAPS8 caps{};
    device::FillCommonTextureCaps(&caps, 2);
    // The call above sets the texture limit to the stage count. Lowering it to one sets the two
    // limits apart, so that too many textures can be tested on a permitted number of stages.
    caps.MaxSimultaneousTextures = 1;
    caps.TextureAddressCaps &= ~D3DPTADDRESSCAPS_BORDER;
    return caps;
}

TEST(StageValidationTest, EachUnsupportedStateAnswersItsPublishedError) {
    // Only compared with null: validation never reads a texture.
    device::Texture* const someTexture = reinterpret_cast<device::Texture*>(alignof(void*));
    struct Case {
        const char* Name;
        void (*Change)(DeviceSettings* settings, device::Texture* texture);
        HRESULT Expected;
    };
    // Each case changes the defaults just enough to meet one rule. Several come in pairs that
    // differ in a single condition, such as a filter with and without a texture, to show where a
    // check does not apply: filters count only on a stage with a texture, and nothing counts past
    // the first disabled colour operation.
    const Case cases[] = {
        {"Defaults", [](DeviceSettings*, device::Texture*) {}, D3D_OK},
        {"LerpOnTheSecondStage",
         [](DeviceSettings* s, device::Texture*) {
             s->Stages[1].ColorOp = D3DTOP_LERP;
             s->Stages[1].AlphaOp = D3DTOP_ADD;
         },
         D3D_OK},
        {"ThirdStage",
         [](DeviceSettings* s, device::Texture*) {
             // Stage 0 is active by default, so enabling stages 1 and 2 makes three where the caps
             // allow two.
             for (int stage = 1; stage < 3; ++stage) {
                 s->Stages[stage].ColorOp = s->Stages[stage].AlphaOp = D3DTOP_ADD;
             }
         },
         D3DERR_TOOMANYOPERATIONS},
        {"StagePastADisabledOneIsNotCounted",
         [](DeviceSettings* s, device::Texture*) { s->Stages[2].ColorOp = D3DTOP_BUMPENVMAP; }, D3D_OK},
        {"TwoTextures",
         [](DeviceSettings* s, device::Texture* t) {
             // Two stages are within the limit, so the error can only come from the two textures
             // against a limit of one.
             s->Stages[1].ColorOp = s->Stages[1].AlphaOp = D3DTOP_ADD;
             s->Textures[0] = s->Textures[1] = t;
         },
         D3DERR_TOOMANYOPERATIONS},
        {"TextureOnADisabledStage",
         [](DeviceSettings* s, device::Texture* t) { s->Textures[0] = s->Textures[5] = t; }, D3D_OK},
        {"BumpColour", [](DeviceSettings* s, device::Texture*) { s->Stages[0].ColorOp = D3DTOP_BUMPENVMAP; },
         D3DERR_UNSUPPORTEDCOLOROPERATION},
        {"PremodulateAlpha",
         [](DeviceSettings* s, device::Texture*) { s->Stages[0].AlphaOp = D3DTOP_PREMODULATE; },
         D3DERR_UNSUPPORTEDALPHAOPERATION},
        {"AlphaDisabledUnderColour",
         [](DeviceSettings* s, device::Texture*) { s->Stages[0].AlphaOp = D3DTOP_DISABLE; }, D3D_OK},
        {"AnisotropicWithATexture",
         [](DeviceSettings* s, device::Texture* t) {
             // Without a bound texture the filter would not be looked at, as the next case shows.
             s->Textures[0] = t;
             s->Stages[0].MinFilter = D3DTEXF_ANISOTROPIC;
         },
         D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {"AnisotropicWithoutATexture",
         [](DeviceSettings* s, device::Texture*) { s->Stages[0].MinFilter = D3DTEXF_ANISOTROPIC; }, D3D_OK},
        {"MagnificationNone",
         [](DeviceSettings* s, device::Texture* t) {
             s->Textures[0] = t;
             s->Stages[0].MagFilter = D3DTEXF_NONE;
         },
         D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {"CubicMip",
         [](DeviceSettings* s, device::Texture* t) {
             s->Textures[0] = t;
             s->Stages[0].MipFilter = D3DTEXF_FLATCUBIC;
         },
         D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {"BorderNotInTheCaps",
         [](DeviceSettings* s, device::Texture* t) {
             s->Textures[0] = t;
             // Only the third axis asks for the border mode that TwoStageCaps took away, so a
             // check of U and V alone would miss it.
             s->Stages[0].AddressW = D3DTADDRESS_BORDER;
         },
         D3DERR_CONFLICTINGRENDERSTATE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the defaults, so the one change it makes decides the answer.
        DeviceSettings settings;
        c.Change(&settings, someTexture);
        EXPECT_EQ(device::ValidateStageStates(settings, TwoStageCaps()), c.Expected);
    }
}

// Each capability that the checks read, taken away, makes a case that passed with it fail.
TEST(StageValidationTest, CapsTakenAwayRefuseWhatTheyAllowed) {
    // Just a non-null, aligned number with no object behind it, so it must never be dereferenced.
    device::Texture* const someTexture = reinterpret_cast<device::Texture*>(alignof(void*));
    // One set of settings leans on all the capabilities removed below. The operations need no line
    // here, because stage 0 already modulates colour and selects the first argument for alpha by
    // default.
    DeviceSettings settings;
    settings.Textures[0] = someTexture;
    settings.Stages[0].ColorArg1 = D3DTA_TEMP;
    settings.Stages[0].TexCoordIndex = D3DTSS_TCI_CAMERASPACENORMAL;
    settings.Stages[0].TextureTransformFlags = D3DTTFF_COUNT3 | D3DTTFF_PROJECTED;
    settings.Stages[0].MinFilter = D3DTEXF_LINEAR;
    settings.Stages[0].AddressU = D3DTADDRESS_MIRROR;
    // Everything passes with the full caps, so a later failure is down to the capability taken
    // away.
    ASSERT_EQ(device::ValidateStageStates(settings, TwoStageCaps()), D3D_OK);
    struct Case {
        const char* Name;
        void (*Remove)(D3DCAPS8* caps);
        HRESULT Expected;
    };
    // Some removals clear a whole caps field and others a single bit, but each hits one feature
    // that the settings use, so the expected error names that feature. With the texture limit at
    // 0, the one bound texture is already too many.
    const Case cases[] = {
        {"Temp", [](D3DCAPS8* c) { c->PrimitiveMiscCaps = 0; }, D3DERR_UNSUPPORTEDCOLORARG},
        {"TexGen", [](D3DCAPS8* c) { c->VertexProcessingCaps = 0; }, D3DERR_CONFLICTINGRENDERSTATE},
        {"Projected", [](D3DCAPS8* c) { c->TextureCaps = 0; }, D3DERR_CONFLICTINGRENDERSTATE},
        {"LinearMinification", [](D3DCAPS8* c) { c->TextureFilterCaps &= ~D3DPTFILTERCAPS_MINFLINEAR; },
         D3DERR_UNSUPPORTEDTEXTUREFILTER},
        {"Mirror", [](D3DCAPS8* c) { c->TextureAddressCaps &= ~D3DPTADDRESSCAPS_MIRROR; },
         D3DERR_CONFLICTINGRENDERSTATE},
        {"Modulate", [](D3DCAPS8* c) { c->TextureOpCaps &= ~D3DTEXOPCAPS_MODULATE; },
         D3DERR_UNSUPPORTEDCOLOROPERATION},
        {"SelectArg1", [](D3DCAPS8* c) { c->TextureOpCaps &= ~D3DTEXOPCAPS_SELECTARG1; },
         D3DERR_UNSUPPORTEDALPHAOPERATION},
        {"Textures", [](D3DCAPS8* c) { c->MaxSimultaneousTextures = 0; }, D3DERR_TOOMANYOPERATIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy each time, so removals do not add up from case to case.
        D3DCAPS8 caps = TwoStageCaps();
        c.Remove(&caps);
        EXPECT_EQ(device::ValidateStageStates(settings, caps), c.Expected);
    }
}

// The shared texturing caps offer what the devices sample and combine, and nothing they do not.
TEST(StageValidationTest, SharedTextureCapsOfferEveryOperationButBumpMappingAndPremodulation) {
    D3DCAPS8 caps{};
    device::FillCommonTextureCaps(&caps, 4);
    // The operations are numbered from 1 to 26 without gaps, so the loop meets each of them.
    for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op) {
        const bool refused =
            op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE || op == D3DTOP_PREMODULATE;
        EXPECT_EQ((caps.TextureOpCaps & device::TextureOpCap(op)) == 0, refused) << "operation " << op;
    }
    // The LERP bit is 0x02000000; shifted up by one and less one it gives 0x03FFFFFF, a mask of
    // all the operation bits, and nothing may be set outside it.
    EXPECT_EQ(caps.TextureOpCaps & ~((DWORD{D3DTEXOPCAPS_LERP} << 1) - 1), 0u) << "no bits past LERP";
    EXPECT_EQ(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL), 0u)
        << "any size";
    EXPECT_EQ(caps.TextureFilterCaps & (D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC),
              0u);
    // The one count passed in sets both limits.
    EXPECT_EQ(caps.MaxTextureBlendStages, 4u);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 4u);
}

} // namespace
} // namespace felvaro::test
