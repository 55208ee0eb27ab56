// The front buffer of a windowed device: the desktop, with the device window's client area where the
// window is on the screen, as the window shows it, and black around it.
#include "d3d/device/FrontBuffer.h"

#include "support/HeadlessFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace felvaro::test {
namespace {

constexpr int ScreenWidth = 8;
constexpr int ScreenHeight = 6;
constexpr int ClientWidth = 4;
constexpr int ClientHeight = 3;
constexpr UINT PitchPixels = ScreenWidth + 1; // a padded row, whose padding stays as it was
// Fills the whole image before a copy. Its top byte is not 0xFF, so a screen pixel that the copy
// skipped cannot pass for an expected one, which always has 0xFF there.
constexpr DWORD Padding = 0x5A5A5A5Au;

// Presents one small frame to a visible window on an 8 by 6 screen; the tests then move, paint or
// destroy the window and look at what Copy brings back.
class FrontBufferTest : public HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Host().SetScreens({{ScreenWidth, ScreenHeight, 60, 32}});
        m_window = m_testWindow.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, ClientWidth, ClientHeight);
        ASSERT_NE(m_window, nullptr);
        // Distinct pixels, with an X byte of zero as the devices may leave it.
        for (int pixel = 0; pixel < ClientWidth * ClientHeight; ++pixel) {
            // Adds the pixel number to each of the three colour bytes. The last pixel, 11, becomes
            // 0x001B2B3B, so no byte carries into the next and all twelve pixels differ.
            m_frame.push_back(0x00102030u + static_cast<DWORD>(pixel) * 0x00010101u);
        }
        ASSERT_TRUE(PresentToWindow(m_window, m_frame.data(), ClientWidth, ClientHeight, ClientWidth * 4));
    }

    // Returns 6 rows of 9 pixels, 36 bytes apart, with the call's result handed out separately so
    // that a failure can be tested too.
    std::vector<DWORD> Copy(HRESULT* result) {
        std::vector<DWORD> image(PitchPixels * ScreenHeight, Padding);
        *result = device::CopyFrontBuffer(m_window, reinterpret_cast<BYTE*>(image.data()), ScreenWidth,
                                          ScreenHeight, PitchPixels * sizeof(DWORD));
        return image;
    }

    TestWindow m_testWindow;
    HWND m_window = nullptr;
    std::vector<DWORD> m_frame;
};

TEST_F(FrontBufferTest, ClientAreaLandsWhereTheWindowIsAndTheRestIsBlack) {
    struct Case {
        const char* name;
        int x, y;
    };
    // The two overlapping places clip on opposite sides: at -2, -1 only client columns 2 and 3 of
    // rows 1 and 2 are on the screen, and at 6, 4 only columns 0 and 1 of rows 0 and 1.
    const Case cases[] = {{"inside", 3, 2},
                          {"at the origin", 0, 0},
                          {"over the top left", -2, -1},
                          {"over the bottom right", 6, 4},
                          {"off the screen", 20, 1}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(SetWindowPos(m_window, nullptr, each.x, each.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        // The expected pixels below are worked out from the window position, which holds only if
        // the client area starts exactly there, with no border or caption in between.
        POINT origin{0, 0};
        ASSERT_TRUE(ClientToScreen(m_window, &origin));
        ASSERT_EQ(origin.x, each.x);
        ASSERT_EQ(origin.y, each.y);
        HRESULT result = E_FAIL;
        const std::vector<DWORD> image = Copy(&result);
        ASSERT_EQ(result, D3D_OK);
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                // With the window at 3, 2, screen pixel 4, 3 is client pixel 1, 1, which is entry
                // 1 * 4 + 1 = 5 of the frame. A negative result lies left of the window or above
                // it.
                const int clientX = x - each.x;
                const int clientY = y - each.y;
                const bool inClient =
                    clientX >= 0 && clientX < ClientWidth && clientY >= 0 && clientY < ClientHeight;
                // The frame was presented with a top byte of zero, so the copy has to set it to
                // 0xFF, inside the window as well as in the black around it.
                const DWORD expected =
                    inClient ? 0xFF000000u | m_frame[static_cast<size_t>(clientY) * ClientWidth + clientX]
                             : 0xFF000000u;
                ASSERT_EQ(image[static_cast<size_t>(y) * PitchPixels + x], expected)
                    << "at " << x << ", " << y;
            }
            ASSERT_EQ(image[static_cast<size_t>(y) * PitchPixels + ScreenWidth], Padding);
        }
    }
}

TEST_F(FrontBufferTest, WindowPaintedOverShowsThePaint) {
    HDC dc = GetDC(m_window);
    // The right edge is exclusive, so only column 0 turns white; column 1 must still show the
    // presented frame.
    const RECT left{0, 0, 1, ClientHeight};
    FillRect(dc, &left, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(m_window, dc);
    HRESULT result = E_FAIL;
    const std::vector<DWORD> image = Copy(&result);
    ASSERT_EQ(result, D3D_OK);
    POINT origin{0, 0};
    ClientToScreen(m_window, &origin);
    EXPECT_EQ(image[static_cast<size_t>(origin.y) * PitchPixels + origin.x], 0xFFFFFFFFu);
    EXPECT_EQ(image[static_cast<size_t>(origin.y) * PitchPixels + origin.x + 1], 0xFF000000u | m_frame[1]);
}

TEST_F(FrontBufferTest, WindowGoneIsNotAvailable) {
    DestroyWindow(m_window);
    // Starts as success, so the error can only come from the copy.
    HRESULT result = D3D_OK;
    Copy(&result);
    EXPECT_EQ(result, D3DERR_NOTAVAILABLE);
}

} // namespace
} // namespace felvaro::test
