// The in-memory host.
#include "win32/headless/HeadlessHost.h"

#include <algorithm>
#include <cstring>

namespace {

// The limit counts one call of Pump, so RunFor starts a new count at each deadline it pumps.
constexpr int PumpLimit = 100000;

DISPLAYMODEINFO DefaultScreen() {
    return DISPLAYMODEINFO{1024, 768, 60, 32};
}

std::string WindowText(HWND hWnd) {
    // The zeroed buffer gives an empty string if GetWindowText writes nothing; a title over 255
    // characters is cut to fit with its terminator.
    char text[256] = {};
    GetWindowText(hWnd, text, sizeof(text));
    return text;
}

// The path of popups from the menu bar down to the item with that command: (menu, position) pairs,
// the last one being the item itself.
bool FindCommandPath(HMENU menu, UINT command, std::vector<std::pair<HMENU, int>>* path) {
    int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        // The item goes on the path before it is tested and comes off again when neither it nor
        // its popup matches, so a failed search leaves the path as it was. A command at position 2
        // of the popup at bar position 1 gives {(bar, 1), (popup, 2)}.
        path->push_back({menu, position});
        HMENU popup = GetSubMenu(menu, position);
        if (popup == nullptr && GetMenuItemID(menu, position) == command) {
            return true;
        }
        if (popup != nullptr && FindCommandPath(popup, command, path)) {
            return true;
        }
        path->pop_back();
    }
    return false;
}

// For each of targetCount positions, the source position (of sourceCount) its start falls on.
void FillSourceTable(UINT sourceCount, size_t targetCount, std::vector<UINT>* table) {
    // Multiplying before dividing rounds down to a position below sourceCount: 4 source positions
    // over 6 targets give 0, 0, 1, 2, 2, 3. The 64-bit product keeps large sizes from overflowing,
    // and a targetCount of 0 skips the loop and with it the division.
    table->resize(targetCount);
    for (size_t target = 0; target < targetCount; ++target) {
        (*table)[target] =
            static_cast<UINT>(static_cast<unsigned long long>(target) * sourceCount / targetCount);
    }
}

} // namespace

HeadlessHost::HeadlessHost() : m_screens{DefaultScreen()} {}

// Each registration is cleared only if it still points here, so destroying this host leaves alone
// a host or fault plan put in force after it.
HeadlessHost::~HeadlessHost() {
    if (GetWindowSystemHost() == this) {
        SetWindowSystemHost(nullptr);
    }
    if (ActiveFaultPlan() == &m_faults) {
        SetActiveFaultPlan(nullptr);
    }
}

void HeadlessHost::Install() {
    SetWindowSystemHost(this);
    SetActiveFaultPlan(&m_faults);
}

void HeadlessHost::Advance(DWORD milliseconds) {
    m_now += milliseconds;
}

void HeadlessHost::RunFor(DWORD milliseconds) {
    // The sum may wrap past 32 bits. The loop therefore compares the signed difference end -
    // m_now, which stays right across the wrap for spans below 2^31 ms: from 0xFFFFFFF0, 32 ms end
    // at 0x10 and the difference is still 32.
    DWORD end = m_now + milliseconds;
    // Messages already queued run first, because their handlers may set or kill timers and so
    // change the first deadline. With one 100 ms timer just set, RunFor(250) pumps at 0, 100, 200
    // and, after the loop, at 250.
    Pump();
    for (;;) {
        DWORD wait = HostMillisecondsToNextTimer();
        if (wait == Host::InfiniteWait ||
            static_cast<std::int32_t>(end - m_now) < static_cast<std::int32_t>(wait)) {
            break;
        }
        m_now += wait;
        Pump();
    }
    m_now = end;
    Pump();
}

