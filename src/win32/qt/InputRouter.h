// Keyboard and mouse between Qt and the window system: key presses in the program's windows become the
// window system's key events (its message loop translates accelerators, so nothing here registers a Qt
// shortcut), and input to a disabled top-level window (the owner of a modal dialog) is swallowed.
#pragma once

#include "win32/windef.h"

#include <QObject>

#include <array>

class QKeyEvent;
class QWidget;
class QWindow;
class QtWindowHost;
class HostedWindow;

class InputRouter : public QObject {
public:
    explicit InputRouter(QtWindowHost& host);
    ~InputRouter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HostedWindow* HostedTopLevel(QWidget* topLevel) const;
    HostedWindow* WindowOfQWindow(const QWindow* window) const;
    bool IsBlocked(const HostedWindow* window) const;
    void ForwardKey(const QKeyEvent& event, bool down);
    void Report(UINT virtualKey, bool down);
    void SyncModifiers(Qt::KeyboardModifiers modifiers, UINT exceptKey);
    void ReleaseAll();

    QtWindowHost& m_host;
    std::array<bool, 256> m_reportedDown{};
};
