#include "win32/qt/QtHost.h"

#include "win32/qt/QtWindowHost.h"

#include <QApplication>

#include <cstdlib>
#include <string>

// X11 last: its macros must not reach the headers above.
#include <X11/Xlib.h>

namespace {

struct ApplicationHolder {
    std::unique_ptr<QApplication> application;
};

// A host that started Qt itself: the application object goes after the host's windows.
class ApplicationQtHost : private ApplicationHolder, public QtWindowHost {
public:
    explicit ApplicationQtHost(std::unique_ptr<QApplication> application)
        : ApplicationHolder{std::move(application)} {}
};

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Qt ends the process when it cannot reach the display; find that out first and say why.
bool CanOpenDisplay(std::string* error) {
    std::string platform = Environment("QT_QPA_PLATFORM");
    bool x11 = platform.rfind("xcb", 0) == 0 || (platform.empty() && Environment("WAYLAND_DISPLAY").empty());
    if (!platform.empty() && !x11) {
        return true; // offscreen, wayland, vnc...: Qt's own business
    }
    std::string display = Environment("DISPLAY");
    if (display.empty() && (x11 || Environment("WAYLAND_DISPLAY").empty())) {
        *error = "no display: DISPLAY is not set";
        return false;
    }
    if (!x11) {
        return true;
    }
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr) {
        *error = "cannot open display '" + display + "'";
        return false;
    }
    XCloseDisplay(connection);
    return true;
}

} // namespace

std::unique_ptr<Host> CreateQtHost(int& argc, char** argv, std::string* error) {
    std::string reason;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        return std::make_unique<QtWindowHost>();
    }
    if (QCoreApplication::instance() != nullptr) {
        reason = "the process runs a Qt application object without widgets";
    } else if (CanOpenDisplay(&reason)) {
        return std::make_unique<ApplicationQtHost>(std::make_unique<QApplication>(argc, argv));
    }
    if (error != nullptr) {
        *error = reason;
    }
    return nullptr;
}
