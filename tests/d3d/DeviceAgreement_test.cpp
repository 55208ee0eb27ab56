// The two devices draw the same lit and textured scenes alike, pixel by pixel: each scene is drawn by the
// software device and by the OpenGL device on the same window, and the frames compared.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"
#include "support/FrameAgreement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

// Renders table-driven scenes once through D3DDEVTYPE_REF and once through D3DDEVTYPE_HAL, then
// compares the two frames. Both fixtures draw in the same order: create a device, upload a vertex
// grid, set default transforms, run the scene's Setup callback, clear, draw, present and release.
// Setup runs after the defaults, so a scene can override them. Untextured frames go straight to
// FramesAgree, while textured ones pass through TexturedFramesAgree, which forgives a limited
// share of pixels on texture edges. The scene lists are built without a device, their state held
// in closures until Draw runs them.
constexpr D3DCOLOR Clear = 0xFF203040u;

// A bumpy grid of quads facing the camera, its normals tilted across it, its colours varying.
std::vector<FullVertex> Grid(int cells) {
    std::vector<FullVertex> vertices;
    const auto vertex = [&](int i, int j) {
        // Maps grid index 0..cells to -1..1, so positions span -3..3 in x and y. The cast comes
        // before the division, since an integer i / cells would collapse every column but the last
        // to -1.
        const float u = static_cast<float>(i) / cells * 2.0f - 1.0f;
        const float v = static_cast<float>(j) / cells * 2.0f - 1.0f;
        // Red grows with the column and green with the row, in integer steps: with 12 cells,
        // column 6 gives 6 * 255 / 12 = 127. Blue stays at 0x80 and alpha is opaque.
        const D3DCOLOR diffuse = 0xFF000000u | (static_cast<DWORD>(i * 255 / cells) << 16) |
                                 (static_cast<DWORD>(j * 255 / cells) << 8) | 0x80u;
        // The normals are deliberately left at their raw length: 1 at the centre, about 1.27 at a
        // corner (0.6, 0.5, -1). Lighting therefore depends on whether a device normalises them.
        return FullVertex{u * 3.0f, v * 3.0f,   0.3f * std::sin(u * 3.0f) * std::cos(v * 2.0f),
                          u * 0.6f, v * 0.5f,   -1.0f,
                          diffuse,  0xFF406080u};
    };
    // Writes six vertices per cell as an unindexed triangle list, so 12 cells a side give 864
    // vertices and 288 triangles. Zero cells give an empty list, and the divisions by cells are
    // then never reached.
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // Clockwise on screen (y up in the world, down on screen).
            vertices.push_back(vertex(i, j));
            vertices.push_back(vertex(i, j + 1));
            vertices.push_back(vertex(i + 1, j + 1));
            // Both triangles of a cell begin at vertex (i, j). Direct3D flat shading takes a
            // triangle's first vertex colour, so a cell shows one colour; a device that used
            // another vertex would split it along the diagonal.
            vertices.push_back(vertex(i, j));
            vertices.push_back(vertex(i + 1, j + 1));
            vertices.push_back(vertex(i + 1, j));
        }
    }
    return vertices;
}

// Uniform scale followed by a move, laid out for row vectors: the offset sits in the fourth row
// and applies to points whose w is 1. With scale 1 and no offset it is the identity, which later
// callers use as a base to edit.
D3DMATRIX Translation(float x, float y, float z, float scale) {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = scale;
    m._44 = 1.0f;
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

// One untextured case. Entries in the table are initialised by position, so the order of the
// fields matters, and those that stop after Setup keep the usual far clear depth and a single
// draw.
struct Scene {
    const char* Name;
    // Called by Draw once the default world and projection transforms are set and before the
    // clear, so whatever it sets wins.
    std::function<void(IDirect3DDevice8*)> Setup;
    float ClearZ = 1.0f;
    bool DrawNearerAgain = false; // a second draw of the grid, moved nearer and aside
};

// Sets a material and the global ambient light together, so that surfaces no light reaches still
// get some colour. The ambient term is small: 0x20 / 255 is about 0.125, times the material's red
// of 0.3 gives roughly 0.04. The power matters only to scenes that turn specular on.
void SetMaterial(IDirect3DDevice8* device, float power) {
    D3DMATERIAL8 material{};
    material.Diffuse = {0.8f, 0.7f, 0.9f, 0.5f};
    material.Ambient = {0.3f, 0.4f, 0.5f, 1.0f};
    material.Specular = {1.0f, 0.9f, 0.7f, 1.0f};
    material.Emissive = {0.05f, 0.02f, 0.0f, 0.0f};
    material.Power = power;
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020u);
}

// Base light that the scenes adjust. Attenuation is 1 / (0.5 + 0.1 d + 0.01 d²), so at distance 2
// the factor is 1 / 0.74, about 1.35, and at 4.5 it is about 0.87. Since it can exceed 1 close up,
// results rely on both devices clamping colours alike.
D3DLIGHT8 PointLight(float range) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.0f, 0.9f, 0.8f, 1.0f};
    light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Ambient = {0.1f, 0.1f, 0.2f, 1.0f};
    light.Position = {1.0f, 2.0f, 2.0f};
    light.Range = range;
    light.Attenuation0 = 0.5f;
    light.Attenuation1 = 0.1f;
    light.Attenuation2 = 0.01f;
    return light;
}

