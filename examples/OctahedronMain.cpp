// The octahedron program: its one application object, and the process's entry, which registers the
// resources, starts the host of real windows (named after the program) and hands over to the framework's
// entry point; or, asked for frames (--render-frames=N --output=DIR), draws them without a window.
#include "OctahedronApp.h"
#include "OctahedronResources.h"

#include "afx/frames/AfxRenderFrames.h"
#include "win32/qt/QtHost.h"

#include <cstdio>
#include <memory>
#include <string>

// Constructed before main; the framework's entry point finds it.
COctahedronApp theApp;

namespace {

void ReportNoWindow(const std::string& reason) {
    std::fprintf(stderr, "octahedron: cannot show its window (%s)\n", reason.c_str());
}

} // namespace

int main(int argc, char* argv[]) {
    if (!RegisterOctahedronResources()) {
        std::fprintf(stderr, "octahedron: the program's resources could not be registered\n");
        return 1;
    }
    if (AfxWantsFrames(argc, argv)) {
        return AfxRenderFrames(argc, argv);
    }
    std::unique_ptr<Host> host = CreateQtHost(&ReportNoWindow, theApp.m_pszExeName);
    if (host == nullptr) {
        return 1;
    }
    SetWindowSystemHost(host.get());
    int exitCode = AfxWinMain(argc, argv);
    // The framework has destroyed its windows; the host goes before the application object does.
    SetWindowSystemHost(nullptr);
    return exitCode;
}