int HeadlessHost::Pump() {
    int dispatched = 0;
    MSG msg;
    // PeekMessage returns at once when nothing is left, so this loop does not itself wait. A
    // dispatched message can still open a modal dialog, whose own loop then takes its answers
    // through WaitForEvents.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is neither counted nor dispatched, and what is still queued behind it stays for
        // a later Pump. m_quitReceived is not reset by later calls.
        if (msg.message == WM_QUIT) {
            m_quitReceived = true;
            m_quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (++dispatched > PumpLimit) {
            Fail("Pump: messages kept coming (a WM_PAINT that never validates, or a message posting itself)");
            break;
        }
        // A message the filter handles skips translation and dispatch but has already been
        // counted, so the limit also ends a run of messages that the filter keeps consuming.
        if (m_pumpFilter && m_pumpFilter(&msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return dispatched;
}

// The timeout is ignored because the virtual clock does not move during a wait: a loop waiting for
// a timer needs a scripted action that advances the clock or posts a message.
BOOL HeadlessHost::WaitForEvents(DWORD /*timeoutMs*/) {
    if (!m_waitActions.empty()) {
        // The action leaves the queue before it runs. It may open another dialog whose loop waits
        // in turn, and that nested wait must take the next action, not this one again.
        std::function<void()> action = std::move(m_waitActions.front());
        m_waitActions.pop_front();
        action();
        return TRUE;
    }
    if (HWND dialog = CurrentModalDialog()) {
        Fail("modal dialog \"" + WindowText(dialog) + "\" waited for an answer the test did not give");
    } else {
        Fail("a message loop waited for events the test did not script");
    }
    return FALSE;
}

void HeadlessHost::SetClientSize(HWND hWnd, int widthPx, int heightPx) {
    HostSetClientSize(hWnd, widthPx, heightPx);
}

const HeadlessHost::Frame* HeadlessHost::PresentedFrame(HWND hWnd) const {
    auto found = m_frames.find(hWnd);
    return found == m_frames.end() ? nullptr : &found->second;
}

int HeadlessHost::PresentCount(HWND hWnd) const {
    auto found = m_presentCounts.find(hWnd);
    return found == m_presentCounts.end() ? 0 : found->second;
}

// Drawing code gets its surface here, so the pixel buffer matches the current client area before
// anything is written. The first call for a window creates its entry. The reference points into a
// std::map and stays valid until the window's entry is erased.
HeadlessHost::Surface& HeadlessHost::SurfaceOf(HWND hWnd) {
    RECT client{};
    GetClientRect(hWnd, &client);
    Surface& surface = m_surfaces[hWnd];
    if (surface.widthPx != client.right || surface.heightPx != client.bottom) {
        // A resized window starts from nothing drawn; what it showed no longer fits.
        surface.widthPx = client.right;
        surface.heightPx = client.bottom;
        // Zero marks a pixel as not drawn. Fills and frames are stored or read with 0xFF in the
        // top byte, so drawn black is 0xFF000000 and can be told from it.
        surface.pixels.assign(static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom), 0);
        surface.showsFrame = false;
    }
    return surface;
}

// Call this only while showsFrame is set: the frame and the surface then have the same size, so
// the copy fits the surface's pixels. The unused top byte of the frame's pixels becomes 0xFF on
// the way.
void HeadlessHost::DetachFromFrame(HWND hWnd, Surface& surface) {
    const Frame& frame = m_frames.at(hWnd);
    std::transform(frame.pixels.begin(), frame.pixels.end(), surface.pixels.begin(),
                   [](DWORD pixel) { return 0xFF000000 | pixel; });
    surface.showsFrame = false;
}

DWORD HeadlessHost::SurfacePixel(HWND hWnd, int x, int y) const {
    auto found = m_surfaces.find(hWnd);
    if (found == m_surfaces.end()) {
        return 0;
    }
    const Surface& surface = found->second;
    RECT client{};
    GetClientRect(hWnd, &client);
    // This const method cannot refresh the surface through SurfaceOf, so it compares the sizes
    // itself. After a resize it answers 0 until something is drawn at the new size.
    if (surface.widthPx != client.right || surface.heightPx != client.bottom || x < 0 || y < 0 ||
        x >= surface.widthPx || y >= surface.heightPx) {
        return 0;
    }
    size_t index = static_cast<size_t>(y) * static_cast<size_t>(surface.widthPx) + static_cast<size_t>(x);
    if (surface.showsFrame) {
        return 0xFF000000 | m_frames.at(hWnd).pixels[index];
    }
    return surface.pixels[index];
}

// What SurfacePixel answers, row after row: a surface of another size than the client area (none yet,
// or a window resized since) shows nothing drawn.
BOOL HeadlessHost::ReadShownPixels(HWND hWnd, DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) {
    auto found = m_surfaces.find(hWnd);
    // The size asked for is compared with the surface's own size, not with the client area, so the
    // caller has to pass the current client size.
    const Surface* surface = found != m_surfaces.end() &&
                                     static_cast<UINT>(found->second.widthPx) == widthPx &&
                                     static_cast<UINT>(found->second.heightPx) == heightPx
                                 ? &found->second
                                 : nullptr;
    const DWORD* shown = nullptr;
    if (surface != nullptr) {
        shown = surface->showsFrame ? m_frames.at(hWnd).pixels.data() : surface->pixels.data();
    }
    auto* row = reinterpret_cast<BYTE*>(pixels);
    for (UINT y = 0; y < heightPx; ++y, row += pitchBytes) {
        auto* target = reinterpret_cast<DWORD*>(row);
        for (UINT x = 0; x < widthPx; ++x) {
            // The top byte is set for undrawn pixels too, so they come out as black 0xFF000000
            // where SurfacePixel gives 0.
            target[x] = 0xFF000000 | (shown != nullptr ? shown[static_cast<size_t>(y) * widthPx + x] : 0);
        }
    }
    return TRUE;
}

void HeadlessHost::FillWindowRect(HWND hWnd, const RECT& rect, COLORREF color) {
    // SurfaceOf has to come before the showsFrame test: after a resize it clears the flag, which
    // keeps DetachFromFrame from copying a frame of the old size into the new buffer.
    Surface& surface = SurfaceOf(hWnd);
    if (surface.showsFrame) {
        DetachFromFrame(hWnd, surface);
    }
    // A COLORREF holds red in its lowest byte, while surface pixels hold blue there, so the
    // channels are reassembled: RGB(255, 128, 0) becomes 0xFFFF8000.
    DWORD pixel = 0xFF000000 | static_cast<DWORD>(GetRValue(color)) << 16 |
                  static_cast<DWORD>(GetGValue(color)) << 8 | GetBValue(color);
    // Clamping to the surface lets callers pass rectangles that reach outside the window. Right
    // and bottom are exclusive, and an empty or inverted rectangle draws nothing.
    for (LONG y = std::max<LONG>(rect.top, 0); y < std::min<LONG>(rect.bottom, surface.heightPx); ++y) {
        for (LONG x = std::max<LONG>(rect.left, 0); x < std::min<LONG>(rect.right, surface.widthPx); ++x) {
            surface.pixels[static_cast<size_t>(y) * surface.widthPx + x] = pixel;
        }
    }
}

BOOL HeadlessHost::PresentFrame(HWND hWnd, const DWORD* pixels, UINT widthPx, UINT heightPx,
                                UINT pitchBytes) {
    Frame& frame = m_frames[hWnd];
    frame.widthPx = widthPx;
    frame.heightPx = heightPx;
    frame.pixels.resize(static_cast<size_t>(widthPx) * heightPx);
    size_t rowBytes = static_cast<size_t>(widthPx) * sizeof(DWORD);
    auto source = reinterpret_cast<const BYTE*>(pixels);
    // Rows without padding are copied in one block. Otherwise the padding is dropped row by row: 3
    // pixels take 12 bytes, so with a pitch of 16 the rows at bytes 0, 16 and 32 land at pixels 0,
    // 3 and 6.
    if (pitchBytes == rowBytes) {
        std::memcpy(frame.pixels.data(), source, rowBytes * heightPx);
    } else {
        for (UINT y = 0; y < heightPx; ++y) {
            std::memcpy(&frame.pixels[static_cast<size_t>(y) * widthPx],
                        source + static_cast<size_t>(y) * pitchBytes, rowBytes);
        }
    }
    m_presentCounts[hWnd]++;
    Surface& surface = SurfaceOf(hWnd);
    // The flag is set anew on each present, after the stored frame has changed, so it holds only
    // while frame and surface sizes agree. That is what lets the readers index the frame with
    // surface coordinates.
    surface.showsFrame =
        static_cast<UINT>(surface.widthPx) == widthPx && static_cast<UINT>(surface.heightPx) == heightPx;
    if (!surface.showsFrame) {
        ScaleFrame(frame, surface);
    }
    return TRUE;
}

void HeadlessHost::LendPixels(HWND hWnd, DWORD* pixels, UINT pitchBytes, UINT_PTR version) {
    // A window has either a running lend or an ended one, not both: ending moves the record to
    // m_endedLends and a new lend erases it there. Passing null with no running lend keeps the
    // earlier ended record.
    if (pixels == nullptr) {
        auto lent = m_lentPixels.find(hWnd);
        if (lent != m_lentPixels.end()) {
            m_endedLends[hWnd] = lent->second;
            m_lentPixels.erase(lent);
        }
        return;
    }
    m_endedLends.erase(hWnd);
    RECT client{};
    GetClientRect(hWnd, &client);
    // The size is taken when the lend is made and does not follow a later resize; the test has to
    // lend again after one. Only the pointer is kept, so the memory stays the test's.
    m_lentPixels[hWnd] = WINDOWPIXELS{pixels, static_cast<UINT>(client.right),
                                      static_cast<UINT>(client.bottom), pitchBytes, version};
}

BOOL HeadlessHost::LendWindowPixels(HWND hWnd, WINDOWPIXELS* pixels) {
    auto lent = m_lentPixels.find(hWnd);
    if (lent == m_lentPixels.end()) {
        return FALSE;
    }
    *pixels = lent->second;
    return TRUE;
}

BOOL HeadlessHost::ReadLentPixels(HWND hWnd, UINT_PTR version, DWORD* pixels, UINT widthPx, UINT heightPx,
                                  UINT pitchBytes) {
    // Only an ended lend can be read back, and only with the same version and size. Otherwise the
    // answer is FALSE and the caller's buffer is untouched.
    auto ended = m_endedLends.find(hWnd);
    if (ended == m_endedLends.end() || ended->second.Version != version || ended->second.WidthPx != widthPx ||
        ended->second.HeightPx != heightPx) {
        return FALSE;
    }
    const WINDOWPIXELS& lent = ended->second;
    for (UINT y = 0; y < heightPx; ++y) {
        std::memcpy(reinterpret_cast<BYTE*>(pixels) + static_cast<size_t>(y) * pitchBytes,
                    reinterpret_cast<const BYTE*>(lent.Pixels) + static_cast<size_t>(y) * lent.PitchBytes,
                    widthPx * sizeof(DWORD));
    }
    return TRUE;
}

// The window shows a frame of another size scaled to its client area, each surface pixel taking the frame
// pixel its top-left corner falls on (nearest neighbour). The tables change only with the sizes.
void HeadlessHost::ScaleFrame(const Frame& frame, Surface& surface) {
    auto width = static_cast<size_t>(surface.widthPx);
    auto height = static_cast<size_t>(surface.heightPx);
    if (width == 0 || height == 0) {
        return; // a client area without width or height shows nothing, and has no pixels to write
    }
    // The table lengths stand for the surface size they were built for, so a change of either
    // frame or window size rebuilds both tables.
    if (surface.tableFrameWidthPx != frame.widthPx || surface.tableFrameHeightPx != frame.heightPx ||
        surface.sourceColumns.size() != width || surface.sourceRows.size() != height) {
        FillSourceTable(frame.widthPx, width, &surface.sourceColumns);
        FillSourceTable(frame.heightPx, height, &surface.sourceRows);
        surface.tableFrameWidthPx = frame.widthPx;
        surface.tableFrameHeightPx = frame.heightPx;
    }
    for (size_t y = 0; y < height; ++y) {
        DWORD* target = &surface.pixels[y * width];
        // Source rows do not decrease from one surface row to the next, so repeats are neighbours.
        // A frame 2 rows high on a surface of 4 gives 0, 0, 1, 1, and surface rows 1 and 3 are
        // copied from the row above with the top byte already set.
        if (y > 0 && surface.sourceRows[y] == surface.sourceRows[y - 1]) {
            std::memcpy(target, target - width, width * sizeof(DWORD)); // a frame row shown again
            continue;
        }
        const DWORD* sourceRow = &frame.pixels[static_cast<size_t>(surface.sourceRows[y]) * frame.widthPx];
        for (size_t x = 0; x < width; ++x) {
            target[x] = 0xFF000000 | sourceRow[surface.sourceColumns[x]];
        }
    }
}

// Everything kept under the handle goes, so a new window given the same handle value does not
// start with the old one's frame, count or lends. The captions in m_dialogsShown stay as a record.
void HeadlessHost::WindowDestroyed(HWND hWnd) {
    m_frames.erase(hWnd);
    m_presentCounts.erase(hWnd);
    m_lentPixels.erase(hWnd);
    m_endedLends.erase(hWnd);
    m_surfaces.erase(hWnd);
    std::erase(m_modalDialogs, hWnd);
}

void HeadlessHost::SetScreens(const std::vector<DISPLAYMODEINFO>& screens) {
    // The new list is stored before the notification, so a listener that asks for the screens at
    // once gets the new ones.
    m_screens = screens;
    HostDisplayChanged();
}

void HeadlessHost::SetDisplayMode(UINT screen, const DISPLAYMODEINFO& mode) {
    // Naming a screen past the end also creates those in between: with one screen, setting screen
    // 2 adds screen 1 with the default 1024 by 768 mode.
    if (screen >= m_screens.size()) {
        m_screens.resize(screen + 1, DefaultScreen());
    }
    m_screens[screen] = mode;
    HostDisplayChanged();
}

void HeadlessHost::SetDisplayAvailable(bool available) {
    if (available == m_displayAvailable) {
        return;
    }
    m_displayAvailable = available;
    HostDisplayChanged();
}

UINT HeadlessHost::GetScreenCount() {
    return static_cast<UINT>(m_screens.size());
}

BOOL HeadlessHost::GetScreenDisplayMode(UINT screen, DISPLAYMODEINFO* mode) {
    if (screen >= m_screens.size() || mode == nullptr) {
        return FALSE;
    }
    *mode = m_screens[screen];
    return TRUE;
}

void HeadlessHost::PressKey(UINT virtualKey, UINT modifiers) {
    std::vector<UINT> held;
    if ((modifiers & FCONTROL) != 0) {
        held.push_back(VK_CONTROL);
    }
    if ((modifiers & FSHIFT) != 0) {
        held.push_back(VK_SHIFT);
    }
    if ((modifiers & FALT) != 0) {
        held.push_back(VK_MENU);
    }
    for (UINT key : held) {
        HostKeyEvent(key, TRUE);
    }
    HostKeyEvent(virtualKey, TRUE);
    HostKeyEvent(virtualKey, FALSE);
    // Modifiers are released in the reverse of the order they were pressed: Ctrl+Shift+A gives
    // Ctrl, Shift and A down, then A, Shift and Ctrl up.
    for (auto key = held.rbegin(); key != held.rend(); ++key) {
        HostKeyEvent(*key, FALSE);
    }
}

BOOL HeadlessHost::IsKeyToggled(int virtualKey) {
    auto found = m_toggled.find(virtualKey);
    return found != m_toggled.end() && found->second ? TRUE : FALSE;
}

HMENU HeadlessHost::OpenMenu(HWND owner, int barPosition) {
    HMENU bar = GetMenu(owner);
    HMENU popup = bar != nullptr ? GetSubMenu(bar, barPosition) : nullptr;
    // The popup is checked before HostEnterMenu, so a wrong position records a failure without
    // entering menu mode.
    if (popup == nullptr) {
        Fail("OpenMenu: the window has no popup at that position of its menu bar");
        return nullptr;
    }
    HostEnterMenu(owner);
    HostOpenPopup(owner, popup, static_cast<UINT>(barPosition));
    return popup;
}

void HeadlessHost::HoverMenuItem(HWND owner, HMENU menu, int position) {
    HostHoverMenuItem(owner, menu, static_cast<UINT>(position));
}

BOOL HeadlessHost::ChooseMenuItem(HWND owner, HMENU menu, int position) {
    return HostChooseMenuItem(owner, menu, static_cast<UINT>(position));
}

void HeadlessHost::CloseMenu(HWND owner) {
    HostExitMenu(owner);
}

BOOL HeadlessHost::ChooseMenuCommand(HWND owner, UINT command) {
    HMENU bar = GetMenu(owner);
    std::vector<std::pair<HMENU, int>> path;
    // A path of one entry is a command directly on the menu bar. There is no popup to open for it,
    // so it counts as not found.
    if (bar == nullptr || !FindCommandPath(bar, command, &path) || path.size() < 2) {
        return FALSE;
    }
    HostEnterMenu(owner);
    // Each entry but the last is an item that holds a popup, so the loop opens the menus from the
    // bar downwards. For {(bar, 1), (popup, 2)} it opens one popup, and item 2 is hovered and
    // chosen after the loop.
    for (size_t level = 0; level + 1 < path.size(); ++level) {
        HMENU popup = GetSubMenu(path[level].first, path[level].second);
        HostOpenPopup(owner, popup, static_cast<UINT>(path[level].second));
        HostHoverMenuItem(owner, path[level].first, static_cast<UINT>(path[level].second));
    }
    HostHoverMenuItem(owner, path.back().first, static_cast<UINT>(path.back().second));
    BOOL chosen = HostChooseMenuItem(owner, path.back().first, static_cast<UINT>(path.back().second));
    // A refused choice leaves the menus entered above open, so they are closed here.
    if (!chosen) {
        HostExitMenu(owner);
    }
    // The chosen item's WM_COMMAND is only posted; pumping delivers it before the caller looks at
    // its effects.
    Pump();
    return chosen;
}

std::string HeadlessHost::ToolbarTooltip(HWND toolbar, int index) {
    std::string text;
    HostToolbarTooltip(toolbar, index, &text);
    return text;
}

// Answers share one queue with PushWaitAction and run in the order they were scripted, one for
// each wait. The dialog is looked up when the answer runs, so it goes to the innermost one open
// then. An answer that finds no dialog is used up and recorded as a failure.
void HeadlessHost::AnswerCurrentDialog(std::function<void(HWND)> action) {
    PushWaitAction([this, action = std::move(action)] {
        HWND dialog = CurrentModalDialog();
        if (dialog == nullptr) {
            Fail("a dialog answer was given while no modal dialog was open");
            return;
        }
        action(dialog);
    });
}

// Answers are posted, not sent: the dialog's loop is inside GetMessage while this runs and must get a
// message to return with.
void HeadlessHost::AnswerDialog(int commandId) {
    AnswerCurrentDialog([commandId](HWND dialog) {
        HWND button = GetDlgItem(dialog, commandId);
        if (button != nullptr) {
            PostMessage(button, BM_CLICK, 0, 0);
        } else {
            // Without such a button, the dialog gets the command a click would have sent, with no
            // control handle. This reaches dialogs that handle IDCANCEL but have no Cancel button.
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED), 0);
        }
    });
}

