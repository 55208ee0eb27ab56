#include "win32/qt/LockKeys.h"

#include "win32/windows.h"

#include <QGuiApplication>

// X11 last: its macros (None, Bool, KeyPress...) must not reach Qt's or the window system's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

Display* DisplayOf(void* display) {
    return static_cast<Display*>(display);
}

unsigned NamedIndicatorMask(Display* display, const char* name) {
    Atom atom = XInternAtom(display, name, True);
    int index = -1;
    if (atom == 0 || !XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr) || index < 0 ||
        index > 31) {
        return 0;
    }
    return 1u << index;
}

} // namespace

LockKeys::LockKeys() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->display() == nullptr) {
        return;
    }
    Display* display = x11->display();
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbLibraryVersion(&major, &minor) ||
        !XkbQueryExtension(display, nullptr, nullptr, nullptr, &major, &minor)) {
        return;
    }
    m_display = display;
    m_capsMask = NamedIndicatorMask(display, "Caps Lock");
    m_numMask = NamedIndicatorMask(display, "Num Lock");
    m_scrollMask = NamedIndicatorMask(display, "Scroll Lock");
}

unsigned LockKeys::IndicatorMask(int virtualKey) {
    switch (virtualKey) {
    case VK_CAPITAL:
        return m_capsMask;
    case VK_NUMLOCK:
        return m_numMask;
    case VK_SCROLL:
        return m_scrollMask;
    default:
        return 0;
    }
}

bool LockKeys::IsOn(int virtualKey) {
    if (m_display == nullptr) {
        return false;
    }
    Display* display = DisplayOf(m_display);
    unsigned mask = IndicatorMask(virtualKey);
    if (mask != 0) {
        unsigned indicators = 0;
        return XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) == Success &&
               (indicators & mask) != 0;
    }
    // No indicator of that name: Caps and Num Lock are also locked modifiers.
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        return false;
    }
    if (virtualKey == VK_CAPITAL) {
        return (state.locked_mods & LockMask) != 0;
    }
    if (virtualKey == VK_NUMLOCK) {
        unsigned numMask = XkbKeysymToModifiers(display, XK_Num_Lock);
        return numMask != 0 && (state.locked_mods & numMask) != 0;
    }
    return false;
}

unsigned LockKeys::State() {
    return (IsOn(VK_CAPITAL) ? 1u : 0u) | (IsOn(VK_NUMLOCK) ? 2u : 0u) | (IsOn(VK_SCROLL) ? 4u : 0u);
}
