// A host that keeps everything in memory: a virtual clock, client sizes and screens set by the test, the
// pixels each window would show, scripted answers for dialogs, message boxes and file prompts, and
// a fault plan of its own. Needs no display. Tests and command-line tools install it with Install().
//
// Nothing here waits: when a message loop (a modal dialog, a program's GetMessage loop) would wait, the
// next scripted wait action runs; with none scripted the wait is recorded as a failure and the loop is
// ended with WM_QUIT instead of hanging.
#pragma once

#include "faults/FaultPlan.h"
#include "win32/Host.h"
#include "win32/HostEvents.h"
#include "win32/headless/HeadlessOpenGL.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class HeadlessHost : public Host {
public:
    struct Frame {
        UINT widthPx = 0;
        UINT heightPx = 0;
        std::vector<DWORD> pixels; // X8R8G8B8, top row first, widthPx a row
    };

    struct MessageBoxRecord {
        HWND owner = nullptr;
        std::string text;
        std::string caption;
        UINT type = 0;
        bool ownerDisabled = false; // the owner's top-level window took no input while the box was up
        int answer = 0;
    };

    struct FilePromptRecord {
        FilePromptKind kind = FilePromptKind::Open;
        HWND owner = nullptr;
        std::string title;
        std::string initialFile;
        DWORD flags = 0;
    };

    HeadlessHost();
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Makes this the window system's host (discarding whatever the previous host had), and its fault
    // plan the one in force until the host is destroyed.
    void Install();

    // --- Clock and message loop ---
    DWORD Now() const { return m_now; }
    // Moves the virtual clock; timers that became due deliver one WM_TIMER each at the next Pump.
    void Advance(DWORD milliseconds);
    // Moves the clock from deadline to deadline, pumping at each, so every timer ticks as often as it
    // would in that time.
    void RunFor(DWORD milliseconds);
    // Dispatches queued messages, then pending paints and ticks, until nothing is left; stops at WM_QUIT.
    // Returns how many messages were dispatched.
    int Pump();
    // Called for each message Pump fetches, before TranslateMessage; TRUE means it was handled (what an
    // application's PreTranslateMessage/TranslateAccelerator does).
    void SetPumpFilter(std::function<BOOL(MSG*)> filter) { m_pumpFilter = std::move(filter); }
    bool QuitReceived() const { return m_quitReceived; }
    int QuitCode() const { return m_quitCode; }
    // Runs when a message loop waits (a modal dialog's loop, GetMessage); one action a wait.
    void PushWaitAction(std::function<void()> action) { m_waitActions.push_back(std::move(action)); }

    // --- Windows ---
    // The client size the user gave the window: WM_SIZE, and a frame's bars and client window laid out.
    void SetClientSize(HWND hWnd, int widthPx, int heightPx);
    void SetDefaultWindowSize(SIZE size) { m_defaultWindowSize = size; }
    // The last frame presented into the window, NULL if none since it was created.
    const Frame* PresentedFrame(HWND hWnd) const;
    int PresentCount(HWND hWnd) const;
    // What the window's client area shows: background fills and presented frames (scaled to the client
    // size). 0 where nothing was drawn. (x, y) outside the client area: 0.
    DWORD SurfacePixel(HWND hWnd, int x, int y) const;
    // Lends the window's presenter memory of the test's to draw its frames in (see GetWindowPixels),
    // with the window's client size, pitchBytes a row and the version given; null lends nothing. A test
    // that writes the memory itself lends it again with another version. Lending null ends the lend as a
    // paint's end does: the memory stays what the window was shown from, and a presenter may take its
    // frame back from it (see ReadLentWindowPixels) until the test lends again; the test keeps it alive
    // that long, or lends other memory first.
    void LendPixels(HWND hWnd, DWORD* pixels, UINT pitchBytes, UINT_PTR version);

    // --- Screens ---
    void SetScreens(const std::vector<DISPLAYMODEINFO>& screens);  // notifies listeners
    void SetDisplayMode(UINT screen, const DISPLAYMODEINFO& mode); // notifies listeners
    void SetDisplayAvailable(bool available);                      // notifies listeners on a change

    // --- Keyboard and cursor ---
    void SetKeyToggled(int virtualKey, bool on) { m_toggled[virtualKey] = on; }
    // Queues the key presses of a combination (modifiers as FSHIFT | FCONTROL | FALT): modifiers down,
    // the key down and up, modifiers up. Pump delivers them.
    void PressKey(UINT virtualKey, UINT modifiers = 0);
    WORD CursorId() const { return HostGetCursorId(); }
    const std::vector<WORD>& CursorHistory() const { return m_cursorHistory; }

    // --- Menus of a window's menu bar ---
    // Opens the popup at that position of the menu bar (WM_INITMENU first if the menus were closed,
    // then WM_INITMENUPOPUP) and returns it.
    HMENU OpenMenu(HWND owner, int barPosition);
    void HoverMenuItem(HWND owner, HMENU menu, int position);
    // TRUE when the item was enabled and its WM_COMMAND was posted.
    BOOL ChooseMenuItem(HWND owner, HMENU menu, int position);
    void CloseMenu(HWND owner);
    // As a user would: opens the popup holding the command, hovers and chooses it, and pumps.
    // FALSE when there is no such item or it was not available.
    BOOL ChooseMenuCommand(HWND owner, UINT command);

    // --- Toolbars ---
    void HoverToolbarButton(HWND toolbar, int index) { HostToolbarHover(toolbar, index); }
    BOOL ClickToolbarButton(HWND toolbar, int index) { return HostToolbarClick(toolbar, index); }
    std::string ToolbarTooltip(HWND toolbar, int index);

    // --- Dialogs, message boxes, file prompts ---
    // Answers for the next modal dialog, taken when its loop waits: a click on the button (or the
    // command if there is no such button), a key (VK_RETURN, VK_ESCAPE), the close box, or an action of
    // the test's own on the dialog.
    void AnswerDialog(int commandId);
    void AnswerDialogWithKey(UINT virtualKey);
    void AnswerDialogWithClose();
    void AnswerDialogWith(std::function<void(HWND dialog)> action);
    // Captions of the modal dialogs shown, in order.
    const std::vector<std::string>& DialogsShown() const { return m_dialogsShown; }
    // The dialog whose modal loop runs now (innermost), NULL if none.
    HWND CurrentModalDialog() const { return m_modalDialogs.empty() ? nullptr : m_modalDialogs.back(); }
    // The next message box gets this answer. A box with only an OK button needs none (IDOK).
    void AnswerMessageBox(int buttonId) { m_messageBoxAnswers.push_back(buttonId); }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_messageBoxes; }
    // The next file prompt chooses this path, or is cancelled.
    void AnswerFilePrompt(const std::string& path) { m_fileAnswers.push_back(path); }
    void CancelFilePrompt() { m_fileAnswers.push_back(std::nullopt); }
    const std::vector<FilePromptRecord>& FilePrompts() const { return m_filePrompts; }

    // --- Settings and faults ---
    void SetSettingsFolder(const std::string& folder) { m_settingsFolder = folder; }
    // The fault plan in force while the host is installed: every fault point of the window system and
    // of the layers above asks it (win32/WindowSystemFaults.h and each layer's own). Starts empty.
    FaultPlan& Faults() { return m_faults; }
    // OpenGL: with FALSE no context can be made; LoseOpenGLContexts makes every context made so far
    // report a reset, as after a GPU fault.
    void SetOpenGLAvailable(bool available) { m_openGL.SetAvailable(available); }
    // As a native Wayland session answers: its OpenGL windows may stay blank.
    void SetOpenGLWindowsShowEverywhere(bool everywhere) { m_openGLWindowsShowEverywhere = everywhere; }
    void LoseOpenGLContexts() { m_openGL.LoseContexts(); }
    // Things a test should have scripted but did not (an unanswered prompt, a loop waiting forever).
    const std::vector<std::string>& Failures() const { return m_failures; }
    void ClearFailures() { m_failures.clear(); }

    // --- Host ---
    DWORD GetTickCount() override { return m_now; }
    BOOL WaitForEvents(DWORD timeoutMs) override;
    void WindowDestroyed(HWND hWnd) override;
    SIZE GetDefaultWindowSize() override { return m_defaultWindowSize; }
    void FillWindowRect(HWND hWnd, const RECT& rect, COLORREF color) override;
    BOOL IsKeyToggled(int virtualKey) override;
    void CursorChanged(WORD cursorId) override { m_cursorHistory.push_back(cursorId); }
    void ModalLoopStarted(HWND dialog) override;
    void ModalLoopEnded(HWND dialog) override;
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    BOOL PromptForFile(FilePromptKind kind, const OPENFILENAME& request, std::string* path) override;
    UINT GetScreenCount() override;
    BOOL GetScreenDisplayMode(UINT screen, DISPLAYMODEINFO* mode) override;
    BOOL IsDisplayAvailable() override { return m_displayAvailable ? TRUE : FALSE; }
    BOOL PresentFrame(HWND hWnd, const DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) override;
    BOOL LendWindowPixels(HWND hWnd, WINDOWPIXELS* pixels) override;
    BOOL ReadLentPixels(HWND hWnd, UINT_PTR version, DWORD* pixels, UINT widthPx, UINT heightPx,
                        UINT pitchBytes) override;
    BOOL ReadShownPixels(HWND hWnd, DWORD* pixels, UINT widthPx, UINT heightPx, UINT pitchBytes) override;
    std::string GetSettingsFolder() override { return m_settingsFolder; }
    OpenGLSurface* CreateOpenGLSurface(HWND hWnd) override { return m_openGL.CreateSurface(hWnd); }
    BOOL OpenGLWindowsShowEverywhere() override { return m_openGLWindowsShowEverywhere ? TRUE : FALSE; }

