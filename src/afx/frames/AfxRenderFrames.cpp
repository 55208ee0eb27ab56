#include "afx/frames/AfxRenderFrames.h"

#include "afx/AfxDiagnostics.h"
#include "afx/CFrameWnd.h"
#include "afx/CView.h"
#include "afx/CWinApp.h"
#include "afx/frames/PngFile.h"
#include "win32/headless/HeadlessHost.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// How long of the program's time a view may present nothing before it is asked to repaint.
constexpr int QuietLimitMs = 1000;

// One line on the standard error under the program's name (as its arguments give it); returns status for
// the caller to return.
int Refuse(int status, const std::string& line) {
    const CWinApp* pApp = AfxGetApp();
    std::fprintf(stderr, "%s: %s\n", pApp != nullptr ? pApp->m_pszExeName : AfxGetProgramName(),
                 line.c_str());
    return status;
}

// The folder of --output=, made when missing: empty, else why it cannot take the frames.
std::string PrepareFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return std::strerror(errno);
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    return {};
}

// frame-0001.png: the number as wide as the largest one, at least four digits, so that the names sort
// in the frames' order.
std::string FrameFileName(const std::string& folder, UINT index, UINT count) {
    int digits = std::snprintf(nullptr, 0, "%u", count);
    char name[64];
    std::snprintf(name, sizeof name, "frame-%0*u.png", digits < 4 ? 4 : digits, index);
    return folder + "/" + name;
}

// The window whose presented frames are the program's: the main frame's active view, or the main window
// itself when it has none.
HWND FramesWindow(CWnd* pMainWnd) {
    auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, pMainWnd);
    CView* pView = pFrame != nullptr ? pFrame->GetActiveView() : nullptr;
    return pView != nullptr ? pView->m_hWnd : pMainWnd->m_hWnd;
}

SIZE ClientSize(HWND hWnd) {
    RECT client{};
    ::GetClientRect(hWnd, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// Gives the main window the client size that leaves the view exactly size (the bars keep theirs). A
// first try may find the view squeezed to nothing by the bars, so its share is measured once more.
bool FitView(HeadlessHost& host, HWND hWndMain, HWND hWndView, SIZE size) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        SIZE fitted = ClientSize(hWndView);
        if (fitted.cx == size.cx && fitted.cy == size.cy) {
            return true;
        }
        SIZE main = ClientSize(hWndMain);
        // A view squeezed to nothing shows nothing of the bars' share: give the bars room first.
        LONG extraWidth = fitted.cx > 0 ? main.cx - fitted.cx : std::max<LONG>(2 * main.cx, 256);
        LONG extraHeight = fitted.cy > 0 ? main.cy - fitted.cy : std::max<LONG>(2 * main.cy, 256);
        host.SetClientSize(hWndMain, size.cx + extraWidth, size.cy + extraHeight);
        host.Pump();
    }
    SIZE fitted = ClientSize(hWndView);
    return fitted.cx == size.cx && fitted.cy == size.cy;
}

class FrameRun {
public:
    FrameRun(HeadlessHost& host, const CCommandLineInfo& options)
        : m_host(host), m_options(options), m_folder(static_cast<LPCTSTR>(options.m_strOutputFolder)) {}

    int Run(CWinApp& app);

private:
    int DrawFrames(HWND hWndView);
    // Moves the program's time on until the view presents again; FALSE when it does not.
    bool WaitForPresent(HWND hWndView, int seen);
    // The framework's messages shown during start-up, which nobody can see on this host.
    void PassOnMessages() const;

    HeadlessHost& m_host;
    const CCommandLineInfo& m_options;
    std::string m_folder;
};

