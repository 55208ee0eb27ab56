/*
 * Turns Direct3D texture stage states into a key, and the key into GLSL text for the vertex,
 * geometry and fragment programs. MakeStagesKey walks the active stages, has MakeStageKey reduce
 * each one's states and adds a CoordKey from MakeCoordKey where the stage samples; states that are
 * not read go back to defaults, so that draws differing only in them share a program. The
 * generators work from the finished key alone. They are tied together by the names they emit, such
 * as vTexCoord0, which must be spelled alike in each. Wrapping puts a geometry program in between,
 * and its inputs are the vertex outputs as GeometryRenames renames them, so all the texts of one
 * program must come from the same key.
 */
#include "d3d/gl/GlTextureStages.h"

#include <cassert>

namespace felvaro::gl {

namespace {

// MakeOp casts the raw state straight to StageOp, so the numbers have to agree. An enumerator
// added or dropped before these two shifts them and stops the build; two names swapped further up
// would still compile.
static_assert(static_cast<DWORD>(StageOp::Lerp) == D3DTOP_LERP &&
                  static_cast<DWORD>(StageOp::DotProduct3) == D3DTOP_DOTPRODUCT3,
              "the operations are numbered as the platform numbers them");
static_assert(static_cast<DWORD>(ArgSource::Temp) == D3DTA_TEMP &&
                  static_cast<DWORD>(ArgSource::Factor) == D3DTA_TFACTOR,
              "the sources are numbered as the platform numbers them");

// D3DTSS_TEXCOORDINDEX holds two values: the set's index in the low 16 bits and the way of
// generating coordinates above them. 0x00020001 is set index 1 with generation 2, the camera-space
// position.
constexpr DWORD CoordIndexMask = 0x0000FFFF;
constexpr DWORD CoordGenerationShift = 16; // D3DTSS_TCI_CAMERASPACENORMAL is 1 << 16, and so on
// The count is in the low byte of the transform flags; D3DTTFF_PROJECTED lies above it and is
// tested separately.
constexpr DWORD TransformCountMask = 0xFF;

// Splits a D3DTA_* value into its selector and its two modifier bits: D3DTA_TEXTURE |
// D3DTA_COMPLEMENT becomes {Texture, true, false}. The range is only asserted, so the states must
// have been checked before they get here.
StageArg MakeArg(DWORD value) {
    const DWORD source = value & D3DTA_SELECTMASK;
    assert(source <= static_cast<DWORD>(LastArgSource) && "MakeArg: an argument the core let through");
    return {static_cast<ArgSource>(source), (value & D3DTA_COMPLEMENT) != 0,
            (value & D3DTA_ALPHAREPLICATE) != 0};
}

StageOp MakeOp(DWORD value) {
    assert(value >= 1 && value <= static_cast<DWORD>(LastStageOp) && "MakeOp: an operation out of range");
    return static_cast<StageOp>(value);
}

// Looks at all three arguments, whether or not the operation reads them, so ForgetUnusedArgs must
// run first. With SelectArg2 and a texture left in argument 1, the stage would otherwise count as
// reading it. The two operations tested first blend by the texture's alpha even when no argument
// names the texture.
bool ReadsTexture(StageOp op, const StageArg (&args)[3]) {
    if (op == StageOp::BlendTextureAlpha || op == StageOp::BlendTextureAlphaPm) {
        return true;
    }
    for (const StageArg& arg : args) {
        if (arg.Source == ArgSource::Texture) {
            return true;
        }
    }
    return false;
}

// The arguments an operation reads, as a mask of bits 0, 1 and 2.
unsigned UsedArgs(StageOp op) {
    // Bit n stands for argument n, so 6 is arguments 1 and 2, and 7 adds argument 0, which only
    // the two three-argument operations read. An operation added to OpValue that uses a0 needs a
    // case here too, or its argument is neither kept in the key nor declared in the shader.
    switch (op) {
    case StageOp::Disable:
        return 0;
    case StageOp::SelectArg1:
        return 1u << 1;
    case StageOp::SelectArg2:
        return 1u << 2;
    case StageOp::MultiplyAdd:
    case StageOp::Lerp:
        return 7u;
    default:
        return 6u;
    }
}

// Unread arguments back at their defaults, so they do not make programs of their own.
void ForgetUnusedArgs(StageOp op, StageArg (&args)[3]) {
    const unsigned used = UsedArgs(op);
    for (unsigned index = 0; index < 3; ++index) {
        if ((used & (1u << index)) == 0) {
            args[index] = StageArg{};
        }
    }
}

std::string Number(unsigned value) {
    return std::to_string(value);
}

// An argument's value as a vec4 expression, with its modifiers.
std::string ArgValue(const StageArg& arg, const StageKey& stage) {
    std::string value;
    switch (arg.Source) {
    case ArgSource::Diffuse:
        value = "diffuse";
        break;
    case ArgSource::Current:
        value = "current";
        break;
    case ArgSource::Texture:
        // A stage that does not sample declares no texel variable, so its texture argument is
        // written as constant white.
        value = stage.Textured ? "texel" : "vec4(1.0)";
        break;
    case ArgSource::Factor:
        value = "uTextureFactor";
        break;
    case ArgSource::Specular:
        value = "specular";
        break;
    case ArgSource::Temp:
        value = "temp";
        break;
    }
    // The modifiers nest as text: a sampled texture with both becomes (vec4(1.0) - vec4(texel.a)),
    // one minus the texture's alpha in every channel.
    if (arg.AlphaReplicate) {
        value = "vec4(" + value + ".a)";
    }
    if (arg.Complement) {
        value = "(vec4(1.0) - " + value + ")";
    }
    return value;
}

// The operation's value (before saturation) on one part of the arguments: channels ".rgb" of the colour
// arguments color0..2, or ".a" of the alpha arguments alpha0..2.
std::string OpValue(StageOp op, const std::string& prefix, const std::string& part) {
    const std::string a0 = prefix + "0" + part;
    const std::string a1 = prefix + "1" + part;
    const std::string a2 = prefix + "2" + part;
    // Some operations mix argument 1's alpha into the colour, so it is taken from the whole
    // argument whatever the part. ModulateAlphaAddColor on the colour gives color1.rgb + color1.a
    // * color2.rgb.
    const std::string alpha1 = prefix + "1.a";
    switch (op) {
    case StageOp::SelectArg1:
        return a1;
    case StageOp::SelectArg2:
        return a2;
    case StageOp::Modulate:
        return a1 + " * " + a2;
    case StageOp::Modulate2x:
        return a1 + " * " + a2 + " * 2.0";
    case StageOp::Modulate4x:
        return a1 + " * " + a2 + " * 4.0";
    case StageOp::Add:
        return a1 + " + " + a2;
    case StageOp::AddSigned:
        return a1 + " + " + a2 + " - 0.5";
    // The result may leave 0 to 1, and StageCode clamps it once at the end. Arguments 0.75 and 0.5
    // give 0.75 for AddSigned, but 1.5 here, which is stored as 1.
    case StageOp::AddSigned2x:
        return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case StageOp::Subtract:
        return a1 + " - " + a2;
    // The sum less the product: 0.5 and 0.5 give 0.5 + 0.5 * 0.5 = 0.75, so two arguments within 0
    // to 1 never add up to more than 1.
    case StageOp::AddSmooth:
        return a1 + " + " + a2 + " * (1.0 - " + a1 + ")";
    case StageOp::BlendDiffuseAlpha:
        return "Blend(" + a1 + ", " + a2 + ", diffuse.a)";
    case StageOp::BlendTextureAlpha:
        return "Blend(" + a1 + ", " + a2 + ", texel.a)";
    case StageOp::BlendFactorAlpha:
        return "Blend(" + a1 + ", " + a2 + ", uTextureFactor.a)";
    case StageOp::BlendCurrentAlpha:
        return "Blend(" + a1 + ", " + a2 + ", current.a)";
    case StageOp::BlendTextureAlphaPm:
        return a1 + " + " + a2 + " * (1.0 - texel.a)";
    case StageOp::ModulateAlphaAddColor:
        return a1 + " + " + alpha1 + " * " + a2;
    case StageOp::ModulateColorAddAlpha:
        return a1 + " * " + a2 + " + " + alpha1;
    case StageOp::ModulateInvAlphaAddColor:
        return a1 + " + (1.0 - " + alpha1 + ") * " + a2;
    case StageOp::ModulateInvColorAddAlpha:
        return "(1.0 - " + a1 + ") * " + a2 + " + " + alpha1;
    // The dot product reads the rgb of both arguments even for the alpha part. That scalar form
    // serves a stage whose alpha operation alone is DotProduct3; as a colour operation the value
    // has to be widened to a vec3.
    case StageOp::DotProduct3: // the one value in every channel
        return part == ".a" ? "Dot3(" + prefix + "1.rgb, " + prefix + "2.rgb)"
                            : "vec3(Dot3(" + prefix + "1.rgb, " + prefix + "2.rgb))";
    case StageOp::MultiplyAdd:
        return a0 + " + " + a1 + " * " + a2;
    case StageOp::Lerp:
        return a0 + " * " + a1 + " + (1.0 - " + a0 + ") * " + a2;
    // Passes the current register on. This is how a stage with a colour operation but a disabled
    // alpha operation keeps the alpha it was given, also when its result goes to the temporary
    // register.
    default: // Disable; Premodulate and the bump-mapping operations are refused by the device core
        return prefix == "color" ? "current.rgb" : "current.a";
    }
}

// The colour arguments (color0..2) and the alpha arguments (alpha0..2) the operations read.
std::string ArgDeclarations(const StageKey& stage) {
    std::string code;
    const unsigned colorArgs = UsedArgs(stage.ColorOp);
    const unsigned alphaArgs = stage.ColorOp == StageOp::DotProduct3 ? 0 : UsedArgs(stage.AlphaOp);
    for (unsigned index = 0; index < 3; ++index) {
        if (colorArgs & (1u << index)) {
            code += "        vec4 color" + Number(index) + " = " + ArgValue(stage.ColorArgs[index], stage) +
                    ";\n";
        }
        if (alphaArgs & (1u << index)) {
            code += "        vec4 alpha" + Number(index) + " = " + ArgValue(stage.AlphaArgs[index], stage) +
                    ";\n";
        }
    }
    return code;
}

// The texture coordinates a stage samples at, from what the vertex program passed on: the first two of
// the counted components, divided by the last counted one when projected; and the divisor.
std::string SampleCoord(unsigned unit, const CoordKey& coord) {
    const std::string passed = "vTexCoord" + Number(unit);
    // One counted component leaves nothing to read t from, so t is fixed at 0.
    if (coord.TransformCount == 1) {
        return "vec2(" + passed + ".x, 0.0)";
    }
    return passed + ".xy";
}

// The component to divide by, handed to Sample apart from the coordinates: with three projected
// components the stage samples at x and y over z. The table is indexed by the count itself, so its
// first entry is only a filler, and the count must not exceed 4, which MakeCoordKey sees to.
std::string SampleDivisor(unsigned unit, const CoordKey& coord) {
    if (coord.Projected && coord.TransformCount >= 1) {
        static const char* const last[] = {"", ".x", ".y", ".z", ".w"};
        return "vTexCoord" + Number(unit) + last[coord.TransformCount];
    }
    return "1.0";
}

// Writes one stage as a GLSL block of its own, so that texel, color1, rgb and a can be declared
// again by the next stage. Arguments and both results are worked out before the register is
// written; the alpha operation therefore reads current as the previous stage left it, not this
// stage's new colour.
std::string StageCode(unsigned unit, const StageKey& stage, const CoordKey& coord) {
    std::string code = "    {\n";
    if (SamplesTexture(stage)) {
        const std::string number = Number(unit);
        code += "        vec4 texel = Sample(uTexture" + number + ", uTextureSize" + number + ", uLodBias" +
                number + ", " + SampleCoord(unit, coord) + ", " + SampleDivisor(unit, coord) + ");\n";
    }
    code += ArgDeclarations(stage);
    code += "        vec3 rgb = clamp(" + OpValue(stage.ColorOp, "color", ".rgb") + ", 0.0, 1.0);\n";
    if (stage.ColorOp == StageOp::DotProduct3) {
        code += "        float a = rgb.r;\n"; // the dot product goes to every channel, alpha too
    } else {
        code += "        float a = clamp(" + OpValue(stage.AlphaOp, "alpha", ".a") + ", 0.0, 1.0);\n";
    }
    code += stage.ResultTemp ? "        temp = vec4(rgb, a);\n" : "        current = vec4(rgb, a);\n";
    code += "    }\n";
    return code;
}

// A set of the vertex as the four values a texture transform multiplies: the set's values followed by a
// 1 and zeros ((u, v) becomes (u, v, 1, 0), so that a matrix translates 2D coordinates by its third row);
// a set the vertex lacks reads as (0, 0, 1, 0). Without a transform the first two are sampled at.
std::string SetInput(const CoordKey& coord) {
    const std::string attribute = "aTexCoord" + Number(coord.Set);
    switch (coord.InputSize) {
    case 0:
        return "vec4(0.0, 0.0, 1.0, 0.0)";
    // With a single value the 1 comes second, so a matrix translates 1D coordinates by its second
    // row.
    case 1:
        return "vec4(" + attribute + ".x, 1.0, 0.0, 0.0)";
    case 2:
        return "vec4(" + attribute + ".xy, 1.0, 0.0)";
    case 3:
        return "vec4(" + attribute + ".xyz, 1.0)";
    default:
        return attribute;
    }
}

// The generated coordinates have three components and a 1 in the fourth, so a matrix translates
// them by its fourth row. The names used here are the parameters of EmitTexCoords in
// VertexStageCode and must change together with them.
std::string CoordInput(const CoordKey& coord) {
    switch (coord.Source) {
    case CoordSource::CameraNormal:
        return "vec4(cameraNormal, 1.0)";
    case CoordSource::CameraPosition:
        return "vec4(cameraPos, 1.0)";
    case CoordSource::CameraReflection:
        return "vec4(Reflection(cameraNormal, toViewer), 1.0)";
    default:
        return SetInput(coord);
    }
}

// The stage states as the program key reads them.
RawStageStates RawStates(const device::TextureStageStates& stage) {
    // Filled by position: the order must follow the fields of RawStageStates. They are all DWORDs,
    // so the compiler would accept two of them exchanged.
    return {stage.ColorOp,
            stage.ColorArg0,
            stage.ColorArg1,
            stage.ColorArg2,
            stage.AlphaOp,
            stage.AlphaArg0,
            stage.AlphaArg1,
            stage.AlphaArg2,
            stage.ResultArg,
            stage.TexCoordIndex,
            stage.TextureTransformFlags};
}

} // namespace

// Makes the mask from the bound textures, bit n for stage n: textures on stages 0 and 2 give 5.
StagesKey MakeStagesKey(const device::DeviceSettings& state) {
    unsigned textured = 0;
    for (unsigned unit = 0; unit < TextureUnitCount; ++unit) {
        textured |= state.Textures[unit] != nullptr ? 1u << unit : 0u;
    }
    return MakeStagesKey(state, textured);
}

// Each stage's key comes before its coordinate key, since only a stage found to sample gets one.
// The other coordinate keys keep their defaults, with no wrapping and Source at Set, and
// HasWrapping relies on that.
StagesKey MakeStagesKey(const device::DeviceSettings& state, unsigned texturedStages) {
    StagesKey key;
    const device::VertexLayout& layout = state.Layout;
    key.StageCount = static_cast<std::uint8_t>(device::ActiveStageCount(state));
    // A lone untextured stage the recipe computes takes its alpha as its colour, as the software device's
    // recipe does: the alpha operation is not read.
    const bool recipe =
        key.StageCount == 1 && (texturedStages & 1u) == 0 && device::IsRecipeStage(state.Stages[0]);
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        RawStageStates raw = RawStates(state.Stages[unit]);
        if (recipe) {
            raw.AlphaOp = raw.ColorOp;
            raw.AlphaArg0 = raw.ColorArg0;
            raw.AlphaArg1 = raw.ColorArg1;
            raw.AlphaArg2 = raw.ColorArg2;
        }
        key.Stages[unit] = MakeStageKey(raw, (texturedStages & (1u << unit)) != 0);
        if (SamplesTexture(key.Stages[unit])) {
            // Pre-transformed vertices have no camera space: their coordinates are always read from a set.
            if (layout.Pretransformed) {
                // Clears the generation and keeps the set index, so 0x00020001 reads set 1. It has
                // to happen before MakeCoordKey, which would take the upper bits as a camera-space
                // source.
                raw.TexCoordIndex &= CoordIndexMask;
            }
            key.Coords[unit] = MakeCoordKey(raw, layout.TexCoordSize, state.Render.Wrap);
        }
    }
    // Done last because NeedsReflection looks through the finished stages and coordinates. Where
    // no stage reflects, the field stays false and the render state makes no second program.
    key.LocalViewer = NeedsReflection(key) && state.Render.LocalViewer != FALSE;
    return key;
}

