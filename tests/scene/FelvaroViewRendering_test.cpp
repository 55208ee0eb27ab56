// The cube scene drawn by the software device on the headless host. Every expectation is computed here
// from the camera's published figures and the fixed-function lighting formula, not read back from the
// scene's own fields.
#include "scene/FelvaroView.h"

#include "SceneFixture.h"
#include "support/DeviceChoiceScope.h"
#include "support/FrameAgreement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

constexpr DWORD Background = 0x545454; // the clear colour 0xFF545454 without its unused top byte
constexpr DWORD RgbMask = 0xFFFFFF;

struct Point3 {
    double x, y, z;
};
struct Point2 {
    double x, y;
};
struct Rgb {
    double r, g, b; // 0..1
};

// ---- An independent model of the camera: the view matrix's known rows and the perspective
// projection (pi/4 vertical field of view, depth 1..300), then the viewport mapping.

constexpr double ViewRows[4][3] = {
    {0.8660254, 0.25, 0.4330127},
    {0.0, 0.8660254, -0.5},
    {-0.5, 0.4330127, 0.75},
    {0.0, 0.0, 24.0},
};
const Point3 Eye = {-6.0 * std::sqrt(3.0), 12.0, -18.0};

Point3 ToCamera(const Point3& p) {
    return {p.x * ViewRows[0][0] + p.y * ViewRows[1][0] + p.z * ViewRows[2][0] + ViewRows[3][0],
            p.x * ViewRows[0][1] + p.y * ViewRows[1][1] + p.z * ViewRows[2][1] + ViewRows[3][1],
            p.x * ViewRows[0][2] + p.y * ViewRows[1][2] + p.z * ViewRows[2][2] + ViewRows[3][2]};
}

// Where a world point lands in a client area of widthPx by heightPx, in pixels from the top left.
Point2 ToScreen(const Point3& world, int widthPx, int heightPx) {
    const double yScale = 1.0 / std::tan(3.14159265358979 / 8.0);
    const double xScale = yScale / (static_cast<double>(widthPx) / heightPx);
    const Point3 camera = ToCamera(world);
    const double ndcX = camera.x * xScale / camera.z;
    const double ndcY = camera.y * yScale / camera.z;
    return {(ndcX + 1.0) * widthPx / 2.0, (1.0 - ndcY) * heightPx / 2.0};
}

// ---- The silhouette: the convex hull of the eight projected corners (the cube is convex).

