// The two paths of vertex processing, eight vertices at a time and one by one, give the same clip-space
// positions, outcodes and lit colours to the bit, for every kind of light and vertex format, for
// vertices anywhere (behind the eye, beyond the light's range, not finite).
#include "d3d/ref/VertexProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using ref::ClipVertex;

// Setup runs once the viewport and the transforms are in place, so a case may change them, as the
// singular world does. Fvf decides whether a vertex carries a normal and colours.
struct ProcessingCase {
    const char* Name;
    DWORD Fvf;
    std::function<void(ref::DeviceSettings*)> Setup;
};

// One set of light values for the cases to vary. A range of 6 leaves some vertices, with
// coordinates up to 8, out of reach; at distance 2 the attenuation is 1 / (0.5 + 0.2 * 2 + 0.05 *
// 4), about 0.91. A directional light uses neither position nor range.
D3DLIGHT8 MakeLight(D3DLIGHTTYPE type, D3DVECTOR position, D3DVECTOR direction) {
    D3DLIGHT8 light{};
    light.Type = type;
    light.Diffuse = {0.9f, 0.7f, 0.5f, 1.0f};
    light.Specular = {1.0f, 0.8f, 0.6f, 1.0f};
    light.Ambient = {0.1f, 0.2f, 0.05f, 1.0f};
    light.Position = position;
    light.Direction = direction;
    light.Range = 6.0f;
    light.Attenuation0 = 0.5f;
    light.Attenuation1 = 0.2f;
    light.Attenuation2 = 0.05f;
    light.Theta = 0.4f;
    light.Phi = 1.2f;
    light.Falloff = 2.0f;
    return light;
}

// ASSERT_EQ returns from this function alone, which must be void for that; after a failure the
// case goes on, marked as failed. Indices may have gaps, such as 0, 1 and 5 below.
void AddLight(ref::DeviceSettings* state, DWORD index, const D3DLIGHT8& light) {
    ASSERT_EQ(state->Lights.SetLight(index, &light), D3D_OK);
    ASSERT_EQ(state->Lights.LightEnable(index, TRUE), D3D_OK);
}

void UseMaterial(ref::DeviceSettings* state, float power) {
    state->Material.Diffuse = {0.8f, 0.6f, 1.0f, 0.75f};
    state->Material.Ambient = {0.5f, 0.4f, 0.3f, 1.0f};
    state->Material.Specular = {0.9f, 0.9f, 0.7f, 0.5f};
    state->Material.Emissive = {0.05f, 0.0f, 0.1f, 0.0f};
    state->Material.Power = power;
    state->Render.Ambient = 0xFF303840u;
}

// A camera at (0, 0, -4) looking down +z through a perspective projection, a rotated, stretched world.
void UseTransforms(ref::DeviceSettings* state) {
    // 0.8 and 0.6 form a pure rotation, as 0.64 + 0.36 = 1, while z is stretched by 1.5, so
    // normals do not keep their length unless they are normalised again.
    state->World = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1.5f, 0, 0.3f, -0.2f, 0.5f, 1};
    state->View._43 = 4.0f;
    // View-space z becomes w, and clip z is 1.05 * z - 0.5: zero near z = 0.48 and equal to w at z
    // = 10. Model coordinates within 8 give view z from -7.5 to 16.5, so vertices fall before,
    // between and beyond these planes.
    state->Projection = {1.2f, 0, 0, 0, 0, 1.6f, 0, 0, 0, 0, 1.05f, 1, 0, 0, -0.5f, 0};
}

