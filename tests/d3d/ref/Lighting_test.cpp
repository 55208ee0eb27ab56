// The fixed-function lighting model, each expectation evaluated from the formula in the test:
// colour = emissive + ambient * Ma + sum of atten * spot * (La * Ma + max(N.L, 0) * Ld * Md), clamped.
#include "d3d/ref/Lighting.h"
#include "d3d/ref/VertexProcessing.h"

#include "support/FloatCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace felvaro::test {
namespace {

using ref::Color4;
using ref::Float3;

// Blue differs from red and green, so an expectation that mixes up channels or leaves out the
// material factor shows up as a wrong number.
const D3DCOLORVALUE MaterialColor = {0.6f, 0.6f, 1.0f, 1.0f};

// The zeroed light has no ambient, no specular and all three attenuation factors at 0; tests that
// need those set them afterwards. The default range of 300 lies far beyond the distances used
// here, so range only matters where a test passes its own.
D3DLIGHT8 PointLight(D3DVECTOR position, D3DCOLORVALUE diffuse, float range = 300.0f) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = diffuse;
    light.Position = position;
    light.Range = range;
    return light;
}

// Diffuse and ambient material are equal, so one factor per channel serves both terms of the
// formula. Everything else keeps the DeviceSettings defaults, and expectations that omit the
// emissive term rely on it being zero there.
ref::DeviceSettings LitState(D3DCOLOR ambient) {
    ref::DeviceSettings state;
    state.Material.Diffuse = MaterialColor;
    state.Material.Ambient = MaterialColor;
    state.Render.Ambient = ambient;
    return state;
}

// Callers pass the raw sum of the formula and the clamp to 0..1 happens here. Alpha is compared as
// given, since it is not a lit sum.
void ExpectColor(const Color4& actual, double r, double g, double b, double a) {
    EXPECT_TRUE(IsNear(actual.R, std::clamp(r, 0.0, 1.0)));
    EXPECT_TRUE(IsNear(actual.G, std::clamp(g, 0.0, 1.0)));
    EXPECT_TRUE(IsNear(actual.B, std::clamp(b, 0.0, 1.0)));
    EXPECT_TRUE(IsNear(actual.A, a));
}

// The snapshot is taken on each call, so material, lights and render states must be complete in
// state beforehand. Position and normal go straight to LightVertex without passing through
// ProcessVertices.
ref::LitColors Light(const ref::DeviceSettings& state, Float3 position, Float3 normal) {
    const ref::LightingSnapshot snapshot = ref::MakeLightingSnapshot(state, false, false);
    return ref::LightVertex(snapshot, position, normal, {1, 1, 1, 1}, {0, 0, 0, 0});
}

// Normals must have unit length, because the test reads the cosine directly from X. Name becomes
// part of the test name, so it may hold only characters that googletest accepts there.
struct AngleCase {
    const char* Name;
    Float3 Normal;
};

class PointLightAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(PointLightAngle, DiffuseFollowsTheCosineOfTheAngle) {
    // Ambient 0.2 grey; a light of diffuse (1, 0.5, 0.25) four units along +x from the vertex at
    // (1, 2, 10), no attenuation factors: no attenuation.
    ref::DeviceSettings state = LitState(D3DCOLOR_XRGB(51, 51, 51));
    const D3DLIGHT8 light = PointLight({5, 2, 10}, {1.0f, 0.5f, 0.25f, 1});
    // Asserted because the cases at 90 degrees and facing away expect ambient alone and would pass
    // even with no light set.
    ASSERT_EQ(state.Lights.SetLight(0, &light), D3D_OK);
    ASSERT_EQ(state.Lights.LightEnable(0, TRUE), D3D_OK);
    const Float3 normal = GetParam().Normal;
    const ref::LitColors lit = Light(state, {1, 2, 10}, normal);
    // With L along +x the dot product is just the normal's x. The max turns the -1 of FacingAway
    // into 0, so that case keeps its ambient instead of losing light.
    const double normalDotLight = std::max(0.0, double(normal.X)); // L = (1, 0, 0)
    const double ambient = 51.0 / 255.0;
    // At 60 degrees this gives red 0.12 + 0.3 = 0.42, green 0.12 + 0.15 = 0.27 and blue 0.2 +
    // 0.125 = 0.325.
    ExpectColor(lit.Diffuse, ambient * 0.6 + normalDotLight * 1.0 * 0.6,
                ambient * 0.6 + normalDotLight * 0.5 * 0.6, ambient * 1.0 + normalDotLight * 0.25 * 1.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Lighting, PointLightAngle,
                         ::testing::Values(AngleCase{"FacingTheLight", {1, 0, 0}},
                                           AngleCase{"At60Degrees", {0.5f, 0.8660254f, 0}},
                                           AngleCase{"At90Degrees", {0, 1, 0}},
                                           AngleCase{"FacingAway", {-1, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Lighting, AmbientOnlyIsAmbientTimesMaterialPlusEmissive) {
    ref::DeviceSettings state = LitState(D3DCOLOR_XRGB(204, 204, 204));
    // Ambient 0.8 then gives red 0.1 + 0.48 = 0.58, green 0.48 and blue 0.2 + 0.8 = 1.0. The
    // emissive alpha of 0 must not reach the result, whose alpha stays 1.
    state.Material.Emissive = {0.1f, 0.0f, 0.2f, 0.0f};
    const ref::LitColors lit = Light(state, {0, 0, 5}, {0, 0, -1});
    const double ambient = 204.0 / 255.0;
    ExpectColor(lit.Diffuse, 0.1 + ambient * 0.6, ambient * 0.6, 0.2 + ambient * 1.0, 1.0);
}

TEST(Lighting, EachChannelIsClampedAndAlphaIsTheDiffuseMaterialsAlpha) {
    ref::DeviceSettings state = LitState(D3DCOLOR_XRGB(255, 255, 255));
    // Only the diffuse alpha changes; the ambient material keeps alpha 1, so the expected 0.25 can
    // come from the diffuse material alone.
    state.Material.Diffuse.a = 0.25f;
    // Unclamped, red would be 0.6 + 4 * 0.6 = 3 and blue 1 + 4 = 5.
    D3DLIGHT8 light = PointLight({0, 0, 0}, {4, 4, 4, 1});
    state.Lights.SetLight(0, &light);
    state.Lights.LightEnable(0, TRUE);
    const ref::LitColors lit = Light(state, {0, 0, 5}, {0, 0, -1});
    ExpectColor(lit.Diffuse, 1.0, 1.0, 1.0, 0.25);
}

TEST(Lighting, AttenuationRangeAndLightAmbient) {
    struct Case {
        const char* Name;
        float A0, A1, A2;
        float Range;
        double Expected; // red of a vertex 2 units from the light, facing it
    };
    // Light diffuse 1 and ambient 0.5 in red; material red 0.6; no global ambient.
    const Case cases[] = {
        {"ZeroFactorsDoNotAttenuate", 0, 0, 0, 300, 0.6 + 0.5 * 0.6},
        {"ConstantFactor", 2, 0, 0, 300, (0.6 + 0.5 * 0.6) / 2.0},
        {"LinearAndQuadratic", 1, 0.5f, 0.25f, 300, (0.6 + 0.5 * 0.6) / (1 + 0.5 * 2 + 0.25 * 4)},
        {"BeyondRangeIsDark", 0, 0, 0, 1.5f, 0.0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        // A fresh state for each case keeps one case's light from adding to the next.
        ref::DeviceSettings state = LitState(0);
        D3DLIGHT8 light = PointLight({0, 0, 3}, {1, 0, 0, 1}, testCase.Range);
        // Light ambient skips the N.L factor but is attenuated and cut off by range like the
        // diffuse part: 0.6 + 0.3 = 0.9 becomes 0.3 under the divisor 1 + 1 + 1, and 0 at distance
        // 2 with range 1.5.
        light.Ambient = {0.5f, 0, 0, 0};
        light.Attenuation0 = testCase.A0;
        light.Attenuation1 = testCase.A1;
        light.Attenuation2 = testCase.A2;
        // Slot 3 is used while slots 0 to 2 stay unset, so lights must work without their lower
        // neighbours.
        ASSERT_EQ(state.Lights.SetLight(3, &light), D3D_OK);
        ASSERT_EQ(state.Lights.LightEnable(3, TRUE), D3D_OK);
        const ref::LitColors lit = Light(state, {0, 0, 5}, {0, 0, -1});
        EXPECT_TRUE(IsNear(lit.Diffuse.R, testCase.Expected));
    }
}

TEST(Lighting, SpotConeIsFullInsideThetaDarkOutsidePhiAndFallsOffBetween) {
    // A spot at the origin shining down +z, theta 40 degrees, phi 80 degrees, falloff 2; vertices on
    // the plane z = 1 facing it at angle a from the axis.
    const double theta = 40.0 * 3.14159265358979 / 180.0;
    const double phi = 80.0 * 3.14159265358979 / 180.0;
    // Theta and phi are full cone angles, so the limits from the axis are 20 and 40 degrees: 10 is
    // inside the inner cone, 30 between the two, 45 outside.
    for (double angleDegrees : {10.0, 30.0, 45.0}) {
        SCOPED_TRACE(angleDegrees);
        const double angle = angleDegrees * 3.14159265358979 / 180.0;
        ref::DeviceSettings state = LitState(0);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_SPOT;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {0, 0, 1};
        light.Range = 100;
        light.Theta = float(theta);
        light.Phi = float(phi);
        light.Falloff = 2;
        ASSERT_EQ(state.Lights.SetLight(0, &light), D3D_OK);
        state.Lights.LightEnable(0, TRUE);
        const Float3 position{float(std::tan(angle)), 0, 1};
        const double distance = std::sqrt(1 + std::tan(angle) * std::tan(angle));
        // The light sits at the origin, so the negated position divided by its length is L itself.
        // N.L is then 1 and only the spot factor varies.
        const Float3 normal{float(-position.X / distance), 0, float(-1 / distance)}; // facing the light
        const ref::LitColors lit = Light(state, position, normal);
        const double rho = std::cos(angle);
        double spot = 0.0;
        if (rho > std::cos(theta / 2)) {
            spot = 1.0;
        } else if (rho > std::cos(phi / 2)) {
            // At 30 degrees: (0.866 - 0.766) / (0.940 - 0.766) is about 0.576, squared 0.33, so
            // red is about 0.2.
            spot = std::pow((rho - std::cos(phi / 2)) / (std::cos(theta / 2) - std::cos(phi / 2)), 2.0);
        }
        EXPECT_TRUE(IsNear(lit.Diffuse.R, spot * 0.6, 1e-4));
    }
}

TEST(Lighting, DirectionalLightShinesAlongItsDirection) {
    ref::DeviceSettings state = LitState(0);
    // Range and position stay zero, yet the vertex five units away must be lit: neither applies to
    // a directional light.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, -1, 0}; // downwards: lights surfaces facing up
    state.Lights.SetLight(0, &light);
    state.Lights.LightEnable(0, TRUE);
    EXPECT_TRUE(IsNear(Light(state, {0, 0, 5}, {0, 1, 0}).Diffuse.R, 0.6));
    EXPECT_TRUE(IsNear(Light(state, {0, 0, 5}, {0, -1, 0}).Diffuse.R, 0.0));
}

TEST(Lighting, SpecularUsesTheHalfwayVectorWhenEnabled) {
    ref::DeviceSettings state = LitState(0);
    state.Render.SpecularEnable = TRUE;
    state.Material.Specular = {1, 1, 1, 1};
    state.Material.Power = 8;
    // Black diffuse leaves the specular term as the light's only contribution.
    D3DLIGHT8 light = PointLight({0, 0, 0}, {0, 0, 0, 0});
    light.Specular = {1, 1, 1, 1};
    state.Lights.SetLight(0, &light);
    state.Lights.LightEnable(0, TRUE);
    // Light and eye both at the origin; the normal turned 30 degrees from the way back to them: H is the
    // way back, N.H = cos 30.
    const double angle = 30.0 * 3.14159265358979 / 180.0;
    // The way back is (0, 0, -1), so its dot product with this normal is cos 30; to the 8th power
    // that is 0.75^4, about 0.316.
    const Float3 normal{float(std::sin(angle)), 0, float(-std::cos(angle))};
    const ref::LitColors lit = Light(state, {0, 0, 5}, normal);
    EXPECT_TRUE(IsNear(lit.Specular.R, std::pow(std::cos(angle), 8.0), 1e-5));
}

// Normals go through the inverse transpose of world * view and keep their length unless renormalised.
TEST(Lighting, NormalsFollowTheInverseTransposeAndAreRenormalisedOnlyWhenAsked) {
    for (BOOL normalize : {FALSE, TRUE}) {
        SCOPED_TRACE(normalize ? "normalised" : "as transformed");
        ref::DeviceSettings state = LitState(0);
        state.Render.NormalizeNormals = normalize;
        state.World._11 = 2.0f; // stretch x: the inverse transpose halves normals' x
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {-1, 0, 0}; // shining towards -x: lights normals facing +x
        state.Lights.SetLight(0, &light);
        state.Lights.LightEnable(0, TRUE);
        // 24 bytes are the six floats of the vertex and 12 is where its normal starts; both must
        // match the array below and the 24 passed to ProcessVertices.
        const ref::VertexLayout layout{24, 12, -1, -1};
        const float vertex[6] = {0, 0, 5, 0.6f, 0.8f, 0}; // position, then normal (0.6, 0.8, 0)
        const ref::VertexSnapshot snapshot = ref::MakeVertexSnapshot(state, layout);
        ref::ClipVertex out;
        // This goes through ProcessVertices rather than Light, because the normal's transformation
        // is what is being tested.
        ref::ProcessVertices(snapshot, reinterpret_cast<const BYTE*>(vertex), 24, 1, &out);
        const double nx = 0.6 / 2.0, ny = 0.8;
        // The normal becomes (0.3, 0.8, 0), of length about 0.854. Red is 0.6 * 0.3 = 0.18 as
        // transformed and about 0.211 once renormalised.
        const double length = normalize ? std::sqrt(nx * nx + ny * ny) : 1.0;
        EXPECT_TRUE(IsNear(out.Diffuse.R, 0.6 * nx / length));
    }
}

} // namespace
} // namespace felvaro::test
