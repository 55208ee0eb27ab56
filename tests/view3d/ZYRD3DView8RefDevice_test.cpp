// The 3D view on the software device and the headless host: what the window shows, through resizing,
// a change of display mode and closing.
#include "view3d/ZYRD3DView8.h"

#include "d3d/ref/RefDeviceTestSwitches.h"
#include "view3d/ViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace felvaro::test {
namespace {

// Runs the view against real rendering, so the tests judge pixels and presents where the fake
// could only show a log of calls.
class RefDeviceViewTest : public ViewFixture {
protected:
    RefDeviceViewTest() {
        SetDirect3DCreate8Hook(nullptr); // the platform's Direct3DCreate8, not the fake
        // The switches are shared by the whole process. Clearing them before and after each test
        // keeps a refused depth format from leaking into the next one.
        ResetRefDeviceTestSwitches();
    }
    ~RefDeviceViewTest() override { ResetRefDeviceTestSwitches(); }

    void OpenAndPaint(D3DCOLOR clearColor) {
        // Set before the initial update, so that the very first frame already has this colour.
        View().m_ClearColor = clearColor;
        SendInitialUpdate();
        m_host.Pump();
        // A fatal assertion needs a function returning void and leaves only this helper; the
        // calling test carries on after it.
        ASSERT_EQ(View().m_hrDevice, S_OK) << ErrorLine();
    }

    // Every pixel of the last frame presented into the view has the colour (the X byte aside).
    ::testing::AssertionResult FrameIsFilledWith(D3DCOLOR color, int widthPx, int heightPx) const {
        const HeadlessHost::Frame* frame = m_host.PresentedFrame(m_view->m_hWnd);
        if (frame == nullptr) {
            return ::testing::AssertionFailure() << "no frame was presented";
        }
        // The size is checked first, because a frame of the old size could be filled with the
        // right colour and still be stale.
        if (frame->widthPx != static_cast<UINT>(widthPx) || frame->heightPx != static_cast<UINT>(heightPx)) {
            return ::testing::AssertionFailure() << "frame of " << frame->widthPx << "x" << frame->heightPx;
        }
        auto differs = [color](DWORD pixel) { return (pixel & 0x00FFFFFF) != (color & 0x00FFFFFF); };
        auto first = std::find_if(frame->pixels.begin(), frame->pixels.end(), differs);
        if (first != frame->pixels.end()) {
            // Turns the position in the row-by-row pixel array into column and row. In a frame 80
            // wide, index 170 gives column 170 % 80 = 10 and row 170 / 80 = 2.
            auto index = static_cast<std::size_t>(first - frame->pixels.begin());
            return ::testing::AssertionFailure() << "pixel (" << index % frame->widthPx << ", "
                                                 << index / frame->widthPx << ") is 0x" << std::hex << *first;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(RefDeviceViewTest, OpensOnTheSoftwareDeviceAndPaintsItsClearColour) {
    OpenAndPaint(0xFF336699);
    EXPECT_EQ(View().m_pCaps, &View().m_CapsREF) << "no hardware device on this host";
    EXPECT_EQ(View().m_hookCounts["InitDeviceObjects"], 1);
    EXPECT_EQ(View().m_hookCounts["RestoreDeviceObjects"], 1);
    EXPECT_TRUE(FrameIsFilledWith(0xFF336699, ViewWidthPx, ViewHeightPx));

    int presents = m_host.PresentCount(ViewWindow());
    Paint();
    EXPECT_EQ(m_host.PresentCount(ViewWindow()), presents + 1) << "one frame for each paint";
}

TEST_F(RefDeviceViewTest, WithoutADepthBufferTheFrameIsStillCleared) {
    // Has to precede the opening, which is when the view asks for a depth format and decides on
    // EnableAutoDepthStencil.
    GetRefDeviceTestSwitches().RefuseD16Depth = TRUE;
    OpenAndPaint(0xFF445566);
    EXPECT_EQ(View().m_PresentParams.EnableAutoDepthStencil, FALSE);
    EXPECT_TRUE(FrameIsFilledWith(0xFF445566, ViewWidthPx, ViewHeightPx));
}

TEST_F(RefDeviceViewTest, ResizeResetsTheDeviceToTheNewClientSize) {
    OpenAndPaint(0xFF102030);
    Resize(80, 60);
    EXPECT_EQ(View().m_hrDevice, S_OK);
    EXPECT_EQ(View().m_fWidth, 80.0f);
    EXPECT_EQ(View().m_fHeight, 60.0f);
    EXPECT_EQ(View().m_Viewport.Width, 80u);
    EXPECT_EQ(View().m_Viewport.Height, 60u);
    // One restore from the opening and one from the reset.
    EXPECT_EQ(View().m_hookCounts["RestoreDeviceObjects"], 2);
    Paint();
    EXPECT_TRUE(FrameIsFilledWith(0xFF102030, 80, 60));
}

TEST_F(RefDeviceViewTest, DisplayModeChangeIsFollowedByAResetAndANewFrame) {
    OpenAndPaint(0xFF336699);
    m_host.SetDisplayMode(0, DISPLAYMODEINFO{800, 600, 75, 32});
    // A new colour tells the new frame from the one already presented; with the old colour the
    // final pixel check could pass on a stale frame.
    View().m_ClearColor = 0xFF00C000;
    int presents = m_host.PresentCount(ViewWindow());
    // One paint has to do everything: notice the mode change, reset the device and draw. No time
    // is run, so the recovery timer does not help.
    Paint();
    EXPECT_EQ(View().m_hrDevice, S_OK);
    EXPECT_EQ(View().m_hookCounts["InvalidateDeviceObjects"], 1);
    EXPECT_EQ(View().m_hookCounts["RestoreDeviceObjects"], 2);
    EXPECT_EQ(TraceLine(), "Reset3D: Rendering enabled\n");
    EXPECT_EQ(m_host.PresentCount(ViewWindow()), presents + 1);
    EXPECT_TRUE(FrameIsFilledWith(0xFF00C000, ViewWidthPx, ViewHeightPx));
}

TEST_F(RefDeviceViewTest, ClosingReleasesEveryReference) {
    OpenAndPaint(0xFF336699);
    IDirect3DDevice8* device = View().m_pDevice;
    IDirect3D8* direct3D = View().m_pD3D;
    // The extra references keep both objects alive past the view. Release returns the count that
    // remains, so 0 below means that the view gave up all it held, and that the test's own
    // reference was the last.
    device->AddRef();
    direct3D->AddRef();
    DestroyView();
    EXPECT_EQ(device->Release(), 0u) << "the view held exactly one reference to the device";
    EXPECT_EQ(direct3D->Release(), 0u) << "and one to the Direct3D object";
}

} // namespace
} // namespace felvaro::test