const Scene Scenes[] = {
    {"PointLightWithRangeAndAttenuation",
     [](IDirect3DDevice8* device) {
         SetMaterial(device, 0.0f);
         // The range is chosen to end inside the grid. The light is at z = 2 and the grid near z =
         // 6, four units away, so a range of 4.5 reaches a disc of radius sqrt(4.5² - 4²), about
         // 2.06, around (1, 2). Vertices beyond it get only the ambient terms, which shows whether
         // both devices cut off at the same vertices.
         const D3DLIGHT8 light = PointLight(4.5f);
         device->SetLight(0, &light);
         device->LightEnable(0, TRUE);
     }},
    {"SpotLightsAndSpecular",
     [](IDirect3DDevice8* device) {
         SetMaterial(device, 12.0f);
         device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         // The range of 50 takes the cut-off out of play, leaving the cone alone to shape the
         // light.
         D3DLIGHT8 spot = PointLight(50.0f);
         spot.Type = D3DLIGHT_SPOT;
         spot.Position = {0.0f, 0.0f, 1.0f};
         // Not of unit length, so a device has to normalise it before comparing angles with the
         // cone.
         spot.Direction = {0.2f, 0.1f, 1.0f};
         // Theta and Phi are full angles in radians, so the half angles are 0.2 and 0.45. Five
         // units ahead, at the grid, the inner cone is about 1 unit in radius and the outer about
         // 2.4, centred near (1, 0.5). With vertices 0.5 apart, some fall in the bright core, some
         // in the falloff band and some outside.
         spot.Theta = 0.4f;
         spot.Phi = 0.9f;
         spot.Falloff = 2.0f;
         device->SetLight(0, &spot);
         device->LightEnable(0, TRUE);
         D3DLIGHT8 directional{};
         directional.Type = D3DLIGHT_DIRECTIONAL;
         directional.Diffuse = {0.2f, 0.3f, 0.1f, 1.0f};
         directional.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
         directional.Direction = {-0.5f, -0.3f, 1.0f};
         // Index 3 is used while 1 and 2 are never set, so the devices must go by which lights are
         // enabled and not by a contiguous count.
         device->SetLight(3, &directional);
         device->LightEnable(3, TRUE);
     }},
    {"VertexColoursAsMaterialWithNormalisedNormals",
     [](IDirect3DDevice8* device) {
         SetMaterial(device, 4.0f);
         device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
         device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
         // Takes the ambient reflectance from the vertex diffuse colour and the specular one from
         // the vertex specular colour, in place of the values SetMaterial just gave.
         device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
         device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
         // With the local viewer off, the specular half vector uses one fixed view direction
         // instead of the direction from each vertex to the camera.
         device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
         const D3DMATRIX world = Translation(0.0f, 0.0f, 5.0f, 0.5f); // scaled normals, renormalised
         // Replaces the world matrix Draw set before calling Setup. The grid is drawn at half size
         // and at z = 5.
         device->SetTransform(D3DTS_WORLD, &world);
         const D3DLIGHT8 light = PointLight(100.0f);
         device->SetLight(0, &light);
         device->LightEnable(0, TRUE);
         // Feeds the lit specular colour into stage 0 itself, so it affects the stage's result as
         // well as the sum that SPECULARENABLE adds after the stages.
         device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_SPECULAR);
     }},
    {"FlatShadingModulatedWithoutLighting",
     [](IDirect3DDevice8* device) {
         device->SetRenderState(D3DRS_LIGHTING, FALSE);
         device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
         // Culling is off here, so this picture does not depend on the winding of the grid.
         device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
         device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
         // Stage 0 keeps its default operation, MODULATE, so the picture is diffuse times
         // specular: the constant blue comes out as 0x80 * 0x80 / 255, about 64.
         device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_SPECULAR);
     }},
    {"DepthTestOfOverlappingDraws",
     [](IDirect3DDevice8* device) {
         device->SetRenderState(D3DRS_LIGHTING, FALSE);
         // GREATER needs the scene's clear depth of 0. Cleared to the usual 1, no fragment could
         // pass and both devices would agree on an empty picture.
         device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
         device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
     },
     0.0f, true},
};

class DevicesAgree : public AgreementFixture, public ::testing::WithParamInterface<Scene> {
protected:
    // Draws the scene on a fresh device of the given type and returns the frame. Having a device
    // of its own for each call keeps render states from leaking from one type or scene to the
    // next. If no device can be created, the frame is empty.
    HeadlessHost::Frame Draw(D3DDEVTYPE type) {
        IDirect3DDevice8* device = CreateDevice(type);
        if (device == nullptr) {
            return {};
        }
        const std::vector<FullVertex> vertices = Grid(12);
        IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(device, vertices, FullFvf);
        device->SetStreamSource(0, buffer, sizeof(FullVertex));
        device->SetVertexShader(FullFvf);
        const D3DMATRIX world = Translation(0.0f, 0.0f, 6.0f, 1.0f);
        const D3DMATRIX projection = Perspective();
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // Must follow the SetTransform calls above, or a scene with its own world matrix would
        // lose it to the default.
        GetParam().Setup(device);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Clear, GetParam().ClearZ, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size() / 3)),
                  D3D_OK);
        if (GetParam().DrawNearerAgain) {
            // With the depth cleared to 0 and the test GREATER, the first draw stays where they overlap.
            const D3DMATRIX nearer = Translation(0.3f, 0.2f, 5.5f, 1.0f);
            device->SetTransform(D3DTS_WORLD, &nearer);
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size() / 3));
        }
        device->EndScene();
        // Gives up this method's reference after the last draw and before the device goes.
        buffer->Release();
        return PresentAndRelease(device);
    }
};