const ProcessingCase Cases[] = {
    {"UnlitPositionsOnly", D3DFVF_XYZ, [](ref::DeviceSettings* state) { state->Render.Lighting = FALSE; }},
    {"UnlitWithBothColours", D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR,
     [](ref::DeviceSettings* state) { state->Render.Lighting = FALSE; }},
    {"PointLightWithRangeAndAttenuation", D3DFVF_XYZ | D3DFVF_NORMAL,
     [](ref::DeviceSettings* state) {
         UseMaterial(state, 0.0f);
         AddLight(state, 0, MakeLight(D3DLIGHT_POINT, {1, 1, -1}, {0, 0, 1}));
     }},
    {"UnattenuatedPointLightAndRenormalisedNormals", D3DFVF_XYZ | D3DFVF_NORMAL,
     [](ref::DeviceSettings* state) {
         UseMaterial(state, 0.0f);
         D3DLIGHT8 light = MakeLight(D3DLIGHT_POINT, {-1, 2, 0}, {0, 0, 1});
         // With all three at zero the divisor of the attenuation formula is zero at any distance,
         // a case both paths must resolve alike.
         light.Attenuation0 = light.Attenuation1 = light.Attenuation2 = 0.0f;
         AddLight(state, 2, light);
         state->Render.NormalizeNormals = TRUE;
     }},
    {"SpotLightsAndADirectionalLight", D3DFVF_XYZ | D3DFVF_NORMAL,
     [](ref::DeviceSettings* state) {
         UseMaterial(state, 0.0f);
         AddLight(state, 0, MakeLight(D3DLIGHT_SPOT, {0, 0, -3}, {0, 0, 1}));
         D3DLIGHT8 linear = MakeLight(D3DLIGHT_SPOT, {1, -1, -2}, {-0.2f, 0.3f, 1});
         // Falloff is the exponent of the fade between inner and outer cone: 1 makes it linear,
         // against 2 in the other spot light.
         linear.Falloff = 1.0f;
         AddLight(state, 1, linear);
         AddLight(state, 5, MakeLight(D3DLIGHT_DIRECTIONAL, {}, {0.3f, -0.5f, 0.8f}));
     }},
    {"SpecularHighlightsWithALocalViewer", D3DFVF_XYZ | D3DFVF_NORMAL,
     [](ref::DeviceSettings* state) {
         UseMaterial(state, 8.5f);
         state->Render.SpecularEnable = TRUE;
         AddLight(state, 0, MakeLight(D3DLIGHT_POINT, {1, 1, -1}, {0, 0, 1}));
         AddLight(state, 1, MakeLight(D3DLIGHT_DIRECTIONAL, {}, {0, 0, 1}));
     }},
    {"SpecularHighlightsWithAViewerAtInfinity", D3DFVF_XYZ | D3DFVF_NORMAL,
     [](ref::DeviceSettings* state) {
         UseMaterial(state, 0.0f);
         state->Render.SpecularEnable = TRUE;
         state->Render.LocalViewer = FALSE;
         AddLight(state, 0, MakeLight(D3DLIGHT_SPOT, {0, 1, -3}, {0, -0.2f, 1}));
     }},
    {"MaterialColoursFromTheVertices", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR,
     [](ref::DeviceSettings* state) {
         UseMaterial(state, 4.0f);
         state->Render.SpecularEnable = TRUE;
         state->Render.AmbientMaterialSource = D3DMCS_COLOR2;
         state->Render.EmissiveMaterialSource = D3DMCS_COLOR1;
         AddLight(state, 0, MakeLight(D3DLIGHT_POINT, {0, 0, -2}, {0, 0, 1}));
     }},
    {"EightLightsWithoutNormals", D3DFVF_XYZ | D3DFVF_DIFFUSE,
     [](ref::DeviceSettings* state) {
         UseMaterial(state, 0.0f);
         // Indices 0, 3 and 6 become point lights, 1, 4 and 7 spot lights, 2 and 5 directional
         // ones, with offsets from -3.5 to 3.5.
         for (DWORD index = 0; index < 8; ++index) {
             const float offset = static_cast<float>(index) - 3.5f;
             AddLight(state, index,
                      MakeLight(index % 3 == 0   ? D3DLIGHT_POINT
                                : index % 3 == 1 ? D3DLIGHT_SPOT
                                                 : D3DLIGHT_DIRECTIONAL,
                                {offset, -offset, -2}, {0.1f * offset, 0.2f, 1}));
         }
     }},
    {"SingularWorldMakesNormalsVanish", D3DFVF_XYZ | D3DFVF_NORMAL,
     [](ref::DeviceSettings* state) {
         UseMaterial(state, 0.0f);
         AddLight(state, 0, MakeLight(D3DLIGHT_DIRECTIONAL, {}, {0, 0, 1}));
         // The third row of the world matrix becomes zero, so there is no inverse to carry normals
         // with, and finite positions all end at a world z of 0.5.
         state->World._33 = 0.0f;
     }},
};

// Positions mostly in front of the camera, some behind it, beyond the guard band, huge or not finite;
// normals of every length including zero; colours all over.
std::vector<BYTE> MakeVertices(const ref::VertexLayout& layout, UINT count) {
    std::vector<BYTE> bytes(static_cast<size_t>(layout.Size) * count);
    // Every thirteenth coordinate is one of the values that arithmetic treats specially.
    constexpr float Specials[] = {
        std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, -0.0f, 1e-40f};
    std::minstd_rand random(99);
    UINT drawn = 0;
    const auto coordinate = [&] {
        // Thirteen shares no factor with the three or six coordinates of a vertex, so the special
        // values wander through the components. The 13th coordinate takes INFINITY, the 104th the
        // NaN. 1e30f overflows when squared, and 1e-40f is subnormal.
        if (++drawn % 13 == 0) {
            return Specials[(drawn / 13) % std::size(Specials)];
        }
        return std::uniform_real_distribution<float>(-8.0f, 8.0f)(random);
    };
    const auto next = [&] { return static_cast<UINT>(random() & 0xFFFF); };
    for (UINT index = 0; index < count; ++index) {
        BYTE* vertex = bytes.data() + static_cast<size_t>(index) * layout.Size;
        const float position[3] = {coordinate(), coordinate(), coordinate()};
        std::memcpy(vertex, position, sizeof position);
        if (layout.NormalOffset >= 0) {
            // The minus sign turns normals towards the camera's side, against the lights that
            // shine along +z, so that many vertices are lit.
            const float normal[3] = {coordinate() * 0.25f, coordinate() * 0.25f, -std::fabs(coordinate())};
            std::memcpy(vertex + layout.NormalOffset, normal, sizeof normal);
        }
        // A negative offset marks a field the format lacks. Values are copied bytewise, as the
        // buffer is made of bytes and not of floats or colours.
        for (int offset : {layout.DiffuseOffset, layout.SpecularOffset}) {
            if (offset >= 0) {
                const D3DCOLOR color = (next() << 16) | next();
                std::memcpy(vertex + offset, &color, sizeof color);
            }
        }
    }
    return bytes;
}

