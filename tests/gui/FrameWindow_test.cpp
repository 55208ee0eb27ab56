// A frame window on a desktop with a window manager (openbox, started by the fixture on the test display
// and ended after the test): where it opens.
#include "GuiFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <optional>

namespace {

// Maps a small window of a connection of the test's own and tells whether the window manager takes it
// into a frame while wait runs the condition; the window is gone again afterwards.
bool WindowManagerTakes(const std::function<bool(const std::function<bool()>&)>& wait);
// Where the X server has the window's top-left corner on the screen, once the window manager has put it
// in a frame of its own and shown it; nullopt until then.
std::optional<QPoint> ManagedWindowPosition(unsigned long window);

class FrameWindowTest : public felvaro::test::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_STRNE(FELVARO_OPENBOX, "") << "openbox is not installed (scripts/bootstrap installs it)";
        ASSERT_TRUE(m_configuration.isValid());
        // Nothing of the user's configuration: the window manager as it comes.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_configuration.path());
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.setStandardInputFile(QProcess::nullDevice());
        m_windowManager.setStandardOutputFile(m_configuration.filePath(QStringLiteral("openbox.log")));
        m_windowManager.setStandardErrorFile(m_configuration.filePath(QStringLiteral("openbox.log")));
        m_windowManager.start(QStringLiteral(FELVARO_OPENBOX), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(m_windowManager.waitForStarted()) << "openbox cannot be started";
        // It misses windows mapped while it starts: ready once it takes one.
        bool ready = false;
        for (int attempt = 0; attempt < 3 && !ready; ++attempt) {
            ready = WindowManagerTakes([this](const std::function<bool()>& taken) {
                return WaitUntil(taken, DefaultTimeoutMs / 3);
            });
        }
        ASSERT_TRUE(ready) << "openbox does not take windows: " << WindowManagerLog();
    }

    void TearDown() override {
        GuiFixture::TearDown(); // the windows go first, while it still manages them
        m_windowManager.terminate();
        if (!m_windowManager.waitForFinished()) {
            m_windowManager.kill();
            m_windowManager.waitForFinished();
        }
    }

    std::string WindowManagerLog() const {
        QFile log(m_configuration.filePath(QStringLiteral("openbox.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
    }

    static HWND CreateFrame(int x, int y) {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = &DefWindowProc;
        windowClass.lpszClassName = "FelvaroPlacedFrame";
        RegisterClass(&windowClass); // once for the program; later calls fail harmlessly
        return CreateWindowEx(0, "FelvaroPlacedFrame", "Placed", WS_OVERLAPPEDWINDOW, x, y, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    }

    QProcess m_windowManager;
    QTemporaryDir m_configuration;
};

// A position the program gives its window before showing it (one it stored and restores) is where the
// window opens: the window manager keeps it rather than placing the window itself.
TEST_F(FrameWindowTest, GivenPositionIsWhereTheWindowOpens) {
    HWND frame = CreateFrame(300, 200);
    ASSERT_NE(frame, nullptr);
    POINT asked{0, 0};
    ASSERT_TRUE(ClientToScreen(frame, &asked));
    ShowWindow(frame, SW_SHOW);
    QWidget* widget = Host().WidgetOf(frame);
    ASSERT_NE(widget, nullptr);
    std::optional<QPoint> shown;
    ASSERT_TRUE(WaitUntil([&] { return (shown = ManagedWindowPosition(widget->winId())).has_value(); }))
        << "the window manager never took the window: " << WindowManagerLog();
    EXPECT_EQ(*shown, QPoint(asked.x, asked.y));
    POINT known{0, 0};
    EXPECT_TRUE(WaitUntil([&] {
        known = POINT{0, 0};
        return ClientToScreen(frame, &known) && known.x == shown->x() && known.y == shown->y();
    })) << "the window system has it at "
        << known.x << "," << known.y;
    DestroyWindow(frame);
}

} // namespace

// X11 last: its macros (None, Bool, ...) must not reach the code above.
#include <X11/Xlib.h>

namespace {

Window ParentOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return parent;
}

bool WindowManagerTakes(const std::function<bool(const std::function<bool()>&)>& wait) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    Window root = DefaultRootWindow(display);
    Window probe = XCreateSimpleWindow(display, root, 0, 0, 16, 16, 0, 0, 0);
    XMapWindow(display, probe);
    XSync(display, False);
    bool taken = wait([&] {
        Window parent = ParentOf(display, probe);
        return parent != 0 && parent != root;
    });
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    return taken;
}

std::optional<QPoint> ManagedWindowPosition(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    std::optional<QPoint> position;
    Window root = DefaultRootWindow(display);
    Window parent = ParentOf(display, window);
    XWindowAttributes attributes{};
    if (parent != 0 && parent != root && XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.map_state == IsViewable) {
        int x = 0;
        int y = 0;
        Window child = 0;
        if (XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) {
            position = QPoint(x, y);
        }
    }
    XCloseDisplay(display);
    return position;
}

} // namespace
