// The 3D view on the software device and the headless host: what the window shows, through resizing,
// a change of display mode and closing.
#include "view3d/ZYRD3DView8.h"

#include "support/DeviceChoiceScope.h"
#include "view3d/ViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>

namespace felvaro::test {
namespace {

// The device a user lets the program have (the device choice) and the one the view then opens on. This
// machine's OpenGL is Mesa's software rasteriser: by default the view falls back on the software device.
struct DeviceCase {
    const char* Name;
    const char* Choice; // null: not set
    bool OpensOnHardware;
};

class RealDeviceViewTest : public ViewFixture, public ::testing::WithParamInterface<DeviceCase> {
protected:
    RealDeviceViewTest() {
        m_host.Faults().Replace(ViewFaults::Direct3DCreate, nullptr); // the platform's, not the fake
        if (GetParam().Choice != nullptr) {
            m_choice.emplace(GetParam().Choice);
        }
    }

    std::optional<DeviceChoiceScope> m_choice;

    void OpenAndPaint(D3DCOLOR clearColor) {
        View().m_ClearColor = clearColor;
        SendInitialUpdate();
        m_host.Pump();
        ASSERT_EQ(View().m_hrDevice, S_OK) << ErrorLine();
    }

    // Every pixel of the last frame presented into the view has the colour (the X byte aside).
    ::testing::AssertionResult FrameIsFilledWith(D3DCOLOR color, int widthPx, int heightPx) const {
        const HeadlessHost::Frame* frame = m_host.PresentedFrame(m_view->m_hWnd);
        if (frame == nullptr) {
            return ::testing::AssertionFailure() << "no frame was presented";
        }
        if (frame->widthPx != static_cast<UINT>(widthPx) || frame->heightPx != static_cast<UINT>(heightPx)) {
            return ::testing::AssertionFailure() << "frame of " << frame->widthPx << "x" << frame->heightPx;
        }
        auto differs = [color](DWORD pixel) { return (pixel & 0x00FFFFFF) != (color & 0x00FFFFFF); };
        auto first = std::find_if(frame->pixels.begin(), frame->pixels.end(), differs);
        if (first != frame->pixels.end()) {
            auto index = static_cast<std::size_t>(first - frame->pixels.begin());
            return ::testing::AssertionFailure() << "pixel (" << index % frame->widthPx << ", "
                                                 << index / frame->widthPx << ") is 0x" << std::hex << *first;
        }
        return ::testing::AssertionSuccess();
    }
};

INSTANTIATE_TEST_SUITE_P(Devices, RealDeviceViewTest,
                         ::testing::Values(DeviceCase{"Default", nullptr, false},
                                           DeviceCase{"Hal", "hal", true}, DeviceCase{"Ref", "ref", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_P(RealDeviceViewTest, OpensOnTheChosenDeviceAndPaintsItsClearColour) {
    OpenAndPaint(0xFF336699);
    const bool hardware = GetParam().OpensOnHardware;
    EXPECT_EQ(View().m_pCaps, hardware ? &View().m_CapsHAL : &View().m_CapsREF);
    EXPECT_EQ(View().GetDeviceType(), hardware ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF);
    EXPECT_EQ(View().m_PresentParams.EnableAutoDepthStencil, TRUE);
    EXPECT_EQ(View().m_CapsHAL.DeviceType, hardware ? D3DDEVTYPE_HAL : D3DDEVTYPE{})
        << "filled only when available";
    EXPECT_EQ(View().m_hookCounts["InitDeviceObjects"], 1);
    EXPECT_EQ(View().m_hookCounts["RestoreDeviceObjects"], 1);
    EXPECT_TRUE(FrameIsFilledWith(0xFF336699, ViewWidthPx, ViewHeightPx));

    int presents = m_host.PresentCount(ViewWindow());
    Paint();
    EXPECT_EQ(m_host.PresentCount(ViewWindow()), presents + 1) << "one frame for each paint";
    View().Close3D();
    EXPECT_EQ(View().GetDeviceType(), D3DDEVTYPE{}) << "no device is open";
}

TEST_P(RealDeviceViewTest, WithoutADepthBufferTheFrameIsStillCleared) {
    m_host.Faults().Fail(DeviceFaults::DepthFormatD16, FaultRule::From(1));
    OpenAndPaint(0xFF445566);
    EXPECT_EQ(View().m_PresentParams.EnableAutoDepthStencil, FALSE);
    EXPECT_TRUE(FrameIsFilledWith(0xFF445566, ViewWidthPx, ViewHeightPx));
}

TEST_P(RealDeviceViewTest, ResizeResetsTheDeviceToTheNewClientSize) {
    OpenAndPaint(0xFF102030);
    Resize(80, 60);
    EXPECT_EQ(View().m_hrDevice, S_OK);
    EXPECT_EQ(View().m_fWidth, 80.0f);
    EXPECT_EQ(View().m_fHeight, 60.0f);
    EXPECT_EQ(View().m_Viewport.Width, 80u);
    EXPECT_EQ(View().m_Viewport.Height, 60u);
    EXPECT_EQ(View().m_hookCounts["RestoreDeviceObjects"], 2);
    Paint();
    EXPECT_TRUE(FrameIsFilledWith(0xFF102030, 80, 60));
}

TEST_P(RealDeviceViewTest, DisplayModeChangeIsFollowedByAResetAndANewFrame) {
    OpenAndPaint(0xFF336699);
    m_host.SetDisplayMode(0, DISPLAYMODEINFO{800, 600, 75, 32});
    View().m_ClearColor = 0xFF00C000;
    int presents = m_host.PresentCount(ViewWindow());
    Paint();
    EXPECT_EQ(View().m_hrDevice, S_OK);
    EXPECT_EQ(View().m_hookCounts["InvalidateDeviceObjects"], 1);
    EXPECT_EQ(View().m_hookCounts["RestoreDeviceObjects"], 2);
    EXPECT_EQ(TraceLine(), "Reset3D: Rendering enabled\n");
    EXPECT_EQ(m_host.PresentCount(ViewWindow()), presents + 1);
    EXPECT_TRUE(FrameIsFilledWith(0xFF00C000, ViewWidthPx, ViewHeightPx));
}

TEST_P(RealDeviceViewTest, ClosingReleasesEveryReference) {
    OpenAndPaint(0xFF336699);
    IDirect3DDevice8* device = View().m_pDevice;
    IDirect3D8* direct3D = View().m_pD3D;
    device->AddRef();
    direct3D->AddRef();
    DestroyView();
    EXPECT_EQ(device->Release(), 0u) << "the view held exactly one reference to the device";
    EXPECT_EQ(direct3D->Release(), 0u) << "and one to the Direct3D object";
}

// A reset of the OpenGL context (a GPU fault) loses the device: the view polls, resets it onto a new
// context, restores its objects and draws again.
TEST_P(RealDeviceViewTest, LostContextIsRecoveredByAReset) {
    if (!GetParam().OpensOnHardware) {
        GTEST_SKIP() << "only the OpenGL device has a context to lose";
    }
    OpenAndPaint(0xFF336699);
    m_host.LoseOpenGLContexts();
    View().m_ClearColor = 0xFF00C000;
    Paint();
    EXPECT_EQ(View().m_hrDevice, D3DERR_DEVICENOTRESET) << "lost at the first test, resettable at the second";
    EXPECT_NE(View().m_nResetTimer, 0u);
    m_host.RunFor(500);
    EXPECT_EQ(View().m_hrDevice, S_OK);
    EXPECT_EQ(View().m_nResetTimer, 0u);
    EXPECT_EQ(View().m_hookCounts["RestoreDeviceObjects"], 2);
    Paint();
    EXPECT_TRUE(FrameIsFilledWith(0xFF00C000, ViewWidthPx, ViewHeightPx));
}

// Without OpenGL (or when the driver refuses a context) even a forced hardware device is not there, and
// the view opens on the software device.
TEST_P(RealDeviceViewTest, WithoutOpenGLTheViewOpensOnTheSoftwareDevice) {
    m_host.SetOpenGLAvailable(false);
    OpenAndPaint(0xFF336699);
    EXPECT_EQ(View().m_pCaps, &View().m_CapsREF);
    EXPECT_TRUE(FrameIsFilledWith(0xFF336699, ViewWidthPx, ViewHeightPx));
}

} // namespace
} // namespace felvaro::test
