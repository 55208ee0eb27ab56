// Resource and command ids of the octahedron program. The framework's own ids (ID_APP_EXIT,
// AFX_IDS_APP_TITLE, ID_SEPARATOR, ...) come from its header.
#pragma once

#include "afx/afxres.h"

// The main frame's menu, accelerators, icon and document template string.
#define IDR_MAINFRAME 128

// View > Pause: stops and restarts the turning.
#define ID_VIEW_PAUSE 32771
// The status bar's pane with the frame rate.
#define ID_INDICATOR_FRAMERATE 32772
