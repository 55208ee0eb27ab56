// The octahedron program's resources: menu, accelerators, string table and icon, registered with the
// window system as constant tables (the icon embedded from Octahedron.ico when building).
#pragma once

#include "win32/windows.h"

// Registers them all in language 1033 (English, United States); before the framework asks for any.
// Calling it again changes nothing.
BOOL RegisterOctahedronResources();