int FrameRun::Run(CWinApp& app) {
    std::string folderError = PrepareFolder(m_folder);
    if (!folderError.empty()) {
        return Refuse(ExitFailure, "cannot write frames into '" + m_folder + "': " + folderError);
    }
    m_host.SetDefaultWindowSize(m_options.m_sizeFrame);
    if (!app.InitApplication() || !app.InitInstance() || app.m_pMainWnd == nullptr) {
        PassOnMessages();
        if (app.m_pMainWnd != nullptr) {
            app.m_pMainWnd->DestroyWindow();
        }
        app.ExitInstance();
        return Refuse(ExitFailure, "the program could not start, so no frame was drawn");
    }
    m_host.Pump();
    HWND hWndMain = app.m_pMainWnd->m_hWnd;
    HWND hWndView = FramesWindow(app.m_pMainWnd);
    int status = 0;
    if (!FitView(m_host, hWndMain, hWndView, m_options.m_sizeFrame)) {
        SIZE fitted = ClientSize(hWndView);
        char line[160];
        std::snprintf(line, sizeof line, "the view could not be given %ldx%ld pixels: it has %ldx%ld",
                      static_cast<long>(m_options.m_sizeFrame.cx),
                      static_cast<long>(m_options.m_sizeFrame.cy), static_cast<long>(fitted.cx),
                      static_cast<long>(fitted.cy));
        status = Refuse(ExitFailure, line);
    } else {
        status = DrawFrames(hWndView);
    }
    if (app.m_pMainWnd != nullptr) {
        app.m_pMainWnd->DestroyWindow();
    }
    m_host.Pump();
    app.ExitInstance();
    return status;
}

int FrameRun::DrawFrames(HWND hWndView) {
    const SIZE size = m_options.m_sizeFrame;
    // A frame presented while the fitting resized the view counts once it has the size asked for.
    int seen = 0;
    for (UINT index = 1; index <= m_options.m_nRenderFrames;) {
        const HeadlessHost::Frame* frame = m_host.PresentedFrame(hWndView);
        if (m_host.PresentCount(hWndView) > seen && frame != nullptr &&
            frame->widthPx == static_cast<UINT>(size.cx) && frame->heightPx == static_cast<UINT>(size.cy)) {
            seen = m_host.PresentCount(hWndView);
            std::string path = FrameFileName(m_folder, index, m_options.m_nRenderFrames);
            std::string error;
            if (!WritePngFile(path, frame->widthPx, frame->heightPx, frame->pixels.data(), &error)) {
                return Refuse(ExitFailure, "cannot write '" + path + "': " + error);
            }
            ++index;
            continue;
        }
        seen = m_host.PresentCount(hWndView);
        if (!WaitForPresent(hWndView, seen)) {
            char line[128];
            std::snprintf(line, sizeof line, "the view presented no frame after frame %u of %u", index - 1,
                          m_options.m_nRenderFrames);
            return Refuse(ExitFailure, index == 1 ? "the view presented no frame" : line);
        }
    }
    return 0;
}

bool FrameRun::WaitForPresent(HWND hWndView, int seen) {
    for (int elapsedMs = 0; elapsedMs < QuietLimitMs; ++elapsedMs) {
        if (m_host.QuitReceived() || !::IsWindow(hWndView)) {
            return false;
        }
        m_host.Advance(1);
        m_host.Pump();
        if (m_host.PresentCount(hWndView) > seen) {
            return true;
        }
    }
    ::InvalidateRect(hWndView, nullptr, FALSE);
    m_host.Pump();
    return m_host.PresentCount(hWndView) > seen;
}

void FrameRun::PassOnMessages() const {
    // The framework echoes its own failure messages already when the diagnostics are echoed.
    if (AfxGetDiagnosticsEcho() == DiagnosticsEcho::On) {
        return;
    }
    for (const HeadlessHost::MessageBoxRecord& box : m_host.MessageBoxes()) {
        std::fprintf(stderr, "%s: %s\n", AfxGetProgramName(), box.text.c_str());
    }
}

} // namespace

BOOL AfxWantsFrames(int argc, char* argv[]) {
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            return FALSE;
        }
        if (std::strncmp(argv[i], "--render-frames=", std::strlen("--render-frames=")) == 0) {
            return TRUE;
        }
    }
    return FALSE;
}

int AfxRenderFrames(int argc, char* argv[]) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return Refuse(ExitFailure, "the program has no application object");
    }
    HeadlessHost host;
    host.Install();
    if (!AfxWinInit(argc, argv)) {
        return Refuse(ExitFailure, "the program's arguments could not be read");
    }
    CCommandLineInfo options;
    pApp->ParseCommandLine(options);
    if (options.m_bShowHelp) {
        return AfxWinMain(argc, argv); // which shows the options and ends
    }
    if (!options.m_strError.IsEmpty()) {
        return Refuse(ExitUsage, static_cast<LPCTSTR>(options.m_strError));
    }
    if (options.m_nRenderFrames == 0) {
        return Refuse(ExitUsage, "nothing to draw: --render-frames=N is missing");
    }
    FrameRun run(host, options);
    return run.Run(*pApp); // the host leaves the window system as it goes
}