// The order of the steps matters: a dot product first disables the alpha operation, then the
// arguments neither operation reads are reset, and only then is it asked whether the texture is
// read. Asked earlier, a leftover texture argument could make the stage sample for nothing.
StageKey MakeStageKey(const RawStageStates& states, bool textured) {
    StageKey key;
    key.ColorOp = MakeOp(states.ColorOp);
    key.AlphaOp = MakeOp(states.AlphaOp);
    key.ColorArgs[0] = MakeArg(states.ColorArg0);
    key.ColorArgs[1] = MakeArg(states.ColorArg1);
    key.ColorArgs[2] = MakeArg(states.ColorArg2);
    key.AlphaArgs[0] = MakeArg(states.AlphaArg0);
    key.AlphaArgs[1] = MakeArg(states.AlphaArg1);
    key.AlphaArgs[2] = MakeArg(states.AlphaArg2);
    if (key.ColorOp == StageOp::DotProduct3) {
        key.AlphaOp = StageOp::Disable; // the colour's dot product is the alpha too
    }
    ForgetUnusedArgs(key.ColorOp, key.ColorArgs);
    ForgetUnusedArgs(key.AlphaOp, key.AlphaArgs);
    key.ResultTemp = (states.ResultArg & D3DTA_SELECTMASK) == D3DTA_TEMP;
    // One flag serves both operations. A texture that is bound but read by neither leaves it
    // false, and the stage then gets no sampler, no coordinates and no vertex output.
    key.Textured =
        textured && (ReadsTexture(key.ColorOp, key.ColorArgs) || ReadsTexture(key.AlphaOp, key.AlphaArgs));
    return key;
}

