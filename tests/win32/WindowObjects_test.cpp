// Creating and destroying windows, per-window data and the window tree.
#include "support/HeadlessFixture.h"
#include "win32/WindowSystemFaults.h"

#include <gmock/gmock.h>

using felvaro::test::HeadlessFixture;
using felvaro::test::ReceivedMessage;
using felvaro::test::TestWindow;
using ::testing::ElementsAre;

namespace {

// These tests check creation, destruction, subclassing, message order and tree queries by calling
// the Win32 functions directly on the headless host. A TestWindow records the messages that reach
// it and lets a test answer one itself through On, so most tests create windows, make a call and
// compare the record with the expected sequence. Creation, destruction and resizing send their
// messages before the call returns, so no test here has to pump. Where the order between several
// windows matters, their handlers append to one shared vector.
class WindowObjectsTest : public HeadlessFixture {};

// Reads each window's text when it is told of the window, as a host of real windows does.
class TextReadingHost : public HeadlessHost {
public:
    // The text is read inside the notification itself, so a window whose text was stored only
    // after the host had been told of it would be recorded as empty.
    void WindowCreated(HWND hWnd, WindowKind /*kind*/) override {
        m_texts.push_back(HostGetWindowText(hWnd));
    }
    std::vector<std::string> m_texts;
};

TEST_F(WindowObjectsTest, AHostReadsAWindowsTextFromTheMomentItIsToldOfIt) {
    TextReadingHost host;
    host.Install();
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    HWND button = CreateWindowEx(0, "BUTTON", "OK", WS_CHILD, 0, 0, 40, 20, hWnd,
                                 reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    // MAKEINTRESOURCE packs the number 128 into the pointer argument, so it must be recognised
    // before anything reads it as a string. The host then sees an empty text.
    CreateWindowEx(0, "STATIC", MAKEINTRESOURCE(128), WS_CHILD | SS_ICON, 0, 0, 32, 32, hWnd, nullptr,
                   nullptr, nullptr);
    EXPECT_THAT(host.m_texts, ElementsAre("Test", "OK", "")) << "a number names an icon, not a text";
    window.ClearMessages();
    SetWindowText(button, "Cancel");
    EXPECT_EQ(HostGetWindowText(button), "Cancel");
    EXPECT_EQ(HostGetWindowText(nullptr), "");
    EXPECT_EQ(window.Count(WM_GETTEXT), 0);
    // The fixture's host goes back in while the local one still exists. Locals are destroyed in
    // reverse order, so window goes next and host after it.
    Host().Install();
}

// The window system asks the plan in force at its own points, so no host can let a refused window or
// timer through: here the do-nothing host, which knows nothing of faults.
TEST_F(WindowObjectsTest, ThePlanInForceRefusesWindowsAndTimersWhateverTheHost) {
    SetWindowSystemHost(nullptr);
    FaultPlan plan;
    ScopedFaultPlan active(plan);
    plan.Fail(WindowSystemFaults::WindowCreation, FaultRule::Once(1));
    plan.Fail(WindowSystemFaults::SetTimer, FaultRule::Once(1));
    TestWindow window;
    EXPECT_EQ(window.Create(WS_OVERLAPPEDWINDOW), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(window.Count(WM_NCCREATE), 0) << "refused before any message";
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(hWnd, nullptr) << "only the first creation fails";
    EXPECT_EQ(SetTimer(hWnd, 7, 100, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SYSTEM_RESOURCES));
    EXPECT_EQ(SetTimer(hWnd, 7, 100, nullptr), 7u) << "only the first timer fails";
    Host().Install();
}

TEST_F(WindowObjectsTest, CreationSendsCreateMessagesThenTheClientSize) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW, nullptr, 64, 48);
    ASSERT_NE(hWnd, nullptr);
    // The window is hidden and nothing is pumped, so the list holds exactly what creation sends by
    // itself, and ElementsAre rejects anything extra or out of order.
    EXPECT_THAT(window.MessageIds(), ElementsAre(WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE));
    // WM_SIZE packs the client width into the low word and the height into the high word: 64 by 48
    // arrives as 48 * 65536 + 64.
    ReceivedMessage size = window.Received(WM_SIZE)[0];
    EXPECT_EQ(LOWORD(size.lParam), 64);
    EXPECT_EQ(HIWORD(size.lParam), 48);
}

TEST_F(WindowObjectsTest, TheDesktopActivatesAnEnabledWindowButNotADisabledOne) {
    TestWindow owner;
    TestWindow other;
    HWND ownerWindow = owner.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND otherWindow = other.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_EQ(GetActiveWindow(), otherWindow);
    // An application disables a frame in this way while a modal dialog is up, so activation from
    // the desktop has to leave the active window alone until the frame is enabled again.
    EnableWindow(ownerWindow, FALSE);
    HostActivateWindow(ownerWindow);
    EXPECT_EQ(GetActiveWindow(), otherWindow) << "a disabled window was activated";
    EnableWindow(ownerWindow, TRUE);
    HostActivateWindow(ownerWindow);
    EXPECT_EQ(GetActiveWindow(), ownerWindow);
}

TEST_F(WindowObjectsTest, CreateStructCarriesTheCreationParameters) {
    TestWindow window;
    LPVOID seen = nullptr;
    int width = 0;
    window.On(WM_CREATE, [&](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
        // The structure is only good while the message is being handled, so the handler copies the
        // values out rather than keeping the pointer.
        auto create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        seen = create->lpCreateParams;
        width = create->cx;
        return 0;
    });
    window.Create(WS_OVERLAPPEDWINDOW, nullptr, 80, 20);
    // TestWindow hands its own address to the creation as the parameter, and it must arrive
    // unchanged.
    EXPECT_EQ(seen, &window);
    EXPECT_EQ(width, 80);
}

TEST_F(WindowObjectsTest, CreateAnsweringMinusOneFailsTheCreation) {
    TestWindow window;
    window.On(WM_CREATE, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return -1; });
    EXPECT_EQ(window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
    // Create returned null, so the handle the window had for a short time can only be taken from
    // the messages it recorded.
    HWND attempted = window.Messages().front().hwnd;
    EXPECT_FALSE(IsWindow(attempted));
    // By WM_CREATE the window already exists, so failing there runs the full destruction. WM_SIZE
    // and WM_MOVE are not sent, although the style asked for a visible window.
    EXPECT_THAT(window.MessageIds(), ElementsAre(WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY));
}

TEST_F(WindowObjectsTest, NcCreateAnsweringFalseFailsTheCreation) {
    TestWindow window;
    window.On(WM_NCCREATE, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return FALSE; });
    EXPECT_EQ(window.Create(WS_OVERLAPPEDWINDOW), nullptr);
    // FALSE from WM_NCCREATE ends the creation one step earlier than -1 from WM_CREATE does, so
    // WM_CREATE must not be sent at all.
    EXPECT_EQ(window.Count(WM_CREATE), 0);
}

