// The program's resources as constant tables, and their registration with the window system.
#pragma once

#include "win32/windows.h"

// Registers every resource of the program (menu, accelerators, toolbar and its bitmap, string table, About
// dialog, icons, version block), all in language 1033 (English, United States). Must run before the
// framework asks for any of them; calling it again changes nothing.
BOOL RegisterFelvaroResources();