// Reduces the index, wrap and transform states to what the code depends on. Three components with
// D3DTTFF_PROJECTED stay at 3 and are divided by z; without the flag they become 2, the same key
// as a count of two.
CoordKey MakeCoordKey(const RawStageStates& states, const std::uint8_t inputSizes[TextureUnitCount],
                      const DWORD wraps[TextureUnitCount]) {
    CoordKey key;
    // The index names the set whose wrapping applies also when the coordinates are generated.
    const DWORD index = states.TexCoordIndex & CoordIndexMask;
    // Guards the read of wraps; an index past the last set gets no wrapping.
    if (index < TextureUnitCount) {
        key.Wrap = static_cast<std::uint8_t>(wraps[index] & (D3DWRAPCOORD_0 | D3DWRAPCOORD_1));
    }
    const DWORD generation = states.TexCoordIndex >> CoordGenerationShift;
    assert(generation <= static_cast<DWORD>(LastCoordSource) && "MakeCoordKey: a generation out of range");
    key.Source = static_cast<CoordSource>(generation);
    // Generated coordinates leave Set and InputSize at 0, so two stages that differ only in an
    // index they do not read from have equal keys, provided the wrapping it selects is the same.
    if (key.Source == CoordSource::Set) {
        const DWORD set = states.TexCoordIndex & CoordIndexMask;
        key.Set = static_cast<std::uint8_t>(set);
        // An index with no such set has size 0, and SetInput then writes a constant instead of
        // reading an attribute.
        key.InputSize = set < TextureUnitCount ? inputSizes[set] : 0;
    }
    const DWORD count = states.TextureTransformFlags & TransformCountMask;
    // A count above 4 is treated as no transform. Projected depends on the result, so it implies a
    // count of at least 1; WrapCode needs this when it indexes by the count less one.
    key.TransformCount = static_cast<std::uint8_t>(count <= 4 ? count : 0);
    key.Projected = key.TransformCount != 0 && (states.TextureTransformFlags & D3DTTFF_PROJECTED) != 0;
    if (!key.Projected && key.TransformCount > 2) {
        key.TransformCount = 2;
    }
    return key;
}

