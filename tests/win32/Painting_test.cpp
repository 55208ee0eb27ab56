// Invalid areas, WM_PAINT and WM_ERASEBKGND with the platform's rules, and the background fill.
#include "support/HeadlessFixture.h"

#include <gmock/gmock.h>

using felvaro::test::HeadlessFixture;
using felvaro::test::TestWindow;
using ::testing::ElementsAre;

namespace {

// Follows invalid areas from InvalidateRect through WM_PAINT, BeginPaint and WM_ERASEBKGND until
// they are validated, and checks the pixels left behind. Most tests first let a window do its
// initial paint and forget those messages, so that only their own invalidation is counted.
// Handlers installed before that also run for the initial paint, which is why some tests reset
// their own records afterwards. Surface pixels read back with the alpha in the top byte, so opaque
// white is all ones and opaque black is 0xFF000000.
constexpr DWORD White = 0xFFFFFFFF;

class PaintingTest : public HeadlessFixture {
protected:
    // A shown window, painted once, with its messages forgotten.
    HWND CreatePainted(TestWindow& window) {
        // The size given is that of the client area. The pump has to come before ClearMessages, or
        // the initial paint would be counted in the test.
        HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 64, 48);
        Host().Pump();
        window.ClearMessages();
        return hWnd;
    }
    // Reduces the record to paint and erase messages, in the order they arrived.
    std::vector<UINT> PaintMessages(const TestWindow& window) const {
        std::vector<UINT> ids;
        for (UINT id : window.MessageIds()) {
            if (id == WM_PAINT || id == WM_ERASEBKGND) {
                ids.push_back(id);
            }
        }
        return ids;
    }
};

TEST_F(PaintingTest, InvalidateWithoutEraseGivesOnePaintOfTheWholeClientArea) {
    TestWindow window;
    RECT painted{};
    window.On(WM_PAINT, [&](HWND hWnd, UINT, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT paint;
        // BeginPaint validates the area; a handler that skipped it would leave the window invalid
        // and be called again.
        BeginPaint(hWnd, &paint);
        painted = paint.rcPaint;
        EndPaint(hWnd, &paint);
        return 0;
    });
    HWND hWnd = CreatePainted(window);
    // Two requests before the pump merge into one WM_PAINT, and neither asks for an erase.
    InvalidateRect(hWnd, nullptr, FALSE);
    InvalidateRect(hWnd, nullptr, FALSE);
    Host().Pump();
    EXPECT_THAT(PaintMessages(window), ElementsAre(WM_PAINT));
    EXPECT_EQ(painted.right, 64);
    EXPECT_EQ(painted.bottom, 48);
}

TEST_F(PaintingTest, EraseComesFromInsideBeginPaintAndTheDefaultFillsWithTheClassBrush) {
    TestWindow window;
    std::vector<std::string> steps;
    window.On(WM_ERASEBKGND, [&](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        steps.push_back("erase");
        return DefWindowProc(hWnd, message, wParam, lParam);
    });
    window.On(WM_PAINT, [&](HWND hWnd, UINT, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT paint;
        steps.push_back("begin");
        BeginPaint(hWnd, &paint);
        // BeginPaint has already sent the erase message by now, so fErase tells only whether that
        // handler left the work undone.
        steps.push_back(paint.fErase ? "still to erase" : "erased");
        EndPaint(hWnd, &paint);
        return 0;
    });
    HWND hWnd = CreatePainted(window);
    ASSERT_EQ(Host().SurfacePixel(hWnd, 10, 10), White) << "shown windows are erased first";
    // Drops the steps recorded during the initial paint.
    steps.clear();
    RECT part{0, 0, 8, 8};
    HDC hdc = GetDC(hWnd);
    RECT whole{0, 0, 64, 48};
    // Blackens the whole client area without invalidating it, so white can come back only where
    // the erase fills: at (2, 2) inside part, not at (20, 20).
    FillRect(hdc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(hWnd, hdc);
    ASSERT_EQ(Host().SurfacePixel(hWnd, 2, 2), 0xFF000000u);
    InvalidateRect(hWnd, &part, TRUE);
    Host().Pump();
    EXPECT_THAT(steps, ElementsAre("begin", "erase", "erased"));
    EXPECT_EQ(Host().SurfacePixel(hWnd, 2, 2), White);
    EXPECT_EQ(Host().SurfacePixel(hWnd, 20, 20), 0xFF000000u) << "only the invalid area is erased";
}

TEST_F(PaintingTest, AnEraseHandlerAnsweringTrueLeavesTheBackgroundAlone) {
    TestWindow window;
    window.On(WM_ERASEBKGND, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return TRUE; });
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Host().Pump();
    EXPECT_EQ(window.Count(WM_ERASEBKGND), 1);
    // Nothing has drawn here, so the pixel still has its initial zero, alpha included.
    EXPECT_EQ(Host().SurfacePixel(hWnd, 10, 10), 0u);
}

