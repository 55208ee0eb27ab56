// What the graphics layer uses: screens, presentation into a window, display-change notifications.
#include "support/HeadlessFixture.h"

#include <gmock/gmock.h>

using felvaro::test::HeadlessFixture;
using felvaro::test::TestWindow;

namespace {

// Checks the screen list, the notifications sent when a display mode changes, and the copying of
// pixels into and out of a window. OnDisplayChange counts its calls in the log it gets as context,
// reads the mode back, and can remove its own registration while it is being called. The pixel
// tests hand over rows with a pitch in bytes, then compare what the host or ReadWindowPixels
// reports, where the top byte comes back as FF.
struct ListenerLog {
    int calls = 0;
    DISPLAYMODEINFO seen{};
    UINT_PTR removeSelf = 0;
};

void CALLBACK OnDisplayChange(void* context) {
    auto log = static_cast<ListenerLog*>(context);
    log->calls++;
    // Reads the mode inside the callback, which shows that the new mode is in force before
    // listeners are told.
    GetScreenDisplayMode(0, &log->seen);
    if (log->removeSelf != 0) {
        // Removal in the middle of a notification must not disturb the round in progress.
        RemoveDisplayChangeListener(log->removeSelf);
    }
}

class PresentationTest : public HeadlessFixture {};

TEST_F(PresentationTest, ScreensAndModesComeFromTheHost) {
    Host().SetScreens({{1280, 1024, 75, 32}, {800, 600, 60, 16}});
    EXPECT_EQ(GetScreenCount(), 2u);
    DISPLAYMODEINFO mode{};
    ASSERT_TRUE(GetScreenDisplayMode(1, &mode));
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.BitsPerPixel, 16u);
    // Two screens make 0 and 1 the valid indexes, so 2 is the first one refused.
    EXPECT_FALSE(GetScreenDisplayMode(2, &mode));
    EXPECT_FALSE(GetScreenDisplayMode(0, nullptr));
}

TEST_F(PresentationTest, AModeChangeNotifiesListenersAndTopLevelWindows) {
    TestWindow window;
    window.Create(WS_OVERLAPPEDWINDOW);
    ListenerLog first;
    ListenerLog second;
    UINT_PTR firstCookie = AddDisplayChangeListener(OnDisplayChange, &first);
    // The cookie exists only after registration, so it is put in the log afterwards and has to be
    // there before the mode changes.
    second.removeSelf = AddDisplayChangeListener(OnDisplayChange, &second);
    ASSERT_NE(firstCookie, 0u);

    Host().SetDisplayMode(0, {1600, 1200, 60, 32});
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.seen.Width, 1600u) << "listeners see the new mode";
    auto changes = window.Received(WM_DISPLAYCHANGE);
    ASSERT_EQ(changes.size(), 1u);
    // wParam carries the bits per pixel, lParam the width in the low word and the height in the
    // high word.
    EXPECT_EQ(changes[0].wParam, 32u);
    EXPECT_EQ(changes[0].lParam, MAKELPARAM(1600, 1200));

    RemoveDisplayChangeListener(firstCookie);
    // Both listeners are gone by now, so this further change must leave both counts at 1.
    Host().SetDisplayAvailable(false);
    EXPECT_FALSE(IsDisplayAvailable());
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1) << "it removed itself during the first call";
    EXPECT_EQ(AddDisplayChangeListener(nullptr, nullptr), 0u);
}