void HeadlessHost::AnswerDialogWithKey(UINT virtualKey) {
    AnswerCurrentDialog([virtualKey](HWND dialog) {
        // Keyboard input goes to the window with the focus, so the dialog is given it before the
        // key is pressed.
        SetFocus(dialog);
        HostKeyEvent(virtualKey, TRUE);
        HostKeyEvent(virtualKey, FALSE);
    });
}

void HeadlessHost::AnswerDialogWithClose() {
    AnswerCurrentDialog([](HWND dialog) { HostCloseWindow(dialog); });
}

void HeadlessHost::AnswerDialogWith(std::function<void(HWND dialog)> action) {
    AnswerCurrentDialog(std::move(action));
}

void HeadlessHost::ModalLoopStarted(HWND dialog) {
    m_modalDialogs.push_back(dialog);
    // The caption is copied now because the dialog will be gone by the time a test reads the list.
    m_dialogsShown.push_back(WindowText(dialog));
}

void HeadlessHost::ModalLoopEnded(HWND dialog) {
    // Removal is by value, so it does nothing if WindowDestroyed has already taken the dialog out.
    std::erase(m_modalDialogs, dialog);
}

int HeadlessHost::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    MessageBoxRecord record{owner, text, caption, type, false, 0};
    HWND top = owner;
    // The owner passed in may be a child control, but it is the top-level window that gets
    // disabled, so the climb goes up through the parents until a window without WS_CHILD.
    while (top != nullptr && (GetWindowLongPtr(top, GWL_STYLE) & WS_CHILD) != 0) {
        top = GetParent(top);
    }
    record.ownerDisabled = top != nullptr && !IsWindowEnabled(top);
    // A scripted answer is used first, even for a box with only an OK button, so a spare answer is
    // taken by whichever box comes next. A box that offers a choice and has no answer returns 0
    // and records a failure.
    if (!m_messageBoxAnswers.empty()) {
        record.answer = m_messageBoxAnswers.front();
        m_messageBoxAnswers.pop_front();
    } else if ((type & MB_TYPEMASK) == MB_OK) {
        record.answer = IDOK; // one button: nothing to choose
    } else {
        Fail("message box \"" + text + "\" needed an answer the test did not give");
    }
    m_messageBoxes.push_back(record);
    return record.answer;
}

BOOL HeadlessHost::PromptForFile(FilePromptKind kind, const OPENFILENAME& request, std::string* path) {
    FilePromptRecord record;
    record.kind = kind;
    record.owner = request.hwndOwner;
    record.title = request.lpstrTitle != nullptr ? request.lpstrTitle : "";
    record.initialFile = request.lpstrFile != nullptr ? request.lpstrFile : "";
    record.flags = request.Flags;
    // The prompt is recorded before an answer is looked for, so FilePrompts also lists those that
    // were cancelled or not answered.
    m_filePrompts.push_back(record);
    if (m_fileAnswers.empty()) {
        Fail(std::string(kind == FilePromptKind::Open ? "file-open" : "file-save") +
             " prompt needed an answer the test did not give");
        return FALSE;
    }
    std::optional<std::string> answer = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    // An empty optional is a scripted cancel and records no failure, unlike the empty queue above.
    // In both cases the caller's path is left unchanged.
    if (!answer) {
        return FALSE;
    }
    *path = *answer;
    return TRUE;
}