// The draws run one after the other, never with two devices alive in this test, because Draw hands
// its device to PresentAndRelease before returning. The software frame serves as the reference.
TEST_P(DevicesAgree, OnTheScene) {
    const HeadlessHost::Frame software = Draw(D3DDEVTYPE_REF);
    const HeadlessHost::Frame hardware = Draw(D3DDEVTYPE_HAL);
    EXPECT_TRUE(FramesAgree(software, hardware, Clear));
}

// GoogleTest builds the test names from these strings, so a scene's name must be unique in the
// table and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, DevicesAgree, ::testing::ValuesIn(Scenes),
                         [](const auto& info) { return std::string(info.param.Name); });

// The textured scenes. A vertex with both colours, a normal and two sets of coordinates; the grid's
// diffuse alpha varies across it, for the operations that blend by it.
struct TexturedVertex {
    float X, Y, Z;
    float NX, NY, NZ;
    D3DCOLOR Diffuse;
    D3DCOLOR Specular;
    float U0, V0;
    float U1, V1;
};
// TEX2 means two coordinate sets, each of two floats unless the format says otherwise, matching
// U0, V0 and U1, V1.
constexpr DWORD TexturedFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

// The grid of Grid(cells), coordinates about (0, 0) to (repeat, repeat) in set 0 and a quarter of that,
// turned, in set 1.
std::vector<TexturedVertex> TexturedGrid(int cells, float repeat) {
    std::vector<TexturedVertex> vertices;
    for (const FullVertex& v : Grid(cells)) {
        // The 3 undoes the factor Grid applies to its positions, so the two must change together.
        // A larger extent would push s past 1 and the alpha below past 255.
        const float s = (v.X / 3.0f + 1.0f) * 0.5f;
        const float t = (1.0f - v.Y / 3.0f) * 0.5f;
        // Replaces the opaque alpha with one that runs from 0 at the left edge to 255 at the
        // right.
        const auto alpha = static_cast<DWORD>(s * 255.0f) << 24;
        // Offsets that put no texel edge on the grid's lines.
        vertices.push_back({v.X, v.Y, v.Z, v.NX, v.NY, v.NZ, (v.Diffuse & 0x00FFFFFFu) | alpha, v.Specular,
                            s * repeat + 0.0371f, t * repeat + 0.0529f, t * repeat * 0.25f + 0.1173f,
                            s * repeat * 0.25f + 0.0219f});
    }
    return vertices;
}

// A texel pattern of a level: squares of four colours with a gradient inside, alpha varying, and a
// different tint on each level of a chain, so that a wrong texel, level or weight shows.
DWORD PatternTexel(UINT x, UINT y, UINT width, UINT level) {
    // A quarter of the level's own width, and at least 1, so that levels narrower than 4 texels do
    // not divide by zero. Rows use the same size, whatever the height.
    const UINT square = std::max(1u, width / 4);
    const DWORD tints[4][3] = {{230, 60, 40}, {40, 200, 90}, {50, 80, 230}, {220, 210, 60}};
    const DWORD* tint = tints[((x / square) + 2 * (y / square) + level) % 4];
    const DWORD shade = (x % square) * 96 / square;
    // Red and green are capped at 255, since a gradient on the brightest tint overshoots: 230 + 47
    // = 277. Blue and alpha wrap round instead, which keeps them changing from level to level.
    const DWORD red = std::min<DWORD>(255, tint[0] + shade / 2);
    const DWORD green = std::min<DWORD>(255, tint[1] + (y % square) * 64 / square);
    const DWORD blue = (tint[2] + level * 37) % 256;
    // The max guards the 1-texel level at the end of a chain, where width - 1 is 0.
    const DWORD alpha = (x * 255 / std::max(1u, width - 1) + y * 40 + level * 50) % 256;
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

// Writes the bytes of a texel of a texture format from the pattern's value: the pattern's bytes read as
// the format's, so every bit of every format is exercised.
void WriteTexel(BYTE* at, UINT bytes, DWORD value) {
    std::memcpy(at, &value, bytes);
}

// Texel size of the formats used here. Everything unlisted counts as two bytes, which holds for
// the 16-bit formats in FormatScenes; a format of another size needs its own case, or
// MakePatternTexture would step through the rows wrongly.
UINT FormatBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_A8:
    case D3DFMT_L8:
        return 1;
    default:
        return 2;
    }
}

// Written as positional braces in the scenes: {8, 8, 1} is a single 8x8 level in A8R8G8B8, {64,
// 64, 0} a chain of seven levels from 64x64 to 1x1.
struct TextureShape {
    UINT Width = 16;
    UINT Height = 16;
    UINT Levels = 1; // 0: the full chain
    D3DFORMAT Format = D3DFMT_A8R8G8B8;
};

// A managed texture of that shape with every level filled with the pattern.
IDirect3DTexture8* MakePatternTexture(IDirect3DDevice8* device, const TextureShape& shape) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(shape.Width, shape.Height, shape.Levels, 0, shape.Format, D3DPOOL_MANAGED,
                                    &texture),
              D3D_OK);
    if (texture == nullptr) {
        return nullptr;
    }
    const UINT bytes = FormatBytes(shape.Format);
    // Asks the texture for its level count, because a requested 0 stands for a full chain and is
    // not itself a number to loop to.
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y) {
            // Rows are found by the locked pitch, which may be larger than width times texel size.
            BYTE* row = static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
            for (UINT x = 0; x < desc.Width; ++x) {
                // Passes the level's own width, so each level has the same four squares across,
                // told apart by tint.
                WriteTexel(row + x * bytes, bytes, PatternTexel(x, y, desc.Width, level));
            }
        }
        EXPECT_EQ(texture->UnlockRect(level), D3D_OK);
    }
    return texture;
}

