/*
 * Decides whether diagnostic lines are echoed to the standard error, and separately keeps one
 * failure reason for the message that reports it. The echo is decided again for each line, while
 * the reason lives in one string shared by the functions that record, clear and read it. That
 * string must be cleared before a new attempt, or an old reason blocks the new one and appears in
 * its message.
 */
#include "afx/AfxDiagnostics.h"

#include "afx/AfxStrings.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>
#include <unistd.h>

namespace {

CString s_strFailureReason;

} // namespace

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
    // The empty test also keeps lpszText[length - 1] below from reading before the start of the
    // text.
    if (lpszText == nullptr || lpszText[0] == '\0' || AfxGetDiagnosticsEcho() == DiagnosticsEcho::Off) {
        return;
    }
    std::size_t length = std::strlen(lpszText);
    // One call, so that the line reaches the stream whole even beside other writers.
    std::fprintf(stderr, "%s: %s%s", AfxGetProgramName(), lpszText, lpszText[length - 1] == '\n' ? "" : "\n");
}

void AfxRecordFailureReason(LPCTSTR lpszFormat, ...) {
    if (!s_strFailureReason.IsEmpty() || lpszFormat == nullptr) {
        return;
    }
    char reason[512];
    std::va_list arguments;
    va_start(arguments, lpszFormat);
    // A reason longer than 511 characters is cut there; vsnprintf still ends it with a null.
    std::vsnprintf(reason, sizeof reason, lpszFormat, arguments);
    va_end(arguments);
    s_strFailureReason = reason;
}

void AfxRecordResourceFailure(LPCTSTR lpszKind, LPCTSTR lpszResource, LPCTSTR lpszWhat) {
    // An id is a small number carried in the pointer, so it must not reach the %s branch, which
    // would read it as an address.
    if (IS_INTRESOURCE(lpszResource)) {
        AfxRecordFailureReason("%s resource %u %s", lpszKind,
                               static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(lpszResource)), lpszWhat);
    } else {
        AfxRecordFailureReason("%s resource '%s' %s", lpszKind, lpszResource, lpszWhat);
    }
}

void AfxClearFailureReason() {
    s_strFailureReason.Empty();
}

CString AfxGetFailureReason() {
    return s_strFailureReason;
}

CString AfxFailureMessage(UINT nIDPrompt) {
    CString message;
    AfxLoadString(nIDPrompt, message);
    if (s_strFailureReason.IsEmpty()) {
        return message;
    }
    int length = message.GetLength();
    // The length test covers an unknown nIDPrompt, which leaves message empty.
    if (length > 0 && message.GetAt(length - 1) == '.') {
        message = message.Left(length - 1);
    }
    return message + ": " + s_strFailureReason + ".";
}
