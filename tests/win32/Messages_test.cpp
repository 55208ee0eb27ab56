// The queue's order, the loop's functions and the default window procedure.
#include "WindowFixture.h"

namespace {

using namespace felvaro::test;
using ::testing::ElementsAre;

// Checks in which order queued messages come out, how filters, quit and thread messages behave,
// and what default handling makes of keys and close requests. Each test starts from a visible,
// settled window and then queues its own input. Some tests pump through Host() and read the
// messages recorded by m_window, others call PeekMessage or GetMessage themselves to see every
// step.
class MessagesTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_window.On(WM_ERASEBKGND, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return TRUE; });
        CreateSettled(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }
    // Keeps the arrival order but drops everything except the four ids the order test queues, so
    // unrelated window messages cannot disturb the comparison.
    std::vector<UINT> QueuedOnly() const {
        std::vector<UINT> ids;
        for (UINT id : m_window.MessageIds()) {
            if (id == WM_APP || id == WM_APP + 1 || id == WM_PAINT || id == WM_TIMER) {
                ids.push_back(id);
            }
        }
        return ids;
    }
};

TEST_F(MessagesTest, PaintComesOnlyAfterPostedMessagesAndBeforeTimers) {
    // The sources are made ready in the reverse of the expected order: timer, paint, then posted
    // messages. Arrival time therefore cannot explain the result.
    SetTimer(m_hWnd, 1, 50, nullptr);
    Host().Advance(50);
    InvalidateRect(m_hWnd, nullptr, FALSE);
    PostMessage(m_hWnd, WM_APP, 0, 0);
    PostMessage(m_hWnd, WM_APP + 1, 0, 0);
    Host().Pump();
    EXPECT_THAT(QueuedOnly(), ElementsAre(WM_APP, WM_APP + 1, WM_PAINT, WM_TIMER));
}

TEST_F(MessagesTest, PaintIsNotProducedWhilePostedMessagesWait) {
    PostMessage(m_hWnd, WM_APP, 0, 0);
    InvalidateRect(m_hWnd, nullptr, FALSE);
    MSG msg;
    // PM_NOREMOVE leaves WM_APP queued, so the next call returns it again and only the third one
    // reaches the paint.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
}

TEST_F(MessagesTest, FiltersByWindowAndRange) {
    TestWindow other;
    HWND otherWindow = other.Create(WS_OVERLAPPEDWINDOW);
    PostMessage(otherWindow, WM_APP, 0, 0);
    PostMessage(m_hWnd, WM_APP + 1, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, m_hWnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 1));
    // WM_APP lies above this range, so the message still waiting for the other window is not
    // matched.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, otherWindow);
}

TEST_F(MessagesTest, GetMessageReturnsZeroForQuitAfterThePostedMessages) {
    // Quit is requested first but held back until the posted message has been taken; its exit code
    // arrives in wParam.
    PostQuitMessage(3);
    PostMessage(m_hWnd, WM_APP, 0, 0);
    MSG msg;
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
    EXPECT_EQ(GetMessage(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // The error result is -1, which a loop testing only for nonzero would take for a message.
    EXPECT_EQ(GetMessage(&msg, reinterpret_cast<HWND>(0x1), 0, 0), -1)
        << "a filter window that does not exist";
}

TEST_F(MessagesTest, ThreadMessagesAreDeliveredWithoutAWindow) {
    PostMessage(nullptr, WM_APP, 5, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(DispatchMessage(&msg), 0);
}

TEST_F(MessagesTest, TranslateMessageQueuesTheCharacterOfAKey) {
    SetFocus(m_hWnd);
    // The key code is the capital letter either way; only the shift state decides between 'A' and
    // 'b'.
    Host().PressKey('A', FSHIFT);
    Host().PressKey('B');
    Host().Pump();
    std::vector<WPARAM> characters;
    for (const auto& msg : m_window.Received(WM_CHAR)) {
        characters.push_back(msg.wParam);
    }
    EXPECT_THAT(characters, ElementsAre(WPARAM{'A'}, WPARAM{'b'}));
}

TEST_F(MessagesTest, DefaultCloseDestroysTheWindow) {
    PostMessage(m_hWnd, WM_CLOSE, 0, 0);
    Host().Pump();
    EXPECT_FALSE(IsWindow(m_hWnd));
}

TEST_F(MessagesTest, CloseBoxReachesCloseThroughTheSystemCommand) {
    // Swallows the close; without this handler the default procedure would destroy the window.
    m_window.On(WM_CLOSE, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    HostCloseWindow(m_hWnd);
    Host().Pump();
    EXPECT_EQ(m_window.Count(WM_SYSCOMMAND), 1);
    EXPECT_EQ(m_window.Count(WM_CLOSE), 1);
    EXPECT_TRUE(IsWindow(m_hWnd)) << "the handler kept the window";
}

} // namespace