using StageSetup = std::function<void(IDirect3DDevice8*)>;

// One textured case, also initialised by position. Draw applies Tilted and Lighting before it
// calls Setup, so Setup needs to set only stages, samplers and whatever it wants to override.
struct TexturedScene {
    std::string Name;
    std::vector<TextureShape> Textures; // bound to stages 0, 1, ...
    StageSetup Setup;
    float Repeat = 2.0f; // of the coordinates across the grid
    bool Tilted = false; // the grid leaning back, for a level of detail that changes over it
    bool Lighting = false;
};

// A failing scene is named in the message, not dumped byte by byte.
void PrintTo(const TexturedScene& scene, std::ostream* out) {
    *out << scene.Name;
}

// Sets a stage's two operations and their first two arguments. Argument 0, which MULTIPLYADD and
// LERP also read, is left for the caller. Stages after 0 are disabled by default in Direct3D, so
// giving one an operation here is also what switches it on.
void SetStage(IDirect3DDevice8* device, DWORD stage, DWORD colorOp, DWORD arg1, DWORD arg2, DWORD alphaOp,
              DWORD alphaArg1, DWORD alphaArg2) {
    device->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
}

void SetFilters(IDirect3DDevice8* device, DWORD stage, DWORD min, DWORD mag, DWORD mip) {
    device->SetTextureStageState(stage, D3DTSS_MINFILTER, min);
    device->SetTextureStageState(stage, D3DTSS_MAGFILTER, mag);
    device->SetTextureStageState(stage, D3DTSS_MIPFILTER, mip);
}

void SetAddress(IDirect3DDevice8* device, DWORD stage, DWORD u, DWORD v) {
    device->SetTextureStageState(stage, D3DTSS_ADDRESSU, u);
    device->SetTextureStageState(stage, D3DTSS_ADDRESSV, v);
}

// Filters and address modes, one stage showing its texture.
std::vector<TexturedScene> SamplingScenes() {
    std::vector<TexturedScene> scenes;
    struct Filter {
        const char* Name;
        DWORD Min, Mag;
    };
    struct Address {
        const char* Name;
        DWORD U, V;
    };
    const Filter filters[] = {{"Point", D3DTEXF_POINT, D3DTEXF_POINT},
                              {"Bilinear", D3DTEXF_LINEAR, D3DTEXF_LINEAR}};
    const Address addresses[] = {{"Wrap", D3DTADDRESS_WRAP, D3DTADDRESS_WRAP},
                                 {"Mirror", D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR},
                                 {"Clamp", D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP},
                                 {"Border", D3DTADDRESS_BORDER, D3DTADDRESS_BORDER},
                                 {"MirrorOnce", D3DTADDRESS_MIRRORONCE, D3DTADDRESS_MIRRORONCE},
                                 {"WrapUClampV", D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP}};
    for (const Filter& filter : filters) {
        for (const Address& address : addresses) {
            scenes.push_back({std::string(filter.Name) + address.Name,
                              {{8, 8, 1}},
                              [=](IDirect3DDevice8* device) {
                                  SetStage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                                           D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
                                  SetFilters(device, 0, filter.Min, filter.Mag, D3DTEXF_NONE);
                                  SetAddress(device, 0, address.U, address.V);
                                  // Only the Border scene shows this colour. Its channels all
                                  // differ, so a swapped channel would show.
                                  device->SetTextureStageState(0, D3DTSS_BORDERCOLOR, 0x8040C020u);
                                  // Coordinates from -0.75 to 2.25, beyond the texture on both sides.
                                  D3DMATRIX shift = Translation(0.0f, 0.0f, 0.0f, 1.0f);
                                  // Two-dimensional coordinates enter the matrix as (u, v, 1, 0),
                                  // so the shift belongs in the third row. In the fourth row it
                                  // would be multiplied by 0 and do nothing.
                                  shift._31 = shift._32 = -0.75f;
                                  device->SetTransform(D3DTS_TEXTURE0, &shift);
                                  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS,
                                                               D3DTTFF_COUNT2);
                              },
                              3.0f});
        }
    }
    // Coordinates three quarters of a turn apart from vertex to vertex, taken the short way round.
    scenes.push_back({"BilinearCylindricalWrap",
                      {{8, 8, 1}},
                      [](IDirect3DDevice8* device) {
                          SetStage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                                   D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
                          SetFilters(device, 0, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_NONE);
                          // A repeat of 9 over 12 cells steps 0.75 per cell. Wrapping takes any
                          // step over 0.5 the other way round, so 0.0371 to 0.7871 is interpolated
                          // as 0.0371 to -0.2129, a quarter turn backwards. Without it the texture
                          // would run forwards and three times as dense.
                          device->SetRenderState(D3DRS_WRAP0, D3DWRAP_U | D3DWRAP_V);
                      },
                      9.0f});
    // Non-square, non-power-of-two, magnified.
    scenes.push_back({"BilinearMagnifiedOddSize",
                      {{5, 3, 1}},
                      [](IDirect3DDevice8* device) {
                          SetStage(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                                   D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
                          // Point for minifying and linear for magnifying: a device that misjudged
                          // which case applies would show hard squares instead of a smooth blend.
                          SetFilters(device, 0, D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_NONE);
                      },
                      1.0f});
    return scenes;
}

