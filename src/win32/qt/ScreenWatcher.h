// The screens and their display modes from QScreen, the primary screen first; a change of any of them
// (a screen added or removed, a new resolution, refresh rate or primary screen) is passed on to the
// window system, which tells its display-change listeners (the graphics layer loses its devices).
#pragma once

#include "win32/surface.h"

#include <QObject>

#include <vector>

class QScreen;
class QtWindowHost;

class ScreenWatcher : public QObject {
public:
    explicit ScreenWatcher(QtWindowHost& host);

    std::vector<QScreen*> Screens() const;
    static DISPLAYMODEINFO ModeOf(const QScreen& screen);

private:
    void Watch(QScreen* screen);
    void Changed();

    QtWindowHost& m_host;
};
