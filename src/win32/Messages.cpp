// Sending and posting messages, fetching them in the platform's order (posted, quit, paint, timer),
// the message loop's waiting, dispatching, and the default window procedure.
#include "win32/WindowSystem.h"

#include <algorithm>
#include <cctype>

using namespace win32;

namespace {

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    // Two zeros mean no filter. Otherwise both ends are included.
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return message >= filterMin && message <= filterMax;
}

// A window filter also lets through messages for its children, as a dialog's or frame's loop
// needs.
bool MatchesWindow(HWND hWnd, HWND filter) {
    return filter == nullptr || hWnd == filter || IsChild(filter, hWnd);
}

MSG MakeMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetHost().GetTickCount();
    return msg;
}

bool FetchPosted(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    auto& posted = GetSession().posted;
    // Oldest first. Messages the filter rejects are passed over and keep their place in the queue.
    for (auto each = posted.begin(); each != posted.end(); ++each) {
        if (MatchesWindow(each->hwnd, filter) && InRange(each->message, filterMin, filterMax)) {
            *msg = *each;
            // Key states change only when the message is really taken, so peeking at a key press
            // doesn't make the key count as down.
            if (remove) {
                posted.erase(each);
                TrackKeyState(*msg);
            }
            return true;
        }
    }
    return false;
}

// Paint messages are not queued but made up on demand from the window's invalid state. Nothing is
// cleared here, so the same window is reported again until it has been painted.
bool FetchPaint(MSG* msg, HWND filter, UINT filterMin, UINT filterMax) {
    if (!InRange(WM_PAINT, filterMin, filterMax)) {
        return false;
    }
    for (auto& [handle, window] : GetSession().windows) {
        // Hidden windows, those being destroyed and those the host paints itself are left out.
        if (window->invalid && !window->destroying && MatchesWindow(window->handle, filter) &&
            IsWindowVisible(window->handle) && !GetHost().PaintsWindow(window->handle)) {
            *msg = MakeMessage(window->handle, WM_PAINT, 0, 0);
            return true;
        }
    }
    return false;
}

bool FetchTimer(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    if (!InRange(WM_TIMER, filterMin, filterMax)) {
        return false;
    }
    // A timer has a single pending flag, so however many periods have passed, one WM_TIMER comes
    // out. Its lParam carries the callback that DispatchMessage will call.
    for (Timer& timer : GetSession().timers) {
        if (timer.pending && MatchesWindow(timer.window, filter)) {
            *msg = MakeMessage(timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure));
            if (remove) {
                timer.pending = false;
            }
            return true;
        }
    }
    return false;
}

// Makes one attempt without waiting. The order gives posted messages priority, and paint and timer
// messages come only when nothing else is left.
bool FetchMessage(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove) {
    Session& session = GetSession();
    PostDueTimers();
    bool found = FetchPosted(msg, filter, filterMin, filterMax, remove);
    // The quit flag is looked at only after the queue, so messages already posted are handled
    // first. It ignores the filters, so a filtered loop ends too.
    if (!found && session.quitPosted) {
        *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(session.quitCode), 0);
        if (remove) {
            session.quitPosted = false;
        }
        found = true;
    }
    return found || FetchPaint(msg, filter, filterMin, filterMax) ||
           FetchTimer(msg, filter, filterMin, filterMax, remove);
}

// Waits through the host. When the host says nothing can ever arrive, the loops are ended with WM_QUIT
// rather than left spinning.
void WaitForHost() {
    // The wait lasts no longer than until the next timer is due.
    if (!GetHost().WaitForEvents(MillisecondsToNextTimer())) {
        PostQuitMessage(-1);
    }
}

// Turns a key into a character using the key states tracked from fetched messages. Zero means the
// key gives none, as for a digit with Shift down.
char CharacterOfKey(UINT virtualKey) {
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool capsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (control) {
            // Ctrl with a letter gives a control character: for C, 'C' - 'A' + 1 is 3.
            return static_cast<char>(virtualKey - 'A' + 1);
        }
        // Shift and Caps Lock cancel each other, so only one of the two gives a capital.
        return static_cast<char>(shift != capsLock ? virtualKey : std::tolower(static_cast<int>(virtualKey)));
    }
    if (virtualKey >= '0' && virtualKey <= '9' && !shift) {
        return static_cast<char>(virtualKey);
    }
    switch (virtualKey) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_ESCAPE:
        return 0x1B;
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return '\t';
    default:
        return 0;
    }
}

void FillBackground(HWND hWnd, HDC hdc) {
    Window* window = LookupWindow(hWnd);
    HBRUSH brush = window->windowClass->info.hbrBackground;
    RECT area{0, 0, window->Width(), window->Height()};
    // The narrowest known area is used: the paint rectangle when the context comes from painting,
    // else the invalid part, else the whole window.
    if (window->invalid) {
        area = window->invalidRect;
    }
    auto& contexts = GetSession().deviceContexts;
    if (auto found = contexts.find(HandleValue(hdc)); found != contexts.end() && found->second.painting) {
        area = found->second.paintRect;
    }
    FillRect(hdc, &area, brush);
}

