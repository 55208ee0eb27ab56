#include "d3d/gl/GlPrograms.h"

#include "FixedFunction.frag.h"
#include "FixedFunction.vert.h"

#include <cfloat>
#include <cstdio>
#include <type_traits>

namespace felvaro::gl {

namespace {

// Bits of a program key.
enum KeyBit : ProgramKey {
    Lighting = 1u << 0,
    HasNormal = 1u << 1,
    HasDiffuse = 1u << 2,
    HasSpecular = 1u << 3,
    NormalizeNormals = 1u << 4,
    SpecularLighting = 1u << 5,
    LocalViewer = 1u << 6,
    Flat = 1u << 7,
    Modulate = 1u << 8,
    AddSpecular = 1u << 9,
};
// Two-bit fields above the flags: where each material colour comes from, and the stage's inputs.
constexpr int DiffuseSourceShift = 10;
constexpr int AmbientSourceShift = 12;
constexpr int SpecularSourceShift = 14;
constexpr int EmissiveSourceShift = 16;
constexpr int FirstInputShift = 18;
constexpr int SecondInputShift = 20;

ProgramKey Flag(bool on, KeyBit bit) {
    return on ? bit : 0u;
}

ProgramKey Field(unsigned value, int shift) {
    return static_cast<ProgramKey>(value & 3u) << shift;
}

unsigned FieldOf(ProgramKey key, int shift) {
    return (key >> shift) & 3u;
}

std::string Define(const char* name, const char* value) {
    return std::string("#define ") + name + " " + value + "\n";
}

std::string Define(const char* name, unsigned value) {
    return Define(name, std::to_string(value).c_str());
}

std::string Define(const char* name, bool on) {
    return Define(name, on ? 1u : 0u);
}

// An enumeration's value as its number, the one both the C++ and the shader compare with.
template <typename Enum> std::string Define(const char* name, Enum value) requires std::is_enum_v<Enum> {
    return Define(name, static_cast<unsigned>(value));
}

// A float as a GLSL literal that reads back as the same float (ten significant digits; nine suffice).
std::string DefineFloat(const char* name, float value) {
    char literal[32];
    std::snprintf(literal, sizeof literal, "%.9e", static_cast<double>(value));
    return Define(name, literal);
}

// The numbers the shaders share with the C++, written from the C++ constants.
std::string SharedConstants() {
    std::string text;
    text += Define("MAX_LIGHTS", MaxActiveLights);
    text += Define("LIGHT_POINT", D3DLIGHT_POINT);
    text += Define("LIGHT_SPOT", D3DLIGHT_SPOT);
    text += Define("LIGHT_DIRECTIONAL", D3DLIGHT_DIRECTIONAL);
    text += Define("SOURCE_MATERIAL", ref::MaterialSource::Material);
    text += Define("SOURCE_VERTEX_DIFFUSE", ref::MaterialSource::VertexDiffuse);
    text += Define("SOURCE_VERTEX_SPECULAR", ref::MaterialSource::VertexSpecular);
    text += Define("INPUT_DIFFUSE", ref::StageInput::Diffuse);
    text += Define("INPUT_SPECULAR", ref::StageInput::Specular);
    text += Define("INPUT_WHITE", ref::StageInput::White);
    text += Define("POSITION_ATTRIBUTE", PositionAttribute);
    text += Define("NORMAL_ATTRIBUTE", NormalAttribute);
    text += Define("DIFFUSE_ATTRIBUTE", DiffuseAttribute);
    text += Define("SPECULAR_ATTRIBUTE", SpecularAttribute);
    text += DefineFloat("FLOAT_MAX", FLT_MAX); // where the software device's attenuation and power saturate
    return text;
}

// What comes before a shader's text: the version line, the shared numbers and the fields of the key.
// The #line after it numbers the driver's messages by the lines of the shader file.
std::string Header(ProgramKey key) {
    std::string header = "#version 330 core\n" + SharedConstants();
    header += Define("LIGHTING", (key & Lighting) != 0);
    header += Define("HAS_NORMAL", (key & HasNormal) != 0);
    header += Define("HAS_DIFFUSE", (key & HasDiffuse) != 0);
    header += Define("HAS_SPECULAR", (key & HasSpecular) != 0);
    header += Define("NORMALIZE_NORMALS", (key & NormalizeNormals) != 0);
    header += Define("SPECULAR_LIGHTING", (key & SpecularLighting) != 0);
    header += Define("LOCAL_VIEWER", (key & LocalViewer) != 0);
    header += Define("MODULATE", (key & Modulate) != 0);
    header += Define("ADD_SPECULAR", (key & AddSpecular) != 0);
    header += Define("DIFFUSE_SOURCE", FieldOf(key, DiffuseSourceShift));
    header += Define("AMBIENT_SOURCE", FieldOf(key, AmbientSourceShift));
    header += Define("SPECULAR_SOURCE", FieldOf(key, SpecularSourceShift));
    header += Define("EMISSIVE_SOURCE", FieldOf(key, EmissiveSourceShift));
    header += Define("FIRST_INPUT", FieldOf(key, FirstInputShift));
    header += Define("SECOND_INPUT", FieldOf(key, SecondInputShift));
    header += (key & Flat) ? "#define SHADING flat\n" : "#define SHADING smooth\n";
    header += "#line 1\n";
    return header;
}

unsigned SourceCode(ref::MaterialSource source) {
    return static_cast<unsigned>(source);
}

unsigned InputCode(ref::StageInput input) {
    return static_cast<unsigned>(input);
}

GLuint CompileShader(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "OpenGL device: a shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(ProgramKey key) {
    const GLuint vertexShader = CompileShader(GL_VERTEX_SHADER, VertexShaderSource(key));
    const GLuint fragmentShader = CompileShader(GL_FRAGMENT_SHADER, FragmentShaderSource(key));
    GLuint program = 0;
    if (vertexShader != 0 && fragmentShader != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertexShader);
        glAttachShader(program, fragmentShader);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    return program;
}

GLint LightUniform(GLuint program, int index, const char* field) {
    char name[64];
    std::snprintf(name, sizeof name, "uLights[%d].%s", index, field);
    return glGetUniformLocation(program, name);
}

void FindUniforms(Program* program) {
    const GLuint name = program->Name;
    program->WorldViewProjection = glGetUniformLocation(name, "uWorldViewProjection");
    program->WorldView = glGetUniformLocation(name, "uWorldView");
    program->NormalMatrix = glGetUniformLocation(name, "uNormalMatrix");
    program->PixelOffset = glGetUniformLocation(name, "uPixelOffset");
    program->GlobalAmbient = glGetUniformLocation(name, "uGlobalAmbient");
    program->MaterialDiffuse = glGetUniformLocation(name, "uMaterialDiffuse");
    program->MaterialAmbient = glGetUniformLocation(name, "uMaterialAmbient");
    program->MaterialSpecular = glGetUniformLocation(name, "uMaterialSpecular");
    program->MaterialEmissive = glGetUniformLocation(name, "uMaterialEmissive");
    program->Power = glGetUniformLocation(name, "uPower");
    program->LightCount = glGetUniformLocation(name, "uLightCount");
    for (int index = 0; index < static_cast<int>(MaxActiveLights); ++index) {
        LightUniforms& light = program->Lights[index];
        light.Type = LightUniform(name, index, "type");
        light.Position = LightUniform(name, index, "position");
        light.Direction = LightUniform(name, index, "direction");
        light.Diffuse = LightUniform(name, index, "diffuse");
        light.Specular = LightUniform(name, index, "specular");
        light.Ambient = LightUniform(name, index, "ambient");
        light.Range = LightUniform(name, index, "range");
        light.Falloff = LightUniform(name, index, "falloff");
        light.Attenuation = LightUniform(name, index, "attenuation");
        light.Cone = LightUniform(name, index, "cone");
    }
}

void SetColor(GLint location, const ref::Color4& color) {
    glUniform4f(location, color.R, color.G, color.B, color.A);
}

void SetVector(GLint location, const ref::Float3& vector) {
    glUniform3f(location, vector.X, vector.Y, vector.Z);
}

void SetLightUniforms(const LightUniforms& uniforms, const ref::CameraLight& light) {
    glUniform1i(uniforms.Type, static_cast<GLint>(light.Type));
    SetVector(uniforms.Position, light.Position);
    SetVector(uniforms.Direction, light.Direction);
    SetColor(uniforms.Diffuse, light.Diffuse);
    SetColor(uniforms.Specular, light.Specular);
    SetColor(uniforms.Ambient, light.Ambient);
    glUniform1f(uniforms.Range, light.Range);
    glUniform1f(uniforms.Falloff, light.Falloff);
    glUniform3f(uniforms.Attenuation, light.Attenuation0, light.Attenuation1, light.Attenuation2);
    glUniform2f(uniforms.Cone, light.CosHalfTheta, light.CosHalfPhi);
}

} // namespace

ProgramKey MakeProgramKey(const ref::VertexSnapshot& vertex, const ref::RasterSnapshot& raster) {
    const ref::VertexLayout& layout = vertex.Layout;
    const ref::LightingSnapshot& lighting = vertex.LightingInputs;
    ProgramKey key = Flag(vertex.Lighting, Lighting) | Flag(layout.NormalOffset >= 0, HasNormal) |
                     Flag(layout.DiffuseOffset >= 0, HasDiffuse) |
                     Flag(layout.SpecularOffset >= 0, HasSpecular) | Flag(raster.Flat, Flat) |
                     Flag(raster.Recipe.Modulate, Modulate) | Flag(raster.AddSpecular, AddSpecular) |
                     Field(InputCode(raster.Recipe.First), FirstInputShift) |
                     Field(InputCode(raster.Recipe.Second), SecondInputShift);
    if (vertex.Lighting) {
        key |= Flag(vertex.NormalizeNormals, NormalizeNormals) | Flag(lighting.Specular, SpecularLighting) |
               Flag(lighting.LocalViewer, LocalViewer) |
               Field(SourceCode(lighting.DiffuseSource), DiffuseSourceShift) |
               Field(SourceCode(lighting.AmbientSource), AmbientSourceShift) |
               Field(SourceCode(lighting.SpecularSource), SpecularSourceShift) |
               Field(SourceCode(lighting.EmissiveSource), EmissiveSourceShift);
    }
    return key;
}

std::string VertexShaderSource(ProgramKey key) {
    return Header(key) + std::string(g_FixedFunctionVertexShader);
}

std::string FragmentShaderSource(ProgramKey key) {
    return Header(key) + std::string(g_FixedFunctionFragmentShader);
}

void ProgramCache::Release() {
    for (auto& [key, program] : m_programs) {
        glDeleteProgram(program.Name);
    }
    m_programs.clear();
}

const Program* ProgramCache::Find(ProgramKey key) {
    auto found = m_programs.find(key);
    if (found != m_programs.end()) {
        return found->second.Name != 0 ? &found->second : nullptr;
    }
    Program program;
    program.Name = LinkProgram(key);
    if (program.Name != 0) {
        FindUniforms(&program);
    }
    Program& stored = m_programs[key] = program; // a refused key is remembered too, and not tried again
    return stored.Name != 0 ? &stored : nullptr;
}

void SetUniforms(const Program& program, const ref::VertexSnapshot& vertex, const D3DVIEWPORT8& viewport) {
    glUniformMatrix4fv(program.WorldViewProjection, 1, GL_FALSE, &vertex.WorldViewProjection._11);
    glUniform2f(program.PixelOffset, 1.0f / static_cast<float>(viewport.Width),
                1.0f / static_cast<float>(viewport.Height));
    if (!vertex.Lighting) {
        return;
    }
    const ref::LightingSnapshot& lighting = vertex.LightingInputs;
    glUniformMatrix4fv(program.WorldView, 1, GL_FALSE, &vertex.WorldView._11);
    glUniformMatrix3fv(program.NormalMatrix, 1, GL_FALSE, &vertex.NormalMatrix.M[0][0]);
    SetColor(program.GlobalAmbient, lighting.GlobalAmbient);
    SetColor(program.MaterialDiffuse, lighting.MaterialDiffuse);
    SetColor(program.MaterialAmbient, lighting.MaterialAmbient);
    SetColor(program.MaterialSpecular, lighting.MaterialSpecular);
    SetColor(program.MaterialEmissive, lighting.MaterialEmissive);
    glUniform1f(program.Power, lighting.Power);
    glUniform1i(program.LightCount, static_cast<GLint>(lighting.LightCount));
    for (UINT index = 0; index < lighting.LightCount; ++index) {
        SetLightUniforms(program.Lights[index], lighting.Lights[index]);
    }
}

} // namespace felvaro::gl