// Decides whether there is a geometry program at all: GeometryRenames and GeometryStageCode both
// ask it, so the renamed outputs and the program that reads them appear together.
bool HasWrapping(const StagesKey& key) {
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        if (key.Coords[unit].Wrap != 0) {
            return true;
        }
    }
    return false;
}

// Needed before the sources are made for points or lines, because the geometry program generated
// for a wrapping key accepts triangles only.
void DropWrapping(StagesKey* key) {
    for (CoordKey& coord : key->Coords) {
        coord.Wrap = 0;
    }
}

bool SamplesTexture(const StageKey& stage) {
    return stage.Textured;
}

bool NeedsCameraSpace(const StagesKey& key) {
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        if (SamplesTexture(key.Stages[unit]) && key.Coords[unit].Source != CoordSource::Set) {
            return true;
        }
    }
    return false;
}

// A reflection is taken about the normal, so it counts here as well; coordinates from the
// camera-space position alone do not.
bool NeedsCameraNormal(const StagesKey& key) {
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        const CoordSource source = key.Coords[unit].Source;
        if (SamplesTexture(key.Stages[unit]) &&
            (source == CoordSource::CameraNormal || source == CoordSource::CameraReflection)) {
            return true;
        }
    }
    return false;
}

bool NeedsReflection(const StagesKey& key) {
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        if (SamplesTexture(key.Stages[unit]) && key.Coords[unit].Source == CoordSource::CameraReflection) {
            return true;
        }
    }
    return false;
}