TEST_F(WindowObjectsTest, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
    // Each TestWindow keeps a record of its own, which cannot show how messages to different
    // windows interleave. All six handlers therefore write to this one list.
    std::vector<std::pair<HWND, UINT>> order;
    TestWindow parent;
    TestWindow child;
    TestWindow grandChild;
    for (TestWindow* window : {&parent, &child, &grandChild}) {
        for (UINT message : {WM_DESTROY, WM_NCDESTROY}) {
            window->On(message, [&order](HWND hWnd, UINT msg, WPARAM, LPARAM) -> LRESULT {
                order.push_back({hWnd, msg});
                return 0;
            });
        }
    }
    HWND top = parent.Create(WS_OVERLAPPEDWINDOW);
    HWND middle = child.Create(WS_CHILD, top, 10, 10, 1);
    HWND bottom = grandChild.Create(WS_CHILD, middle, 5, 5, 2);

    ASSERT_TRUE(DestroyWindow(top));
    using Step = std::pair<HWND, UINT>;
    // WM_DESTROY goes down the tree while the children still exist, so a parent can still use them
    // in its handler. WM_NCDESTROY comes back up, so it reaches a window only after its
    // descendants have finished.
    EXPECT_THAT(order,
                ElementsAre(Step{top, WM_DESTROY}, Step{middle, WM_DESTROY}, Step{bottom, WM_DESTROY},
                            Step{bottom, WM_NCDESTROY}, Step{middle, WM_NCDESTROY}, Step{top, WM_NCDESTROY}));
    for (HWND gone : {top, middle, bottom}) {
        EXPECT_FALSE(IsWindow(gone));
    }
}

TEST_F(WindowObjectsTest, DestroyTakesOwnedWindowsBeforeTheirOwner) {
    std::vector<std::pair<HWND, UINT>> order;
    TestWindow owner;
    TestWindow popup;
    for (TestWindow* window : {&owner, &popup}) {
        window->On(WM_DESTROY, [&order](HWND hWnd, UINT msg, WPARAM, LPARAM) -> LRESULT {
            order.push_back({hWnd, msg});
            return 0;
        });
    }
    HWND top = owner.Create(WS_OVERLAPPEDWINDOW);
    // With WS_POPUP the window argument names an owner, not a parent, so GW_OWNER finds it and the
    // popup is not part of the owner's child tree.
    HWND owned = popup.Create(WS_POPUP, top);
    ASSERT_EQ(GetWindow(owned, GW_OWNER), top);

    ASSERT_TRUE(DestroyWindow(top));
    using Step = std::pair<HWND, UINT>;
    EXPECT_THAT(order, ElementsAre(Step{owned, WM_DESTROY}, Step{top, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowObjectsTest, DestroyingAWindowDropsItsTimersAndQueuedMessages) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    SetTimer(hWnd, 7, 100, nullptr);
    PostMessage(hWnd, WM_APP, 0, 0);
    DestroyWindow(hWnd);
    // The timer would have been due at 100 and at 200, so a timer that outlived its window would
    // show up in the PeekMessage below.
    Host().Advance(200);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(KillTimer(hWnd, 7));
}

LRESULT CALLBACK AnswerFortyTwo(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        return 42;
    }
    // Everything else needs the default answer: a plain 0 for WM_NCCREATE would mean FALSE and the
    // window could not be created.
    return DefWindowProc(hWnd, message, wParam, lParam);
}

// A window procedure is a plain function and cannot capture, so the old procedure is kept here. It
// is null until the test stores the result of SetWindowLongPtr, and AddOne must not receive a
// message before that.
WNDPROC s_original = nullptr;
LRESULT CALLBACK AddOne(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = CallWindowProc(s_original, hWnd, message, wParam, lParam);
    return message == WM_APP ? answer + 1 : answer;
}

TEST_F(WindowObjectsTest, SubclassingReplacesTheProcedureAndChainsToTheOldOne) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = AnswerFortyTwo;
    windowClass.lpszClassName = "Answering";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    HWND hWnd = CreateWindowEx(0, "answering", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr) << "class names are compared without regard to case";
    s_original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AddOne)));
    EXPECT_EQ(s_original, AnswerFortyTwo);
    // AddOne asks the old procedure first, which answers 42, and adds 1. An answer of 42 would
    // mean the replacement was not called, and 1 that the chain was broken.
    EXPECT_EQ(SendMessage(hWnd, WM_APP, 0, 0), 43);
}

