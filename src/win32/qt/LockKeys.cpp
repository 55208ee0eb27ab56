#include "win32/qt/LockKeys.h"

#include "win32/windows.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdint>
#include <cstring>
#include <utility>

// X11 last: its macros (None, Bool, KeyPress...) must not reach Qt's or the window system's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

unsigned NamedIndicatorMask(Display* display, const char* name) {
    Atom atom = XInternAtom(display, name, True);
    int index = -1;
    if (atom == 0 || !XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr) || index < 0 ||
        index > 31) {
        return 0;
    }
    return 1u << index;
}

// XKB events as they come on the wire (32 bytes): the event code, the XKB event kind, then fields at fixed
// offsets. Qt reads them off the connection, so they arrive as raw xcb events, not through Xlib.
constexpr int XkbKindOffset = 1;
constexpr int IndicatorStateOffset = 12;  // IndicatorStateNotify: CARD32 state
constexpr int LockedModifiersOffset = 12; // StateNotify: CARD8 lockedMods

uint32_t ReadCard32(const unsigned char* event, int offset) {
    uint32_t value = 0;
    std::memcpy(&value, event + offset, sizeof(value)); // the server sends in the client's byte order
    return value;
}

} // namespace

LockKeys::LockKeys(std::function<void()> changed) : m_changed(std::move(changed)) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->display() == nullptr) {
        return;
    }
    Display* display = x11->display();
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int eventBase = 0;
    if (!XkbLibraryVersion(&major, &minor) ||
        !XkbQueryExtension(display, nullptr, &eventBase, nullptr, &major, &minor)) {
        return;
    }
    m_xkbEventBase = eventBase;
    m_capsMask = NamedIndicatorMask(display, "Caps Lock");
    m_numMask = NamedIndicatorMask(display, "Num Lock");
    m_scrollMask = NamedIndicatorMask(display, "Scroll Lock");
    m_numModifier = XkbKeysymToModifiers(display, XK_Num_Lock);
    // Only the details asked for here change; what Qt selected for its own keyboard state stays.
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbIndicatorStateNotify, XkbAllIndicatorsMask,
                          XkbAllIndicatorsMask);
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask, XkbModifierLockMask);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_listening = true;
    // The one read from the server; the notifications selected above keep it current from here on.
    unsigned indicators = 0;
    XkbStateRec state{};
    XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators);
    XkbGetState(display, XkbUseCoreKbd, &state);
    m_indicators = indicators;
    m_lockedModifiers = state.locked_mods;
}

LockKeys::~LockKeys() {
    if (m_listening && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool LockKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || message == nullptr) {
        return false;
    }
    const auto* event = static_cast<const unsigned char*>(message);
    if ((event[0] & 0x7F) != m_xkbEventBase) {
        return false;
    }
    switch (event[XkbKindOffset]) {
    case XkbIndicatorStateNotify:
        Update(ReadCard32(event, IndicatorStateOffset), m_lockedModifiers);
        break;
    case XkbStateNotify:
        Update(m_indicators, event[LockedModifiersOffset]);
        break;
    default:
        break; // other XKB events are Qt's
    }
    return false; // Qt handles XKB events for its own keyboard state too
}

void LockKeys::Update(unsigned indicators, unsigned lockedModifiers) {
    bool before[] = {IsOn(VK_CAPITAL), IsOn(VK_NUMLOCK), IsOn(VK_SCROLL)};
    m_indicators = indicators;
    m_lockedModifiers = lockedModifiers;
    bool after[] = {IsOn(VK_CAPITAL), IsOn(VK_NUMLOCK), IsOn(VK_SCROLL)};
    if (std::memcmp(before, after, sizeof(before)) != 0 && m_changed) {
        m_changed();
    }
}

bool LockKeys::IsOn(int virtualKey) const {
    switch (virtualKey) {
    case VK_CAPITAL:
        return m_capsMask != 0 ? (m_indicators & m_capsMask) != 0 : (m_lockedModifiers & LockMask) != 0;
    case VK_NUMLOCK:
        return m_numMask != 0 ? (m_indicators & m_numMask) != 0
                              : m_numModifier != 0 && (m_lockedModifiers & m_numModifier) != 0;
    case VK_SCROLL:
        return (m_indicators & m_scrollMask) != 0;
    default:
        return false;
    }
}
