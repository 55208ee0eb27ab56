#include "afx/AfxDiagnostics.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>
#include <unistd.h>

LPCTSTR AfxGetProgramName() {
#ifdef __GLIBC__
    return program_invocation_short_name;
#else
    return "program";
#endif
}

DiagnosticsEcho AfxDiagnosticsEchoFor(LPCTSTR lpszTraceSetting, BOOL bStandardErrorIsTerminal) {
    if (lpszTraceSetting == nullptr) {
        return bStandardErrorIsTerminal ? DiagnosticsEcho::On : DiagnosticsEcho::Off;
    }
    for (LPCTSTR off : {"", "0", "off", "no"}) {
        if (strcasecmp(lpszTraceSetting, off) == 0) {
            return DiagnosticsEcho::Off;
        }
    }
    return DiagnosticsEcho::On;
}

DiagnosticsEcho AfxGetDiagnosticsEcho() {
    return AfxDiagnosticsEchoFor(std::getenv("FELVARO_TRACE"), isatty(STDERR_FILENO) == 1 ? TRUE : FALSE);
}

void AfxEchoDiagnostic(LPCTSTR lpszText) {
    if (lpszText == nullptr || lpszText[0] == '\0' || AfxGetDiagnosticsEcho() == DiagnosticsEcho::Off) {
        return;
    }
    std::size_t length = std::strlen(lpszText);
    // One call, so that the line reaches the stream whole even beside other writers.
    std::fprintf(stderr, "%s: %s%s", AfxGetProgramName(), lpszText, lpszText[length - 1] == '\n' ? "" : "\n");
}
