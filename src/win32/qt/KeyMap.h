// Qt's key codes as the platform's virtual keys.
#pragma once

#include "win32/windef.h"

#include <Qt>

// The virtual key of a Qt key (Qt::Key_xxx); 0 for keys the window system has no code for.
UINT VirtualKeyOfQtKey(int key);
