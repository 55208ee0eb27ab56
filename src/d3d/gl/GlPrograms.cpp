/*
 * Builds, caches and feeds the GLSL programs of the fixed-function pipeline. MakeProgramKey
 * reduces a draw's state to the choices that change shader text; ProgramCache::Find packs that
 * key, looks it up and on a miss writes the sources, links them and finds the uniforms. In the
 * sources the key becomes #defines, followed by the shader text and the code generated for the
 * stages. Values that can change without new text go through SetUniforms, group by group, while
 * MarkStale records on the cached programs which groups have changed. Building, feeding and
 * releasing programs need a current OpenGL context.
 */
#include "d3d/gl/GlPrograms.h"

#include "FixedFunction.frag.h"
#include "FixedFunction.vert.h"

#include <bit>
#include <cassert>
#include <cfloat>
#include <cstdio>
#include <limits>
#include <string_view>
#include <type_traits>

namespace felvaro::gl {

namespace {

// Lays the fields of a key side by side in a few integers, each in as many bits as its values need (a
// field never straddles two integers).
class KeyPacker {
public:
    void Add(bool on) { Add(on ? 1u : 0u, 1); }
    // The width comes from last, which must be the enumeration's greatest value: a last of 4 gives
    // three bits, enough for 0 to 7. An enumerator added beyond it may no longer fit.
    template <typename Enum> void Add(Enum value, Enum last) requires std::is_enum_v<Enum> {
        Add(static_cast<unsigned>(value), std::bit_width(static_cast<unsigned>(last)));
    }
    // VertexSpecular stands for the greatest source here; a greater one would have to take its
    // place.
    void Add(device::MaterialSource source) { Add(source, device::MaterialSource::VertexSpecular); }
    void Add(const StageArg& arg) {
        Add(arg.Source, LastArgSource);
        Add(arg.Complement);
        Add(arg.AlphaReplicate);
    }
    void Add(device::PixelFog fog) { Add(fog, device::PixelFog::Eye); }
    // A D3DCMP_* function or 0, a D3DFOG_* mode.
    void AddCompareFunc(DWORD func) { Add(func, std::bit_width(static_cast<unsigned>(D3DCMP_ALWAYS))); }
    // D3DFOG_LINEAR is 3, the greatest mode, so a mode takes two bits; D3DCMP_ALWAYS is 8, so a
    // comparison takes four.
    void AddFogMode(DWORD mode) { Add(mode, std::bit_width(static_cast<unsigned>(D3DFOG_LINEAR))); }
    // Places the value at the lowest free bit of the current word. A field that would cross the
    // end starts the next word instead: with 62 bits used, a three-bit field goes to bit 0 of the
    // next word and the two bits left over stay zero.
    void Add(unsigned value, int width) {
        // A value wider than its field would be ORed into the bits of the fields after it, and
        // different keys could then pack alike.
        assert(value >> width == 0 && "PackProgramKey: a field's value does not fit its width");
        // A field that ends exactly at bit 64 still fits, as 61 + 3 does. The next one then moves
        // on, so the shift below stays under 64 for any field of at least one bit.
        if (m_used + width > WordBits) {
            ++m_word;
            m_used = 0;
        }
        assert(m_word < m_packed.size() && "PackProgramKey: the fields do not fit the packed key");
        m_packed[m_word] |= static_cast<std::uint64_t>(value) << m_used;
        m_used += width;
    }
    const PackedProgramKey& Packed() const { return m_packed; }

private:
    static constexpr int WordBits = std::numeric_limits<std::uint64_t>::digits;
    // Must start as zeros: Add only ORs bits in, and the unused ones have to be equal in equal
    // keys.
    PackedProgramKey m_packed{};
    size_t m_word = 0;
    int m_used = 0;
};

// Packs every unit, including those from StageCount on, so two keys that differ only in an unused
// stage count as different programs. Whoever fills a StagesKey should leave unused stages at fixed
// values to avoid duplicates.
void AddStages(const StagesKey& stages, KeyPacker* packer) {
    // The count can equal TextureUnitCount, while the coordinate set below is an index that stops
    // one short of it. With eight units, the count needs four bits and the index three.
    packer->Add(stages.StageCount, std::bit_width(TextureUnitCount));
    for (unsigned unit = 0; unit < TextureUnitCount; ++unit) {
        const StageKey& stage = stages.Stages[unit];
        packer->Add(stage.ColorOp, LastStageOp);
        packer->Add(stage.AlphaOp, LastStageOp);
        for (int index = 0; index < 3; ++index) {
            packer->Add(stage.ColorArgs[index]);
            packer->Add(stage.AlphaArgs[index]);
        }
        packer->Add(stage.ResultTemp);
        packer->Add(stage.Textured);
        const CoordKey& coord = stages.Coords[unit];
        packer->Add(coord.Source, LastCoordSource);
        packer->Add(coord.Set, std::bit_width(TextureUnitCount - 1));
        // The plain numbers are widths in bits: InputSize and TransformCount can go up to 7, and
        // Wrap up to 3.
        packer->Add(coord.InputSize, 3);
        packer->Add(coord.TransformCount, 3);
        packer->Add(coord.Projected);
        packer->Add(coord.Wrap, 2);
    }
}

// The other overloads end here, each giving one whole line such as "#define MAX_LIGHTS 8". A
// string literal picks this overload over the bool one, because array to pointer is a better match
// than pointer to bool.
std::string Define(const char* name, const char* value) {
    return std::string("#define ") + name + " " + value + "\n";
}

std::string Define(const char* name, unsigned value) {
    return Define(name, std::to_string(value).c_str());
}

// Written as 1 or 0 because #if in GLSL evaluates integers and does not know true and false.
std::string Define(const char* name, bool on) {
    return Define(name, on ? 1u : 0u);
}

// An enumeration's value as its number, the one both the C++ and the shader compare with.
template <typename Enum> std::string Define(const char* name, Enum value) requires std::is_enum_v<Enum> {
    return Define(name, static_cast<unsigned>(value));
}

// A float as a GLSL literal that reads back as the same float (ten significant digits; nine suffice).
std::string DefineFloat(const char* name, float value) {
    // The exponent form makes even a whole number a floating-point literal: 1 becomes
    // 1.000000000e+00. The longest results, such as -3.402823466e+38, take 16 characters and fit
    // the buffer with room to spare.
    char literal[32];
    std::snprintf(literal, sizeof literal, "%.9e", static_cast<double>(value));
    return Define(name, literal);
}

// The numbers the shaders share with the C++, written from the C++ constants.
std::string SharedConstants() {
    std::string text;
    text += Define("MAX_LIGHTS", device::MaxActiveLights);
    text += Define("LIGHT_POINT", D3DLIGHT_POINT);
    text += Define("LIGHT_SPOT", D3DLIGHT_SPOT);
    text += Define("LIGHT_DIRECTIONAL", D3DLIGHT_DIRECTIONAL);
    text += Define("SOURCE_MATERIAL", device::MaterialSource::Material);
    text += Define("SOURCE_VERTEX_DIFFUSE", device::MaterialSource::VertexDiffuse);
    text += Define("SOURCE_VERTEX_SPECULAR", device::MaterialSource::VertexSpecular);
    text += Define("POSITION_ATTRIBUTE", PositionAttribute);
    text += Define("NORMAL_ATTRIBUTE", NormalAttribute);
    text += Define("DIFFUSE_ATTRIBUTE", DiffuseAttribute);
    text += Define("SPECULAR_ATTRIBUTE", SpecularAttribute);
    text += DefineFloat("FLOAT_MAX", FLT_MAX); // where the software device's attenuation and power saturate
    text += Define("FOG_NONE", D3DFOG_NONE);
    text += Define("FOG_EXP", D3DFOG_EXP);
    text += Define("FOG_EXP2", D3DFOG_EXP2);
    text += Define("FOG_LINEAR", D3DFOG_LINEAR);
    text += Define("PIXEL_FOG_NONE", device::PixelFog::None);
    text += Define("PIXEL_FOG_INTERPOLATED", device::PixelFog::Interpolated);
    text += Define("PIXEL_FOG_DEPTH", device::PixelFog::Depth);
    text += Define("PIXEL_FOG_EYE", device::PixelFog::Eye);
    text += Define("CMP_NEVER", D3DCMP_NEVER);
    text += Define("CMP_LESS", D3DCMP_LESS);
    text += Define("CMP_EQUAL", D3DCMP_EQUAL);
    text += Define("CMP_LESSEQUAL", D3DCMP_LESSEQUAL);
    text += Define("CMP_GREATER", D3DCMP_GREATER);
    text += Define("CMP_NOTEQUAL", D3DCMP_NOTEQUAL);
    text += Define("CMP_GREATEREQUAL", D3DCMP_GREATEREQUAL);
    return text;
}

// The fog factor of a D3DFOG_* mode at a distance, as FogFactor in PixelOperations.cpp computes it; both
// shaders may use it, with the fog distances in one uniform.
constexpr const char* FogFactorFunction = R"(uniform vec3 uFog;
float FogFactor(int mode, float distance) {
    float start = uFog.x;
    float end = uFog.y;
    if (mode == FOG_LINEAR) {
        if (end == start) {
            return distance < end ? 1.0 : 0.0;
        }
        return clamp((end - distance) / (end - start), 0.0, 1.0);
    }
    float scaled = uFog.z * distance;
    if (mode == FOG_EXP) {
        return clamp(exp(-scaled), 0.0, 1.0);
    }
    if (mode == FOG_EXP2) {
        return clamp(exp(-scaled * scaled), 0.0, 1.0);
    }
    return 1.0;
}
)";

// What comes before a shader's text: the version line, the shared numbers and the fields of the key.
// The #line after it numbers the driver's messages by the lines of the shader file.
std::string Preamble(const ProgramKey& key) {
    // GLSL allows nothing but comments and white space before #version, so it has to lead. Every
    // shader of a program gets its opening from here, which keeps the defines the same across the
    // stages.
    std::string text = "#version 330 core\n" + SharedConstants();
    text += Define("LIGHTING", key.Lighting);
    text += Define("HAS_NORMAL", key.HasNormal);
    text += Define("PRETRANSFORMED", key.Pretransformed);
    text += Define("HAS_DIFFUSE", key.HasDiffuse);
    text += Define("HAS_SPECULAR", key.HasSpecular);
    text += Define("NORMALIZE_NORMALS", key.NormalizeNormals);
    text += Define("SPECULAR_LIGHTING", key.SpecularLighting);
    text += Define("LOCAL_VIEWER", key.LocalViewer);
    text += Define("ADD_SPECULAR", key.AddSpecular);
    text += Define("DIFFUSE_SOURCE", key.DiffuseSource);
    text += Define("AMBIENT_SOURCE", key.AmbientSource);
    text += Define("SPECULAR_SOURCE", key.SpecularSource);
    text += Define("EMISSIVE_SOURCE", key.EmissiveSource);
    // Both are worked out from the stages, so the key needs no fields for them. CAMERA_SPACE
    // covers the stages' needs alone; lighting and vertex fog have their own defines, and
    // Program::CameraSpace joins all three for the uploads.
    text += Define("CAMERA_SPACE", NeedsCameraSpace(key.Stages));
    text += Define("CAMERA_NORMAL", NeedsCameraNormal(key.Stages));
    // Expands to a GLSL interpolation qualifier, so flat or smooth shading is part of the
    // program's text and therefore of its key.
    text += Define("SHADING", key.Flat ? "flat" : "smooth");
    // The cast picks the unsigned overload: where DWORD is an unsigned long, the unsigned and bool
    // overloads would match equally well and the call would be ambiguous.
    text += Define("ALPHA_FUNC", static_cast<unsigned>(key.AlphaFunc));
    text += Define("PIXEL_FOG", key.Fog);
    text += Define("VERTEX_FOG_MODE", static_cast<unsigned>(key.VertexFogMode));
    text += Define("TABLE_FOG_MODE", static_cast<unsigned>(key.TableFogMode));
    text += Define("RANGE_FOG", key.RangeFog);
    text += Define("BLEND", key.Blend);
    // Has to follow the shared constants, whose FOG_* names the function uses.
    text += FogFactorFunction;
    text += "#line 1\n";
    return text;
}

// The preamble, the shader's text, then the code generated for the stages, which defines the functions
// the text declares and calls.
std::string ShaderSource(const ProgramKey& key, std::string_view body, const std::string& stageCode) {
    std::string source = Preamble(key);
    source += body;
    source += stageCode;
    return source;
}

// Returns a shader that the caller must delete, or 0 after printing the start of the driver's log
// and deleting the failed object. The null length makes OpenGL read the source up to its
// terminating zero.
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

// Returns a program that the caller owns, or 0 if a shader does not compile or the link fails. The
// geometry shader is optional: an empty source means none is wanted, but a source that fails to
// compile refuses the whole program.
GLuint LinkProgram(const ProgramKey& key) {
    const GLuint vertexShader = CompileShader(GL_VERTEX_SHADER, VertexShaderSource(key));
    const GLuint fragmentShader = CompileShader(GL_FRAGMENT_SHADER, FragmentShaderSource(key));
    const std::string geometrySource = GeometryShaderSource(key);
    const GLuint geometryShader =
        geometrySource.empty() ? 0 : CompileShader(GL_GEOMETRY_SHADER, geometrySource);
    GLuint program = 0;
    if (vertexShader != 0 && fragmentShader != 0 && (geometrySource.empty() || geometryShader != 0)) {
        program = glCreateProgram();
        glAttachShader(program, vertexShader);
        glAttachShader(program, fragmentShader);
        if (geometryShader != 0) {
            glAttachShader(program, geometryShader);
        }
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Runs on success and failure alike. glDeleteShader ignores 0, and a shader attached to a
    // program is only marked, to be freed when the program goes.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    glDeleteShader(geometryShader);
    return program;
}

// Forms a name such as uLights[2].position, since OpenGL finds the members of an array of
// structures one at a time.
GLint LightUniform(GLuint program, int index, const char* field) {
    char name[64];
    std::snprintf(name, sizeof name, "uLights[%d].%s", index, field);
    return glGetUniformLocation(program, name);
}

// Expects a linked program. A uniform that this variant does not use gets location -1, which the
// glUniform calls ignore, so most setters need not ask what the shaders contain.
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
    program->AlphaRef = glGetUniformLocation(name, "uAlphaRef");
    program->FogColor = glGetUniformLocation(name, "uFogColor");
    program->Fog = glGetUniformLocation(name, "uFog");
    program->TextureFactor = glGetUniformLocation(name, "uTextureFactor");
    // Each stage samples on the texture unit of its number, for good; set once with the program in use.
    GLint programInUse = 0;
    // glUniform1i writes to the program in use, so this one has to be bound for the samplers. The
    // earlier program is put back afterwards, so that a cache miss does not change what the caller
    // had bound.
    glGetIntegerv(GL_CURRENT_PROGRAM, &programInUse);
    glUseProgram(name);
    for (unsigned unit = 0; unit < TextureUnitCount; ++unit) {
        const std::string number = std::to_string(unit);
        program->TextureTransforms[unit] = glGetUniformLocation(name, ("uTextureTransform" + number).c_str());
        program->TextureSizes[unit] = glGetUniformLocation(name, ("uTextureSize" + number).c_str());
        program->LodBiases[unit] = glGetUniformLocation(name, ("uLodBias" + number).c_str());
        const GLint sampler = glGetUniformLocation(name, ("uTexture" + number).c_str());
        if (sampler >= 0) {
            glUniform1i(sampler, static_cast<GLint>(unit));
        }
    }
    glUseProgram(static_cast<GLuint>(programInUse));
    // Asking for locations takes the program by name, so the earlier program can already be back
    // in use.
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

// Writes to the program in use. The three attenuation values share one vector in the order 0, 1,
// 2, and the cone holds CosHalfTheta in x and CosHalfPhi in y.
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

// D3DCOLOR keeps alpha in the top byte, while the uniform takes it last. 0x80FF4000 becomes red
// 1.0, green 64/255 or about 0.251, blue 0 and alpha 128/255 or about 0.502.
void SetTextureFactor(GLint location, D3DCOLOR color) {
    constexpr float scale = 1.0f / 255.0f;
    glUniform4f(location, static_cast<float>((color >> 16) & 0xFF) * scale,
                static_cast<float>((color >> 8) & 0xFF) * scale, static_cast<float>(color & 0xFF) * scale,
                static_cast<float>(color >> 24) * scale);
}

// For pre-transformed vertices: window x, y and depth z (as a row vector, with 1) to the viewport's
// x/w, y/w in [-1, 1] (y up) and z/w in [0, 1], the inverse of the viewport mapping.
D3DMATRIX WindowToClip(const D3DVIEWPORT8& viewport) {
    // Width and height must not be zero, as both halves are divisors below. In a 640 by 480
    // viewport at the origin, x = 480 gives 480/320 - 1 = 0.5 and y = 120 gives -120/240 + 1 =
    // 0.5.
    const float halfWidth = static_cast<float>(viewport.Width) * 0.5f;
    const float halfHeight = static_cast<float>(viewport.Height) * 0.5f;
    // An empty depth range would divide by zero; with a scale of 1, a vertex at MinZ still maps to
    // 0.
    const float depthScale = viewport.MaxZ != viewport.MinZ ? viewport.MaxZ - viewport.MinZ : 1.0f;
    D3DMATRIX m{};
    m._11 = 1.0f / halfWidth;
    m._22 = -1.0f / halfHeight;
    m._33 = 1.0f / depthScale;
    m._41 = -static_cast<float>(viewport.X) / halfWidth - 1.0f;
    m._42 = static_cast<float>(viewport.Y) / halfHeight + 1.0f;
    // With MinZ 0.2 and MaxZ 0.7, a depth of 0.45 becomes 0.45/0.5 - 0.2/0.5 = 0.5.
    m._43 = -viewport.MinZ / depthScale;
    m._44 = 1.0f;
    return m;
}

} // namespace

// Settings that cannot matter to the draw are left as ProgramKey starts them, so that draws
// needing the same shader text share one program.
ProgramKey MakeProgramKey(const device::VertexSnapshot& vertex, const device::RasterSnapshot& raster,
                          const StagesKey& stages) {
    const device::VertexLayout& layout = vertex.Layout;
    ProgramKey key;
    key.Lighting = vertex.Lighting;
    key.Pretransformed = layout.Pretransformed;
    key.HasNormal = layout.NormalOffset >= 0;
    key.HasDiffuse = layout.DiffuseOffset >= 0;
    key.HasSpecular = layout.SpecularOffset >= 0;
    key.Flat = raster.Flat;
    key.AddSpecular = raster.AddSpecular;
    const device::PixelOperations& pixel = raster.Pixel;
    // A test that is off becomes 0, so a leftover AlphaFunc does not lead to another program.
    key.AlphaFunc = pixel.AlphaTest ? pixel.AlphaFunc : 0;
    key.Fog = pixel.Fog;
    // The fog factor of pre-transformed vertices is the specular alpha they carry.
    if (pixel.Fog == device::PixelFog::Interpolated && !layout.Pretransformed) {
        key.VertexFogMode = pixel.Vertex.Mode;
        // Range is dropped when there is no mode, as it would split identical programs in two.
        key.RangeFog = pixel.Vertex.Mode != D3DFOG_NONE && pixel.Vertex.Range;
    } else if (pixel.Fog != device::PixelFog::None) {
        // Pre-transformed vertices with interpolated fog come here too, so their key carries
        // pixel.FogMode. At most one of the two fog modes is taken from the state.
        key.TableFogMode = pixel.FogMode;
    }
    key.Blend = pixel.Blend;
    key.Stages = stages;
    // Serves unlit draws; with lighting on, the flag from the lighting inputs replaces it below.
    key.LocalViewer = stages.LocalViewer;
    // Normalising matters only where a normal is used, by lighting or by a stage that needs it in
    // camera space.
    if (vertex.Lighting || NeedsCameraNormal(stages)) {
        key.NormalizeNormals = vertex.NormalizeNormals;
    }
    if (vertex.Lighting) {
        const device::LightingSnapshot& lighting = vertex.LightingInputs;
        key.SpecularLighting = lighting.Specular;
        key.LocalViewer = lighting.LocalViewer;
        key.DiffuseSource = lighting.DiffuseSource;
        key.AmbientSource = lighting.AmbientSource;
        key.SpecularSource = lighting.SpecularSource;
        key.EmissiveSource = lighting.EmissiveSource;
    }
    return key;
}

// Any key field that affects the shader text has to be added here. Two keys differing only in a
// field left out would pack alike, and Find would return the program of whichever came first.
PackedProgramKey PackProgramKey(const ProgramKey& key) {
    KeyPacker packer;
    packer.Add(key.DiffuseSource);
    packer.Add(key.AmbientSource);
    packer.Add(key.SpecularSource);
    packer.Add(key.EmissiveSource);
    packer.Add(key.Lighting);
    packer.Add(key.HasNormal);
    packer.Add(key.Pretransformed);
    packer.Add(key.HasDiffuse);
    packer.Add(key.HasSpecular);
    packer.Add(key.NormalizeNormals);
    packer.Add(key.SpecularLighting);
    packer.Add(key.LocalViewer);
    packer.Add(key.Flat);
    packer.Add(key.AddSpecular);
    packer.AddCompareFunc(key.AlphaFunc);
    packer.Add(key.Fog);
    packer.AddFogMode(key.VertexFogMode);
    packer.AddFogMode(key.TableFogMode);
    packer.Add(key.RangeFog);
    packer.Add(key.Blend);
    AddStages(key.Stages, &packer);
    return packer.Packed();
}

// The joined text is a temporary that lives until the return expression is done, long enough for
// the string_view ShaderSource takes of it.
std::string VertexShaderSource(const ProgramKey& key) {
    return ShaderSource(key, GeometryRenames(key.Stages) + std::string(g_FixedFunctionVertexShader),
                        VertexStageCode(key.Stages));
}

// Stays empty when the stages yield no geometry code, without even a preamble, because LinkProgram
// reads an empty source as no geometry shader.
std::string GeometryShaderSource(const ProgramKey& key) {
    const std::string code = GeometryStageCode(key.Stages);
    return code.empty() ? code : ShaderSource(key, "", code);
}

std::string FragmentShaderSource(const ProgramKey& key) {
    return ShaderSource(key, g_FixedFunctionFragmentShader, FragmentStageCode(key.Stages));
}

// The context that owns the programs must be current. Entries of refused keys hold the name 0,
// which glDeleteProgram ignores.
void ProgramCache::Release() {
    for (auto& [key, program] : m_programs) {
        glDeleteProgram(program.Name);
    }
    m_programs.clear();
}

// Returns null for a key whose program could not be built. The pointer leads into the cache, so it
// must not be kept past Release.
Program* ProgramCache::Find(const ProgramKey& key) {
    const PackedProgramKey packed = PackProgramKey(key);
    auto found = m_programs.find(packed);
    if (found != m_programs.end()) {
        return found->second.Name != 0 ? &found->second : nullptr;
    }
    Program program;
    program.Name = LinkProgram(key);
    if (program.Name != 0) {
        FindUniforms(&program);
        // Lets SetUniforms skip the world-view and normal matrices for programs where neither
        // lighting, the stages nor vertex fog need them.
        program.CameraSpace =
            key.Lighting || NeedsCameraSpace(key.Stages) || key.VertexFogMode != D3DFOG_NONE;
        program.Pretransformed = key.Pretransformed;
    }
    Program& stored = m_programs[packed] = program; // a refused key is remembered too, and not tried again
    return stored.Name != 0 ? &stored : nullptr;
}

// Uniform values belong to each program object, so a change has to be noted on all of them, not
// just the one in use. The bits are ORed in, which keeps groups marked earlier.
void ProgramCache::MarkStale(unsigned groups) {
    for (auto& [key, program] : m_programs) {
        program.StaleUniforms |= groups;
    }
}

// Keeps pointers to the state's matrices rather than copies, so the state must outlive the result,
// and later changes to its matrices show through.
StageUniformValues MakeStageUniformValues(const device::DeviceSettings& state) {
    StageUniformValues values;
    values.TextureFactor = state.Render.TextureFactor;
    for (unsigned unit = 0; unit < TextureUnitCount; ++unit) {
        values.TextureTransforms[unit] = &state.TextureTransforms[unit];
    }
    return values;
}

// The program must be the one in use, since the glUniform calls write to that one. Groups is a set
// of bits, and uniforms of groups not named keep their earlier values.
void SetUniforms(const Program& program, const device::VertexSnapshot& vertex, const D3DVIEWPORT8& viewport,
                 const StageUniformValues& stages, const device::PixelOperations& pixel, unsigned groups) {
    if ((groups & UniformTransforms) && !program.Pretransformed) {
        // D3DMATRIX stores rows meant for row vectors. Uploaded without transposing, they become
        // OpenGL's columns, so matrix times column vector in GLSL gives the Direct3D product.
        glUniformMatrix4fv(program.WorldViewProjection, 1, GL_FALSE, &vertex.WorldViewProjection._11);
    }
    if (groups & UniformPixel) {
        // The reference goes up unscaled, 128 as 128.0, so it has to be compared with an alpha on
        // the same scale.
        glUniform1f(program.AlphaRef, static_cast<float>(pixel.AlphaRef));
        glUniform3f(program.FogColor, pixel.FogColor.R, pixel.FogColor.G, pixel.FogColor.B);
        // The vertex stage's distances are the table's: both are the same render states.
        glUniform3f(program.Fog, pixel.FogStart, pixel.FogEnd, pixel.FogDensity);
    }
    if (groups & UniformViewport) {
        // Clip space is 2 units wide, so one pixel is 2/Width and this offset is half a pixel:
        // 1/640 for a width of 640.
        glUniform2f(program.PixelOffset, 1.0f / static_cast<float>(viewport.Width),
                    1.0f / static_cast<float>(viewport.Height));
        // Here the position matrix depends on the viewport alone, so it is sent with this group;
        // the transforms group above leaves it untouched for such programs.
        if (program.Pretransformed) {
            const D3DMATRIX toClip = WindowToClip(viewport);
            glUniformMatrix4fv(program.WorldViewProjection, 1, GL_FALSE, &toClip._11);
        }
    }
    if (groups & UniformStages) {
        SetTextureFactor(program.TextureFactor, stages.TextureFactor);
        for (unsigned unit = 0; unit < TextureUnitCount; ++unit) {
            if (program.TextureTransforms[unit] >= 0 && stages.TextureTransforms[unit] != nullptr) {
                // Pre-transformed vertices get the identity, so their texture coordinates pass
                // through unchanged whatever matrix the state holds.
                const D3DMATRIX* transform =
                    program.Pretransformed ? &device::IdentityMatrix : stages.TextureTransforms[unit];
                glUniformMatrix4fv(program.TextureTransforms[unit], 1, GL_FALSE, &transform->_11);
            }
        }
    }
    if (program.CameraSpace && (groups & UniformTransforms)) {
        glUniformMatrix4fv(program.WorldView, 1, GL_FALSE, &vertex.WorldView._11);
        glUniformMatrix3fv(program.NormalMatrix, 1, GL_FALSE, &vertex.NormalMatrix.M[0][0]);
    }
    // Unlit draws end here, so a uniform group they need must be set above this return.
    if (!vertex.Lighting || (groups & UniformLighting) == 0) {
        return;
    }
    const device::LightingSnapshot& lighting = vertex.LightingInputs;
    SetColor(program.GlobalAmbient, lighting.GlobalAmbient);
    SetColor(program.MaterialDiffuse, lighting.MaterialDiffuse);
    SetColor(program.MaterialAmbient, lighting.MaterialAmbient);
    SetColor(program.MaterialSpecular, lighting.MaterialSpecular);
    SetColor(program.MaterialEmissive, lighting.MaterialEmissive);
    glUniform1f(program.Power, lighting.Power);
    glUniform1i(program.LightCount, static_cast<GLint>(lighting.LightCount));
    // Entries past LightCount keep old values, so the shader has to stop at that count. It must
    // not exceed MaxActiveLights, the number of entries FindUniforms fills.
    for (UINT index = 0; index < lighting.LightCount; ++index) {
        SetLightUniforms(program.Lights[index], lighting.Lights[index]);
    }
}

} // namespace felvaro::gl
