// The window system's state, the installed host and the do-nothing host used when none is installed.
#include "win32/WindowSystem.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

namespace win32 {
namespace {

// Answers for a process that installed no host: nothing to show, nothing will ever arrive.
class DefaultHost : public Host {
public:
    // The count is cut to 32 bits, so it wraps to zero after about 49.7 days; compare two readings
    // by their difference, not by which is larger.
    DWORD GetTickCount() override {
        auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    BOOL WaitForEvents(DWORD /*timeoutMs*/) override { return FALSE; }
    BOOL IsKeyToggled(int /*virtualKey*/) override { return FALSE; }
    // Zero is not a button id, so a caller can tell it from an answer such as IDOK.
    int ShowMessageBox(HWND, const std::string&, const std::string&, UINT) override { return 0; }
    BOOL PromptForFile(FilePromptKind, const OPENFILENAME&, std::string*) override { return FALSE; }
    UINT GetScreenCount() override { return 0; }
    BOOL GetScreenDisplayMode(UINT, DISPLAYMODEINFO*) override { return FALSE; }
    BOOL IsDisplayAvailable() override { return FALSE; }
    BOOL PresentFrame(HWND, const DWORD*, UINT, UINT, UINT) override { return FALSE; }
    std::string GetSettingsFolder() override { return {}; }
};

DefaultHost s_defaultHost;
// Each thread has its own last error, so a failure on one thread does not overwrite what another
// is about to read.
thread_local DWORD s_lastError = ERROR_SUCCESS;

State& StateInstance() {
    static State state;
    static bool initialized = false;
    if (!initialized) {
        // The flag and the host are set before the classes are registered: a call that comes back
        // here during registration gets the state instead of starting a second registration.
        initialized = true;
        state.host = &s_defaultHost;
        RegisterPredefinedClasses();
    }
    return state;
}

} // namespace

State& GetState() {
    return StateInstance();
}
Session& GetSession() {
    return StateInstance().session;
}
Host& GetHost() {
    return *StateInstance().host;
}

// Steps by 4 from 0x1000, so the first handle is 0x1004. The counter lives in State, not Session,
// so handles from a discarded session are not given out again.
UINT_PTR NewHandleValue() {
    State& state = StateInstance();
    state.nextHandle += 4;
    return state.nextHandle;
}

void ResetSession() {
    State& state = StateInstance();
    // Windows refer to classes and menus; drop everything in one go, without messages.
    state.session = Session{};
    // The class table went with the old session, so the predefined classes must be entered again
    // before a window can use them.
    RegisterPredefinedClasses();
}

// The pointer is borrowed from the session's map; it dangles once the window's entry is erased or
// the session is reset.
Window* LookupWindow(HWND hWnd) {
    if (hWnd == nullptr) {
        return nullptr;
    }
    auto& windows = GetSession().windows;
    auto found = windows.find(HandleValue(hWnd));
    return found == windows.end() ? nullptr : found->second.get();
}

Window* FindWindowData(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return window;
}

Menu* FindMenuData(HMENU menu) {
    auto& menus = GetSession().menus;
    auto found = menus.find(HandleValue(menu));
    if (found == menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return found->second.get();
}

// Unlike FindMenuData, a miss leaves the last error alone.
Image* FindBitmapData(HBITMAP bitmap) {
    auto& bitmaps = GetSession().bitmaps;
    auto found = bitmaps.find(HandleValue(bitmap));
    return found == bitmaps.end() ? nullptr : found->second.get();
}

Image* FindIconData(HICON icon) {
    auto& icons = GetSession().icons;
    auto found = icons.find(HandleValue(icon));
    return found == icons.end() ? nullptr : found->second.get();
}

// Climbs parents only while WS_CHILD is set. Owners are not followed, so an owned dialog is its
// own top level. A dead handle on the way gives null.
HWND GetTopLevel(HWND hWnd) {
    Window* window = LookupWindow(hWnd);
    while (window != nullptr && window->IsChild() && window->parent != nullptr) {
        window = LookupWindow(window->parent);
    }
    return window == nullptr ? nullptr : window->handle;
}

std::string ToLower(std::string text) {
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void CopyText(const std::string& text, LPSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) {
        return;
    }
    // One place is kept for the terminator: "Window" with maxCount 4 becomes "Win" and a zero.
    size_t count = std::min(text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

std::string ResourceNameText(LPCSTR name) {
    // This test must come first: a numeric name is not an address, and reading name[0] from it
    // would crash.
    if (IS_INTRESOURCE(name)) {
        return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    }
    if (name[0] == '#') {
        return name; // "#128" names the same resource as MAKEINTRESOURCE(128)
    }
    return ToLower(name);
}

bool IsSameResourceName(LPCSTR a, LPCSTR b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return ResourceNameText(a) == ResourceNameText(b);
}

void NotifyHost(HWND hWnd, WindowChange change) {
    GetHost().WindowChanged(hWnd, change);
}

} // namespace win32

using namespace win32;

// The host is borrowed and must stay alive while installed. Installing discards the session even
// when the same host is passed again.
void SetWindowSystemHost(Host* host) {
    State& state = GetState();
    ResetSession();
    state.host = host != nullptr ? host : &s_defaultHost;
}

Host* GetWindowSystemHost() {
    State& state = GetState();
    return state.host == &s_defaultHost ? nullptr : state.host;
}

DWORD GetLastError() {
    return s_lastError;
}
void SetLastError(DWORD errorCode) {
    s_lastError = errorCode;
}

HMODULE GetModuleHandle(LPCSTR /*moduleName*/) {
    // One module: any non-null value serves, and it must stay the same for the whole run.
    static char s_module;
    return reinterpret_cast<HMODULE>(&s_module);
}
