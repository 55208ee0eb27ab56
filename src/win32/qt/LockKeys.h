// The Caps, Num and Scroll Lock states of the keyboard. Qt does not give them; on X11 they are the XKB
// indicators of the core keyboard. They are read from the X server once, in one round trip, then kept up
// to date from the XKB notifications that the server sends on Qt's connection, so asking costs no round
// trip. Elsewhere (no X11 display) every lock reads as off.
#pragma once

#include "win32/windef.h"

#include <QAbstractNativeEventFilter>

#include <functional>

typedef struct _XDisplay Display;
struct xcb_connection_t;

class LockKeys : public QAbstractNativeEventFilter {
public:
    // changed is called on the user-interface thread after any of the three states changed.
    explicit LockKeys(std::function<void()> changed);
    ~LockKeys() override;
    LockKeys(const LockKeys&) = delete;
    LockKeys& operator=(const LockKeys&) = delete;

    // The lock of VK_CAPITAL, VK_NUMLOCK or VK_SCROLL is on now.
    bool IsOn(int virtualKey) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void ReadIndicators(Display* display, xcb_connection_t* connection);
    void ReadLockedModifiers(Display* display);
    void Update(unsigned indicators, unsigned lockedModifiers);

    bool m_listening = false;
    int m_xkbEventBase = -1;
    // Indicator bits by name; 0 when the keymap has no indicator of that name, and then Caps and Num
    // Lock are read from the locked modifiers instead.
    unsigned m_capsMask = 0;
    unsigned m_numMask = 0;
    unsigned m_scrollMask = 0;
    unsigned m_numModifier = 0;
    unsigned m_indicators = 0;
    unsigned m_lockedModifiers = 0;
    std::function<void()> m_changed;
};
