// The texture stages as shader code: what of the stage states decides the code (a typed key per stage),
// and the code made from it: in the vertex program, each sampling stage's texture coordinates (a set of
// the vertex or one generated in camera space, then the stage's texture transform); in the fragment
// program, the stages' samples and combiners in order, with the current and temporary registers.
#pragma once

#include "d3d/device/DeviceLimits.h"
#include "d3d/device/DeviceSettings.h"

#include <cstdint>
#include <string>

namespace felvaro::gl {

inline constexpr unsigned TextureUnitCount = device::MaxTextureStages; // a stage samples on its own unit
inline constexpr unsigned TexCoordAttribute = 4; // the vertex attribute of coordinate set 0; set n at 4 + n

// The stage operations, numbered as the platform numbers D3DTOP values.
enum class StageOp : std::uint8_t {
    Disable = 1,
    SelectArg1,
    SelectArg2,
    Modulate,
    Modulate2x,
    Modulate4x,
    Add,
    AddSigned,
    AddSigned2x,
    Subtract,
    AddSmooth,
    BlendDiffuseAlpha,
    BlendTextureAlpha,
    BlendFactorAlpha,
    BlendTextureAlphaPm,
    BlendCurrentAlpha,
    Premodulate,
    ModulateAlphaAddColor,
    ModulateColorAddAlpha,
    ModulateInvAlphaAddColor,
    ModulateInvColorAddAlpha,
    BumpEnvMap,
    BumpEnvMapLuminance,
    DotProduct3,
    MultiplyAdd,
    Lerp,
};
inline constexpr StageOp LastStageOp = StageOp::Lerp;

// Where an argument reads from, numbered as the platform's D3DTA_ selectors.
enum class ArgSource : std::uint8_t {
    Diffuse = 0,
    Current,
    Texture,
    Factor, // D3DRS_TEXTUREFACTOR
    Specular,
    Temp,
};
inline constexpr ArgSource LastArgSource = ArgSource::Temp;

struct StageArg {
    ArgSource Source = ArgSource::Current;
    bool Complement = false;     // 1 - x
    bool AlphaReplicate = false; // x.a in every channel
};

// The three arguments of an operation by their numbers: 0 (COLORARG0/ALPHAARG0), 1 and 2.
struct StageKey {
    StageOp ColorOp = StageOp::Disable;
    StageArg ColorArgs[3];
    StageOp AlphaOp = StageOp::Disable;
    StageArg AlphaArgs[3];
    bool ResultTemp = false; // RESULTARG D3DTA_TEMP: the stage writes the temporary register
    bool Textured = false;   // the stage reads a bound texture; else the texture argument is opaque white
};

// Where a stage's texture coordinates come from (D3DTSS_TEXCOORDINDEX).
enum class CoordSource : std::uint8_t {
    Set,              // a set of the vertex
    CameraNormal,     // the vertex normal in camera space
    CameraPosition,   // the vertex position in camera space
    CameraReflection, // the vector to the viewer reflected about the normal, in camera space
};
inline constexpr CoordSource LastCoordSource = CoordSource::CameraReflection;

struct CoordKey {
    CoordSource Source = CoordSource::Set;
    std::uint8_t Set = 0;            // of the vertex, for CoordSource::Set
    std::uint8_t InputSize = 0;      // floats of that set in the vertex format, 0 when it has no such set
    std::uint8_t TransformCount = 0; // D3DTTFF_COUNTn: 0 when the texture transform is off; 2 for 2 to 4
                                     // unless projected, as only the first two are sampled at
    bool Projected = false;          // D3DTTFF_PROJECTED with a transform: divided by the last of the
                                     // counted components
    std::uint8_t Wrap = 0;           // D3DRS_WRAPn of the index's set: bit 0 s, bit 1 t, the short way round
};

// What of the stages decides the code. Stages past the first disabled one are left at their defaults,
// and so is the coordinate key of a stage that does not sample its texture, so that states which
// cannot change a picture do not make a new program.
struct StagesKey {
    std::uint8_t StageCount = 0; // active stages: those before the first COLOROP DISABLE
    StageKey Stages[TextureUnitCount];
    CoordKey Coords[TextureUnitCount];
    bool LocalViewer = false; // D3DRS_LOCALVIEWER where a stage reflects the view; the program key's field
};

// The stage states the key is made from, as the device keeps them.
struct RawStageStates {
    DWORD ColorOp, ColorArg0, ColorArg1, ColorArg2;
    DWORD AlphaOp, AlphaArg0, AlphaArg1, AlphaArg2;
    DWORD ResultArg;
    DWORD TexCoordIndex;
    DWORD TextureTransformFlags;
};

// The key of the stages of the settings; texturedStages, a bit for each stage, in place of the textures
// the settings bind. Cylindrical wrapping (D3DRS_WRAPn) is kept for triangles only: DropWrapping makes the
// key of a draw of points or lines.
StagesKey MakeStagesKey(const device::DeviceSettings& state);
StagesKey MakeStagesKey(const device::DeviceSettings& state, unsigned texturedStages);
bool HasWrapping(const StagesKey& key);
void DropWrapping(StagesKey* key);

// The key of one stage's states (already checked by the device core) and whether a texture is bound.
StageKey MakeStageKey(const RawStageStates& states, bool textured);
// The coordinate key of a stage: inputSizes holds the floats of each coordinate set of the vertex format
// (0 for a set it lacks).
// wraps holds D3DRS_WRAP0..7.
CoordKey MakeCoordKey(const RawStageStates& states, const std::uint8_t inputSizes[TextureUnitCount],
                      const DWORD wraps[TextureUnitCount]);

// Whether the stage reads its texture (an argument or an operation that does), with one bound.
bool SamplesTexture(const StageKey& stage);
// Whether any sampling stage generates camera-space coordinates, and which of position and normal it
// needs: the vertex program then computes them also without lighting.
bool NeedsCameraSpace(const StagesKey& key);
bool NeedsCameraNormal(const StagesKey& key);
bool NeedsReflection(const StagesKey& key);

// The code after the vertex program's text: its texture coordinate inputs and outputs, the texture
// transforms, and EmitTexCoords(cameraPos, cameraNormal, toViewer), which main calls.
std::string VertexStageCode(const StagesKey& key);
// The geometry program between the two when a stage wraps (empty otherwise): it moves each triangle's
// wrapped coordinates by whole turns to within half a turn of its first vertex's. The vertex program's
// outputs are then renamed for it (GeometryRenames, for the vertex program's preamble).
std::string GeometryStageCode(const StagesKey& key);
std::string GeometryRenames(const StagesKey& key);

// The code after the fragment program's text: the samplers, the coordinate inputs and
// CombineStages(diffuse, specular), which main calls.
std::string FragmentStageCode(const StagesKey& key);

} // namespace felvaro::gl