private:
    // What a window's client area shows. A frame presented at the client size is not copied again: the
    // surface then shows the window's Frame and its own pixels are stale until something draws over it.
    struct Surface {
        int widthPx = 0;
        int heightPx = 0;
        std::vector<DWORD> pixels;
        bool showsFrame = false;
        // Nearest-neighbour source column of each surface column and source row of each surface row, for
        // frames of tableFrameWidthPx by tableFrameHeightPx.
        std::vector<UINT> sourceColumns;
        std::vector<UINT> sourceRows;
        UINT tableFrameWidthPx = 0;
        UINT tableFrameHeightPx = 0;
    };

    Surface& SurfaceOf(HWND hWnd);
    // Gives the surface its own copy of the frame it shows, before something draws over part of it.
    void DetachFromFrame(HWND hWnd, Surface& surface);
    static void ScaleFrame(const Frame& frame, Surface& surface);
    void AnswerCurrentDialog(std::function<void(HWND)> action);
    void Fail(const std::string& what) { m_failures.push_back(what); }

    DWORD m_now = 0;
    SIZE m_defaultWindowSize{640, 480};
    std::function<BOOL(MSG*)> m_pumpFilter;
    bool m_quitReceived = false;
    int m_quitCode = 0;
    std::deque<std::function<void()>> m_waitActions;
    std::map<HWND, Frame> m_frames;
    std::map<HWND, int> m_presentCounts;
    std::map<HWND, WINDOWPIXELS> m_lentPixels;
    // The last lend of each window whose lend ended.
    std::map<HWND, WINDOWPIXELS> m_endedLends;
    std::map<HWND, Surface> m_surfaces;
    std::vector<DISPLAYMODEINFO> m_screens;
    bool m_displayAvailable = true;
    bool m_openGLWindowsShowEverywhere = true;
    std::map<int, bool> m_toggled;
    std::vector<WORD> m_cursorHistory;
    std::vector<HWND> m_modalDialogs;
    std::vector<std::string> m_dialogsShown;
    std::deque<int> m_messageBoxAnswers;
    std::vector<MessageBoxRecord> m_messageBoxes;
    std::deque<std::optional<std::string>> m_fileAnswers;
    std::vector<FilePromptRecord> m_filePrompts;
    std::string m_settingsFolder;
    FaultPlan m_faults;
    std::vector<std::string> m_failures;
    HeadlessOpenGL m_openGL;
};
