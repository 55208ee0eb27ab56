// What the window system's tests share: the framework's ids that their menus, accelerators, toolbars and
// bars carry, a fixture with one window already settled, and bars made on a frame as a frame makes them.
#pragma once

#include "support/HeadlessFixture.h"

#include <gmock/gmock.h>

namespace felvaro::test {

// Command and window ids as the application framework numbers them.
constexpr WORD FileNew = 0xE100;
constexpr WORD FileOpen = 0xE101;
constexpr WORD RecentFile = 0xE110; // the first entry of the recent-file list
constexpr WORD EditCopy = 0xE122;
constexpr WORD EditCut = 0xE123;
constexpr WORD EditUndo = 0xE12B;
constexpr WORD AppAbout = 0xE140;
constexpr WORD AppExit = 0xE141;
constexpr WORD NextPane = 0xE150;
constexpr WORD PreviousPane = 0xE151;
constexpr WORD ToolbarId = 0xE800; // the toolbar's window id, and the command that shows or hides it
constexpr WORD StatusBarId = 0xE801;
constexpr WORD ClientId = 0xE900; // the frame's client (view) window

// A headless host with one window of the test class, which the test creates with CreateSettled.
class WindowFixture : public HeadlessFixture {
protected:
    // Creates the window (64 by 48) with that style and menu bar, pumps what its creation queued (a
    // shown window paints) and forgets its messages, so the test hears only what it causes itself.
    HWND CreateSettled(DWORD style, HMENU menu = nullptr) {
        m_hWnd = m_window.Create(style, nullptr, 64, 48, reinterpret_cast<UINT_PTR>(menu));
        Host().Pump();
        m_window.ClearMessages();
        return m_hWnd;
    }

    TestWindow m_window;
    HWND m_hWnd = nullptr;
};

// A visible bar of the class (TOOLBARCLASSNAME, STATUSCLASSNAME) along an edge of frame, placed by it.
inline HWND CreateBar(LPCSTR className, HWND frame, WORD id, DWORD style = 0) {
    return CreateWindowEx(0, className, nullptr, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, frame,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

} // namespace felvaro::test
