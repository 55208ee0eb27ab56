// The framework's control bars: toolbar and status bar.
#pragma once

#include "afx/CControlBar.h"
#include "afx/CStatusBar.h"
#include "afx/CToolBar.h"
#include "afx/afxwin.h"
