#include "GuiFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

// X11 last: its macros must not reach the headers above.
#include <X11/Xlib.h>

namespace felvaro::test {

namespace {

bool s_displayAvailable = false;

constexpr int LongestWaitSliceMs = 50;

} // namespace

void GuiFixture::SetDisplayAvailable(bool available) {
    s_displayAvailable = available;
}

void GuiFixture::SetUp() {
    if (!s_displayAvailable) {
        GTEST_SKIP() << "no X display: run the GUI tests through ctest, which starts Xvfb";
    }
    std::string pattern = ::testing::TempDir() + "felvaro-gui-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    m_settingsFolder = buffer.data();
    setenv("XDG_CONFIG_HOME", m_settingsFolder.c_str(), 1);
    m_host = std::make_unique<QtWindowHost>();
    SetWindowSystemHost(m_host.get());
    // The pointer is the display's, left wherever the last test put it: away from where windows open,
    // so that nothing starts out hovered.
    MoveMouseTo(QPoint(0, 0));
}

void GuiFixture::TearDown() {
    if (m_host == nullptr) {
        return;
    }
    SetWindowSystemHost(nullptr);
    m_host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    std::error_code ignored;
    std::filesystem::remove_all(m_settingsFolder, ignored);
}

void GuiFixture::PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            m_quitReceived = true;
            break;
        }
        m_loopMessages.push_back(msg);
        if (!m_filter || !m_filter(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (m_idle) {
        m_idle();
    }
}

bool GuiFixture::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        PumpMessages();
        if (condition()) {
            return true;
        }
        qint64 remaining = timeoutMs - clock.elapsed();
        if (remaining <= 0) {
            return false;
        }
        DWORD wait = std::min<DWORD>({static_cast<DWORD>(remaining), static_cast<DWORD>(LongestWaitSliceMs),
                                      HostMillisecondsToNextTimer()});
        m_host->WaitForEvents(wait);
    }
}

bool GuiFixture::LoopSaw(UINT message, WPARAM wParam) const {
    return std::any_of(m_loopMessages.begin(), m_loopMessages.end(),
                       [&](const MSG& msg) { return msg.message == message && msg.wParam == wParam; });
}

bool GuiFixture::WaitForWidgets(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        LongestWaitSliceMs);
    }
    return true;
}

void GuiFixture::SendCloseRequest(QWidget* window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window->winId());
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

void GuiFixture::RunFor(int milliseconds) {
    WaitUntil([] { return false; }, milliseconds);
}

void GuiFixture::Xdo(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(xdotool.waitForFinished(10000)) << "xdotool " << arguments.join(' ').toStdString();
    ASSERT_EQ(xdotool.exitCode(), 0) << "xdotool " << arguments.join(' ').toStdString() << ": "
                                     << xdotool.readAllStandardError().toStdString();
}

void GuiFixture::PressKeys(const QString& keys) {
    Xdo({QStringLiteral("key"), keys});
}

void GuiFixture::MoveMouseTo(QPoint global) {
    Xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

void GuiFixture::ClickAt(QPoint global) {
    MoveMouseTo(global);
    RunFor(30); // the pointer is seen over the target before the press
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
}

void GuiFixture::ClickFromScript(QPoint global) {
    Xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    WaitForWidgets([] { return false; }, 30); // the pointer is seen over the target before the press
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
}

void GuiFixture::Drag(QPoint from, QPoint to, int steps) {
    MoveMouseTo(from);
    RunFor(30);
    Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
    RunFor(30);
    for (int step = 1; step <= steps; ++step) {
        QPoint at = from + (to - from) * step / steps;
        MoveMouseTo(at);
        RunFor(30);
    }
    Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    RunFor(30);
}

void GuiFixture::Activate(QWidget* window) {
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(WaitUntil([window] { return window->isActiveWindow(); })) << "the window never became active";
}

QPoint GuiFixture::CenterOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

QPoint GuiFixture::CenterOf(const QWidget* widget, const QRect& localRect) {
    return widget->mapToGlobal(localRect.center());
}

} // namespace felvaro::test