LRESULT DefaultSysCommand(HWND hWnd, WPARAM command) {
    // The low four bits of a system command are for the system's own use and must be masked off
    // before comparing.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        SendMessage(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case SC_MINIMIZE:
        ShowWindow(hWnd, SW_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
        ShowWindow(hWnd, SW_MAXIMIZE);
        return 0;
    case SC_RESTORE:
        ShowWindow(hWnd, SW_RESTORE);
        return 0;
    default:
        return 0;
    }
}

} // namespace

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return 0;
    }
    // The procedure is called directly and its result handed back. The window isn't touched
    // afterwards, because the handler may have destroyed it.
    WNDPROC procedure = window->procedure;
    return procedure(hWnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window is allowed and posts a message to the loop itself.
    if (hWnd != nullptr && FindWindowData(hWnd) == nullptr) {
        return FALSE;
    }
    GetSession().posted.push_back(MakeMessage(hWnd, message, wParam, lParam));
    // Wakes the host, so a loop waiting in WaitForHost gets to see the message.
    GetHost().WakeUp();
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    Session& session = GetSession();
    // Sets a flag instead of queuing, which lets messages posted later still come before the quit.
    // A repeated call replaces the exit code.
    session.quitPosted = true;
    session.quitCode = exitCode;
    GetHost().WakeUp();
}

BOOL GetMessage(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax) {
    // The error result is -1, which is not FALSE: a loop testing only for nonzero would carry on.
    if (msg == nullptr || (hWnd != nullptr && FindWindowData(hWnd) == nullptr)) {
        return -1;
    }
    // Waking up doesn't prove there is a matching message, so the search is repeated after each
    // wait.
    while (!FetchMessage(msg, hWnd, filterMin, filterMax, true)) {
        WaitForHost();
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Never waits. WM_QUIT gives TRUE here as well, so the caller must look at the message itself to
// notice it.
BOOL PeekMessage(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (msg == nullptr) {
        return FALSE;
    }
    return FetchMessage(msg, hWnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    char character = CharacterOfKey(static_cast<UINT>(msg->wParam));
    if (character == 0) {
        return FALSE;
    }
    UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // The character joins the end of the queue, behind messages already posted, and the key
    // message stays as it is for dispatching.
    PostMessage(msg->hwnd, charMessage, static_cast<unsigned char>(character), msg->lParam);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (msg == nullptr) {
        return 0;
    }
    // Comes before the check for a null window, since a timer with a callback needs no window.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
        procedure(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (msg->hwnd == nullptr) {
        return 0; // a thread message: the loop handles it, no window does
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr) {
        return 0;
    }
    return proc(hWnd, message, wParam, lParam);
}

// Answers for what a window procedure doesn't handle. Several cases send further messages or
// destroy the window, so its data must not be used after those calls.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = FindWindowData(hWnd);
    if (window == nullptr) {
        return 0;
    }
    switch (message) {
    case WM_NCCREATE:
        // Zero here would make window creation fail.
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_ERASEBKGND:
        // Without a class brush nothing is erased, and 0 tells the sender so.
        if (window->windowClass->info.hbrBackground == nullptr) {
            return 0;
        }
        FillBackground(hWnd, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The pair draws nothing but marks the window as painted. Without it FetchPaint would
        // report the same window forever.
        BeginPaint(hWnd, &paint);
        EndPaint(hWnd, &paint);
        return 0;
    }
    case WM_SETTEXT:
        window->text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
        NotifyHost(hWnd, WindowChange::Text);
        return TRUE;
    case WM_GETTEXT:
        // wParam counts the terminator, so zero leaves no room and would make the subtraction
        // below wrap around. A text of 10 characters with wParam 5 returns 4.
        if (wParam == 0 || lParam == 0) {
            return 0;
        }
        CopyText(window->text, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
        return static_cast<LRESULT>(std::min(window->text.size(), static_cast<size_t>(wParam - 1)));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->text.size());
    case WM_SETICON: {
        HICON& slot = wParam == ICON_SMALL ? window->smallIcon : window->bigIcon;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        NotifyHost(hWnd, WindowChange::Icon);
        // The old icon goes back to the sender and is not destroyed here.
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? window->smallIcon : window->bigIcon);
    case WM_SYSCOMMAND:
        return DefaultSysCommand(hWnd, wParam);
    case WM_SYSKEYDOWN:
        // Alt+F4 takes the long way, through WM_SYSCOMMAND and WM_CLOSE to DestroyWindow, so a
        // program can step in at either message. Child windows don't react.
        if (wParam == VK_F4 && !window->IsChild()) {
            SendMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    default:
        return 0;
    }
}
