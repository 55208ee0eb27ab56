// Real windows: the window system's host on the desktop, through Qt. This header needs no Qt, so the
// program's start-up code can create the host without seeing it.
#pragma once

#include "win32/Host.h"

#include <memory>
#include <string>

// Says why the program cannot show a window (the reason in a few words), on the standard error.
using NoWindowReport = void (*)(const std::string& reason);

// Starts Qt on the display (unless the process already runs a Qt application object, which is then used)
// and returns the host, not yet installed: pass it to SetWindowSystemHost. Qt gets none of the program's
// arguments. When no display can be had (DISPLAY unset) it calls noWindow and returns null; when Qt itself
// gives up at start (no X server answers) it calls noWindow and ends the process with status 1.
// Destroying the host closes its windows and, if it started Qt, ends Qt.
//
// programName is who the program is to the desktop (a framework program passes its application
// object's m_pszExeName): the X11 window class of its windows (WM_CLASS, instance and class), its
// Wayland app id and desktop file (<programName>.desktop) and Qt's application name all take it. Null or
// empty: the name the process was started under. A Qt application object that was already running
// keeps its X11 window class (Qt reads it from its own arguments) and takes the other names.
std::unique_ptr<Host> CreateQtHost(NoWindowReport noWindow, const char* programName);
// The same, under the name the process was started under.
std::unique_ptr<Host> CreateQtHost(NoWindowReport noWindow);
