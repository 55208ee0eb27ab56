#include "d3d/gl/GlPrograms.h"

#include <cstdio>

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

std::string Define(const char* name, unsigned value) {
    char line[64];
    std::snprintf(line, sizeof line, "#define %s %u\n", name, value);
    return line;
}

std::string Header(ProgramKey key) {
    std::string header = "#version 330 core\n";
    header += Define("LIGHTING", (key & Lighting) ? 1 : 0);
    header += Define("HAS_NORMAL", (key & HasNormal) ? 1 : 0);
    header += Define("HAS_DIFFUSE", (key & HasDiffuse) ? 1 : 0);
    header += Define("HAS_SPECULAR", (key & HasSpecular) ? 1 : 0);
    header += Define("NORMALIZE_NORMALS", (key & NormalizeNormals) ? 1 : 0);
    header += Define("SPECULAR_LIGHTING", (key & SpecularLighting) ? 1 : 0);
    header += Define("LOCAL_VIEWER", (key & LocalViewer) ? 1 : 0);
    header += Define("MODULATE", (key & Modulate) ? 1 : 0);
    header += Define("ADD_SPECULAR", (key & AddSpecular) ? 1 : 0);
    header += Define("DIFFUSE_SOURCE", FieldOf(key, DiffuseSourceShift));
    header += Define("AMBIENT_SOURCE", FieldOf(key, AmbientSourceShift));
    header += Define("SPECULAR_SOURCE", FieldOf(key, SpecularSourceShift));
    header += Define("EMISSIVE_SOURCE", FieldOf(key, EmissiveSourceShift));
    header += Define("FIRST_INPUT", FieldOf(key, FirstInputShift));
    header += Define("SECOND_INPUT", FieldOf(key, SecondInputShift));
    header += (key & Flat) ? "#define SHADING flat\n" : "#define SHADING smooth\n";
    return header;
}

// The vertex stage. Every formula is the software device's (Lighting.cpp, VertexProcessing.cpp), step by
// step, so both devices light a vertex alike. The clip-space position is then carried into OpenGL's
// conventions: window y grows downwards in the framebuffer object (row 0 is the top row), pixel centres
// lie on whole coordinates (half a pixel off OpenGL's), and depth z/w runs over [0, 1] instead of [-1, 1].
constexpr const char* VertexShaderBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;

uniform mat4 uWorldViewProjection;
uniform mat4 uWorldView;
uniform mat3 uNormalMatrix;
uniform vec2 uPixelOffset;
uniform vec4 uGlobalAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmissive;
uniform float uPower;
uniform int uLightCount;

struct Light {
    int type;
    vec3 position;
    vec3 direction;
    vec4 diffuse;
    vec4 specular;
    vec4 ambient;
    float range;
    float falloff;
    vec3 attenuation;
    vec2 cone;
};
uniform Light uLights[8];

SHADING out vec4 vDiffuse;
SHADING out vec4 vSpecular;

const float FloatMax = 3.402823466e+38;
const int PointLight = 1;
const int SpotLight = 2;
const int DirectionalLight = 3;

vec3 SafeNormalize(vec3 v) {
    float size = length(v);
    if (!(size > 0.0) || isinf(size) || isnan(size)) {
        return vec3(0.0);
    }
    return v * (1.0 / size);
}

vec4 Pick(int source, vec4 material, vec4 vertexDiffuse, vec4 vertexSpecular) {
    return source == 1 ? vertexDiffuse : (source == 2 ? vertexSpecular : material);
}

// 1 / (a0 + a1*d + a2*d^2); no attenuation when all three factors are 0.
float Attenuation(Light light, float distance) {
    if (light.attenuation == vec3(0.0)) {
        return 1.0;
    }
    float denominator = light.attenuation.x + light.attenuation.y * distance +
                        light.attenuation.z * distance * distance;
    return denominator > 1.0 / FloatMax ? 1.0 / denominator : FloatMax;
}

float SpotFactor(Light light, vec3 toLight) {
    float rho = -dot(toLight, light.direction);
    if (rho > light.cone.x) {
        return 1.0;
    }
    if (rho <= light.cone.y) {
        return 0.0;
    }
    float ratio = (rho - light.cone.y) / (light.cone.x - light.cone.y);
    return light.falloff == 1.0 ? ratio : pow(ratio, light.falloff);
}

// x^y as the C library computes it where GLSL leaves it undefined (x = 0).
float Power(float x, float y) {
    if (y == 0.0) {
        return 1.0;
    }
    return x == 0.0 ? (y > 0.0 ? 0.0 : FloatMax) : pow(x, y);
}

