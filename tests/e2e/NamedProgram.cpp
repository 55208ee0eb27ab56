// A program of its own on the framework and the Qt host, under a name that is not felvaro's: one frame
// window titled "Torus Viewer" and nothing else. The end-to-end tests read what the desktop knows it by.
#include "afx/CFrameWnd.h"
#include "afx/CWinApp.h"
#include "win32/qt/QtHost.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

class CTorusFrame : public CFrameWnd {
public:
    CTorusFrame() = default;
};

class CTorusApp : public CWinApp {
public:
    CTorusApp() : CWinApp("Torus Viewer") {}
    BOOL InitInstance() override {
        auto* pFrame = new CTorusFrame;
        if (!pFrame->Create(nullptr, "Torus Viewer")) {
            return FALSE;
        }
        m_pMainWnd = pFrame;
        pFrame->ShowWindow(SW_SHOW);
        pFrame->UpdateWindow();
        return TRUE;
    }
};

void ReportNoWindow(const std::string& reason) {
    std::fprintf(stderr, "cannot show its window (%s)\n", reason.c_str());
}

} // namespace

CTorusApp theApp;

int main(int argc, char* argv[]) {
    std::unique_ptr<Host> host = CreateQtHost(&ReportNoWindow, theApp.m_pszExeName);
    if (host == nullptr) {
        return 1;
    }
    SetWindowSystemHost(host.get());
    int exitCode = AfxWinMain(argc, argv);
    SetWindowSystemHost(nullptr);
    return exitCode;
}
