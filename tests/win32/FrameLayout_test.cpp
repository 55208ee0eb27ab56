// Bars along the edges of a frame and the client window in the rest.
#include "WindowFixture.h"

#include <ostream>
#include <string>

namespace {

using namespace felvaro::test;

// Lays out a toolbar, a status bar and a client window in a small frame and checks that the client
// gets exactly the space the bars leave. SetUp builds the windows and measures the toolbar, Placed
// turns a child's screen rectangle into frame coordinates, and ExpectRect compares it with the
// expected one. The tests then dock, float, hide, destroy or resize and look at the rectangles or
// at the WM_SIZE messages the client received. Creation inside WM_CREATE has a fixture of its own,
// because there the frame must not exist beforehand.
constexpr int FrameWidth = 200;
constexpr int FrameHeight = 100;
// Has to equal the height the status bar gives itself; with a frame 100 high it leaves 80 above
// the bar.
constexpr int StatusHeight = 20;

class FrameLayoutTest : public HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        m_hFrame = m_frame.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, FrameWidth, FrameHeight);
        // Created with no size: the rectangle the tests see comes from the frame's layout.
        m_hClient = m_client.Create(WS_CHILD | WS_VISIBLE, m_hFrame, 0, 0, ClientId);
        m_toolbar = CreateBar(TOOLBARCLASSNAME, m_hFrame, ToolbarId);
        m_status = CreateBar(STATUSCLASSNAME, m_hFrame, StatusBarId);
        ASSERT_TRUE(SetFrameClientWindow(m_hFrame, m_hClient));
        // The toolbar is measured, not assumed. The reply packs the button's height in the high
        // word and its width in the low word, and the bar is 6 larger than its button in either
        // direction.
        LRESULT size = SendMessage(m_toolbar, TB_GETBUTTONSIZE, 0, 0);
        m_across = HIWORD(size) + 6; // a horizontal toolbar's height
        m_down = LOWORD(size) + 6;   // a vertical toolbar's width
    }
    // Rectangle of a child in the frame's client coordinates.
    RECT Placed(HWND child) const {
        RECT rect{};
        GetWindowRect(child, &rect);
        // The screen position of the client area's corner; subtracting it takes the frame's place
        // on the screen, its caption and its borders out of the result.
        POINT origin{0, 0};
        ClientToScreen(m_hFrame, &origin);
        OffsetRect(&rect, -origin.x, -origin.y);
        return rect;
    }
    TestWindow m_frame;
    TestWindow m_client;
    HWND m_hFrame = nullptr;
    HWND m_hClient = nullptr;
    HWND m_toolbar = nullptr;
    HWND m_status = nullptr;
    int m_across = 0;
    int m_down = 0;
};

// Uses EXPECT, so a mismatch is reported and the remaining rectangles are still compared. The
// message spells out both rectangles as left, top, right, bottom.
void ExpectRect(const RECT& actual, const RECT& expected, const char* what) {
    EXPECT_TRUE(EqualRect(&actual, &expected))
        << what << ": " << actual.left << "," << actual.top << "," << actual.right << "," << actual.bottom
        << " instead of " << expected.left << "," << expected.top << "," << expected.right << ","
        << expected.bottom;
}

