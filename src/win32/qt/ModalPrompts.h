// Message boxes and file-name prompts as Qt dialogs, modal over the program's windows. While one is open
// the window system's messages keep running (timers tick, views repaint), as in the platform's modal loops.
#pragma once

#include "win32/Host.h"

#include <string>

class QWidget;
class QtWindowHost;

// The button chosen (IDOK, IDCANCEL, IDYES...); 0 when the box was closed by WM_QUIT.
int RunMessageBox(QtWindowHost& host, QWidget* owner, const std::string& text, const std::string& caption,
                  UINT type);

// TRUE with the chosen path; FALSE when cancelled.
BOOL RunFilePrompt(QtWindowHost& host, QWidget* owner, FilePromptKind kind, const OPENFILENAME& request,
                   std::string* path);
