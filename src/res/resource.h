// Resource ids of the program. The framework's standard command, string and window ids (ID_FILE_NEW,
// AFX_IDS_APP_TITLE, AFX_IDW_TOOLBAR, ...) come from the framework's own header.
#pragma once

#include "afx/afxres.h"

// The main frame's menu, accelerators, toolbar and its bitmap, icon and document template string.
#define IDR_MAIN 128
// A second icon group, the picture of a Felvaro document; nothing in the program loads it.
#define IDI_DOCUMENT 129
// The About box.
#define IDD_ABOUT 100