// Mip chains minified across a leaning grid: each mip filter, a bias, a most detailed level.
std::vector<TexturedScene> MipScenes() {
    struct Mip {
        const char* Name;
        DWORD Min, Mip;
        float Bias;
        DWORD MaxLevel;
    };
    const Mip mips[] = {
        {"MipNoneMinified", D3DTEXF_LINEAR, D3DTEXF_NONE, 0.0f, 0},
        {"MipPoint", D3DTEXF_POINT, D3DTEXF_POINT, 0.0f, 0},
        {"MipPointBilinear", D3DTEXF_LINEAR, D3DTEXF_POINT, 0.0f, 0},
        {"Trilinear", D3DTEXF_LINEAR, D3DTEXF_LINEAR, 0.0f, 0},
        {"TrilinearBiasUp", D3DTEXF_LINEAR, D3DTEXF_LINEAR, 0.7f, 0},
        {"TrilinearBiasDown", D3DTEXF_LINEAR, D3DTEXF_LINEAR, -1.3f, 0},
        {"TrilinearMaxMipLevel2", D3DTEXF_LINEAR, D3DTEXF_LINEAR, 0.0f, 2},
        {"MipPointMaxMipLevel1Bias", D3DTEXF_POINT, D3DTEXF_POINT, 0.4f, 1},
    };
    std::vector<TexturedScene> scenes;
    for (const Mip& mip : mips) {
        scenes.push_back({mip.Name,
                          {{64, 64, 0}},
                          [=](IDirect3DDevice8* device) {
                              SetStage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                                       D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
                              SetFilters(device, 0, mip.Min, D3DTEXF_LINEAR, mip.Mip);
                              DWORD bias = 0;
                              // The state takes the float's bit pattern in a DWORD. A numeric
                              // conversion would turn 0.7 into 0 and could not represent -1.3.
                              std::memcpy(&bias, &mip.Bias, sizeof bias);
                              device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, bias);
                              // Names the most detailed level allowed: 2 keeps sampling to 16x16
                              // and smaller.
                              device->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, mip.MaxLevel);
                          },
                          6.0f,
                          true});
    }
    return scenes;
}

