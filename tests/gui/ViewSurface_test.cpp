// The view's surface: paints from Qt's paint events, erases only when asked, sizes, presented frames on
// screen, and timers on Qt's event loop.
#include "GuiTestApp.h"

#include <algorithm>
#include <vector>

namespace {

using felvaro::test::OnScreen;

class ViewSurfaceTest : public GuiAppFixture {
protected:
    QRgb Shown(QPoint at) const { return OnScreen(ViewWidget(), at); }
};

TEST_F(ViewSurfaceTest, InvalidatedViewIsPaintedOnceAndErasedOnlyWhenAsked) {
    struct Case {
        BOOL erase;
        int erases;
    };
    for (const Case& each : {Case{FALSE, 0}, Case{TRUE, 1}}) {
        SCOPED_TRACE(each.erase ? "with erase" : "without erase");
        // Paint now whatever showing the window left pending, so that only the paints asked for count.
        ViewWidget()->repaint();
        ASSERT_TRUE(WaitUntil([this] { return GetUpdateRect(ViewHandle(), nullptr, FALSE) == FALSE; }));
        int paints = g_gui.paints;
        int erases = g_gui.erases;
        InvalidateRect(ViewHandle(), nullptr, each.erase);
        InvalidateRect(ViewHandle(), nullptr, FALSE); // a second invalidation before the paint adds nothing
        ASSERT_TRUE(WaitUntil([&] { return g_gui.paints > paints; }));
        RunFor(300); // a second paint would come within this interval
        EXPECT_EQ(g_gui.paints, paints + 1);
        EXPECT_EQ(g_gui.erases, erases + each.erases);
    }
}

TEST_F(ViewSurfaceTest, PaintedColourIsOnScreen) {
    View()->m_color = 0x00C02040;
    View()->Invalidate(FALSE);
    EXPECT_TRUE(WaitUntil([this] { return Shown(QPoint(5, 5)) == 0xC02040u; }));
    EXPECT_EQ(Shown(QPoint(ViewWidget()->width() - 1, ViewWidget()->height() - 1)), 0xC02040u);
}

TEST_F(ViewSurfaceTest, FrameOfAnotherSizeIsStretchedOverTheView) {
    // Two by two pixels presented outside a paint: each one covers a quarter of the view.
    const DWORD pixels[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    ASSERT_TRUE(PresentToWindow(ViewHandle(), pixels, 2, 2, 8));
    int width = ViewWidget()->width();
    int height = ViewWidget()->height();
    EXPECT_TRUE(WaitUntil([&] { return Shown(QPoint(width / 4, height / 4)) == 0xFF0000u; }));
    EXPECT_EQ(Shown(QPoint(3 * width / 4, height / 4)), 0x00FF00u);
    EXPECT_EQ(Shown(QPoint(width / 4, 3 * height / 4)), 0x0000FFu);
    EXPECT_EQ(Shown(QPoint(3 * width / 4, 3 * height / 4)), 0xFFFFFFu);
}

// A paint of the whole view lends the presenter the view's part of Qt's backing store: a frame drawn
// there is on screen with no copy, and the next paint finds it there under the same version until the
// view's place or size changes. Outside a paint nothing is lent.
TEST_F(ViewSurfaceTest, PaintLendsTheMemoryTheViewIsShownFrom) {
    constexpr DWORD Mark = 0xFF010203u; // left in the top-left pixel by each frame
    struct Paint {
        bool lent = false;
        WINDOWPIXELS pixels{};
        bool foundMark = false;
    };
    std::vector<Paint> paints;
    View()->m_draw = [&] {
        Paint paint;
        paint.lent = GetWindowPixels(ViewHandle(), &paint.pixels) != FALSE;
        if (paint.lent) {
            const WINDOWPIXELS& lent = paint.pixels;
            paint.foundMark = lent.Pixels[0] == Mark;
            for (UINT y = 0; y < lent.HeightPx; ++y) {
                DWORD* row = lent.Pixels + y * (lent.PitchBytes / sizeof(DWORD));
                std::fill(row, row + lent.WidthPx, 0xFF000000u | View()->m_color);
            }
            lent.Pixels[0] = Mark;
            PresentToWindow(ViewHandle(), lent.Pixels, lent.WidthPx, lent.HeightPx, lent.PitchBytes);
        }
        paints.push_back(paint);
    };
    const auto paintInColour = [&](DWORD color) {
        size_t before = paints.size();
        View()->m_color = color;
        View()->Invalidate(FALSE);
        EXPECT_TRUE(WaitUntil([&] { return paints.size() > before && Shown(QPoint(5, 5)) == color; }));
        return paints.back();
    };

    const Paint first = paintInColour(0x00C02040);
    ASSERT_TRUE(first.lent);
    EXPECT_EQ(first.pixels.WidthPx, static_cast<UINT>(ViewWidget()->width()));
    EXPECT_EQ(first.pixels.HeightPx, static_cast<UINT>(ViewWidget()->height()));
    EXPECT_EQ(Shown(QPoint(ViewWidget()->width() - 1, ViewWidget()->height() - 1)), 0xC02040u);
    const Paint second = paintInColour(0x00206080);
    ASSERT_TRUE(second.lent);
    EXPECT_TRUE(second.foundMark);
    EXPECT_EQ(second.pixels.Pixels, first.pixels.Pixels);
    EXPECT_EQ(second.pixels.Version, first.pixels.Version);
    WINDOWPIXELS outside{};
    EXPECT_FALSE(GetWindowPixels(ViewHandle(), &outside));

    FrameWidget()->resize(FrameWidget()->width() + 30, FrameWidget()->height() + 20);
    ASSERT_TRUE(WaitUntil([&] { return paints.size() > 2 && paints.back().lent; }));
    EXPECT_NE(paints.back().pixels.Version, second.pixels.Version);
    View()->m_draw = nullptr;
}

TEST_F(ViewSurfaceTest, ResizedViewGetsItsNewClientSize) {
    QSize before = ViewWidget()->size();
    FrameWidget()->resize(FrameWidget()->width() + 90, FrameWidget()->height() + 50);
    auto sized = [&] {
        return !g_gui.sizes.empty() &&
               g_gui.sizes.back() == std::make_pair(ViewWidget()->width(), ViewWidget()->height());
    };
    ASSERT_TRUE(WaitUntil([&] { return ViewWidget()->size() != before && sized(); }));
    EXPECT_EQ(ViewWidget()->size(), before + QSize(90, 50));
    RECT client{};
    GetClientRect(ViewHandle(), &client);
    EXPECT_EQ(client.right, ViewWidget()->width());
    EXPECT_EQ(client.bottom, ViewWidget()->height());
}

// The ticks come from Qt's event loop on the host's real clock, so on a busy machine any of them may come
// late, by any amount. What load cannot change is checked exactly: no tick comes before its interval has
// passed, counted from the SetTimer that replaced the timer (the kth tick at least k intervals after it,
// as the timer keeps its phase and never makes up late ticks); the ticks do come, within a bound that
// allows for a loaded machine; and none comes after KillTimer.
TEST_F(ViewSurfaceTest, TimerTicksAtItsIntervalUntilReplacedOrKilled) {
    struct Case {
        UINT intervalMs;
    };
    constexpr size_t Ticks = 5;
    for (const Case& each : {Case{100}, Case{250}}) {
        SCOPED_TRACE(each.intervalMs);
        // Setting the same id again replaces the timer: the new interval counts from now.
        const DWORD setMs = ::GetTickCount();
        ASSERT_EQ(View()->SetTimer(ID_GUI_TIMER, each.intervalMs, nullptr),
                  static_cast<UINT_PTR>(ID_GUI_TIMER));
        g_gui.tickTimes.clear();
        ASSERT_TRUE(WaitUntil([] { return g_gui.tickTimes.size() >= Ticks; },
                              DefaultTimeoutMs + 20 * static_cast<int>(each.intervalMs)));
        for (size_t tick = 0; tick < Ticks; ++tick) {
            SCOPED_TRACE(tick + 1);
            EXPECT_GE(g_gui.tickTimes[tick] - setMs, (tick + 1) * each.intervalMs);
        }
    }
    ASSERT_TRUE(View()->KillTimer(ID_GUI_TIMER));
    int ticks = g_gui.ticks;
    RunFor(600);
    EXPECT_EQ(g_gui.ticks, ticks);
}

} // namespace
