// Real windows: the window system's host on the desktop, through Qt. This header needs no Qt, so the
// program's start-up code can create the host without seeing it.
#pragma once

#include "win32/Host.h"

#include <memory>
#include <string>

// Opens the display, starts Qt (unless the process already runs a Qt application object, which is then
// used) and returns the host, not yet installed: pass it to SetWindowSystemHost. Null with the reason in
// *error when no display can be opened (DISPLAY unset, or no X server answering). argc and argv must
// outlive the host. Destroying the host closes its windows and, if it started Qt, ends Qt.
std::unique_ptr<Host> CreateQtHost(int& argc, char** argv, std::string* error);