// Every operation, on the texture and the diffuse colour (and the specular colour as argument 0), the
// alpha by the same operation. The texture is point-sampled, so that its texels are exact on both devices
// and the operations that scale (4X, 2X, DOTPRODUCT3) do not scale a filter's rounding.
std::vector<TexturedScene> OperationScenes() {
    struct Operation {
        const char* Name;
        DWORD Op;
    };
    const Operation operations[] = {
        {"SelectArg2", D3DTOP_SELECTARG2},
        {"Modulate", D3DTOP_MODULATE},
        {"Modulate2x", D3DTOP_MODULATE2X},
        {"Modulate4x", D3DTOP_MODULATE4X},
        {"Add", D3DTOP_ADD},
        {"AddSigned", D3DTOP_ADDSIGNED},
        {"AddSigned2x", D3DTOP_ADDSIGNED2X},
        {"Subtract", D3DTOP_SUBTRACT},
        {"AddSmooth", D3DTOP_ADDSMOOTH},
        {"BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA},
        {"BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA},
        {"BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA},
        {"BlendTextureAlphaPm", D3DTOP_BLENDTEXTUREALPHAPM},
        {"BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA},
        {"ModulateAlphaAddColor", D3DTOP_MODULATEALPHA_ADDCOLOR},
        {"ModulateColorAddAlpha", D3DTOP_MODULATECOLOR_ADDALPHA},
        {"ModulateInvAlphaAddColor", D3DTOP_MODULATEINVALPHA_ADDCOLOR},
        {"ModulateInvColorAddAlpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA},
        {"DotProduct3", D3DTOP_DOTPRODUCT3},
        {"MultiplyAdd", D3DTOP_MULTIPLYADD},
        {"Lerp", D3DTOP_LERP},
    };
    std::vector<TexturedScene> scenes;
    for (const Operation& operation : operations) {
        // The colour-only operations leave the alpha to MODULATE.
        const bool colorOnly =
            operation.Op >= D3DTOP_MODULATEALPHA_ADDCOLOR && operation.Op <= D3DTOP_MODULATEINVCOLOR_ADDALPHA;
        const DWORD alphaOp = colorOnly ? D3DTOP_MODULATE : operation.Op;
        scenes.push_back({std::string("Op") + operation.Name, {{16, 16, 1}}, [=](IDirect3DDevice8* device) {
                              // Stage 0 carries the op's alpha into stage 1, which shows it as colour.
                              SetStage(device, 0, operation.Op, D3DTA_TEXTURE, D3DTA_DIFFUSE, alphaOp,
                                       D3DTA_TEXTURE, D3DTA_DIFFUSE);
                              device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_SPECULAR);
                              // The grid's specular alpha is 0xFF, so its complement is 0. In the
                              // alpha channel MULTIPLYADD then adds nothing to the product, and
                              // LERP yields the diffuse alpha alone.
                              device->SetTextureStageState(0, D3DTSS_ALPHAARG0,
                                                           D3DTA_SPECULAR | D3DTA_COMPLEMENT);
                              // Read only by BLENDFACTORALPHA, whose weight is the alpha, 0x90 /
                              // 255 or about 0.56.
                              device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x9060A0C0u);
                              SetStage(device, 1, D3DTOP_LERP, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE,
                                       D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
                              // The diffuse colour weighs stage 0's alpha against its colour,
                              // channel by channel. Red shows only the colour at the left edge,
                              // where diffuse red is 0, and only the alpha at the right edge,
                              // where it is 255. Blue, at 0x80, mixes both about equally
                              // everywhere, so an error in either part reaches the frame.
                              device->SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_DIFFUSE);
                          }});
    }
    return scenes;
}

// The argument modifiers and registers, and several stages.
std::vector<TexturedScene> ArgumentAndStageScenes() {
    std::vector<TexturedScene> scenes;
    scenes.push_back({"ComplementAndAlphaReplicate", {{16, 16, 1}}, [](IDirect3DDevice8* device) {
                          SetStage(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT,
                                   D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, D3DTOP_ADD,
                                   D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE);
                          // Adds one minus stage 0's alpha to its colour: where that alpha is 1
                          // nothing is added, where it is 0 the pixel saturates to white.
                          SetStage(device, 1, D3DTOP_ADD, D3DTA_CURRENT,
                                   D3DTA_CURRENT | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT, D3DTOP_SELECTARG1,
                                   D3DTA_CURRENT, D3DTA_CURRENT);
                      }});
    scenes.push_back({"FactorSpecularAndTemp", {{16, 16, 1}, {8, 8, 1}}, [](IDirect3DDevice8* device) {
                          device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40C08020u);
                          // Stage 0 writes its texture times the factor to the temporary register; stage
                          // 1 modulates its own texture with the diffuse colour; stage 2 adds the
                          // temporary register and the specular colour to that.
                          SetStage(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR,
                                   D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
                          // Sends stage 0's result to the temporary register, leaving the current
                          // register untouched for stage 1.
                          device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
                          SetStage(device, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                                   D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
                          device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
                          SetStage(device, 2, D3DTOP_MULTIPLYADD, D3DTA_TEMP, D3DTA_SPECULAR,
                                   D3DTOP_SELECTARG1, D3DTA_TEMP, D3DTA_CURRENT);
                          // Argument 0 is the addend of MULTIPLYADD, so stage 2 yields stage 1's
                          // colour plus the temporary register times the specular colour. For
                          // blue, with specular 0x80, about half of the temporary value is added.
                          device->SetTextureStageState(2, D3DTSS_COLORARG0, D3DTA_CURRENT);
                      }});
    scenes.push_back({"TwoTexturesModulatedLit",
                      {{32, 32, 0}, {8, 8, 1}},
                      [](IDirect3DDevice8* device) {
                          SetStage(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                                   D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
                          SetFilters(device, 0, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_POINT);
                          // Doubling the product makes up for the darkening of a second texture,
                          // and saturates where the lit colours are bright. The alpha passes
                          // through from stage 0.
                          SetStage(device, 1, D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_CURRENT,
                                   D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT);
                          SetFilters(device, 1, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_NONE);
                          device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
                      },
                      3.0f,
                      false,
                      true});
    scenes.push_back({"FourStagesEachTextured",
                      {{16, 16, 1}, {8, 8, 1}, {4, 4, 1}, {32, 16, 1}},
                      [](IDirect3DDevice8* device) {
                          SetStage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                                   D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
                          SetStage(device, 1, D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE,
                                   D3DTA_TEXTURE, D3DTA_CURRENT);
                          SetStage(device, 2, D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_CURRENT,
                                   D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
                          SetStage(device, 3, D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
                                   D3DTA_CURRENT, D3DTA_CURRENT);
                          // Stage 2's alpha decides the final mix: texture 3 where it is 1, the
                          // diffuse colour where it is 0. That alpha comes straight from texture
                          // 2, so the last stage shows it too.
                          device->SetTextureStageState(3, D3DTSS_COLORARG0,
                                                       D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
                          for (DWORD stage = 0; stage < 4; ++stage) {
                              SetFilters(device, stage, D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_NONE);
                              // A stage reads the set of its own number by default, but the
                              // vertices carry only sets 0 and 1, so the stages alternate between
                              // those.
                              device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage % 2);
                          }
                      }});
    return scenes;
}

// Coordinates generated in camera space, transformed, projected.
std::vector<TexturedScene> CoordinateScenes() {
    struct Generation {
        const char* Name;
        DWORD Index;
        DWORD Flags;
        D3DMATRIX Transform;
    };
    // Brings camera-space x and y into texture range: -3 becomes -0.25 and 3 becomes 1.25.
    D3DMATRIX scaleAndShift = Translation(0.5f, 0.5f, 0.0f, 0.25f);
    // Maps components from -1..1 to 0..1, as 0.5 n + 0.5. That holds only for unit normals, which
    // is why the scenes turn NORMALIZENORMALS on.
    D3DMATRIX normalToTexture = Translation(0.5f, 0.5f, 0.0f, 0.5f);
    D3DMATRIX projective = Translation(0.0f, 0.0f, 0.0f, 1.0f);
    // The coordinates are divided by this q, so (2, 2), where q is 0.6 + 0.4 + 1 = 2, samples at
    // (1, 1). They are positive across the grid, so q stays above 1 and the division is never by
    // zero.
    projective._13 = 0.3f; // q = 0.3 u + 0.2 v + 1 of the coordinates (u, v, 1, 0)
    projective._23 = 0.2f;
    D3DMATRIX set2d = Translation(0.0f, 0.0f, 0.0f, 1.0f);
    // A rotation without scaling, since 0.8² + 0.6² = 1. With the offset, u' = 0.8 u - 0.6 v + 0.3
    // and v' = 0.6 u + 0.8 v - 0.2, so (0.5, 0.5) goes to (0.4, 0.5).
    set2d._11 = 0.8f;
    set2d._12 = 0.6f;
    set2d._21 = -0.6f;
    set2d._22 = 0.8f;
    set2d._31 = 0.3f; // translation of 2D coordinates (u, v, 1, 0)
    set2d._32 = -0.2f;
    const Generation generations[] = {
        {"CameraSpacePosition", D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_COUNT2, scaleAndShift},
        {"CameraSpaceNormal", D3DTSS_TCI_CAMERASPACENORMAL, D3DTTFF_COUNT2, normalToTexture},
        {"CameraSpaceReflection", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTTFF_COUNT3, normalToTexture},
        {"PassthroughTransformed", 1, D3DTTFF_COUNT2, set2d},
        {"ProjectedCount3", 0, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, projective},
        {"CameraSpacePositionUntransformed", D3DTSS_TCI_CAMERASPACEPOSITION, D3DTTFF_DISABLE, scaleAndShift},
    };
    std::vector<TexturedScene> scenes;
    for (const Generation& generation : generations) {
        scenes.push_back({generation.Name,
                          {{16, 16, 0}},
                          [=](IDirect3DDevice8* device) {
                              SetStage(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                                       D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
                              SetFilters(device, 0, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_POINT);
                              device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, generation.Index);
                              device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, generation.Flags);
                              // Set even for the scene whose flags disable the transform, so a
                              // device that applied the matrix regardless would draw a different
                              // picture.
                              device->SetTransform(D3DTS_TEXTURE0, &generation.Transform);
                              device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
                          },
                          2.0f,
                          true});
    }
    return scenes;
}

// Every texture format, its colour and (through stage 1) its alpha.
std::vector<TexturedScene> FormatScenes() {
    struct Format {
        const char* Name;
        D3DFORMAT Value;
    };
    const Format formats[] = {{"A8R8G8B8", D3DFMT_A8R8G8B8},
                              {"X8R8G8B8", D3DFMT_X8R8G8B8},
                              {"R5G6B5", D3DFMT_R5G6B5},
                              {"X1R5G5B5", D3DFMT_X1R5G5B5},
                              {"A1R5G5B5", D3DFMT_A1R5G5B5},
                              {"A4R4G4B4", D3DFMT_A4R4G4B4},
                              {"A8", D3DFMT_A8},
                              {"L8", D3DFMT_L8},
                              {"A8L8", D3DFMT_A8L8}};
    std::vector<TexturedScene> scenes;
    for (const Format& format : formats) {
        scenes.push_back({std::string("Format") + format.Name,
                          {{8, 8, 1, format.Value}},
                          [](IDirect3DDevice8* device) {
                              SetStage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                                       D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
                              SetStage(device, 1, D3DTOP_LERP, D3DTA_CURRENT, D3DTA_DIFFUSE,
                                       D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT);
                              // The texel's alpha mixes its colour with the diffuse colour.
                              // Formats without alpha count as opaque and show the texel colour
                              // alone; as the pattern also fills their unused bits, a device
                              // reading those as alpha would give itself away.
                              device->SetTextureStageState(1, D3DTSS_COLORARG0,
                                                           D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
                          },
                          1.5f});
    }
    return scenes;
}

// Joins the groups into the 62 scenes the suite runs. Names must be unique across all groups, not
// just within one, because they become test names.
std::vector<TexturedScene> TexturedScenes() {
    std::vector<TexturedScene> scenes;
    for (auto&& group : {SamplingScenes(), MipScenes(), OperationScenes(), ArgumentAndStageScenes(),
                         CoordinateScenes(), FormatScenes()}) {
        scenes.insert(scenes.end(), group.begin(), group.end());
    }
    return scenes;
}

class TexturedDevicesAgree : public AgreementFixture, public ::testing::WithParamInterface<TexturedScene> {
protected:
    // Follows the same order as the untextured Draw, with textures bound first and the stage setup
    // checked before drawing. The frame is empty if no device can be created.
    HeadlessHost::Frame Draw(D3DDEVTYPE type) {
        IDirect3DDevice8* device = CreateDevice(type);
        if (device == nullptr) {
            return {};
        }
        const TexturedScene& scene = GetParam();
        std::vector<IDirect3DTexture8*> textures;
        for (const TextureShape& shape : scene.Textures) {
            textures.push_back(MakePatternTexture(device, shape));
            // The stage number is the texture's place in the list. A null from a failed creation
            // is still pushed, so the textures after it keep their stages.
            device->SetTexture(static_cast<DWORD>(textures.size() - 1), textures.back());
        }
        const std::vector<TexturedVertex> vertices = TexturedGrid(12, scene.Repeat);
        IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(device, vertices, TexturedFvf);
        device->SetStreamSource(0, buffer, sizeof(TexturedVertex));
        device->SetVertexShader(TexturedFvf);
        D3DMATRIX world = Translation(0.0f, 0.0f, 6.0f, 1.0f);
        if (scene.Tilted) {
            // Leaning back by about 50 degrees: y' = 0.64 y, z' = z + 0.77 y.
            world._22 = 0.64f;
            world._23 = 0.77f;
            world._32 = -0.77f;
            world._33 = 0.64f;
        }
        // Slightly off centre, so that no pixel centre lies on the camera's axis, where camera-space
        // coordinates and the symmetric grid put texel edges.
        D3DMATRIX projection = Perspective();
        // These terms multiply z, and the perspective divide takes z out again, so the picture
        // moves by the same small amount at every depth.
        projection._31 = 0.0137f;
        projection._32 = -0.0211f;
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        // Turned off before Setup, so the tilt and the winding have no say in which triangles
        // appear.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, scene.Lighting);
        if (scene.Lighting) {
            SetMaterial(device, 6.0f);
            const D3DLIGHT8 light = PointLight(40.0f);
            device->SetLight(0, &light);
            device->LightEnable(0, TRUE);
        }
        scene.Setup(device);
        DWORD passes = 0;
        // Asks the device whether it can run the stage setup just made. An unsupported combination
        // then fails here, with the device's name, and not merely as a mismatch of pixels later.
        EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK) << DeviceTypeName(type);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Clear, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size() / 3)),
                  D3D_OK);
        device->EndScene();
        buffer->Release();
        // Releases the references MakePatternTexture handed over, once drawing is done, skipping
        // those that were never created.
        for (IDirect3DTexture8* texture : textures) {
            if (texture != nullptr) {
                texture->Release();
            }
        }
        return PresentAndRelease(device);
    }
};

// The range of a channel over a pixel's 3x3 neighbourhood in a frame (the pixel not on the frame's border).
int NeighbourhoodRange(const HeadlessHost::Frame& frame, size_t at, int shift) {
    const auto width = static_cast<ptrdiff_t>(frame.widthPx);
    int low = 255, high = 0;
    for (ptrdiff_t dy = -1; dy <= 1; ++dy) {
        for (ptrdiff_t dx = -1; dx <= 1; ++dx) {
            const int value = static_cast<int>((frame.pixels[at + dy * width + dx] >> shift) & 0xFF);
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    return high - low;
}

// The frames agree as FramesAgree says, but for pixels on an edge of the texture's picture: there the two
// rasterisers' subpixel precisions (the software device interpolates from its snapped vertex positions,
// the driver from the exact ones) move the coordinates by a thousandth of a texel or so, enough to take the
// texel or the mip level across the edge of a point-sampled texel, of a level, or of texels smaller than a
// pixel. Such a pixel lies where either picture changes steeply, or differs by no more than the reference
// changes around it; at most 1 covered pixel in 100 may differ so.
::testing::AssertionResult TexturedFramesAgree(const HeadlessHost::Frame& reference,
                                               HeadlessHost::Frame other) {
    // Checked first, because the loop below uses one index for both frames.
    if (other.widthPx != reference.widthPx || other.heightPx != reference.heightPx) {
        return ::testing::AssertionFailure() << "frames of different sizes";
    }
    // Keeps an untouched copy, since excused pixels are overwritten in other as the loop goes.
    // Reading neighbourhoods from the patched frame would make a verdict depend on earlier ones.
    const HeadlessHost::Frame drawn = other;
    const size_t width = reference.widthPx;
    int covered = 0;
    int excused = 0;
    // Leaves out the outermost pixels, which have no full neighbourhood, so they are never
    // excused. Writing y + 1 < height instead of y < height - 1 keeps an empty frame from wrapping
    // the unsigned size round.
    for (size_t y = 1; y + 1 < reference.heightPx; ++y) {
        for (size_t x = 1; x + 1 < width; ++x) {
            const size_t at = y * width + x;
            // Counts reference pixels that are not the clear colour; this is the base for the 1 in
            // 100 limit.
            covered += (reference.pixels[at] & 0xFFFFFF) != (Clear & 0xFFFFFF) ? 1 : 0;
            bool differs = false;
            bool onEdge = false;
            bool withinChange = true;
            for (int shift : {0, 8, 16}) {
                const int range = NeighbourhoodRange(reference, at, shift);
                const int difference = std::abs(static_cast<int>((reference.pixels[at] >> shift) & 0xFF) -
                                                static_cast<int>((drawn.pixels[at] >> shift) & 0xFF));
                // One channel off by more than 2 makes the pixel differ, and one channel with a
                // range above 16 in either frame makes it an edge. The third test is stricter and
                // must hold for all channels. Say the reference ranges over 10 around a pixel: a
                // difference of 8 is excused, while 12 is not unless some channel marks an edge.
                differs = differs || difference > 2;
                onEdge = onEdge || range > 16 || NeighbourhoodRange(drawn, at, shift) > 16;
                withinChange = withinChange && difference <= std::max(2, range);
            }
            if (differs && (onEdge || withinChange)) {
                // Copies the reference pixel over the excused one, so FramesAgree sees no
                // difference there. Pixels that differ without an excuse stay as drawn for it to
                // judge.
                other.pixels[at] = reference.pixels[at];
                ++excused;
            }
        }
    }
    // Multiplied out to avoid integer division: with 20000 covered pixels, 200 excused ones pass
    // and 201 fail. With nothing covered, a single excused pixel fails.
    if (excused * 100 > covered) {
        return ::testing::AssertionFailure()
               << excused << " of " << covered << " covered pixels differ on edges";
    }
    return FramesAgree(reference, other, Clear) << ", " << excused << " on the texture's edges";
}

TEST_P(TexturedDevicesAgree, OnTheScene) {
    // Checks both devices before either draws, so a scene with more textures than one of them can
    // sample is skipped rather than failed. Only the number of textures counts here; whether the
    // stages themselves are supported is left to ValidateDevice in Draw.
    for (D3DDEVTYPE type : {D3DDEVTYPE_REF, D3DDEVTYPE_HAL}) {
        D3DCAPS8 caps{};
        ASSERT_EQ(m_direct3D->GetDeviceCaps(0, type, &caps), D3D_OK);
        if (caps.MaxSimultaneousTextures < GetParam().Textures.size()) {
            GTEST_SKIP() << "the " << DeviceTypeName(type) << " device samples "
                         << caps.MaxSimultaneousTextures << " textures at once";
        }
    }
    const HeadlessHost::Frame software = Draw(D3DDEVTYPE_REF);
    const HeadlessHost::Frame hardware = Draw(D3DDEVTYPE_HAL);
    EXPECT_TRUE(TexturedFramesAgree(software, hardware));
}

INSTANTIATE_TEST_SUITE_P(Scenes, TexturedDevicesAgree, ::testing::ValuesIn(TexturedScenes()),
                         [](const auto& info) { return info.param.Name; });

} // namespace
} // namespace felvaro::test
