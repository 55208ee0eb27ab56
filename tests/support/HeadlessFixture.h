// A GoogleTest fixture with the headless host installed, a settings folder of its own, and a test
// window whose procedure records every message and lets the test answer chosen ones:
//
//   class ViewTest : public felvaro::test::HeadlessFixture {};
//   TEST_F(ViewTest, Paints) {
//       felvaro::test::TestWindow window;
//       window.On(WM_ERASEBKGND, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return TRUE; });
//       HWND hWnd = window.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE);   // 64 by 48
//       Host().Pump();
//       EXPECT_EQ(window.Count(WM_PAINT), 1);
//   }
//
// TearDown fails the test for anything the host had to record as unscripted (a dialog nobody answered,
// a message loop waiting forever). Windows still open then are discarded without messages.
#pragma once

#include "win32/headless/HeadlessHost.h"
#include "win32/windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace felvaro::test {

struct ReceivedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWindow {
public:
    using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

    static constexpr const char* ClassName = "FelvaroTestWindow";

    TestWindow() = default;
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // A window of the test class (white background brush, no class styles) run by this object. For a
    // child, idOrMenu is its id; for a top-level window, its menu.
    HWND Create(DWORD style, HWND parent = nullptr, int widthPx = 64, int heightPx = 48,
                UINT_PTR idOrMenu = 0, DWORD exStyle = 0);
    // The answer to a message; without one, DefWindowProc answers. A handler may call DefWindowProc.
    void On(UINT message, Handler handler) { m_handlers[message] = std::move(handler); }
    HWND Handle() const { return m_hWnd; }

    const std::vector<ReceivedMessage>& Messages() const { return m_messages; }
    std::vector<UINT> MessageIds() const;
    int Count(UINT message) const;
    // The messages of one kind, in order.
    std::vector<ReceivedMessage> Received(UINT message) const;
    void ClearMessages() { m_messages.clear(); }

    static LRESULT CALLBACK Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND m_hWnd = nullptr;
    std::map<UINT, Handler> m_handlers;
    std::vector<ReceivedMessage> m_messages;
};

class HeadlessFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HeadlessHost& Host() { return *m_host; }
    const std::string& SettingsFolder() const { return m_settingsFolder; }
    // A new host, as for a new run of the program: every window, timer and class is gone; the settings
    // folder and the registered resources stay.
    void RestartHost();

private:
    std::unique_ptr<HeadlessHost> m_host;
    std::string m_settingsFolder;
};

} // namespace felvaro::test