// The same bits, or both not a number: which of two NaN operands an operation passes on depends on the
// order the compiler gave them, and a NaN only ever means "not drawn" or "black".
bool IsSameValue(float a, float b) {
    // memcmp also tells 0.0 from -0.0, which == would take as equal, and sees a difference in the
    // last bit.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

class VertexProcessingPaths : public ::testing::TestWithParam<ProcessingCase> {};

TEST_P(VertexProcessingPaths, EightAtATimeGivesTheOneByOneResultsToTheBit) {
    ref::VertexLayout layout;
    ASSERT_TRUE(ref::DescribeVertexFormat(GetParam().Fvf, &layout));
    ref::DeviceSettings state;
    state.Viewport = {0, 0, 640, 480, 0.0f, 1.0f};
    UseTransforms(&state);
    GetParam().Setup(&state);
    // Taken after Setup, so that the case's changes are in it. Both paths get this one snapshot
    // and the same bytes, which leaves their arithmetic as the source of a difference.
    const ref::VertexSnapshot snapshot = ref::MakeVertexSnapshot(state, layout);
    constexpr UINT count = 4000;
    const std::vector<BYTE> vertices = MakeVertices(layout, count);
    std::vector<ClipVertex> oneByOne(count);
    std::vector<ClipVertex> eightWide(count);
    ref::ProcessVerticesOneByOne(snapshot, vertices.data(), layout.Size, count, oneByOne.data());
    const UINT done =
        ref::ProcessVerticesEightWide(snapshot, vertices.data(), layout.Size, count, eightWide.data());
    // 4000 is a multiple of eight, so the wide path can take all vertices. None processed is read
    // as a processor without AVX2; a partial count fails below.
    if (done == 0) {
        GTEST_SKIP() << "the processor has no AVX2";
    }
    ASSERT_EQ(done, count);
    UINT lit = 0;
    for (UINT index = 0; index < count; ++index) {
        const ClipVertex& wide = eightWide[index];
        const ClipVertex& single = oneByOne[index];
        SCOPED_TRACE("vertex " + std::to_string(index));
        ASSERT_EQ(wide.Outcode, single.Outcode);
        // Values 0 to 3 are the position, 4 to 7 the diffuse and 8 to 11 the specular colour; a
        // failure message gives this number.
        const float wideValues[12] = {wide.Position.X, wide.Position.Y, wide.Position.Z, wide.Position.W,
                                      wide.Diffuse.R,  wide.Diffuse.G,  wide.Diffuse.B,  wide.Diffuse.A,
                                      wide.Specular.R, wide.Specular.G, wide.Specular.B, wide.Specular.A};
        const float singleValues[12] = {single.Position.X, single.Position.Y, single.Position.Z,
                                        single.Position.W, single.Diffuse.R,  single.Diffuse.G,
                                        single.Diffuse.B,  single.Diffuse.A,  single.Specular.R,
                                        single.Specular.G, single.Specular.B, single.Specular.A};
        for (int value = 0; value < 12; ++value) {
            ASSERT_TRUE(IsSameValue(wideValues[value], singleValues[value]))
                << "value " << value << ": " << wideValues[value] << " against " << singleValues[value];
        }
        // Keeps a case from passing because both paths agree on nothing but black or white. A NaN
        // fails both comparisons and is not counted. More than 400 of the 4000 must count, except
        // where there is neither lighting nor a vertex colour.
        lit += single.Diffuse.R > 0.0f && single.Diffuse.R < 1.0f ? 1 : 0;
    }
    if (snapshot.Lighting || layout.DiffuseOffset >= 0) {
        EXPECT_GT(lit, count / 10) << "the case should give colours between black and white";
    }
}

INSTANTIATE_TEST_SUITE_P(VertexProcessing, VertexProcessingPaths, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace felvaro::test
