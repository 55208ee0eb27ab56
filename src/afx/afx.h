// The framework's core classes that need no windows: objects and run-time classes, strings, files
// and archives.
#pragma once

#include "afx/CArchive.h"
#include "afx/CFile.h"
#include "afx/CObject.h"
#include "afx/CRect.h"
#include "afx/CString.h"