// Collects declarations and assignments side by side and joins them at the end, so everything is
// declared before EmitTexCoords uses it. The function is written even when no stage samples, with
// an empty body, as main calls it in any case.
std::string VertexStageCode(const StagesKey& key) {
    std::string declarations;
    std::string body;
    unsigned setsRead = 0;
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        if (!SamplesTexture(key.Stages[unit])) {
            continue;
        }
        const CoordKey& coord = key.Coords[unit];
        const std::string output = "vTexCoord" + Number(unit);
        declarations += "out vec4 " + output + ";\n";
        // Sets are gathered in a mask because two stages may read the same one, and its attribute
        // may be declared only once. The size test leaves out sets the vertex lacks, and with them
        // any index too large for the mask.
        if (coord.Source == CoordSource::Set && coord.InputSize != 0) {
            setsRead |= 1u << coord.Set;
        }
        std::string value = CoordInput(coord);
        // Without a transform the input is passed on as it is and the matrix uniform is not
        // declared. Otherwise all four products are passed on, since the divisor may be any of
        // them.
        if (coord.TransformCount != 0) {
            const std::string transform = "uTextureTransform" + Number(unit);
            declarations += "uniform mat4 " + transform + ";\n";
            value = transform + " * " + value;
        }
        body += "    " + output + " = " + value + ";\n";
    }
    for (unsigned set = 0; set < TextureUnitCount; ++set) {
        if (setsRead & (1u << set)) {
            declarations += "layout(location = " + Number(TexCoordAttribute + set) + ") in vec4 aTexCoord" +
                            Number(set) + ";\n";
        }
    }
    return declarations + "\nvoid EmitTexCoords(vec3 cameraPos, vec3 cameraNormal, vec3 toViewer) {\n" +
           body + "}\n";
}

