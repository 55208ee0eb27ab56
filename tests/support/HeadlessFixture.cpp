// The headless test fixture and its recording test window.
#include "support/HeadlessFixture.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

namespace felvaro::test {

// Registers the window class only when it is not yet known, so further windows can share it.
// Passing this as the creation parameter is what lets the static Procedure find its TestWindow.
HWND TestWindow::Create(DWORD style, HWND parent, int widthPx, int heightPx, UINT_PTR idOrMenu,
                        DWORD exStyle) {
    WNDCLASS existing{};
    if (!GetClassInfo(nullptr, ClassName, &existing)) {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1));
        windowClass.lpszClassName = ClassName;
        RegisterClass(&windowClass);
    }
    // For a child window the menu argument carries the control identifier, hence the one idOrMenu
    // parameter.
    m_hWnd = CreateWindowEx(exStyle, ClassName, "Test", style, 0, 0, widthPx, heightPx, parent,
                            reinterpret_cast<HMENU>(idOrMenu), nullptr, this);
    return m_hWnd;
}

// Ties a window to its object at WM_NCCREATE, then records and dispatches. A message arriving
// before that finds no object and gets default handling, unrecorded. Messages sent during creation
// are recorded before Create has stored m_hWnd, so handlers should use the hWnd they are given.
LRESULT CALLBACK TestWindow::Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto window = reinterpret_cast<TestWindow*>(GetWindowLongPtr(hWnd, GWLP_USERDATA));
    if (window == nullptr) {
        return DefWindowProc(hWnd, message, wParam, lParam);
    }
    // Recording comes before the handler runs, so messages the handler sends to this window are
    // listed after the one that caused them. A handler replaces default processing entirely.
    window->m_messages.push_back(ReceivedMessage{hWnd, message, wParam, lParam});
    auto handler = window->m_handlers.find(message);
    if (handler != window->m_handlers.end()) {
        return handler->second(hWnd, message, wParam, lParam);
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

std::vector<UINT> TestWindow::MessageIds() const {
    std::vector<UINT> ids;
    for (const ReceivedMessage& each : m_messages) {
        ids.push_back(each.message);
    }
    return ids;
}

int TestWindow::Count(UINT message) const {
    int count = 0;
    for (const ReceivedMessage& each : m_messages) {
        count += each.message == message ? 1 : 0;
    }
    return count;
}

std::vector<ReceivedMessage> TestWindow::Received(UINT message) const {
    std::vector<ReceivedMessage> found;
    for (const ReceivedMessage& each : m_messages) {
        if (each.message == message) {
            found.push_back(each);
        }
    }
    return found;
}

void HeadlessFixture::SetUp() {
    std::string pattern = ::testing::TempDir() + "felvaro-settings-XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
    // If it fails, the assertion leaves SetUp without a host; TearDown still runs, hence its null
    // check.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr)
        << "cannot make a settings folder under " << ::testing::TempDir();
    m_settingsFolder = buffer.data();
    RestartHost();
}

// Replaces the host but keeps the settings folder, so files saved there outlast the restart. The
// old host's failures are checked first because they are lost with it.
void HeadlessFixture::RestartHost() {
    if (m_host) {
        EXPECT_THAT(m_host->Failures(), ::testing::IsEmpty());
    }
    m_host = std::make_unique<HeadlessHost>();
    m_host->SetSettingsFolder(m_settingsFolder);
    m_host->Install();
}

void HeadlessFixture::TearDown() {
    if (m_host) {
        EXPECT_THAT(m_host->Failures(), ::testing::IsEmpty()) << "the headless host met something unscripted";
    }
    // Detached before the host is destroyed, so the window system is not left pointing at a dead
    // object.
    SetWindowSystemHost(nullptr);
    m_host.reset();
    // With an error code, remove_all reports trouble without throwing, so a failed cleanup does
    // not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(m_settingsFolder, ignored);
}

} // namespace felvaro::test
