#include "d3d/gl/GlTextureStages.h"

#include <cassert>

namespace felvaro::gl {

namespace {

constexpr DWORD ArgSelectMask = 0x0000000F;
constexpr DWORD ArgComplement = 0x00000010;
constexpr DWORD ArgAlphaReplicate = 0x00000020;
constexpr DWORD ArgTemp = 5;
constexpr DWORD CoordIndexMask = 0x0000FFFF;
constexpr DWORD CoordGenerationShift = 16;
constexpr DWORD TransformCountMask = 0xFF;
constexpr DWORD TransformProjected = 256;

StageArg MakeArg(DWORD value) {
    const DWORD source = value & ArgSelectMask;
    assert(source <= static_cast<DWORD>(LastArgSource) && "MakeArg: an argument the core let through");
    return {static_cast<ArgSource>(source), (value & ArgComplement) != 0, (value & ArgAlphaReplicate) != 0};
}

StageOp MakeOp(DWORD value) {
    assert(value >= 1 && value <= static_cast<DWORD>(LastStageOp) && "MakeOp: an operation out of range");
    return static_cast<StageOp>(value);
}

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
    case StageOp::AddSigned2x:
        return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case StageOp::Subtract:
        return a1 + " - " + a2;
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
    case StageOp::DotProduct3: // the one value in every channel
        return part == ".a" ? "Dot3(" + prefix + "1.rgb, " + prefix + "2.rgb)"
                            : "vec3(Dot3(" + prefix + "1.rgb, " + prefix + "2.rgb))";
    case StageOp::MultiplyAdd:
        return a0 + " + " + a1 + " * " + a2;
    case StageOp::Lerp:
        return a0 + " * " + a1 + " + (1.0 - " + a0 + ") * " + a2;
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
    if (coord.TransformCount == 1) {
        return "vec2(" + passed + ".x, 0.0)";
    }
    return passed + ".xy";
}

std::string SampleDivisor(unsigned unit, const CoordKey& coord) {
    if (coord.Projected && coord.TransformCount >= 2) {
        static const char* const last[] = {"", "", ".y", ".z", ".w"};
        return "vTexCoord" + Number(unit) + last[coord.TransformCount];
    }
    return "1.0";
}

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

// A set of the vertex as the four components a texture transform multiplies: the missing ones are 1 for
// the first after the set's last and 0 for the others. Without a transform only the first two are read,
// and the missing ones are 0.
std::string SetInput(const CoordKey& coord) {
    const std::string attribute = "aTexCoord" + Number(coord.Set);
    const bool transformed = coord.TransformCount != 0;
    switch (coord.InputSize) {
    case 0: // a set the vertex lacks reads as zeros
        return "vec4(0.0, 0.0, 0.0, 1.0)";
    case 1:
        return transformed ? "vec4(" + attribute + ".x, 1.0, 0.0, 0.0)"
                           : "vec4(" + attribute + ".x, 0.0, 0.0, 1.0)";
    case 2:
        return "vec4(" + attribute + ".xy, " + (transformed ? "1.0, 0.0)" : "0.0, 1.0)");
    case 3:
        return "vec4(" + attribute + ".xyz, 1.0)";
    default:
        return attribute;
    }
}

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

StagesKey MakeStagesKey(const device::DeviceSettings& state) {
    StagesKey key;
    key.StageCount = static_cast<std::uint8_t>(device::ActiveStageCount(state));
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        const RawStageStates raw = RawStates(state.Stages[unit]);
        key.Stages[unit] = MakeStageKey(raw, false);
        if (SamplesTexture(key.Stages[unit])) {
            key.Coords[unit] = MakeCoordKey(raw, state.Layout.TexCoordSize);
        }
    }
    return key;
}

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
    key.ResultTemp = (states.ResultArg & ArgSelectMask) == ArgTemp;
    key.Textured =
        textured && (ReadsTexture(key.ColorOp, key.ColorArgs) || ReadsTexture(key.AlphaOp, key.AlphaArgs));
    return key;
}

CoordKey MakeCoordKey(const RawStageStates& states, const std::uint8_t inputSizes[TextureUnitCount]) {
    CoordKey key;
    const DWORD generation = states.TexCoordIndex >> CoordGenerationShift;
    assert(generation <= static_cast<DWORD>(LastCoordSource) && "MakeCoordKey: a generation out of range");
    key.Source = static_cast<CoordSource>(generation);
    if (key.Source == CoordSource::Set) {
        const DWORD set = states.TexCoordIndex & CoordIndexMask;
        key.Set = static_cast<std::uint8_t>(set);
        key.InputSize = set < TextureUnitCount ? inputSizes[set] : 0;
    }
    const DWORD count = states.TextureTransformFlags & TransformCountMask;
    key.TransformCount = static_cast<std::uint8_t>(count <= 4 ? count : 0);
    key.Projected = key.TransformCount >= 2 && (states.TextureTransformFlags & TransformProjected) != 0;
    if (!key.Projected && key.TransformCount > 2) {
        key.TransformCount = 2;
    }
    return key;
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
        if (coord.Source == CoordSource::Set && coord.InputSize != 0) {
            setsRead |= 1u << coord.Set;
        }
        std::string value = CoordInput(coord);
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

std::string FragmentStageCode(const StagesKey& key) {
    std::string declarations;
    std::string body;
    for (unsigned unit = 0; unit < key.StageCount; ++unit) {
        const StageKey& stage = key.Stages[unit];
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