void main() {
    vec4 objectPos = vec4(aPosition, 1.0);
    vec4 clipPos = uWorldViewProjection * objectPos;
    gl_Position = vec4(clipPos.x + clipPos.w * uPixelOffset.x, -clipPos.y + clipPos.w * uPixelOffset.y,
                       2.0 * clipPos.z - clipPos.w, clipPos.w);
#if HAS_DIFFUSE
    vec4 vertexDiffuse = aDiffuse;
#else
    vec4 vertexDiffuse = vec4(1.0);
#endif
#if HAS_SPECULAR
    vec4 vertexSpecular = aSpecular;
#else
    vec4 vertexSpecular = vec4(0.0);
#endif
#if !LIGHTING
    vDiffuse = vertexDiffuse;
    vSpecular = vertexSpecular;
#else
#if HAS_NORMAL
    vec3 normal = uNormalMatrix * aNormal;
#if NORMALIZE_NORMALS
    normal = SafeNormalize(normal);
#endif
#else
    vec3 normal = vec3(0.0);
#endif
    vec3 cameraPos = (uWorldView * objectPos).xyz;
    vec4 diffuseMaterial = Pick(DIFFUSE_SOURCE, uMaterialDiffuse, vertexDiffuse, vertexSpecular);
    vec4 ambientMaterial = Pick(AMBIENT_SOURCE, uMaterialAmbient, vertexDiffuse, vertexSpecular);
    vec4 specularMaterial = Pick(SPECULAR_SOURCE, uMaterialSpecular, vertexDiffuse, vertexSpecular);
    vec4 emissive = Pick(EMISSIVE_SOURCE, uMaterialEmissive, vertexDiffuse, vertexSpecular);

    vec3 diffuse = emissive.rgb + uGlobalAmbient.rgb * ambientMaterial.rgb;
    vec3 specular = vec3(0.0);
#if LOCAL_VIEWER
    vec3 toViewer = SafeNormalize(-cameraPos);
#else
    vec3 toViewer = vec3(0.0, 0.0, -1.0);
#endif
    for (int index = 0; index < uLightCount; ++index) {
        Light light = uLights[index];
        vec3 toLight = -light.direction;
        float strength = 1.0;
        if (light.type != DirectionalLight) {
            vec3 offset = light.position - cameraPos;
            float distance = length(offset);
            if (distance > light.range) {
                continue;
            }
            toLight = SafeNormalize(offset);
            strength = Attenuation(light, distance);
            if (light.type == SpotLight) {
                strength *= SpotFactor(light, toLight);
            }
        }
        if (strength == 0.0) {
            continue;
        }
        diffuse += light.ambient.rgb * ambientMaterial.rgb * strength;
        float normalDotLight = dot(normal, toLight);
        if (normalDotLight <= 0.0) {
            continue;
        }
        diffuse += light.diffuse.rgb * diffuseMaterial.rgb * (strength * normalDotLight);
#if SPECULAR_LIGHTING
        vec3 halfway = SafeNormalize(toLight + toViewer);
        float normalDotHalfway = max(dot(normal, halfway), 0.0);
        specular += light.specular.rgb * specularMaterial.rgb * (strength * Power(normalDotHalfway, uPower));
#endif
    }
    vDiffuse = vec4(clamp(diffuse, 0.0, 1.0), clamp(diffuseMaterial.a, 0.0, 1.0));
    vSpecular = vec4(clamp(specular, 0.0, 1.0), clamp(specularMaterial.a, 0.0, 1.0));
#endif
}
)";

// The texture stage: its first input, times the second when it modulates, plus the specular colour
// when that is enabled. There is no texture: the texture input is opaque white.
constexpr const char* FragmentShaderBody = R"(
SHADING in vec4 vDiffuse;
SHADING in vec4 vSpecular;
out vec4 fragColor;

vec4 StageInput(int which) {
    return which == 0 ? vDiffuse : (which == 1 ? vSpecular : vec4(1.0));
}

void main() {
    vec4 color = StageInput(FIRST_INPUT);
#if MODULATE
    color *= StageInput(SECOND_INPUT);
#endif
#if ADD_SPECULAR
    color.rgb += vSpecular.rgb;
#endif
    fragColor = vec4(clamp(color.rgb, 0.0, 1.0), 1.0);
}
)";

unsigned SourceCode(device::MaterialSource source) {
    switch (source) {
    case device::MaterialSource::VertexDiffuse:
        return 1;
    case device::MaterialSource::VertexSpecular:
        return 2;
    default:
        return 0;
    }
}

unsigned InputCode(device::StageInput input) {
    switch (input) {
    case device::StageInput::Specular:
        return 1;
    case device::StageInput::White:
        return 2;
    default:
        return 0;
    }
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
    for (int index = 0; index < static_cast<int>(device::MaxActiveLights); ++index) {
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

void SetColor(GLint location, const device::Color4& color) {
    glUniform4f(location, color.R, color.G, color.B, color.A);
}

void SetVector(GLint location, const device::Float3& vector) {
    glUniform3f(location, vector.X, vector.Y, vector.Z);
}

void SetLightUniforms(const LightUniforms& uniforms, const device::CameraLight& light) {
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

ProgramKey MakeProgramKey(const device::VertexSnapshot& vertex, const device::RasterSnapshot& raster) {
    const device::VertexLayout& layout = vertex.Layout;
    const device::LightingSnapshot& lighting = vertex.LightingInputs;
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
    return Header(key) + VertexShaderBody;
}

std::string FragmentShaderSource(ProgramKey key) {
    return Header(key) + FragmentShaderBody;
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

void SetUniforms(const Program& program, const device::VertexSnapshot& vertex, const D3DVIEWPORT8& viewport) {
    glUniformMatrix4fv(program.WorldViewProjection, 1, GL_FALSE, &vertex.WorldViewProjection._11);
    glUniform2f(program.PixelOffset, 1.0f / static_cast<float>(viewport.Width),
                1.0f / static_cast<float>(viewport.Height));
    if (!vertex.Lighting) {
        return;
    }
    const device::LightingSnapshot& lighting = vertex.LightingInputs;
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
