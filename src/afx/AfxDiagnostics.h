// The program's diagnostics on the standard error: the 3D view's trace and error lines and the
// framework's start-up failures are kept where their owners keep them, and are also written there
// when someone can read them (the program runs in a terminal) or FELVARO_TRACE asks for them.
#pragma once

#include "afx/CString.h"
#include "win32/windows.h"

// The name the program was started under (the last part of its argv[0]), with which every line of its
// own on the standard error starts.
LPCTSTR AfxGetProgramName();

enum class DiagnosticsEcho { Off, On };

// The decision for a FELVARO_TRACE value (null: unset) and whether the standard error is a terminal:
// unset follows the terminal; "0", "off", "no" or empty turn the echo off; any other value turns it on.
DiagnosticsEcho AfxDiagnosticsEchoFor(LPCTSTR lpszTraceSetting, BOOL bStandardErrorIsTerminal);

// The decision for this process as it is now (the environment and descriptor 2 are read at each call).
DiagnosticsEcho AfxGetDiagnosticsEcho();

// Writes "<program>: <text>" to the standard error when the echo is on, ending it with a newline
// unless the text has one. A null or empty text writes nothing. Allocates nothing.
void AfxEchoDiagnostic(LPCTSTR lpszText);

// Why the framework's last step failed, in words for the user ("menu resource 128 not found"), for the
// message that reports the failure. The first cause recorded after AfxClearFailureReason is kept: it is
// the innermost step, and the steps that fail because of it (OnCreate, the window, the frame) add
// nothing. A program's own OnCreate may record the cause of its own failing step the same way.
void AfxRecordFailureReason(LPCTSTR lpszFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// "<kind> resource <id> <what>" ("menu resource 128 not found"); a resource named by text is quoted.
void AfxRecordResourceFailure(LPCTSTR lpszKind, LPCTSTR lpszResource, LPCTSTR lpszWhat);
void AfxClearFailureReason();
// The cause recorded since the last clear; empty when none was.
CString AfxGetFailureReason();
// The message nIDPrompt with the cause recorded since the last clear put in before its final full stop:
// "Failed to create the document window: menu resource 128 not found."; the message alone when no cause
// was recorded.
CString AfxFailureMessage(UINT nIDPrompt);