// The renames are macros, so they must stand before the vertex text they apply to: out vec4
// vTexCoord0 then declares gsTexCoord0. The geometry program writes the v names again, and the
// fragment program reads the same names with or without it.
std::string GeometryRenames(const StagesKey& key) {
    if (!HasWrapping(key)) {
        return "";
    }
    std::string text = "#define vDiffuse gsDiffuse\n#define vSpecular gsSpecular\n";
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        if (SamplesTexture(key.Stages[unit])) {
            text += "#define vTexCoord" + Number(unit) + " gsTexCoord" + Number(unit) + "\n";
        }
    }
    return text;
}

// Corners 1 and 2 of the coordinates c moved by whole turns of axis (s/q or t/q) to within half a turn of
// corner 0's; q is 1 unless the coordinates are projected.
std::string WrapCode(const std::string& c, const CoordKey& coord, int axis) {
    // Indexed by axis, 0 for s and 1 for t, and by the count less one for the divisor: three
    // projected components divide by .z.
    static const char* const components[] = {".x", ".y", ".z", ".w"};
    const auto divisor = [&](int corner) {
        return coord.Projected ? c + "[" + Number(corner) + "]" + components[coord.TransformCount - 1]
                               : std::string("1.0");
    };
    const std::string part = components[axis];
    // Corner 0 is the fixed reference and is not moved. The braces keep the name reference local,
    // so the s and t blocks can follow each other in one main.
    std::string code = "    {\n        float reference = " + c + "[0]" + part + " / " + divisor(0) + ";\n";
    for (int corner = 1; corner < 3; ++corner) {
        const std::string at = c + "[" + Number(corner) + "]" + part;
        // With the reference at 0.9, a corner at 0.1 is roundEven(-0.8) = -1 turns away and moves
        // to 1.1, so the triangle spans 0.2 across the seam instead of 0.8. Projected coordinates
        // are not divided yet, so a turn is worth q: 0.2 with q = 2 moves to 2.2, which is 1.1
        // after the division.
        code += "        " + at + " -= roundEven(" + at + " / " + divisor(corner) + " - reference) * " +
                divisor(corner) + ";\n";
    }
    return code + "    }\n";
}

