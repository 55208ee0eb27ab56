// Blending, the alpha test, fog and the write mask on both devices: exact pixels of known colours over a
// known destination, the caps against what each device accepts, and both devices agreeing on scenes
// with varying alpha, depth and fog.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"
#include "support/FrameAgreement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

// Checks what happens to a pixel after shading, by drawing small known shapes through a Direct3D 8
// device and reading the presented window back. The exact tests run once per device type on a
// shared fixture: they set render states, draw a source colour over a cleared destination and
// compare the pixel with a value worked out from tables. A derived fixture feeds the same
// operations from a texture. The last suite has no expected colours; it draws each generated scene
// on both devices and compares the two frames. Render states stay on a device until changed, so
// loops that reuse one must set again whatever an earlier case altered.
struct FoggedVertex {
    float X, Y, Z;
    D3DCOLOR Diffuse;
    D3DCOLOR Specular;
};
constexpr DWORD FoggedFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

// Float states such as D3DRS_FOGSTART travel through SetRenderState as a DWORD holding the float's
// bit pattern, so 1.0f must arrive as 0x3F800000 and not as the integer 1. Copying the bytes
// avoids the undefined behaviour of reading a float through a DWORD pointer.
DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Two triangles over [-size, size]^2 at depth z, both windings drawn.
std::vector<FoggedVertex> Quad(float size, float z, D3DCOLOR diffuse, D3DCOLOR specular = 0) {
    // Corners run bottom left, top left, top right, bottom right. The two triangles share the
    // diagonal from a to c, which passes through the middle of the quad, so a blended middle pixel
    // is right only if the shared edge is drawn once.
    const FoggedVertex a{-size, -size, z, diffuse, specular};
    const FoggedVertex b{-size, size, z, diffuse, specular};
    const FoggedVertex c{size, size, z, diffuse, specular};
    const FoggedVertex d{size, -size, z, diffuse, specular};
    return {a, b, c, a, c, d};
}

