// The textured scenes of the devices' benchmark, shared by the device cases and their plain OpenGL twins:
// the cube with texture coordinates on every face, a textured sphere with two coordinate sets, the texels
// of their textures (every level made here, so each side uploads the same values) and the stage states.
#pragma once

#include "DeviceBench.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace bench {

// Allocations the program has made so far (ref_device_bench.cpp counts every one).
long AllocationCount();

// Registers the software device's textured cases (Textured.cpp).
void RegisterTexturedCases();

// A lit vertex with two sets of two-dimensional texture coordinates.
struct TexturedVertex {
    float X, Y, Z;
    float NX, NY, NZ;
    float U0, V0;
    float U1, V1;
};
inline constexpr DWORD TexturedFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;

// A square texture as A8R8G8B8 texels, every level of its full chain, level 0 (Size x Size) first; level n
// is Size >> n on a side, row after row without padding.
struct TextureImage {
    UINT Size = 0;
    std::vector<std::vector<DWORD>> Levels;
};

// Each level after the first is the 2x2 box average of the one before, rounded to nearest.
inline void AddMipLevels(TextureImage* image) {
    for (UINT side = image->Size / 2; side >= 1; side /= 2) {
        const std::vector<DWORD>& above = image->Levels.back();
        const UINT aboveSide = side * 2;
        std::vector<DWORD> level(static_cast<size_t>(side) * side);
        for (UINT y = 0; y < side; ++y) {
            for (UINT x = 0; x < side; ++x) {
                const DWORD corners[4] = {
                    above[(2 * y) * aboveSide + 2 * x], above[(2 * y) * aboveSide + 2 * x + 1],
                    above[(2 * y + 1) * aboveSide + 2 * x], above[(2 * y + 1) * aboveSide + 2 * x + 1]};
                DWORD texel = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    DWORD sum = 2;
                    for (DWORD corner : corners) {
                        sum += (corner >> shift) & 0xFF;
                    }
                    texel |= (sum / 4) << shift;
                }
                level[static_cast<size_t>(y) * side + x] = texel;
            }
        }
        image->Levels.push_back(std::move(level));
    }
}