TEST_F(PresentationTest, PresentingChecksItsArgumentsAndTheWindowShowsTheFrame) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 4, 2);
    // 2 by 1 frame with a padded row: left red, right blue; the 4 by 2 window shows it doubled.
    const DWORD frame[] = {0x00FF0000, 0x000000FF, 0xDEADBEEF};
    // Two pixels of 4 bytes need a pitch of at least 8. The frame's real pitch is 12: two pixels
    // and one padding value.
    EXPECT_FALSE(PresentToWindow(hWnd, frame, 2, 1, 4)) << "pitch shorter than a row";
    EXPECT_FALSE(PresentToWindow(hWnd, nullptr, 2, 1, 12));
    EXPECT_FALSE(PresentToWindow(hWnd, frame, 0, 1, 12));
    ASSERT_TRUE(PresentToWindow(hWnd, frame, 2, 1, 12));
    const HeadlessHost::Frame* shown = Host().PresentedFrame(hWnd);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->widthPx, 2u);
    EXPECT_EQ(shown->pixels, (std::vector<DWORD>{0x00FF0000, 0x000000FF}));
    // Each frame pixel covers 2 by 2 window pixels, so (1, 1) falls on the red one and (2, 0) on
    // the blue one.
    EXPECT_EQ(Host().SurfacePixel(hWnd, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Host().SurfacePixel(hWnd, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(Host().PresentCount(hWnd), 1);
    DestroyWindow(hWnd);
    EXPECT_FALSE(PresentToWindow(hWnd, frame, 2, 1, 12));
}

TEST_F(PresentationTest, ReadingAWindowGivesWhatItShowsAtItsClientSize) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 2, 2);
    // Read with a padded row; the padding is left alone.
    std::vector<DWORD> read(6, 0x12345678);
    // A pitch of 12 is three values a row, so two rows fill the six entries, and entries 2 and 5
    // are padding.
    ASSERT_TRUE(ReadWindowPixels(hWnd, read.data(), 2, 2, 12));
    EXPECT_EQ(read,
              (std::vector<DWORD>{0xFF000000, 0xFF000000, 0x12345678, 0xFF000000, 0xFF000000, 0x12345678}))
        << "nothing drawn yet shows black";

    // A frame of the client size, then a fill over part of it, then a frame of another size stretched.
    const DWORD frame[] = {0x00010203, 0x00040506, 0x00070809, 0x000A0B0C};
    ASSERT_TRUE(PresentToWindow(hWnd, frame, 2, 2, 8));
    // With a pitch of 8 the rows are adjacent and only the first four entries are written, which
    // is why the comparisons stop there.
    ASSERT_TRUE(ReadWindowPixels(hWnd, read.data(), 2, 2, 8));
    EXPECT_EQ(std::vector<DWORD>(read.begin(), read.begin() + 4),
              (std::vector<DWORD>{0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C}));
    HDC dc = GetDC(hWnd);
    // Right and bottom are exclusive, so this is the second column: entries 1 and 3 turn white.
    RECT right{1, 0, 2, 2};
    FillRect(dc, &right, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(hWnd, dc);
    ASSERT_TRUE(ReadWindowPixels(hWnd, read.data(), 2, 2, 8));
    EXPECT_EQ(std::vector<DWORD>(read.begin(), read.begin() + 4),
              (std::vector<DWORD>{0xFF010203, 0xFFFFFFFF, 0xFF070809, 0xFFFFFFFF}));
    const DWORD small[] = {0x00AA0000};
    // One pixel stretched over the whole client area also covers the earlier white fill.
    ASSERT_TRUE(PresentToWindow(hWnd, small, 1, 1, 4));
    ASSERT_TRUE(ReadWindowPixels(hWnd, read.data(), 2, 2, 8));
    EXPECT_EQ(std::vector<DWORD>(read.begin(), read.begin() + 4), std::vector<DWORD>(4, 0xFFAA0000));

    EXPECT_FALSE(ReadWindowPixels(hWnd, read.data(), 1, 2, 8)) << "not the client size";
    EXPECT_FALSE(ReadWindowPixels(hWnd, read.data(), 2, 2, 4)) << "pitch shorter than a row";
    EXPECT_FALSE(ReadWindowPixels(hWnd, nullptr, 2, 2, 8));
    DestroyWindow(hWnd);
    EXPECT_FALSE(ReadWindowPixels(hWnd, read.data(), 2, 2, 8));
}

} // namespace