TEST_F(FrameLayoutTest, BarsTakeTheirEdgesAndTheClientGetsTheRest) {
    const int bottom = FrameHeight - StatusHeight;
    struct Case {
        const char* name;
        UINT dock; // DOCK_xxx, or 0 for a hidden toolbar
        bool statusShown;
        RECT toolbar; // where a shown, docked toolbar goes
        RECT client;
    };
    // The status bar takes the bottom edge first and the toolbar docks above it. If m_across were
    // 28, the "bottom" case would put the toolbar at 52 to 80 and leave the client 0 to 52.
    const Case cases[] = {
        {"top", DOCK_TOP, true, {0, 0, FrameWidth, m_across}, {0, m_across, FrameWidth, bottom}},
        {"bottom",
         DOCK_BOTTOM,
         true,
         {0, bottom - m_across, FrameWidth, bottom},
         {0, 0, FrameWidth, bottom - m_across}},
        {"left", DOCK_LEFT, true, {0, 0, m_down, bottom}, {m_down, 0, FrameWidth, bottom}},
        {"right",
         DOCK_RIGHT,
         true,
         {FrameWidth - m_down, 0, FrameWidth, bottom},
         {0, 0, FrameWidth - m_down, bottom}},
        {"floating", DOCK_FLOAT, true, {}, {0, 0, FrameWidth, bottom}},
        {"hidden toolbar", 0, true, {}, {0, 0, FrameWidth, bottom}},
        {"top, hidden status bar",
         DOCK_TOP,
         false,
         {0, 0, FrameWidth, m_across},
         {0, m_across, FrameWidth, FrameHeight}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The cases share one set of windows, so each sets the visibility of both bars and
        // inherits nothing from the case before.
        ShowWindow(m_toolbar, each.dock != 0 ? SW_SHOW : SW_HIDE);
        ShowWindow(m_status, each.statusShown ? SW_SHOW : SW_HIDE);
        if (each.dock == DOCK_FLOAT) {
            FloatToolbar(m_toolbar, POINT{500, 500});
        } else if (each.dock != 0) {
            DockToolbar(m_toolbar, each.dock);
        }
        // The hidden case makes no dock call, so its dock state is left over from the case before
        // and is not compared.
        if (each.dock != 0) {
            EXPECT_EQ(GetToolbarDockState(m_toolbar, nullptr), each.dock);
        }
        ExpectRect(Placed(m_hClient), each.client, "client");
        // A floating or hidden toolbar has no place in the frame, which is why its rectangle in
        // the table is left empty.
        if (each.dock != 0 && each.dock != DOCK_FLOAT) {
            ExpectRect(Placed(m_toolbar), each.toolbar, "toolbar");
        }
        if (each.statusShown) {
            ExpectRect(Placed(m_status), RECT{0, bottom, FrameWidth, FrameHeight}, "status bar");
        }
    }
}

TEST_F(FrameLayoutTest, ResizingTheFrameGivesTheClientItsNewSize) {
    // Drops the WM_SIZE messages from setup; otherwise the count of one below would not hold.
    m_client.ClearMessages();
    Host().SetClientSize(m_hFrame, 300, 200);
    auto sizes = m_client.Received(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    // The low word is the width, the high word the height: 200 less the toolbar, docked at the top
    // by default, and the status bar.
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(300, 200 - m_across - StatusHeight));
    RECT client{};
    GetClientRect(m_hClient, &client);
    EXPECT_EQ(client.right, 300);
}

enum class Bar { Toolbar, StatusBar };
enum class Removal { Hidden, Destroyed };

struct RemovedBar {
    const char* name;
    Bar bar;
    Removal removal;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the structure.
void PrintTo(const RemovedBar& removed, std::ostream* out) {
    *out << removed.name;
}

class RemovedBarTest : public FrameLayoutTest, public ::testing::WithParamInterface<RemovedBar> {};

TEST_P(RemovedBarTest, GivesItsSpaceToTheClient) {
    bool toolbar = GetParam().bar == Bar::Toolbar;
    HWND bar = toolbar ? m_toolbar : m_status;
    m_client.ClearMessages();
    if (GetParam().removal == Removal::Hidden) {
        ShowWindow(bar, SW_HIDE);
    } else {
        ASSERT_TRUE(DestroyWindow(bar));
    }
    auto sizes = m_client.Received(WM_SIZE);
    // Removing a bar must lead to one new layout, not to several intermediate sizes.
    ASSERT_EQ(sizes.size(), 1u);
    // What is subtracted is the bar that remains: the status bar's 20 when the toolbar went, so
    // 80, and the toolbar's height when the status bar went.
    EXPECT_EQ(HIWORD(sizes[0].lParam), FrameHeight - (toolbar ? StatusHeight : m_across));
}

// The last argument makes the case names part of the test names, so they may hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Bars, RemovedBarTest,
                         ::testing::Values(RemovedBar{"HiddenStatusBar", Bar::StatusBar, Removal::Hidden},
                                           RemovedBar{"DestroyedStatusBar", Bar::StatusBar,
                                                      Removal::Destroyed},
                                           RemovedBar{"DestroyedToolbar", Bar::Toolbar, Removal::Destroyed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameLayoutTest, FloatingKeepsThePositionAndDockingTakesAnEdgeAgain) {
    FloatToolbar(m_toolbar, POINT{40, 60});
    POINT position{};
    EXPECT_EQ(GetToolbarDockState(m_toolbar, &position), static_cast<UINT>(DOCK_FLOAT));
    EXPECT_EQ(position.x, 40);
    EXPECT_EQ(position.y, 60);
    // Docking reported this way must change the state and the layout just as DockToolbar does.
    HostToolbarDocked(m_toolbar, DOCK_LEFT, POINT{});
    EXPECT_EQ(GetToolbarDockState(m_toolbar, nullptr), static_cast<UINT>(DOCK_LEFT));
    ExpectRect(Placed(m_hClient), RECT{m_down, 0, FrameWidth, FrameHeight - StatusHeight}, "client");
    EXPECT_FALSE(DockToolbar(m_toolbar, DOCK_LEFT | DOCK_TOP)) << "one edge at a time";
    EXPECT_FALSE(DockToolbar(m_status, DOCK_TOP)) << "not a toolbar";
}

class FrameCreationTest : public HeadlessFixture {};

TEST_F(FrameCreationTest, BarsMadeInsideCreateArePlacedOnceTheFrameExists) {
    TestWindow frame;
    TestWindow client;
    HWND hClient = nullptr;
    // The frame's handle is taken from the handler's argument, as Create has not returned yet at
    // this point.
    frame.On(WM_CREATE, [&](HWND hWnd, UINT, WPARAM, LPARAM) -> LRESULT {
        hClient = client.Create(WS_CHILD | WS_VISIBLE, hWnd, 0, 0, ClientId);
        SetFrameClientWindow(hWnd, hClient);
        CreateBar(STATUSCLASSNAME, hWnd, 0);
        // Zero lets the creation go on; -1 would destroy the window.
        return 0;
    });
    frame.Create(WS_OVERLAPPEDWINDOW, nullptr, FrameWidth, FrameHeight);
    RECT rect{};
    GetClientRect(hClient, &rect);
    EXPECT_EQ(rect.right, FrameWidth);
    EXPECT_EQ(rect.bottom, FrameHeight - StatusHeight);
}

TEST_F(FrameLayoutTest, TheClientWindowMustBeAChildOfTheFrame) {
    TestWindow stranger;
    HWND other = stranger.Create(WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(SetFrameClientWindow(m_hFrame, other));
    // A refused call leaves the earlier client window in place.
    EXPECT_EQ(GetFrameClientWindow(m_hFrame), m_hClient);
    DestroyWindow(m_hClient);
    EXPECT_EQ(GetFrameClientWindow(m_hFrame), nullptr);
}

} // namespace
