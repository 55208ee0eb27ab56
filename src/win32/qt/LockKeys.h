// The Caps, Num and Scroll Lock states of the keyboard. Qt does not give them; on X11 they are the XKB
// indicators of the core keyboard. Elsewhere (no X11 display) every lock reads as off.
#pragma once

#include "win32/windef.h"

class LockKeys {
public:
    LockKeys();

    // The lock of VK_CAPITAL, VK_NUMLOCK or VK_SCROLL is on now.
    bool IsOn(int virtualKey);
    // All three as bits (1 Caps, 2 Num, 4 Scroll), to tell when any of them changed.
    unsigned State();
    bool Available() const { return m_display != nullptr; }

private:
    unsigned IndicatorMask(int virtualKey);

    void* m_display = nullptr; // Display*, owned by Qt
    // Indicator bits by name; 0 until found (some keymaps lack an indicator).
    unsigned m_capsMask = 0;
    unsigned m_numMask = 0;
    unsigned m_scrollMask = 0;
};