// Builds a program that passes a triangle through with its position and colours unchanged and only
// the wrapped coordinates moved. SHADING is not a GLSL word, so the text placed before this code
// has to define it.
std::string GeometryStageCode(const StagesKey& key) {
    if (!HasWrapping(key)) {
        return "";
    }
    std::string declarations = "layout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
                               "SHADING in vec4 gsDiffuse[];\nSHADING in vec4 gsSpecular[];\n"
                               "SHADING out vec4 vDiffuse;\nSHADING out vec4 vSpecular;\n";
    std::string body;
    std::string emit;
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        if (!SamplesTexture(key.Stages[unit])) {
            continue;
        }
        const CoordKey& coord = key.Coords[unit];
        const std::string number = Number(unit);
        const std::string c = "coords" + number;
        declarations += "in vec4 gsTexCoord" + number + "[];\nout vec4 vTexCoord" + number + ";\n";
        // Shader inputs cannot be written, so the corners are copied to a local array that
        // WrapCode changes in place.
        body += "    vec4 " + c + "[3] = vec4[3](gsTexCoord" + number + "[0], gsTexCoord" + number +
                "[1], gsTexCoord" + number + "[2]);\n";
        // t is sampled only with two or more components, and is the divisor itself with two projected.
        const bool hasT = coord.TransformCount != 1 && !(coord.Projected && coord.TransformCount == 2);
        if (coord.Wrap & 1u) {
            body += WrapCode(c, coord, 0);
        }
        if ((coord.Wrap & 2u) && hasT) {
            body += WrapCode(c, coord, 1);
        }
        // Written for every sampling stage, wrapped or not, since the fragment program gets its
        // coordinates from here once this program is in use.
        emit += "        vTexCoord" + number + " = " + c + "[corner];\n";
    }
    // EmitVertex leaves the outputs undefined, so the loop sets all of them again for each corner.
    // The corners go out in the order they came in, which keeps the triangle's winding.
    return declarations + "\nvoid main() {\n" + body +
           "    for (int corner = 0; corner < 3; ++corner) {\n"
           "        gl_Position = gl_in[corner].gl_Position;\n"
           "        vDiffuse = gsDiffuse[corner];\n"
           "        vSpecular = gsSpecular[corner];\n" +
           emit + "        EmitVertex();\n    }\n    EndPrimitive();\n}\n";
}

// Joins the stage blocks in order into CombineStages, where each reads what the earlier ones left
// in current and temp. Current starts as the diffuse colour, so with no active stage that colour
// is returned unchanged; a result sent to temp shows only if a later stage reads it.
std::string FragmentStageCode(const StagesKey& key) {
    std::string declarations;
    std::string body;
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        const StageKey& stage = key.Stages[unit];
        // The same test as in VertexStageCode, so each input declared here has an output that
        // feeds it.
        if (SamplesTexture(stage)) {
            declarations += "in vec4 vTexCoord" + Number(unit) + ";\n";
            declarations += "uniform sampler2D uTexture" + Number(unit) + ";\n";
            declarations += "uniform vec2 uTextureSize" + Number(unit) + ";\n";
            declarations += "uniform float uLodBias" + Number(unit) + ";\n";
        }
        body += StageCode(unit, stage, key.Coords[unit]);
    }
    return declarations +
           "\nvec4 CombineStages(vec4 diffuse, vec4 specular) {\n"
           "    vec4 current = diffuse;\n"
           "    vec4 temp = vec4(0.0);\n" +
           body + "    return current;\n}\n";
}

} // namespace felvaro::gl
