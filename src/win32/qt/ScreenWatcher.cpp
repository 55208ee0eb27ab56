/*
 * Reports screen changes to the window system and answers which screens exist and in what mode.
 * The constructor connects to the screens already present and to later arrivals; each signal ends
 * in Changed, which hands the notification to the host's CallWindowSystem so that it waits while
 * the window system is itself calling the host. Screens and ModeOf store nothing and ask Qt afresh
 * on each call.
 */
#include "win32/qt/ScreenWatcher.h"

#include "win32/qt/QtWindowHost.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

ScreenWatcher::ScreenWatcher(QtWindowHost& host) : m_host(host) {
    for (QScreen* screen : QGuiApplication::screens()) {
        Watch(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        Watch(screen);
        Changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen*) { Changed(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { Changed(); });
}

void ScreenWatcher::Watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { Changed(); });
    connect(screen, &QScreen::refreshRateChanged, this, [this](qreal) { Changed(); });
}

void ScreenWatcher::Changed() {
    m_host.CallWindowSystem([] { HostDisplayChanged(); });
}

std::vector<QScreen*> ScreenWatcher::Screens() const {
    std::vector<QScreen*> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    // Qt returns null here when it has no screen; the list is then empty.
    if (primary != nullptr) {
        screens.push_back(primary);
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            screens.push_back(screen);
        }
    }
    return screens;
}

DISPLAYMODEINFO ScreenWatcher::ModeOf(const QScreen& screen) {
    // Device pixels: what a full-screen back buffer would need.
    QSize size = screen.geometry().size() * screen.devicePixelRatio();
    DISPLAYMODEINFO mode{};
    // A geometry of 1920x1080 at a ratio of 1.5 gives 2880x1620.
    mode.Width = static_cast<DWORD>(size.width());
    mode.Height = static_cast<DWORD>(size.height());
    // Rounded, not cut off: 59.94 Hz becomes 60.
    mode.RefreshRate = static_cast<DWORD>(std::lround(screen.refreshRate()));
    // A 24-bit X visual keeps its pixels in 32 bits: the X8R8G8B8 desktop of the platform.
    mode.BitsPerPixel = screen.depth() >= 24 ? 32 : static_cast<DWORD>(screen.depth());
    return mode;
}