// Whether each channel of two pixels differs by at most tolerance.
::testing::AssertionResult ColorsNear(DWORD expected, DWORD actual, int tolerance) {
    // Shifts 0, 8 and 16 visit blue, green and red. The top byte is left out, because the X8R8G8B8
    // target gives it no meaning.
    for (int shift = 0; shift <= 16; shift += 8) {
        // The channels become int before the subtraction; as unsigned values, 0x10 - 0x11 would
        // wrap to a huge number instead of giving -1.
        if (std::abs(int((expected >> shift) & 0xFF) - int((actual >> shift) & 0xFF)) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "expected 0x%06X, got 0x%06X", unsigned(expected & 0xFFFFFF),
                          unsigned(actual & 0xFFFFFF));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// The source and destination every exact case draws: (200, 100, 50) with alpha 0x40 over (100, 150, 200).
constexpr D3DCOLOR Source = 0x40C86432u;
// Red is larger in the source, green and blue in the destination. Minimum, maximum and the two
// subtractions therefore give pixels that match neither colour, and swapped operands show up.
constexpr D3DCOLOR Destination = 0xFF6496C8u;

class PixelOperationTest : public EachDeviceFixture {
public:
    // Public because the fog cases call it from lambdas outside the class. A failed ASSERT_EQ
    // returns from Set alone: the failure is recorded, but the calling test goes on.
    void Set(D3DRENDERSTATETYPE state, DWORD value) {
        ASSERT_EQ(m_device->SetRenderState(state, value), D3D_OK);
    }

protected:
    void SetUp() override {
        EachDeviceFixture::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so the pointer is
        // tested again before it is used.
        if (m_device != nullptr) {
            UseScreenSpaceColors();
            ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        }
    }

    // Fog on towards the colour, every other fog state and the projection at their defaults.
    void StartFog(D3DCOLOR color) {
        // The fog cases run in a loop on one device, so all of these are written every time.
        // Otherwise the vertex mode of one case would still be on in SpecularAlphaWithoutAMode,
        // which needs both modes off.
        Set(D3DRS_FOGENABLE, TRUE);
        Set(D3DRS_FOGCOLOR, color);
        Set(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        Set(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
        Set(D3DRS_RANGEFOGENABLE, FALSE);
        Set(D3DRS_FOGSTART, FloatBits(0.0f));
        Set(D3DRS_FOGEND, FloatBits(1.0f));
        Set(D3DRS_FOGDENSITY, FloatBits(1.0f));
        // With the identity, a vertex's z becomes its depth unchanged and w is 1, so a quad at z =
        // 0.5 is fogged at depth 0.5. It also undoes the perspective matrix of an earlier case.
        const D3DMATRIX identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ASSERT_EQ(m_device->SetTransform(D3DTS_PROJECTION, &identity), D3D_OK);
    }

    // Clears to the destination, draws the quad and answers the middle pixel.
    DWORD DrawOverDestination(const std::vector<FoggedVertex>& quad) {
        // Callers set their render states first, so those states are already in force during the
        // clear as well as the draw.
        BindVertices(quad, FoggedFvf);
        // EXPECT rather than ASSERT, because a fatal assertion does a plain return and does not
        // compile in a function that returns a value.
        EXPECT_EQ(ClearAll(Destination), D3D_OK);
        EXPECT_EQ(DrawList(0, 2), D3D_OK);
        EXPECT_EQ(Present(), D3D_OK);
        return Pixel(WindowSize / 2, WindowSize / 2);
    }
};

// Runs every test of the suite once per device type, with the type's name as the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Devices, PixelOperationTest, ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const auto& info) { return std::string(DeviceTypeName(info.param)); });

// Expected pixels worked out by hand from s = (200, 100, 50)/255, as = 64/255, d = (100, 150, 200)/255
// and the destination's alpha 1 (X8R8G8B8 keeps none): result = s * Fs op d * Fd, rounded.
struct BlendCase {
    const char* Name;
    // Source and Dest are blend factors, not colours. Inside this struct the member hides the
    // colour constant of the same name.
    DWORD Source;
    DWORD Dest;
    DWORD Op;
    // Written as 0xRRGGBB; ColorsNear ignores the byte above.
    DWORD Expected;
};

// Red of SrcAlphaInvSrcAlpha is 200 * 64/255 + 100 * 191/255 = 50.2 + 74.9, so 125 or 0x7D. The
// two Both factors set source and destination factors together, which is why their rows still show
// the destination although Dest says zero. Results are clamped: adding gives 300 in red, stored as
// 255, and subtracting gives -50 in green, stored as 0.
const BlendCase BlendCases[] = {
    {"OneZero", D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xC86432},
    {"ZeroOne", D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x6496C8},
    {"SrcAlphaInvSrcAlpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x7D89A2},
    {"BothSrcAlpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x7D89A2},
    {"BothInvSrcAlpha", D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xAF7158},
    {"SrcColorZero", D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x9D270A},
    {"InvSrcColorOne", D3DBLEND_INVSRCCOLOR, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x8FD3F0},
    {"DestColorZero", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x4E3B27},
    {"InvDestColorZero", D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x7A290B},
    {"ZeroInvSrcColor", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD, 0x165BA1},
    {"ZeroInvDestColor", D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, 0x3D3E2B},
    {"SrcAlphaOne", D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x96AFD5},
    {"ZeroSrcAlpha", D3DBLEND_ZERO, D3DBLEND_SRCALPHA, D3DBLENDOP_ADD, 0x192632},
    {"DestAlphaZero", D3DBLEND_DESTALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xC86432},
    {"OneInvDestAlpha", D3DBLEND_ONE, D3DBLEND_INVDESTALPHA, D3DBLENDOP_ADD, 0xC86432},
    {"SrcAlphaSatOne", D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x6496C8}, // min(as, 1 - ad) = 0
    {"AddSaturates", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xFFFAFA},
    {"Subtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0x640000},
    {"RevSubtract", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x003296},
    {"MinIgnoresFactors", D3DBLEND_SRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_MIN, 0x646432},
    {"MaxIgnoresFactors", D3DBLEND_ZERO, D3DBLEND_SRCALPHA, D3DBLENDOP_MAX, 0xC896C8},
};

TEST_P(PixelOperationTest, BlendsAKnownColourOverAKnownDestination) {
    for (const BlendCase& blend : BlendCases) {
        SCOPED_TRACE(blend.Name);
        // Every case sets all of its states, since the device keeps them: the operation left by
        // one row would otherwise apply to the next.
        Set(D3DRS_ALPHABLENDENABLE, TRUE);
        Set(D3DRS_SRCBLEND, blend.Source);
        Set(D3DRS_DESTBLEND, blend.Dest);
        Set(D3DRS_BLENDOP, blend.Op);
        // Within one level: the OpenGL driver rounds its own way.
        EXPECT_TRUE(ColorsNear(blend.Expected, DrawOverDestination(Quad(1.0f, 0.5f, Source)), 1));
    }
}

// A line from pixel (2, 8) to (12, 8) and a point at (4, 4): every pixel blended once, the line's last
// one too.
TEST_P(PixelOperationTest, LinesAndPointsBlendEachPixelOnce) {
    // One unit is eight pixels here, with y pointing up: x = -0.75 lands at (-0.75 + 1) * 8 = 2
    // and y = 0.5 at (1 - 0.5) * 8 = 4. The first two vertices are the line, the third is the
    // point.
    const std::vector<FoggedVertex> vertices = {
        {-0.75f, 0.0f, 0.5f, Source, 0}, {0.5f, 0.0f, 0.5f, Source, 0}, {-0.5f, 0.5f, 0.5f, Source, 0}};
    BindVertices(vertices, FoggedFvf);
    ASSERT_EQ(ClearAll(Destination), D3D_OK);
    Set(D3DRS_ALPHABLENDENABLE, TRUE);
    Set(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Set(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3D_OK);
    // Starts at vertex 2, so the point uses the vertex after the line's two.
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_POINTLIST, 2, 1), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    for (const auto& [x, y] : {std::pair{2, 8}, {7, 8}, {12, 8}, {4, 4}}) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
        // A second blend would be far outside the tolerance: red would go from 125 to 200 * 64/255
        // + 125 * 191/255, about 144.
        EXPECT_TRUE(ColorsNear(0x7D89A2, Pixel(x, y), 1));
    }
    // The pixel after the line's end must be untouched, so it is compared exactly, without a
    // tolerance.
    EXPECT_EQ(Pixel(13, 8) & 0xFFFFFF, Destination & 0xFFFFFF);
}

// An indexed strip from pixel (2, 12) over (6, 12) to (12, 12): its first and last pixels blended once.
TEST_P(PixelOperationTest, IndexedLineStripBlendsItsEndsOnce) {
    // Stored out of drawing order: the vertices fall on x = 12, 2 and 6. The indices 1, 2, 0 put
    // them in order from left to right; drawn without them, the strip would go from 12 to 2 and
    // back to 6, blending some pixels twice.
    const std::vector<FoggedVertex> vertices = {
        {0.5f, -0.5f, 0.5f, Source, 0}, {-0.75f, -0.5f, 0.5f, Source, 0}, {-0.25f, -0.5f, 0.5f, Source, 0}};
    BindVertices(vertices, FoggedFvf);
    ASSERT_NE(BindIndices({1, 2, 0}, 0), nullptr);
    ASSERT_EQ(ClearAll(Destination), D3D_OK);
    Set(D3DRS_ALPHABLENDENABLE, TRUE);
    Set(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Set(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // Three vertices in the range from 0, then two segments read from index 0.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_LINESTRIP, 0, 3, 0, 2), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    // Pixels 2 and 12 are the ends of the strip; 4 and 9 lie inside its first and second segment.
    for (const auto& [x, y] : {std::pair{2, 12}, {4, 12}, {9, 12}, {12, 12}}) {
        SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
        EXPECT_TRUE(ColorsNear(0x7D89A2, Pixel(x, y), 1));
    }
}

// X8R8G8B8 keeps no alpha: after a translucent blend the destination's alpha still reads as 1.
TEST_P(PixelOperationTest, DestinationAlphaStaysOpaqueAfterABlend) {
    // Both quads share one buffer, so that the second can be drawn in the same scene, over what
    // the first has just blended.
    std::vector<FoggedVertex> quads = Quad(1.0f, 0.5f, Source);
    const std::vector<FoggedVertex> white = Quad(1.0f, 0.5f, 0xFFFFFFFFu);
    quads.insert(quads.end(), white.begin(), white.end());
    BindVertices(quads, FoggedFvf);
    ASSERT_EQ(ClearAll(Destination), D3D_OK);
    Set(D3DRS_ALPHABLENDENABLE, TRUE);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    Set(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Set(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    Set(D3DRS_SRCBLEND, D3DBLEND_INVDESTALPHA); // 0: the white adds nothing
    Set(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // Skips the six vertices of the first quad.
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    // If the blend had stored its alpha, the destination would hold 0.251 * 0.251 + 0.749 = 0.812.
    // The white quad would then add 0.188 of full white, about 48 levels, to each channel.
    EXPECT_TRUE(ColorsNear(0x7D89A2, Pixel(8, 8), 1));
}

TEST_P(PixelOperationTest, WriteMaskKeepsTheMaskedChannelsOfTheDestination) {
    // Red 0xC8 and blue 0x32 come from the source, while green keeps the destination's 0x96.
    // Blending is off, so the comparison is exact.
    Set(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE);
    EXPECT_EQ(DrawOverDestination(Quad(1.0f, 0.5f, Source)) & 0xFFFFFF, 0xC89632u);
    // The mask is already 0 when DrawOverDestination clears, so the expected colour also depends
    // on the clear writing every channel despite the mask.
    Set(D3DRS_COLORWRITEENABLE, 0);
    EXPECT_EQ(DrawOverDestination(Quad(1.0f, 0.5f, Source)) & 0xFFFFFF, 0x6496C8u);
}

TEST_P(PixelOperationTest, ClearIgnoresTheWriteMask) {
    Set(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
    DrawOverDestination(Quad(1.0f, 0.5f, Source)); // a draw with the mask, which the clear must not keep
    // This colour differs from the destination in every channel, so a clear limited to red would
    // leave the old green 0x96 and blue 0xC8 behind.
    EXPECT_EQ(ClearAll(0xFF102030u), D3D_OK);
    EXPECT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(3, 3) & 0xFFFFFF, 0x102030u);
}

// The source's alpha 0x40 against references either side of it: whether the pixel is drawn.
struct AlphaTestCase {
    // The comparison has the pixel's alpha on the left: D3DCMP_LESS with reference 0x41 passes
    // because 0x40 < 0x41.
    DWORD Func;
    DWORD Reference;
    bool Drawn;
};

// Apart from never and always, each function appears twice, once passing and once failing, with
// references at most one step from the alpha. A comparison that is off by one, or has its operands
// swapped, fails at least one row.
const AlphaTestCase AlphaTestCases[] = {
    {D3DCMP_NEVER, 0x40, false},        {D3DCMP_LESS, 0x40, false},    {D3DCMP_LESS, 0x41, true},
    {D3DCMP_EQUAL, 0x40, true},         {D3DCMP_EQUAL, 0x3F, false},   {D3DCMP_LESSEQUAL, 0x40, true},
    {D3DCMP_LESSEQUAL, 0x3F, false},    {D3DCMP_GREATER, 0x40, false}, {D3DCMP_GREATER, 0x3F, true},
    {D3DCMP_NOTEQUAL, 0x40, false},     {D3DCMP_NOTEQUAL, 0x41, true}, {D3DCMP_GREATEREQUAL, 0x40, true},
    {D3DCMP_GREATEREQUAL, 0x41, false}, {D3DCMP_ALWAYS, 0xFF, true},
};

TEST_P(PixelOperationTest, AlphaTestDecidesAtTheBoundaryValue) {
    // Blending stays off, so a pixel that passes is exactly the source colour and one that fails
    // is exactly the cleared destination.
    Set(D3DRS_ALPHATESTENABLE, TRUE);
    for (const AlphaTestCase& test : AlphaTestCases) {
        SCOPED_TRACE(testing::Message() << "func " << test.Func << ", reference " << test.Reference);
        Set(D3DRS_ALPHAFUNC, test.Func);
        Set(D3DRS_ALPHAREF, test.Reference);
        EXPECT_EQ(DrawOverDestination(Quad(1.0f, 0.5f, Source)) & 0xFFFFFF,
                  test.Drawn ? 0xC86432u : 0x6496C8u);
    }
}

TEST_P(PixelOperationTest, PixelThatFailsTheAlphaTestWritesNoDepth) {
    Set(D3DRS_ALPHATESTENABLE, TRUE);
    Set(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    Set(D3DRS_ALPHAREF, 0x80);
    std::vector<FoggedVertex> quads = Quad(1.0f, 0.2f, Source);          // nearer, alpha 0x40: fails
    const std::vector<FoggedVertex> far = Quad(1.0f, 0.8f, 0xFF00FF00u); // farther, opaque: passes
    quads.insert(quads.end(), far.begin(), far.end());
    BindVertices(quads, FoggedFvf);
    ASSERT_EQ(ClearAll(Destination), D3D_OK);
    // One call draws the near quad before the far one, and that order matters. Had the rejected
    // pixels stored their depth 0.2, the green quad at 0.8 would be hidden behind them and the
    // destination would show instead.
    ASSERT_EQ(DrawList(0, 4), D3D_OK);
    ASSERT_EQ(Present(), D3D_OK);
    EXPECT_EQ(Pixel(8, 8) & 0xFFFFFF, 0x00FF00u);
}

// Fog of the source colour towards (0, 0, 240) by a factor the case computes from its distances.
struct FogCase {
    const char* Name;
    // Sets only what differs from the defaults StartFog has just written.
    std::function<void(PixelOperationTest*)> Setup;
    float Size; // of the quad
    float Z;
    // Its alpha is the fog factor when neither a vertex nor a table mode is set.
    D3DCOLOR Specular;
    bool Perspective;
    // The share of the quad's own colour that remains: 1 means no fog, 0 the fog colour alone.
    float Factor;
};

// Far from the drawn colour (200, 100, 50) in every channel, so an error in the factor moves all
// three.
constexpr D3DCOLOR FogColor = 0x000000F0u;

const FogCase FogCases[] = {
    {"VertexLinearOfDepth",
     [](PixelOperationTest* t) {
         // Linear fog is (end - depth) / (end - start), here 0.75, which turns red 200 into 150
         // and green 100 into 75.
         t->Set(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
         t->Set(D3DRS_FOGSTART, FloatBits(0.25f));
         t->Set(D3DRS_FOGEND, FloatBits(1.25f));
     },
     1.0f, 0.5f, 0, false, (1.25f - 0.5f) / 1.0f},
    {"VertexExp",
     [](PixelOperationTest* t) {
         // Exponential fog is exp(-density * depth), here exp(-0.5 * 0.5), about 0.78.
         t->Set(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
         t->Set(D3DRS_FOGDENSITY, FloatBits(0.5f));
     },
     1.0f, 0.5f, 0, false, std::exp(-0.25f)},
    {"VertexExp2",
     [](PixelOperationTest* t) {
         // The squared form is exp(-(density * depth)^2), here exp(-(1 * 0.6)^2), about 0.70.
         t->Set(D3DRS_FOGVERTEXMODE, D3DFOG_EXP2);
         t->Set(D3DRS_FOGDENSITY, FloatBits(1.0f));
     },
     1.0f, 0.6f, 0, false, std::exp(-0.36f)},
    // The corners of a centred square are all sqrt(1 + 1 + 0.25) = 1.5 from the eye.
    {"VertexLinearOfRange",
     [](PixelOperationTest* t) {
         // Vertex fog is worked out at the corners and interpolated, so the middle pixel gets
         // their factor 0.25. Measured at the pixel itself, 0.5 from the eye, it would be (2 -
         // 0.5) / 2 = 0.75. The fog start stays at the 0 from StartFog.
         t->Set(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
         t->Set(D3DRS_RANGEFOGENABLE, TRUE);
         t->Set(D3DRS_FOGEND, FloatBits(2.0f));
     },
     1.0f, 0.5f, 0, false, (2.0f - 1.5f) / 2.0f},
    {"SpecularAlphaWithoutAMode", [](PixelOperationTest*) {}, 1.0f, 0.5f, 0x30000000u, false, 0x30 / 255.0f},
    {"TableLinearOfDepth",
     [](PixelOperationTest* t) {
         t->Set(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
         t->Set(D3DRS_FOGSTART, FloatBits(0.2f));
         t->Set(D3DRS_FOGEND, FloatBits(0.9f));
     },
     1.0f, 0.3f, 0, false, (0.9f - 0.3f) / 0.7f},
    {"TableExpOfDepthWinsOverAVertexMode",
     [](PixelOperationTest* t) {
         // The two modes give clearly different factors, which shows the one in use: exp(-0.8 *
         // 0.5) is about 0.67, while linear vertex fog from 0 to 1 would give 0.5.
         t->Set(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
         t->Set(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
         t->Set(D3DRS_FOGDENSITY, FloatBits(0.8f));
     },
     1.0f, 0.5f, 0, false, std::exp(-0.4f)},
    // A perspective projection: table fog of w, the depth along the view axis (4 here).
    {"TableLinearOfW",
     [](PixelOperationTest* t) {
         // The factor is 0.8 only if w = 4 is used. The projected depth lies between 0 and 1,
         // below the start of 3, and would leave the quad without fog.
         t->Set(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
         t->Set(D3DRS_FOGSTART, FloatBits(3.0f));
         t->Set(D3DRS_FOGEND, FloatBits(8.0f));
     },
     5.0f, 4.0f, 0, true, (8.0f - 4.0f) / 5.0f},
    {"TableExp2OfW",
     [](PixelOperationTest* t) {
         t->Set(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
         t->Set(D3DRS_FOGDENSITY, FloatBits(0.2f));
     },
     5.0f, 4.0f, 0, true, std::exp(-0.64f)},
};

// Mixes each channel as factor * color + (1 - factor) * fog, rounded to nearest, and leaves the
// top byte 0. With a factor of 0.5, (200, 100, 50) and (0, 0, 240) give (100, 50, 145).
DWORD Fogged(D3DCOLOR color, D3DCOLOR fog, float factor) {
    DWORD pixel = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float mixed =
            factor * float((color >> shift) & 0xFF) + (1.0f - factor) * float((fog >> shift) & 0xFF);
        pixel |= static_cast<DWORD>(std::lround(mixed)) << shift;
    }
    return pixel;
}

TEST_P(PixelOperationTest, FogsTowardsTheFogColourByTheFactorAtAKnownDistance) {
    for (const FogCase& fog : FogCases) {
        SCOPED_TRACE(fog.Name);
        StartFog(FogColor);
        // Must follow StartFog, which would overwrite the case's own states.
        fog.Setup(this);
        // Also after StartFog, because that puts the projection back to the identity.
        if (fog.Perspective) {
            const D3DMATRIX projection = Perspective();
            ASSERT_EQ(m_device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
        }
        const DWORD pixel = DrawOverDestination(Quad(fog.Size, fog.Z, 0xFFC86432u, fog.Specular));
        EXPECT_TRUE(ColorsNear(Fogged(0xC86432u, FogColor, fog.Factor), pixel, 1));
    }
}

// The order shows in the result. Fog first gives (100, 50, 145), and adding the destination gives
// (200, 200, 255) with blue clamped. Fogging the blended sum (255, 250, 250) instead would give
// about (128, 125, 245).
TEST_P(PixelOperationTest, FogComesBeforeBlending) {
    StartFog(FogColor);
    Set(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR); // depth 0.5 between 0 and 1: half fogged
    Set(D3DRS_ALPHABLENDENABLE, TRUE);
    Set(D3DRS_SRCBLEND, D3DBLEND_ONE);
    Set(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // (100, 50, 145) fogged, plus the destination.
    EXPECT_TRUE(ColorsNear(0xC8C8FF, DrawOverDestination(Quad(1.0f, 0.5f, Source)), 1));
}

TEST_P(PixelOperationTest, CapsNameExactlyTheFactorsAndFunctionsTheDeviceTakes) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), D3D_OK);
    // Runs from 0 to one past the last factor, so a value outside the enumeration is tried at each
    // end. Comparing acceptance with the capability bit catches both mistakes: a factor taken but
    // not reported, and one reported but refused.
    for (DWORD factor = 0; factor <= D3DBLEND_BOTHINVSRCALPHA + 1; ++factor) {
        SCOPED_TRACE(testing::Message() << "factor " << factor);
        const bool known = factor >= D3DBLEND_ZERO && factor <= D3DBLEND_BOTHINVSRCALPHA;
        // Capability bits follow the enumeration, which starts at 1, so factor n is bit n - 1.
        // Unknown factors get no bit and must be refused; the check also keeps factor 0 from
        // shifting by an out-of-range amount.
        const DWORD bit = known ? 1u << (factor - 1) : 0;
        EXPECT_EQ(m_device->SetRenderState(D3DRS_SRCBLEND, factor) == D3D_OK, (caps.SrcBlendCaps & bit) != 0);
        EXPECT_EQ(m_device->SetRenderState(D3DRS_DESTBLEND, factor) == D3D_OK,
                  (caps.DestBlendCaps & bit) != 0);
    }
    for (DWORD func = 0; func <= D3DCMP_ALWAYS + 1; ++func) {
        SCOPED_TRACE(testing::Message() << "func " << func);
        // The same layout as for the factors: D3DCMP_NEVER is 1 and owns bit 0.
        const DWORD bit = func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? 1u << (func - 1) : 0;
        EXPECT_EQ(m_device->SetRenderState(D3DRS_ALPHAFUNC, func) == D3D_OK, (caps.AlphaCmpCaps & bit) != 0);
    }
    const bool blendOps = (caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP) != 0;
    EXPECT_EQ(m_device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX) == D3D_OK, blendOps);
    const bool writeMask = (caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE) != 0;
    EXPECT_EQ(m_device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED) == D3D_OK, writeMask);
    // The fog kinds the fog cases draw: vertex fog of depth and range, table fog of depth (z) and w.
    constexpr DWORD fogCaps = D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_FOGTABLE |
                              D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_WFOG;
    // The checks above accept either answer as long as caps and behaviour match; these fog
    // capabilities must all be present.
    EXPECT_EQ(caps.RasterCaps & fogCaps, fogCaps);
}

TEST_P(PixelOperationTest, RefusesValuesTheStatesCannotTake) {
    // Most rows lie just outside what the state accepts: 0x100 does not fit an 8-bit reference,
    // 0x10 is the first bit above the four channel bits, and fog density must lie between 0 and 1.
    // The fog distances must be finite numbers.
    const struct {
        D3DRENDERSTATETYPE State;
        DWORD Value;
    } refused[] = {
        {D3DRS_BLENDOP, 0},
        {D3DRS_BLENDOP, D3DBLENDOP_MAX + 1},
        {D3DRS_ALPHAREF, 0x100},
        {D3DRS_COLORWRITEENABLE, 0x10},
        {D3DRS_FOGTABLEMODE, D3DFOG_LINEAR + 1},
        {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR + 1},
        {D3DRS_FOGDENSITY, FloatBits(1.5f)},
        {D3DRS_FOGDENSITY, FloatBits(-0.1f)},
        {D3DRS_FOGDENSITY, FloatBits(std::nanf(""))},
        {D3DRS_FOGSTART, FloatBits(INFINITY)},
        {D3DRS_FOGEND, FloatBits(std::nanf(""))},
    };
    for (const auto& value : refused) {
        SCOPED_TRACE(testing::Message()
                     << "state " << value.State << ", value 0x" << std::hex << value.Value);
        // The state is read before and after the refused call, since a refusal must also leave the
        // stored value alone.
        DWORD before = 0;
        ASSERT_EQ(m_device->GetRenderState(value.State, &before), D3D_OK);
        EXPECT_EQ(m_device->SetRenderState(value.State, value.Value), D3DERR_INVALIDCALL);
        DWORD after = 0;
        ASSERT_EQ(m_device->GetRenderState(value.State, &after), D3D_OK);
        // Compares raw bits, so a stored NaN would be noticed too, although as a float it never
        // equals itself.
        EXPECT_EQ(after, before);
    }
}

TEST_P(PixelOperationTest, StatesStartAtThePlatformDefaults) {
    const struct {
        D3DRENDERSTATETYPE State;
        DWORD Value;
    } defaults[] = {
        {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_ALPHATESTENABLE, FALSE},
        {D3DRS_ALPHAREF, 0},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGCOLOR, 0},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
        {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
        {D3DRS_FOGSTART, FloatBits(0.0f)},
        {D3DRS_FOGEND, FloatBits(1.0f)},
        {D3DRS_FOGDENSITY, FloatBits(1.0f)},
        {D3DRS_RANGEFOGENABLE, FALSE},
    };
    for (const auto& value : defaults) {
        SCOPED_TRACE(testing::Message() << "state " << value.State);
        // No default in the table has this value, so a call that reports success without writing
        // fails even where the default is 0.
        DWORD stored = 0xDEADBEEF;
        EXPECT_EQ(m_device->GetRenderState(value.State, &stored), D3D_OK);
        EXPECT_EQ(stored, value.Value);
    }
}

// A 1x1 texture of the source colour and alpha, passed on by stage 0 over white vertices: the pixel
// operations take the stage's colour and alpha.
class TexturedPixelOperationTest : public PixelOperationTest {
protected:
    void SetUp() override {
        PixelOperationTest::SetUp();
        if (m_device == nullptr) {
            return;
        }
        ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture), D3D_OK);
        // The texture is one texel, so the row pitch plays no part and a single write fills it.
        // A8R8G8B8 has the layout of a D3DCOLOR, so the constant goes in as it is.
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(m_texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        *static_cast<DWORD*>(locked.pBits) = Source;
        ASSERT_EQ(m_texture->UnlockRect(0), D3D_OK);
        ASSERT_EQ(m_device->SetTexture(0, m_texture), D3D_OK);
        // Selecting the texture for both colour and alpha drops the vertex colour completely. The
        // vertices are opaque white, so a stage that let them through would give a clearly
        // different pixel.
        for (const auto& [type, value] : {std::pair{D3DTSS_COLOROP, DWORD{D3DTOP_SELECTARG1}},
                                          {D3DTSS_COLORARG1, DWORD{D3DTA_TEXTURE}},
                                          {D3DTSS_ALPHAOP, DWORD{D3DTOP_SELECTARG1}},
                                          {D3DTSS_ALPHAARG1, DWORD{D3DTA_TEXTURE}}}) {
            ASSERT_EQ(m_device->SetTextureStageState(0, type, value), D3D_OK);
        }
    }
    void TearDown() override {
        if (m_texture != nullptr) {
            // Unbound and released before the base TearDown, while the device is still there to
            // take the call. The texture pointer is null if the set-up stopped early, and then
            // there is nothing to undo.
            m_device->SetTexture(0, nullptr);
            m_texture->Release();
        }
        PixelOperationTest::TearDown();
    }

    DWORD DrawTexturedQuad() {
        // The members follow the order the vertex format prescribes: position, diffuse, then one
        // pair of texture coordinates. There is no specular colour.
        struct TexturedVertex {
            float X, Y, Z;
            D3DCOLOR Diffuse;
            float U, V;
        };
        // All coordinates are 0, which is enough because every lookup in a one-texel texture finds
        // the same texel.
        const TexturedVertex a{-1, -1, 0.5f, 0xFFFFFFFF, 0, 0}, b{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
            c{1, 1, 0.5f, 0xFFFFFFFF, 0, 0}, d{1, -1, 0.5f, 0xFFFFFFFF, 0, 0};
        BindVertices(std::vector<TexturedVertex>{a, b, c, a, c, d},
                     D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        EXPECT_EQ(ClearAll(Destination), D3D_OK);
        EXPECT_EQ(DrawList(0, 2), D3D_OK);
        EXPECT_EQ(Present(), D3D_OK);
        return Pixel(WindowSize / 2, WindowSize / 2);
    }

    IDirect3DTexture8* m_texture = nullptr;
};

// A derived fixture is a suite of its own and needs its own instantiation; the tests of the base
// suite are not repeated here.
INSTANTIATE_TEST_SUITE_P(Devices, TexturedPixelOperationTest,
                         ::testing::Values(D3DDEVTYPE_REF, D3DDEVTYPE_HAL),
                         [](const auto& info) { return std::string(DeviceTypeName(info.param)); });

TEST_P(TexturedPixelOperationTest, TexelAlphaIsBlendedAndTested) {
    Set(D3DRS_ALPHABLENDENABLE, TRUE);
    Set(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Set(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    EXPECT_TRUE(ColorsNear(0x7D89A2, DrawTexturedQuad(), 1));
    // Blending is still on from the first half. The texel's alpha 0x40 is not greater than 0x40,
    // so nothing is drawn, whereas the vertices' alpha of 0xFF would pass.
    Set(D3DRS_ALPHATESTENABLE, TRUE);
    Set(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    Set(D3DRS_ALPHAREF, 0x40);
    EXPECT_EQ(DrawTexturedQuad() & 0xFFFFFF, Destination & 0xFFFFFF);
}

TEST_P(TexturedPixelOperationTest, TexelColourIsFogged) {
    StartFog(FogColor);
    Set(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR); // depth 0.5 between 0 and 1: half fogged
    EXPECT_TRUE(ColorsNear(Fogged(0xC86432u, FogColor, 0.5f), DrawTexturedQuad(), 1));
}

// Both devices draw a translucent grid, its alpha, depth and colours varying, over an opaque one.
struct Scene {
    // Becomes part of the test name, so it must be unique and hold only letters, digits or
    // underscores.
    std::string Name;
    // Runs between the two draws, so its states affect the upper grid and not the opaque one
    // below.
    std::function<void(IDirect3DDevice8*)> Setup;
    // Scenes that leave this out are drawn in perspective.
    bool Perspective = true;
};

// Builds cells * cells squares of six vertices each, so 10 cells give 600 vertices or 200
// triangles, the counts Draw relies on. Depth is z0 at the lower left corner and z0 + 2 * slope at
// the upper right: 6 with slope 1.5 ends at 9.
std::vector<FoggedVertex> Grid(int cells, float z0, float slope, float size, bool translucent) {
    std::vector<FoggedVertex> vertices;
    const auto vertex = [&](int i, int j) {
        const float u = static_cast<float>(i) / cells;
        const float v = static_cast<float>(j) / cells;
        // Alpha rises from 0 at the left edge to 255 at the right, so one draw covers the whole
        // range of blend factors and both sides of an alpha test.
        const DWORD alpha = translucent ? static_cast<DWORD>(u * 255.0f) : 0xFF;
        const D3DCOLOR diffuse = (alpha << 24) | (static_cast<DWORD>(v * 255.0f) << 16) |
                                 (static_cast<DWORD>((1.0f - u) * 255.0f) << 8) | 0x60u;
        // The specular alpha rises from bottom to top and serves as the fog factor in scenes that
        // turn fog on without a mode.
        const D3DCOLOR specular = (static_cast<DWORD>(v * 255.0f) << 24) | 0x00204080u;
        return FoggedVertex{(u * 2.0f - 1.0f) * size, (v * 2.0f - 1.0f) * size, z0 + slope * (u + v), diffuse,
                            specular};
    };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // The corner order matches Quad. Neighbouring cells compute a shared corner from the
            // same i and j, so their vertices are identical and no gaps open between them.
            for (const auto& [di, dj] : {std::pair{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}}) {
                vertices.push_back(vertex(i + di, j + dj));
            }
        }
    }
    return vertices;
}

std::vector<Scene> MakeScenes() {
    std::vector<Scene> scenes;
    // Indexed by the enumeration's value. Blend factors start at 1, so the first entry is only a
    // filler.
    const char* factorNames[] = {"",
                                 "Zero",
                                 "One",
                                 "SrcColor",
                                 "InvSrcColor",
                                 "SrcAlpha",
                                 "InvSrcAlpha",
                                 "DestAlpha",
                                 "InvDestAlpha",
                                 "DestColor",
                                 "InvDestColor",
                                 "SrcAlphaSat",
                                 "BothSrcAlpha",
                                 "BothInvSrcAlpha"};
    for (DWORD factor = D3DBLEND_ZERO; factor <= D3DBLEND_BOTHINVSRCALPHA; ++factor) {
        // The factor is captured by value, because the lambda runs long after this loop has ended.
        scenes.push_back({std::string("Source") + factorNames[factor], [factor](IDirect3DDevice8* d) {
                              d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
                              d->SetRenderState(D3DRS_SRCBLEND, factor);
                              d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
                          }});
    }
    // Stops at InvDestColor; the three factors after it are drawn only as source factors above.
    for (DWORD factor = D3DBLEND_ZERO; factor <= D3DBLEND_INVDESTCOLOR; ++factor) {
        scenes.push_back({std::string("Dest") + factorNames[factor], [factor](IDirect3DDevice8* d) {
                              d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
                              d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                              d->SetRenderState(D3DRS_DESTBLEND, factor);
                          }});
    }
    const char* opNames[] = {"", "Add", "Subtract", "RevSubtract", "Min", "Max"};
    for (DWORD op = D3DBLENDOP_ADD; op <= D3DBLENDOP_MAX; ++op) {
        scenes.push_back({std::string("Op") + opNames[op], [op](IDirect3DDevice8* d) {
                              d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
                              d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
                              d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTCOLOR);
                              d->SetRenderState(D3DRS_BLENDOP, op);
                          }});
    }
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
        scenes.push_back({"AlphaTest" + std::to_string(func), [func](IDirect3DDevice8* d) {
                              d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
                              d->SetRenderState(D3DRS_ALPHAFUNC, func);
                              // Lies halfway up the grid's alpha range, so the comparison changes
                              // its answer inside the grid.
                              d->SetRenderState(D3DRS_ALPHAREF, 0x7F);
                          }});
    }
    // Fog modes start at 0, so this table needs no filler entry.
    const char* modeNames[] = {"None", "Exp", "Exp2", "Linear"};
    for (DWORD mode = D3DFOG_NONE; mode <= D3DFOG_LINEAR; ++mode) {
        for (const bool range : {false, true}) {
            scenes.push_back({std::string("VertexFog") + modeNames[mode] + (range ? "OfRange" : ""),
                              [mode, range](IDirect3DDevice8* d) {
                                  d->SetRenderState(D3DRS_FOGENABLE, TRUE);
                                  d->SetRenderState(D3DRS_FOGCOLOR, 0x00C0A080u);
                                  d->SetRenderState(D3DRS_FOGVERTEXMODE, mode);
                                  d->SetRenderState(D3DRS_RANGEFOGENABLE, range);
                                  // Start and end span the distances of the perspective grids, so
                                  // the factor varies across the picture instead of sitting at 0
                                  // or 1.
                                  d->SetRenderState(D3DRS_FOGSTART, FloatBits(5.0f));
                                  d->SetRenderState(D3DRS_FOGEND, FloatBits(9.0f));
                                  d->SetRenderState(D3DRS_FOGDENSITY, FloatBits(0.15f));
                              }});
        }
    }
    // Starts at Exp, because having no table mode is already drawn by the vertex fog scenes.
    for (DWORD mode = D3DFOG_EXP; mode <= D3DFOG_LINEAR; ++mode) {
        for (const bool perspective : {false, true}) {
            scenes.push_back({std::string("TableFog") + modeNames[mode] + (perspective ? "OfW" : "OfDepth"),
                              [mode, perspective](IDirect3DDevice8* d) {
                                  d->SetRenderState(D3DRS_FOGENABLE, TRUE);
                                  d->SetRenderState(D3DRS_FOGCOLOR, 0x00C0A080u);
                                  d->SetRenderState(D3DRS_FOGTABLEMODE, mode);
                                  // Table fog measures w under perspective and depth from 0 to 1
                                  // without it, so the distances and the density are scaled to
                                  // match.
                                  d->SetRenderState(D3DRS_FOGSTART, FloatBits(perspective ? 5.0f : 0.2f));
                                  d->SetRenderState(D3DRS_FOGEND, FloatBits(perspective ? 9.0f : 0.9f));
                                  d->SetRenderState(D3DRS_FOGDENSITY, FloatBits(perspective ? 0.15f : 0.9f));
                              },
                              perspective});
        }
    }
    scenes.push_back({"WriteMaskGreen", [](IDirect3DDevice8* d) {
                          d->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN);
                      }});
    scenes.push_back({"FlatFoggedBlendedAndTested", [](IDirect3DDevice8* d) {
                          // Works because Draw selects Gouraud shading before it runs the setup,
                          // leaving the scene the last word.
                          d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
                          d->SetRenderState(D3DRS_FOGENABLE, TRUE);
                          d->SetRenderState(D3DRS_FOGCOLOR, 0x00C0A080u);
                          d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
                          d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
                          d->SetRenderState(D3DRS_ALPHAREF, 0x20);
                          d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
                          d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BOTHSRCALPHA);
                      }});
    return scenes;
}

const std::vector<Scene> Scenes = MakeScenes();

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Scene.
// Failures then print the scene's name instead of the object's bytes.
void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.Name;
}

constexpr D3DCOLOR AgreementClear = 0xFF203040u;

class PixelOperationsAgree : public AgreementFixture, public ::testing::WithParamInterface<Scene> {
protected:
    // Draws the whole scene on a new device of the given type, so no state carries over from one
    // device to the other. Without a device it returns an empty frame.
    HeadlessHost::Frame Draw(D3DDEVTYPE type) {
        IDirect3DDevice8* device = CreateDevice(type);
        if (device == nullptr) {
            return {};
        }
        const bool perspective = GetParam().Perspective;
        // Under the perspective projection the grids lie 5 to 9 from the eye; without it, at depths 0.1 to
        // 0.9.
        std::vector<FoggedVertex> vertices =
            perspective ? Grid(10, 6.0f, 1.5f, 5.0f, false) : Grid(10, 0.1f, 0.2f, 1.0f, false);
        const std::vector<FoggedVertex> top =
            perspective ? Grid(10, 5.0f, 1.8f, 4.0f, true) : Grid(10, 0.05f, 0.4f, 0.8f, true);
        vertices.insert(vertices.end(), top.begin(), top.end());
        // One buffer holds both grids, the opaque one in vertices 0 to 599 and the translucent one
        // from 600.
        IDirect3DVertexBuffer8* buffer = MakeVertexBuffer(device, vertices, FoggedFvf);
        device->SetStreamSource(0, buffer, sizeof(FoggedVertex));
        device->SetVertexShader(FoggedFvf);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        if (perspective) {
            const D3DMATRIX projection = Perspective();
            device->SetTransform(D3DTS_PROJECTION, &projection);
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, AgreementClear, 1.0f, 0);
        device->BeginScene();
        // The destination flat-shaded: its colours exact on both devices, so that a factor that squares the
        // destination does not double a rounding difference of its interpolation.
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 200), D3D_OK);
        // Back to interpolated colours before the setup runs; after it, this line would undo the
        // flat shading one scene asks for.
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        GetParam().Setup(device);
        // Starts past the 600 vertices of the lower grid. A change to the cell count in Grid's
        // calls must be carried into both draw calls.
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 600, 200), D3D_OK);
        device->EndScene();
        buffer->Release();
        return PresentAndRelease(device);
    }
};

TEST_P(PixelOperationsAgree, OnTheScene) {
    const HeadlessHost::Frame software = Draw(D3DDEVTYPE_REF);
    const HeadlessHost::Frame hardware = Draw(D3DDEVTYPE_HAL);
    // The clear colour passed here must be the one Draw used, hence the shared constant.
    EXPECT_TRUE(FramesAgree(software, hardware, AgreementClear));
}

INSTANTIATE_TEST_SUITE_P(Scenes, PixelOperationsAgree, ::testing::ValuesIn(Scenes),
                         [](const auto& info) { return info.param.Name; });

} // namespace
} // namespace felvaro::test