std::vector<Point2> Silhouette(int widthPx, int heightPx) {
    std::vector<Point2> corners;
    for (double x : {-3.0, 3.0}) {
        for (double y : {-3.0, 3.0}) {
            for (double z : {-3.0, 3.0}) {
                corners.push_back(ToScreen({x, y, z}, widthPx, heightPx));
            }
        }
    }
    // Andrew's monotone chain.
    std::sort(corners.begin(), corners.end(),
              [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const Point2& o, const Point2& a, const Point2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Point2> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t start = hull.size();
        for (const Point2& p : corners) {
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0) {
                hull.pop_back();
            }
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(corners.begin(), corners.end());
    }
    return hull; // counter-clockwise in (x right, y down) terms of the cross product above
}

// Signed distance of p from the hull's boundary: positive inside.
double InsideDistance(const std::vector<Point2>& hull, const Point2& p) {
    double distance = 1e9;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const Point2& a = hull[i];
        const Point2& b = hull[(i + 1) % hull.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double side = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length;
        distance = std::min(distance, side);
    }
    return distance;
}

// ---- The lighting formula: ambient level 0.8 times the material's ambient, plus the point light's
// diffuse times the material's diffuse times max(N.L, 0), per vertex, clamped; then interpolated across
// the triangle (perspective-correct, so with the weights of the point on the face in world space).

constexpr Rgb Material = {0.6, 0.6, 1.0};
constexpr double AmbientLevel = 0.8;

Rgb LitVertex(const Point3& position, double normalY, const Rgb& light) {
    const Point3 toLight = {Eye.x - position.x, Eye.y - position.y, Eye.z - position.z};
    const double distance = std::sqrt(toLight.x * toLight.x + toLight.y * toLight.y + toLight.z * toLight.z);
    const double lambert = std::max(0.0, normalY * toLight.y / distance);
    auto channel = [&](double material, double lightChannel) {
        return std::clamp(AmbientLevel * material + lambert * lightChannel * material, 0.0, 1.0);
    };
    return {channel(Material.r, light.r), channel(Material.g, light.g), channel(Material.b, light.b)};
}

Rgb Blend(const std::vector<std::pair<double, Rgb>>& weighted) {
    Rgb sum = {0, 0, 0};
    for (const auto& [weight, colour] : weighted) {
        sum.r += weight * colour.r;
        sum.g += weight * colour.g;
        sum.b += weight * colour.b;
    }
    return sum;
}

// The centre of the top face lies halfway along the diagonal from vertex 0 to vertex 2.
const Point3 TopCentre = {0.0, 3.0, 0.0};
Rgb TopCentreColour(const Rgb& light) {
    return Blend({{0.5, LitVertex({-3, 3, -3}, 1, light)}, {0.5, LitVertex({3, 3, 3}, 1, light)}});
}

// A point of the front face (z = -3) near its bottom edge, in its triangle (0, 7, 4): weights from
// x = -3a + 3b - 3c and y = 3a - 3b - 3c with a + b + c = 1.
const Point3 FrontLow = {0.0, -2.8, -3.0};
Rgb FrontLowColour(const Rgb& light) {
    const double b = 0.5;
    const double a = (0.5 + (FrontLow.y + 1.5) / 3.0) / 2.0;
    const double c = 0.5 - a;
    return Blend({{a, LitVertex({-3, 3, -3}, 1, light)},
                  {b, LitVertex({3, -3, -3}, -1, light)},
                  {c, LitVertex({-3, -3, -3}, -1, light)}});
}

constexpr Rgb White = {1, 1, 1};

// ---- Reading frames.

DWORD PixelAt(const HeadlessHost::Frame& frame, const Point2& at) {
    const int x = static_cast<int>(std::floor(at.x));
    const int y = static_cast<int>(std::floor(at.y));
    return frame.pixels[static_cast<std::size_t>(y) * frame.widthPx + x] & RgbMask;
}

std::string Describe(DWORD pixel) {
    std::ostringstream text;
    text << "(" << ((pixel >> 16) & 0xFF) << ", " << ((pixel >> 8) & 0xFF) << ", " << (pixel & 0xFF) << ")";
    return text.str();
}

// Within two steps of 255 per channel of the expected colour (the device's rounding is its own).
::testing::AssertionResult HasColour(DWORD pixel, const Rgb& expected) {
    const double channels[3] = {expected.r, expected.g, expected.b};
    for (int k = 0; k < 3; ++k) {
        const int actual = static_cast<int>((pixel >> (16 - 8 * k)) & 0xFF);
        if (std::fabs(actual - channels[k] * 255.0) > 2.0) {
            return ::testing::AssertionFailure()
                   << "pixel " << Describe(pixel) << ", expected about (" << expected.r * 255 << ", "
                   << expected.g * 255 << ", " << expected.b * 255 << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Every channel between those of the two expected colours, with two steps of slack.
::testing::AssertionResult IsBetween(DWORD pixel, const Rgb& low, const Rgb& high) {
    const double lows[3] = {low.r, low.g, low.b};
    const double highs[3] = {high.r, high.g, high.b};
    for (int k = 0; k < 3; ++k) {
        const int actual = static_cast<int>((pixel >> (16 - 8 * k)) & 0xFF);
        if (actual < lows[k] * 255.0 - 2.0 || actual > highs[k] * 255.0 + 2.0) {
            return ::testing::AssertionFailure()
                   << "pixel " << Describe(pixel) << " leaves the range in channel " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

// Pixels more than a pixel inside the silhouette are the cube's (never the clear colour), pixels more
// than a pixel outside it are the clear colour. The band along the edges is left to the fill rule.
::testing::AssertionResult MatchesSilhouette(const HeadlessHost::Frame& frame) {
    const auto hull = Silhouette(static_cast<int>(frame.widthPx), static_cast<int>(frame.heightPx));
    int wrongInside = 0;
    int wrongOutside = 0;
    int inside = 0;
    std::string first;
    for (UINT y = 0; y < frame.heightPx; ++y) {
        for (UINT x = 0; x < frame.widthPx; ++x) {
            const double distance = InsideDistance(hull, {x + 0.5, y + 0.5});
            const DWORD pixel = frame.pixels[static_cast<std::size_t>(y) * frame.widthPx + x] & RgbMask;
            const bool wrong =
                (distance > 1.0 && pixel == Background) || (distance < -1.0 && pixel != Background);
            if (distance > 1.0) {
                ++inside;
            }
            if (wrong && first.empty()) {
                first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + Describe(pixel);
            }
            wrongInside += (wrong && distance > 0) ? 1 : 0;
            wrongOutside += (wrong && distance < 0) ? 1 : 0;
        }
    }
    if (inside == 0) {
        return ::testing::AssertionFailure() << "the silhouette covers no pixel";
    }
    if (wrongInside + wrongOutside == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrongInside << " clear pixels inside the silhouette, "
                                         << wrongOutside << " drawn pixels outside it; " << first;
}

// ---- Fixture: the scene on each device: the software device, and the OpenGL device forced onto this
// machine's (software) driver.

class SceneOnEachDevice : public SceneFixture, public ::testing::WithParamInterface<const char*> {
protected:
    DeviceChoiceScope m_choice{GetParam()};

    void OpenAndPaint() {
        Open();
        ASSERT_EQ(View().m_hrDevice, S_OK) << g_szError;
        Paint();
        ASSERT_NE(Frame(), nullptr);
    }
    const HeadlessHost::Frame* Frame() const { return m_host.PresentedFrame(ViewWindow()); }
    // A copy, for frames to be compared after later ones replace it.
    HeadlessHost::Frame TakeFrame() const { return *Frame(); }
};

INSTANTIATE_TEST_SUITE_P(Devices, SceneOnEachDevice, ::testing::Values("ref", "hal"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(SceneOnEachDevice, OpensOnTheChosenDevice) {
    OpenAndPaint();
    const bool hardware = std::string(GetParam()) == "hal";
    EXPECT_EQ(View().m_pCaps, hardware ? &View().m_CapsHAL : &View().m_CapsREF);
}

TEST_P(SceneOnEachDevice, CubeCoversItsSilhouetteOnTheClearColour) {
    OpenAndPaint();
    ASSERT_EQ(Frame()->widthPx, 640u);
    ASSERT_EQ(Frame()->heightPx, 480u);
    EXPECT_TRUE(MatchesSilhouette(*Frame()));
}

TEST_P(SceneOnEachDevice, WhiteLightGivesTheFormulasColours) {
    OpenAndPaint();
    const DWORD top = PixelAt(*Frame(), ToScreen(TopCentre, 640, 480));
    const DWORD front = PixelAt(*Frame(), ToScreen(FrontLow, 640, 480));
    EXPECT_TRUE(HasColour(top, TopCentreColour(White)));  // about (185, 185, 255)
    EXPECT_TRUE(HasColour(front, FrontLowColour(White))); // about (125, 125, 206)
}

// Known draws give known light colours, each tick's frame shows its own, and consecutive ticks differ.
// Then, with the real generator, no tick leaves the colours a light between 0.5 and 1 can give.
TEST_P(SceneOnEachDevice, FrameMoveTicksRecolourTheCubeWithinTheLightsRange) {
    OpenAndPaint();
    const Point2 top = ToScreen(TopCentre, 640, 480);
    const Point2 front = ToScreen(FrontLow, 640, 480);
    {
        const std::vector<int> values = {0, 0, 0, 0, 32767, 32767, 32767, 32767, 8000, 20000, 30000, 100};
        KnownDraws draws(values);
        DWORD previous = PixelAt(*Frame(), top);
        for (int tick = 0; tick < 3; ++tick) {
            SCOPED_TRACE("tick " + std::to_string(tick));
            m_host.RunFor(100);
            const Rgb light = {values[4 * tick] / 65534.0 + 0.5, values[4 * tick + 1] / 65534.0 + 0.5,
                               values[4 * tick + 2] / 65534.0 + 0.5};
            const DWORD now = PixelAt(*Frame(), top);
            EXPECT_TRUE(HasColour(now, TopCentreColour(light)));
            EXPECT_TRUE(HasColour(PixelAt(*Frame(), front), FrontLowColour(light)));
            EXPECT_NE(now, previous);
            previous = now;
        }
    }
    std::srand(2024);
    const Rgb dimmest = {0.5, 0.5, 0.5};
    for (int tick = 0; tick < 20; ++tick) {
        SCOPED_TRACE("random tick " + std::to_string(tick));
        m_host.RunFor(100);
        EXPECT_TRUE(IsBetween(PixelAt(*Frame(), top), TopCentreColour(dimmest), TopCentreColour(White)));
        EXPECT_TRUE(IsBetween(PixelAt(*Frame(), front), FrontLowColour(dimmest), FrontLowColour(White)));
    }
}

TEST_P(SceneOnEachDevice, ResizingReprojectsWithTheNewAspect) {
    OpenAndPaint();
    for (const auto& [widthPx, heightPx] : {std::pair{480, 480}, std::pair{800, 300}}) {
        SCOPED_TRACE(std::to_string(widthPx) + "x" + std::to_string(heightPx));
        Resize(widthPx, heightPx);
        ASSERT_EQ(Frame()->widthPx, static_cast<UINT>(widthPx));
        ASSERT_EQ(Frame()->heightPx, static_cast<UINT>(heightPx));
        EXPECT_TRUE(MatchesSilhouette(*Frame()));
        EXPECT_TRUE(
            HasColour(PixelAt(*Frame(), ToScreen(TopCentre, widthPx, heightPx)), TopCentreColour(White)));
    }
}

// The view opens on a 16-bit desktop as on a 32-bit one (the frame is presented at 32 bits a pixel and the
// window system converts it). A change of display mode loses the device; the next paint resets it, which
// rebuilds the buffers, and the frame is the same as before, whatever the desktop's depth.
TEST_P(SceneOnEachDevice, DisplayModeChangesRebuildTheSceneAndTheFrameComesBack) {
    m_host.SetDisplayMode(0, DISPLAYMODEINFO{800, 600, 60, 16});
    OpenAndPaint();
    EXPECT_TRUE(MatchesSilhouette(*Frame()));
    const HeadlessHost::Frame before = TakeFrame();
    for (DWORD bits : {15u, 32u, 24u, 16u}) {
        SCOPED_TRACE(std::to_string(bits) + " bits a pixel");
        const int restores = View().m_restoreCount;
        m_host.SetDisplayMode(0, DISPLAYMODEINFO{800, 600, 60, bits});
        Paint();
        Paint();
        EXPECT_EQ(View().m_hrDevice, S_OK) << g_szError;
        EXPECT_EQ(View().m_restoreCount, restores + 1);
        EXPECT_NE(View().m_pVB, nullptr);
        ASSERT_EQ(Frame()->widthPx, before.widthPx);
        EXPECT_TRUE(Frame()->pixels == before.pixels) << "the frame after the reset differs";
    }
}

// A client area of no height gives the projection a non-finite aspect (or 0/0 with no width either).
// The device takes it; once the window has a size again the frame is the one it was.
TEST_P(SceneOnEachDevice, ZeroHeightThenARealSizeResumesDrawing) {
    OpenAndPaint();
    const HeadlessHost::Frame before = TakeFrame();
    for (const auto& [widthPx, heightPx] : {std::pair{640, 0}, std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(widthPx) + "x" + std::to_string(heightPx));
        const int restores = View().m_restoreCount;
        Resize(widthPx, heightPx);
        EXPECT_GT(View().m_restoreCount, restores) << "the degenerate projection never reached the device";
        Resize(640, 480);
        Paint(); // a reset refused at zero size is retried by the status test of this paint
        EXPECT_EQ(View().m_hrDevice, S_OK) << g_szError;
        ASSERT_EQ(Frame()->widthPx, 640u);
        ASSERT_EQ(Frame()->heightPx, 480u);
        EXPECT_TRUE(Frame()->pixels == before.pixels) << "the frame after the zero height differs";
    }
}

// The cube's frame, drawn by the software device and by the OpenGL device in the same view, pixel by
// pixel: the strongest check of both, since they compute the same pipeline in two independent ways.
TEST_F(SceneFixture, CubeFramesOfBothDevicesAgree) {
    std::vector<HeadlessHost::Frame> frames;
    for (const char* choice : {"ref", "hal"}) {
        SCOPED_TRACE(choice);
        {
            DeviceChoiceScope chosen(choice);
            Open();
        }
        ASSERT_EQ(View().m_hrDevice, S_OK) << g_szError;
        Paint();
        ASSERT_NE(m_host.PresentedFrame(ViewWindow()), nullptr);
        frames.push_back(*m_host.PresentedFrame(ViewWindow()));
        View().Close3D();
    }
    EXPECT_TRUE(FramesAgree(frames[0], frames[1], Background));
}

} // namespace
} // namespace felvaro::test