TEST_F(PaintingTest, AnEraseHandlerAnsweringZeroLeavesTheEraseToThePainter) {
    TestWindow window;
    BOOL stillToErase = FALSE;
    // Zero means the background was not erased, so BeginPaint passes the duty on in fErase.
    window.On(WM_ERASEBKGND, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    window.On(WM_PAINT, [&](HWND hWnd, UINT, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT paint;
        BeginPaint(hWnd, &paint);
        stillToErase = paint.fErase;
        EndPaint(hWnd, &paint);
        return 0;
    });
    window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Host().Pump();
    EXPECT_TRUE(stillToErase);
}

TEST_F(PaintingTest, AnEraseAskedForOnceIsKeptUntilThePaint) {
    TestWindow window;
    HWND hWnd = CreatePainted(window);
    InvalidateRect(hWnd, nullptr, TRUE);
    // The second request does not cancel the erase asked for by the first.
    InvalidateRect(hWnd, nullptr, FALSE);
    Host().Pump();
    // WM_PAINT is recorded first because the erase is sent from within its handling.
    EXPECT_THAT(PaintMessages(window), ElementsAre(WM_PAINT, WM_ERASEBKGND));
}

TEST_F(PaintingTest, UpdateWindowPaintsAtOnceAndValidates) {
    TestWindow window;
    HWND hWnd = CreatePainted(window);
    InvalidateRect(hWnd, nullptr, FALSE);
    // Delivers WM_PAINT before returning, without the queue; the pump after it finds nothing left
    // to paint.
    UpdateWindow(hWnd);
    EXPECT_EQ(window.Count(WM_PAINT), 1);
    Host().Pump();
    EXPECT_EQ(window.Count(WM_PAINT), 1);
    UpdateWindow(hWnd);
    EXPECT_EQ(window.Count(WM_PAINT), 1) << "nothing invalid, nothing to paint";
}

TEST_F(PaintingTest, InvalidatingDuringThePaintAsksForAnotherPaint) {
    TestWindow window;
    int paints = 0;
    window.On(WM_PAINT, [&](HWND hWnd, UINT, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT paint;
        BeginPaint(hWnd, &paint);
        // Only the first paint invalidates again, otherwise the pump would never run dry. The
        // request comes after BeginPaint, so EndPaint must not wipe it out.
        if (++paints == 1) {
            InvalidateRect(hWnd, nullptr, FALSE);
        }
        EndPaint(hWnd, &paint);
        return 0;
    });
    HWND hWnd = CreatePainted(window);
    // The initial paint already used up the count of 1, so it is reset to let the next paint
    // invalidate once more.
    paints = 0;
    InvalidateRect(hWnd, nullptr, FALSE);
    Host().Pump();
    EXPECT_EQ(paints, 2);
}

TEST_F(PaintingTest, HiddenWindowsAreNotPaintedUntilShown) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    InvalidateRect(hWnd, nullptr, FALSE);
    Host().Pump();
    EXPECT_EQ(window.Count(WM_PAINT), 0);
    ShowWindow(hWnd, SW_SHOW);
    Host().Pump();
    EXPECT_EQ(window.Count(WM_PAINT), 1);
}

TEST_F(PaintingTest, InvalidAreasJoinAndValidatingABandShrinksThem) {
    TestWindow window;
    HWND hWnd = CreatePainted(window);
    RECT first{0, 0, 10, 10};
    RECT second{20, 20, 30, 30};
    InvalidateRect(hWnd, &first, FALSE);
    InvalidateRect(hWnd, &second, FALSE);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(hWnd, &update, FALSE));
    // The two areas join into their bounding rectangle, which also covers pixels that neither of
    // them held.
    EXPECT_TRUE(EqualRect(&update, &(const RECT&)RECT{0, 0, 30, 30}));
    // The band spans the full width down to row 15, so what remains is one rectangle starting
    // there. Had the two areas been kept apart, the answer would be {20, 20, 30, 30}.
    RECT band{0, 0, 64, 15};
    ValidateRect(hWnd, &band);
    GetUpdateRect(hWnd, &update, FALSE);
    EXPECT_TRUE(EqualRect(&update, &(const RECT&)RECT{0, 15, 30, 30}));
    ValidateRect(hWnd, nullptr);
    EXPECT_FALSE(GetUpdateRect(hWnd, nullptr, FALSE));
}

TEST_F(PaintingTest, GrowingAWindowMakesItDueForPainting) {
    TestWindow window;
    HWND hWnd = CreatePainted(window);
    Host().SetClientSize(hWnd, 32, 24);
    Host().Pump();
    EXPECT_EQ(window.Count(WM_PAINT), 0) << "shrinking exposes nothing";
    // Grows from the 32 by 24 just set, which exposes area that was not there before.
    Host().SetClientSize(hWnd, 80, 60);
    Host().Pump();
    EXPECT_EQ(window.Count(WM_PAINT), 1);
}

} // namespace
