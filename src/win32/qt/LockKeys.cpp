#include "win32/qt/LockKeys.h"

#include "win32/windows.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

// X11 last: its macros (None, Bool, KeyPress...) must not reach Qt's or the window system's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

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

// The indicator names whose bits are looked for, in the order of the masks they fill.
constexpr std::array<std::string_view, 3> IndicatorNames = {"Caps Lock", "Num Lock", "Scroll Lock"};

// The atoms of the names, 0 for a name the server does not know (and so no indicator has). The requests
// go out at once and their replies are read by Resolve, so they share the round trip of whatever
// waits for a reply in between.
class NameAtoms {
public:
    explicit NameAtoms(xcb_connection_t* connection) : m_connection(connection) {
        for (size_t index = 0; index < IndicatorNames.size(); ++index) {
            m_requests[index] =
                xcb_intern_atom(m_connection, 1, static_cast<uint16_t>(IndicatorNames[index].size()),
                                IndicatorNames[index].data());
        }
    }
    std::array<Atom, IndicatorNames.size()> Resolve() {
        std::array<Atom, IndicatorNames.size()> atoms{};
        for (size_t index = 0; index < IndicatorNames.size(); ++index) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, m_requests[index], nullptr);
            atoms[index] = reply != nullptr ? reply->atom : 0;
            std::free(reply);
        }
        return atoms;
    }

private:
    xcb_connection_t* m_connection;
    std::array<xcb_intern_atom_cookie_t, IndicatorNames.size()> m_requests{};
};

} // namespace

LockKeys::LockKeys(std::function<void()> changed) : m_changed(std::move(changed)) {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->display() == nullptr || x11->connection() == nullptr) {
        return;
    }
    Display* display = x11->display();
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int eventBase = 0;
    // Xlib asked the server about XKB when the display was opened; this asks Xlib.
    if (!XkbLibraryVersion(&major, &minor) ||
        !XkbQueryExtension(display, nullptr, &eventBase, nullptr, &major, &minor)) {
        return;
    }
    m_xkbEventBase = eventBase;
    // Only the details asked for here change; what Qt selected for its own keyboard state stays. Selected
    // before the read, so that no change after it goes unseen.
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbIndicatorStateNotify, XkbAllIndicatorsMask,
                          XkbAllIndicatorsMask);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_listening = true;
    ReadIndicators(display, x11->connection());
    if (m_capsMask == 0 || m_numMask == 0) {
        ReadLockedModifiers(display);
    }
}

void LockKeys::ReadIndicators(Display* display, xcb_connection_t* connection) {
    NameAtoms atoms(connection);
    // The keyboard's indicators with their names and their state in one reply; the atoms' replies came
    // before it. Their maps come along: the server sends some of them with the names, and Xlib reads the
    // reply as a whole only when they were asked for.
    XkbDeviceInfoPtr keyboard =
        XkbGetDeviceInfo(display, XkbXI_IndicatorsMask, XkbUseCoreKbd, XkbDfltXIClass, XkbDfltXIId);
    std::array<Atom, IndicatorNames.size()> names = atoms.Resolve();
    if (keyboard == nullptr) {
        return;
    }
    if (keyboard->num_leds > 0 && keyboard->leds != nullptr) {
        const XkbDeviceLedInfoRec& leds = keyboard->leds[0];
        unsigned* masks[] = {&m_capsMask, &m_numMask, &m_scrollMask};
        for (int index = 0; index < XkbNumIndicators; ++index) {
            unsigned bit = 1u << index;
            if ((leds.names_present & bit) == 0) {
                continue;
            }
            for (size_t name = 0; name < names.size(); ++name) {
                if (names[name] != 0 && leds.names[index] == names[name] && *masks[name] == 0) {
                    *masks[name] = bit;
                }
            }
        }
        m_indicators = leds.state;
    }
    XkbFreeDeviceInfo(keyboard, XkbXI_AllDeviceFeaturesMask, True);
}

void LockKeys::ReadLockedModifiers(Display* display) {
    // A keymap without those indicators: the locks are the locked modifiers (Caps Lock is the Lock
    // modifier, Num Lock the one its key is bound to).
    m_numModifier = XkbKeysymToModifiers(display, XK_Num_Lock);
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask, XkbModifierLockMask);
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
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
