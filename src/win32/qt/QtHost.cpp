#include "win32/qt/QtHost.h"

#include "win32/qt/QtWindowHost.h"
#include "win32/qt/TerminationRequests.h"

#include <QApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ApplicationHolder {
    std::unique_ptr<QApplication> application;
};

// A request to end that came while the program showed no window (it was still starting, a start-up
// message box up): the program had nothing of its own to close, so once the host is gone the process
// ends by that signal, with the status its default action gives, as it would have ended at once
// without a handler.
struct EndingSignal {
    int number = 0;
    ~EndingSignal() {
        if (number == 0) {
            return;
        }
        std::fflush(nullptr);
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
};

// A host that started Qt itself: the application object goes after the host's windows.
// It is the process's host, so the desktop's requests to end the process close its windows.
class ApplicationQtHost : private EndingSignal, private ApplicationHolder, public QtWindowHost {
public:
    explicit ApplicationQtHost(std::unique_ptr<QApplication> application)
        : ApplicationHolder{std::move(application)}, m_termination([this](int signal) {
              if (!ShowsATopLevelWindow()) {
                  EndingSignal::number = signal;
              }
              RequestEnd();
          }) {}

private:
    TerminationRequests m_termination;
};

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Where the display cannot be reached for certain without asking it: nothing names one.
bool NamesADisplay(std::string* error) {
    std::string platform = Environment("QT_QPA_PLATFORM");
    bool x11 = platform.rfind("xcb", 0) == 0 || (platform.empty() && Environment("WAYLAND_DISPLAY").empty());
    if (!platform.empty() && !x11) {
        return true; // offscreen, wayland, vnc...: Qt's own business
    }
    if (Environment("DISPLAY").empty() && (x11 || Environment("WAYLAND_DISPLAY").empty())) {
        *error = "no display: DISPLAY is not set";
        return false;
    }
    return true;
}

// Qt ends the process itself when its platform cannot start (no X server answers at DISPLAY). While the
// application object is made, Qt's messages are held back: if Qt gives up, the caller says why in its own
// words (the reason is what Qt's platform said first); otherwise they are passed on as they came.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

NoWindowReport s_noWindow = nullptr;
std::vector<HeldMessage> s_heldMessages;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    s_heldMessages.push_back({type, context.category != nullptr ? context.category : "", message});
    if (type != QtFatalMsg) {
        return;
    }
    auto fromPlatform =
        std::find_if(s_heldMessages.begin(), s_heldMessages.end(),
                     [](const HeldMessage& held) { return held.category.rfind("qt.qpa", 0) == 0; });
    const HeldMessage& reason = fromPlatform != s_heldMessages.end() ? *fromPlatform : s_heldMessages.front();
    if (s_noWindow != nullptr) {
        s_noWindow(reason.text.toStdString());
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

std::string ProcessName() {
#ifdef __GLIBC__
    return program_invocation_short_name;
#else
    return "program";
#endif
}

// The names the desktop knows the program by. Qt's X11 platform takes the window class's instance part
// from argv[0] and its class part from the application name, so both are the program's name, as they
// would be for a Qt program of that name.
void NameTheApplication(const std::string& programName) {
    const QString name = QString::fromStdString(programName);
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(name); // also the app id on Wayland
}

std::unique_ptr<QApplication> StartQt(NoWindowReport noWindow, const std::string& programName) {
    // Qt takes none of the program's arguments: a file named like one of its switches ("-reverse") is
    // the program's. Its own options come from its environment variables. Qt keeps argv for as long as
    // the application object lives, so the name is kept here.
    static std::vector<char> s_programName;
    s_programName.assign(programName.begin(), programName.end());
    s_programName.push_back('\0');
    static char* qtArgv[] = {nullptr, nullptr};
    qtArgv[0] = s_programName.data();
    static int qtArgc = 1;
    s_noWindow = noWindow;
    s_heldMessages.clear();
    QtMessageHandler previous = qInstallMessageHandler(&HoldStartMessage);
    auto application = std::make_unique<QApplication>(qtArgc, qtArgv);
    qInstallMessageHandler(previous);
    NameTheApplication(programName);
    for (const HeldMessage& held : std::exchange(s_heldMessages, {})) {
        QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
        qt_message_output(held.type, context, held.text);
    }
    return application;
}

} // namespace

std::unique_ptr<Host> CreateQtHost(NoWindowReport noWindow) {
    return CreateQtHost(noWindow, nullptr);
}

std::unique_ptr<Host> CreateQtHost(NoWindowReport noWindow, const char* programName) {
    const std::string name = programName != nullptr && programName[0] != '\0' ? programName : ProcessName();
    std::string reason;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        NameTheApplication(name);
        return std::make_unique<QtWindowHost>();
    }
    if (QCoreApplication::instance() != nullptr) {
        reason = "the process runs a Qt application object without widgets";
    } else if (NamesADisplay(&reason)) {
        return std::make_unique<ApplicationQtHost>(StartQt(noWindow, name));
    }
    if (noWindow != nullptr) {
        noWindow(reason);
    }
    return nullptr;
}