// The cube's texture: an 8x8 checkerboard of warm and cool squares with a fine gradient inside each, so
// that every level of the chain differs from its neighbours.
inline TextureImage MakeCheckerTexture(UINT size = 256) {
    TextureImage image;
    image.Size = size;
    std::vector<DWORD> level(static_cast<size_t>(size) * size);
    const UINT square = std::max(1u, size / 8);
    for (UINT y = 0; y < size; ++y) {
        for (UINT x = 0; x < size; ++x) {
            const bool warm = ((x / square) + (y / square)) % 2 == 0;
            const DWORD shade = 128 + ((x % square) * 127) / square;
            const DWORD red = warm ? shade : 40;
            const DWORD green = warm ? 96 : (y % square) * 255 / square;
            const DWORD blue = warm ? 32 : shade;
            level[static_cast<size_t>(y) * size + x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
    image.Levels.push_back(std::move(level));
    AddMipLevels(&image);
    return image;
}

// The mesh's second texture: soft light and dark rings, as a light map modulating the first.
inline TextureImage MakeLightTexture(UINT size = 64) {
    TextureImage image;
    image.Size = size;
    std::vector<DWORD> level(static_cast<size_t>(size) * size);
    const float centre = static_cast<float>(size) * 0.5f;
    for (UINT y = 0; y < size; ++y) {
        for (UINT x = 0; x < size; ++x) {
            const float distance =
                std::hypot(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre);
            const DWORD light = 160 + static_cast<DWORD>(95.0f * (0.5f + 0.5f * std::cos(distance * 0.4f)));
            level[static_cast<size_t>(y) * size + x] = 0xFF000000u | (light << 16) | (light << 8) | light;
        }
    }
    image.Levels.push_back(std::move(level));
    AddMipLevels(&image);
    return image;
}

// The scene's cube (3 units from the centre along each axis) with four vertices a face, so that each face
// carries the whole texture, (0, 0) to (1, 1); 12 clockwise triangles. The second coordinate set repeats
// the first.
inline std::vector<TexturedVertex> TexturedCubeVertices() {
    // Each face by its normal n and two axes a, b with b x a = n: corners -a-b, -a+b, +a+b, +a-b, clockwise
    // seen from outside.
    struct Face {
        float N[3], A[3], B[3];
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    const float signs[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const float uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    std::vector<TexturedVertex> vertices;
    for (const Face& face : faces) {
        for (int corner = 0; corner < 4; ++corner) {
            float p[3];
            for (int axis = 0; axis < 3; ++axis) {
                p[axis] =
                    3.0f * (face.N[axis] + signs[corner][0] * face.A[axis] + signs[corner][1] * face.B[axis]);
            }
            vertices.push_back({p[0], p[1], p[2], face.N[0], face.N[1], face.N[2], uvs[corner][0],
                                uvs[corner][1], uvs[corner][0], uvs[corner][1]});
        }
    }
    return vertices;
}

inline std::vector<WORD> TexturedCubeIndices() {
    std::vector<WORD> indices;
    for (WORD face = 0; face < 6; ++face) {
        const WORD first = static_cast<WORD>(face * 4);
        indices.insert(indices.end(), {first, static_cast<WORD>(first + 1), static_cast<WORD>(first + 2),
                                       first, static_cast<WORD>(first + 2), static_cast<WORD>(first + 3)});
    }
    return indices;
}

// MakeSphere's sphere with coordinates: set 0 once around (u with the azimuth, v from pole to pole), set 1
// four times around, for the light map.
inline void MakeTexturedSphere(double triangles, std::vector<TexturedVertex>* vertices,
                               std::vector<DWORD>* indices) {
    std::vector<LitVertex> lit;
    MakeSphere(triangles, &lit, indices);
    const int stacks = static_cast<int>(std::lround(std::sqrt(triangles / 2.0)));
    const int row = stacks + 1;
    vertices->clear();
    for (size_t index = 0; index < lit.size(); ++index) {
        const float u = static_cast<float>(static_cast<int>(index) % row) / static_cast<float>(stacks);
        const float v = static_cast<float>(static_cast<int>(index) / row) / static_cast<float>(stacks);
        const LitVertex& p = lit[index];
        vertices->push_back({p.X, p.Y, p.Z, p.NX, p.NY, p.NZ, u, v, 4.0f * u, 4.0f * v});
    }
}

// How the textured cases sample and combine: every stage bilinear within the nearest mip level
// (MIN/MAG LINEAR, MIP POINT), coordinates wrapped; stage 0 modulates its texture with the lit diffuse
// colour, each further stage modulates its texture (coordinate set = stage) with the colour so far.
// Target is a device or anything with its setters.
template <typename Target> void SetUpTexturedStages(Target* device, DWORD stageCount) {
    for (DWORD stage = 0; stage < stageCount; ++stage) {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, stage == 0 ? D3DTA_DIFFUSE : D3DTA_CURRENT);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_POINT);
        device->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    }
    device->SetTextureStageState(stageCount, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(stageCount, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// The image as a managed texture of the device with its full chain, every level filled; FALSE when it
// cannot be made or filled.
inline bool FillTexture(IDirect3DDevice8* device, const TextureImage& image, IDirect3DTexture8** texture) {
    const UINT levels = static_cast<UINT>(image.Levels.size());
    if (device->CreateTexture(image.Size, image.Size, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture) !=
        D3D_OK) {
        return false;
    }
    for (UINT level = 0; level < levels; ++level) {
        const UINT side = std::max(1u, image.Size >> level);
        D3DLOCKED_RECT locked{};
        if ((*texture)->LockRect(level, &locked, nullptr, 0) != D3D_OK) {
            return false;
        }
        for (UINT y = 0; y < side; ++y) {
            std::memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                        image.Levels[level].data() + static_cast<size_t>(y) * side, side * sizeof(DWORD));
        }
        if ((*texture)->UnlockRect(level) != D3D_OK) {
            return false;
        }
    }
    return true;
}

} // namespace bench