TEST_F(WindowObjectsTest, RegisteringAClassTwiceFails) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = AnswerFortyTwo;
    windowClass.lpszClassName = "Twice";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    EXPECT_EQ(RegisterClass(&windowClass), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
}

TEST_F(WindowObjectsTest, WindowDataAndTreeQueries) {
    TestWindow parent;
    TestWindow first;
    TestWindow second;
    HWND top = parent.Create(WS_OVERLAPPEDWINDOW);
    HWND one = first.Create(WS_CHILD | WS_VISIBLE, top, 10, 10, 101);
    HWND two = second.Create(WS_CHILD, top, 10, 10, 102);

    // GetDlgItem has to search by the current id, not the one given at creation. The id is put
    // back to 101 afterwards because GetDlgCtrlID is checked against it below.
    SetWindowLongPtr(one, GWLP_ID, 111);
    EXPECT_EQ(GetDlgItem(top, 111), one);
    SetWindowLongPtr(one, GWLP_ID, 101);
    EXPECT_EQ(GetDlgItem(top, 102), two);
    EXPECT_EQ(GetDlgCtrlID(one), 101);
    EXPECT_EQ(GetParent(two), top);
    // Siblings are listed in creation order: the first child is one, and two follows it.
    EXPECT_EQ(GetWindow(top, GW_CHILD), one);
    EXPECT_EQ(GetWindow(one, GW_HWNDNEXT), two);
    EXPECT_TRUE(IsChild(top, two));
    EXPECT_EQ(GetWindowLongPtr(one, GWL_STYLE) & WS_CHILD, WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(one)) << "its parent is hidden";
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(one));
    // Showing the parent reveals only children that carry WS_VISIBLE themselves, and two was
    // created without it.
    EXPECT_FALSE(IsWindowVisible(two));
}

TEST_F(WindowObjectsTest, CallsWithADestroyedHandleFail) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    DestroyWindow(hWnd);
    RECT rect{};
    EXPECT_FALSE(GetClientRect(hWnd, &rect));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // The 0 is what a window could also have answered, so callers cannot recognise a dead handle
    // from SendMessage alone.
    EXPECT_EQ(SendMessage(hWnd, WM_APP, 0, 0), 0);
    EXPECT_FALSE(PostMessage(hWnd, WM_APP, 0, 0));
    EXPECT_FALSE(DestroyWindow(hWnd));
}

TEST_F(WindowObjectsTest, ResizingSendsTheNewClientSize) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 64, 48);
    window.ClearMessages();
    Host().SetClientSize(hWnd, 100, 30);
    ASSERT_EQ(window.Count(WM_SIZE), 1);
    EXPECT_EQ(window.Received(WM_SIZE)[0].lParam, MAKELPARAM(100, 30));
    RECT client{};
    GetClientRect(hWnd, &client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 30);
    Host().SetClientSize(hWnd, 100, 30);
    EXPECT_EQ(window.Count(WM_SIZE), 1) << "the same size again is no change";
}

TEST_F(WindowObjectsTest, TextGoesThroughTheWindowProcedure) {
    TestWindow window;
    HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(SetWindowText(hWnd, "Untitled - Felvaro"));
    EXPECT_EQ(window.Count(WM_SETTEXT), 1);
    char text[8];
    // Eight bytes hold seven characters and the terminator, so the text is cut and the count
    // leaves the terminator out. The length query still reports all 18 characters.
    EXPECT_EQ(GetWindowText(hWnd, text, sizeof(text)), 7);
    EXPECT_STREQ(text, "Untitle");
    EXPECT_EQ(GetWindowTextLength(hWnd), 18);
}

} // namespace
