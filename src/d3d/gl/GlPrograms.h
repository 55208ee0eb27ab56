// The fixed-function pipeline as OpenGL programs: a vertex shader that transforms and lights each vertex
// exactly as the software device's vertex stage does and makes its texture coordinates, a fragment shader
// that samples and combines the texture stages as its pixel stage does, and, where coordinates wrap
// (D3DRS_WRAPn), a geometry shader between the two. Each combination of the states that change the code
// is generated once.
#pragma once

#include "d3d/device/RasterSnapshot.h"
#include "d3d/device/VertexSnapshot.h"
#include "d3d/gl/GlTextureStages.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace felvaro::gl {

// Vertex attribute locations.
inline constexpr GLuint PositionAttribute = 0;
inline constexpr GLuint NormalAttribute = 1;
inline constexpr GLuint DiffuseAttribute = 2;
inline constexpr GLuint SpecularAttribute = 3;

// What decides the code of the programs (everything else is a uniform). Each field becomes one #define
// of the shaders' preamble. Made at every draw, so it stays a small record without allocation.
struct ProgramKey {
    device::MaterialSource DiffuseSource = device::MaterialSource::Material;
    device::MaterialSource AmbientSource = device::MaterialSource::Material;
    device::MaterialSource SpecularSource = device::MaterialSource::Material;
    device::MaterialSource EmissiveSource = device::MaterialSource::Material;
    bool Lighting = false;
    bool HasNormal = false;
    bool HasDiffuse = false;
    bool HasSpecular = false;
    bool NormalizeNormals = false;
    bool SpecularLighting = false;
    bool LocalViewer = false;
    bool Flat = false;
    bool AddSpecular = false;
    bool Pretransformed = false; // D3DFVF_XYZRHW: window positions, no transform, lighting or vertex fog
    // The pixel operations in the programs: the alpha test's D3DCMP_* function (0: no test), where the
    // fog factor comes from, the vertex stage's and the table's fog modes, range fog, and whether the
    // colour's alpha leaves the program (for blending; otherwise it writes 1).
    DWORD AlphaFunc = 0;
    device::PixelFog Fog = device::PixelFog::None;
    DWORD VertexFogMode = D3DFOG_NONE;
    DWORD TableFogMode = D3DFOG_NONE;
    bool RangeFog = false;
    bool Blend = false;
    StagesKey Stages; // generated into both programs (GlTextureStages)
};

// The key of a draw. Without lighting, the lighting fields keep their defaults, so unlit draws share
// their programs whatever the lighting state (but for the normals' normalisation, which camera-space
// texture coordinates read too).
ProgramKey MakeProgramKey(const device::VertexSnapshot& vertex, const device::RasterSnapshot& raster,
                          const StagesKey& stages);

// The key as a few numbers, the program cache's map key: two keys pack alike exactly when all their
// fields are equal.
using PackedProgramKey = std::array<std::uint64_t, 8>;
PackedProgramKey PackProgramKey(const ProgramKey& key);

// The sources of the shaders of a key: the version line, the preamble, then the embedded shader text and
// the code generated for the stages. The geometry shader's is empty when the key needs none.
std::string VertexShaderSource(const ProgramKey& key);
std::string GeometryShaderSource(const ProgramKey& key);
std::string FragmentShaderSource(const ProgramKey& key);

struct LightUniforms {
    GLint Type = -1;
    GLint Position = -1;
    GLint Direction = -1;
    GLint Diffuse = -1;
    GLint Specular = -1;
    GLint Ambient = -1;
    GLint Range = -1;
    GLint Falloff = -1;
    GLint Attenuation = -1; // vec3: a0, a1, a2
    GLint Cone = -1;        // vec2: cos(theta/2), cos(phi/2)
};

// The uniforms of a program by what they are made from. A program keeps its uniforms' values while other
// programs draw, so each program has its own record of the groups it has not been sent since they changed.
enum UniformGroups : unsigned {
    UniformTransforms = 1u << 0, // the combined matrices: from the world, view and projection
    UniformViewport = 1u << 1,   // the pixel offset: from the viewport's size
    UniformLighting = 1u << 2,   // the ambient level, the material and the lights in camera space
    UniformStages = 1u << 3,     // the texture factor and the texture transforms
    UniformPixel = 1u << 4,      // the alpha reference, fog colour and fog distances: from render states
    UniformsAll = (1u << 5) - 1,
};

struct Program {
    GLuint Name = 0;
    unsigned StaleUniforms = UniformsAll; // UniformGroups not set since what they are made from changed
    GLint WorldViewProjection = -1;
    GLint WorldView = -1;
    GLint NormalMatrix = -1;
    GLint PixelOffset = -1;
    GLint GlobalAmbient = -1;
    GLint MaterialDiffuse = -1;
    GLint MaterialAmbient = -1;
    GLint MaterialSpecular = -1;
    GLint MaterialEmissive = -1;
    GLint Power = -1;
    GLint LightCount = -1;
    LightUniforms Lights[device::MaxActiveLights];
    GLint AlphaRef = -1;
    GLint FogColor = -1;
    GLint Fog = -1; // vec3: start, end, density
    GLint TextureFactor = -1;
    GLint TextureTransforms[TextureUnitCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    GLint TextureSizes[TextureUnitCount] = {-1, -1, -1, -1, -1, -1, -1, -1}; // texels of the base level
    GLint LodBiases[TextureUnitCount] = {-1, -1, -1, -1, -1, -1, -1, -1};    // D3DTSS_MIPMAPLODBIAS
    bool CameraSpace = false; // the vertex program reads the world-view and normal matrices
    // The vertex program reads window positions: uWorldViewProjection maps them to the viewport's clip
    // space, and the texture transforms are identities.
    bool Pretransformed = false;
};

// What the stage uniforms are made from: D3DRS_TEXTUREFACTOR and the stages' texture transforms.
struct StageUniformValues {
    D3DCOLOR TextureFactor = 0xFFFFFFFF;
    const D3DMATRIX* TextureTransforms[TextureUnitCount] = {};
};

// The values of the settings (which must outlive them).
StageUniformValues MakeStageUniformValues(const device::DeviceSettings& state);

// The programs of one context, made on first use.
class ProgramCache {
public:
    ProgramCache() = default;
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    // The program of the key, compiled and linked the first time; null when the driver refuses it.
    Program* Find(const ProgramKey& key);
    // Notes on every program that the uniform groups changed.
    void MarkStale(unsigned groups);
    // Deletes every program (the context is current), or forgets them when the context is gone.
    void Release();
    void Abandon() { m_programs.clear(); }

private:
    std::map<PackedProgramKey, Program> m_programs;
};

// Sets the groups of a program's uniforms from the snapshot of a draw (the program is in use); viewport in
// pixels.
void SetUniforms(const Program& program, const device::VertexSnapshot& vertex, const D3DVIEWPORT8& viewport,
                 const StageUniformValues& stages, const device::PixelOperations& pixel,
                 unsigned groups = UniformsAll);

} // namespace felvaro::gl
