// Messages the framework sends to its own windows, and its recent-file list.
#pragma once

#include "afx/CRecentFileList.h"

// wParam: id of a string whose prompt part goes to the message pane (0: clear it); or wParam 0 and
// lParam the text itself.
#define WM_SETMESSAGESTRING 0x0362
// Sent at idle time to the main frame and its children: update command states (wParam: disable
// commands without handlers).
#define WM_IDLEUPDATECMDUI 0x0363
// Sent to a frame's descendants when a document has been created or opened in it.
#define WM_INITIALUPDATE 0x0364
