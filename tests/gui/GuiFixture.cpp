/*
 * Sets up a fresh window host and settings folder for each test, feeds it real X input and runs
 * its message loop until a condition holds. Input goes out through xdotool or Xlib and comes back
 * as Qt events, which an application-wide observer counts; the helpers compare those counts to
 * know that input has arrived. Test bodies wait with WaitUntil, which pumps window-system
 * messages, while scripts inside a modal loop wait with WaitForWidgets, which leaves those
 * messages to that loop.
 */
#include "GuiFixture.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace felvaro::test {

namespace {

// Stays false until SetDisplayAvailable is called, so without that call the tests skip.
bool s_displayAvailable = false;

// The longest pause between two looks at a condition, so that one which comes true without an
// event is still noticed soon.
constexpr int LongestWaitSliceMs = 50;

// What input Qt has delivered to the program's windows, so that tests wait for their input to arrive
// rather than for a while.
class InputObserver : public QObject {
public:
    using QObject::QObject;

    // Empty until the first mouse event, and an empty value compares unequal to every point.
    std::optional<QPoint> pointer; // where Qt last saw the pointer
    // The counters only grow. A helper notes one before it gives input and waits for a larger
    // value, so earlier input does not count as its own.
    int presses = 0;
    int releases = 0;
    int shiftReleases = 0;

protected:
    // Returns false on every path, so watching never keeps an event from its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWindowType()) {
            return false; // each event once: on its window, not again on the widget
        }
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
            releases += event->type() == QEvent::MouseButtonRelease ? 1 : 0;
            break;
        case QEvent::KeyRelease:
            shiftReleases += static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift ? 1 : 0;
            break;
        default:
            break;
        }
        return false;
    }
};

// Installed with the first test and kept for the program's QApplication, which owns it.
InputObserver& Observed() {
    static InputObserver* s_observer = [] {
        auto* observer = new InputObserver(qApp);
        qApp->installEventFilter(observer);
        return observer;
    }();
    return *s_observer;
}

} // namespace

void GuiFixture::SetDisplayAvailable(bool available) {
    s_displayAvailable = available;
}

void GuiFixture::SetUp() {
    if (!s_displayAvailable) {
        GTEST_SKIP() << "no X display: run the GUI tests through ctest, which starts Xvfb";
    }
    std::string pattern = ::testing::TempDir() + "felvaro-gui-XXXXXX";
    // mkdtemp writes the folder's name over the X characters, so it needs a writable buffer that
    // ends in a zero byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    m_settingsFolder = buffer.data();
    // Settings written by a test land in its own folder, not in the user's.
    setenv("XDG_CONFIG_HOME", m_settingsFolder.c_str(), 1);
    m_host = std::make_unique<QtWindowHost>();
    SetWindowSystemHost(m_host.get());
    Observed(); // after the host's input router: it sees input first, also input the router swallows
    // The pointer is the display's, left wherever the last test put it: away from where windows open,
    // so that nothing starts out hovered.
    MoveMouseTo(QPoint(0, 0));
}

void GuiFixture::TearDown() {
    // TearDown also runs after a skipped SetUp, when no host was made and there is nothing to
    // undo.
    if (m_host == nullptr) {
        return;
    }
    // The host is unregistered before it is destroyed, so the window system does not keep a
    // pointer to a dead object.
    SetWindowSystemHost(nullptr);
    m_host.reset();
    // Deletions asked for with deleteLater are carried out here by name, since processEvents may
    // leave them pending outside a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    std::error_code ignored;
    std::filesystem::remove_all(m_settingsFolder, ignored);
}

void GuiFixture::PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message is noted but neither recorded nor dispatched, and messages behind it
        // stay queued for the next pump.
        if (msg.message == WM_QUIT) {
            m_quitReceived = true;
            break;
        }
        // Recorded before the filter runs, so LoopSaw also finds keys that the filter takes as
        // accelerators.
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

// The queue is pumped before the condition is tested, so even a timeout of 0 gives one full round.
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
        // The shortest of three limits: with 200 ms left and a timer due in 20 ms the wait is 20
        // ms; with 10000 ms left and no timer near it is 50 ms.
        DWORD wait = std::min<DWORD>({static_cast<DWORD>(remaining), static_cast<DWORD>(LongestWaitSliceMs),
                                      HostMillisecondsToNextTimer()});
        m_host->WaitForEvents(wait);
    }
}

bool GuiFixture::LoopSaw(UINT message, WPARAM wParam) const {
    return std::any_of(m_loopMessages.begin(), m_loopMessages.end(),
                       [&](const MSG& msg) { return msg.message == message && msg.wParam == wParam; });
}

// The condition is tested before any event is processed, so one that already holds succeeds even
// with no time left.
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

void GuiFixture::RunFor(int milliseconds) {
    WaitUntil([] { return false; }, milliseconds);
}

// Blocks until xdotool has ended, without running the event loop: on return the X server has the
// input, but the program has yet to handle it. A failed assertion leaves this function only, and
// the caller goes on.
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

// The caller passes the wait that suits its loop. If the pointer already rests at (200, 100) but
// Qt last saw it elsewhere, it goes to (201, 100) and back, so that a move event is produced.
void GuiFixture::WaitForPointerAt(QPoint global,
                                  const std::function<bool(const std::function<bool()>&)>& wait) {
    if (QCursor::pos() == global && Observed().pointer != global) {
        // Moving to where the pointer is already moves nothing: come from one pixel aside.
        Xdo({QStringLiteral("mousemove"), QString::number(global.x() + 1), QString::number(global.y())});
    }
    Xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    // Qt hands no pointer events to a window that a modal window blocks: there is nothing to wait for.
    QWidget* under = QApplication::widgetAt(global);
    QWidget* modal = QApplication::activeModalWidget();
    if (under != nullptr && modal != nullptr && under->window() != modal) {
        return;
    }
    EXPECT_TRUE(wait([global] { return Observed().pointer == global; }))
        << "the program never saw the pointer at " << global.x() << "," << global.y();
}

// Returns once the click is given, not once it is handled, so the caller waits for its effect.
void GuiFixture::ClickAt(QPoint global) {
    WaitForPointerAt(global, [this](const std::function<bool()>& condition) { return WaitUntil(condition); });
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
}

void GuiFixture::ClickFromScript(QPoint global) {
    WaitForPointerAt(global,
                     [](const std::function<bool()>& condition) { return WaitForWidgets(condition); });
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
}

// Gives the input and returns. The dialog ends later, when the script has returned and the modal
// loop handles what was given.
void GuiFixture::EndDialog(QWidget* dialog, DialogEnding way) {
    switch (way) {
    case DialogEnding::OkButton: {
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        // The whole text must match, so a label with a mnemonic, such as &OK, is not found.
        auto ok = std::find_if(buttons.begin(), buttons.end(), [](const QPushButton* button) {
            return button->text() == QStringLiteral("OK");
        });
        if (ok == buttons.end()) {
            ADD_FAILURE() << "the dialog has no OK button";
            return;
        }
        ClickFromScript(CenterOf(*ok));
        break;
    }
    case DialogEnding::Enter:
        Xdo({QStringLiteral("key"), QStringLiteral("Return")});
        break;
    case DialogEnding::Escape:
        Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
        break;
    case DialogEnding::CloseBox:
        SendCloseRequest(dialog);
        break;
    }
}

void GuiFixture::Drag(QPoint from, QPoint to, int steps) {
    MoveMouseTo(from);
    RunFor(30);
    // Read before the button goes down, so the wait below cannot miss the press.
    int presses = Observed().presses;
    Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
    EXPECT_TRUE(WaitUntil([presses] { return Observed().presses > presses; })) << "the press never arrived";
    // A person's pace: the program follows each step (a bar undocks, floats, moves) before the next.
    RunFor(30);
    for (int step = 1; step <= steps; ++step) {
        // Multiplying before dividing makes the last step land exactly on the target. Over 100
        // pixels in 12 steps, dividing first would round each step to 8 and stop at 96.
        MoveMouseTo(from + (to - from) * step / steps);
        RunFor(30);
    }
    int releases = Observed().releases;
    Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(WaitUntil([releases] { return Observed().releases > releases; }))
        << "the release never arrived";
    RunFor(30);
}

// The server delivers input in order, so once the release of this Shift key is seen, the input
// given before it has arrived too.
void GuiFixture::SettleInput() {
    int shiftReleases = Observed().shiftReleases;
    PressKeys(QStringLiteral("shift"));
    EXPECT_TRUE(WaitUntil([shiftReleases] { return Observed().shiftReleases > shiftReleases; }))
        << "the program never saw the Shift key given after the input";
}

void GuiFixture::SettleInputFromScript() {
    int shiftReleases = Observed().shiftReleases;
    // Goes to Xdo directly, as PressKeys needs a fixture object and this function is static.
    Xdo({QStringLiteral("key"), QStringLiteral("shift")});
    EXPECT_TRUE(WaitForWidgets([shiftReleases] { return Observed().shiftReleases > shiftReleases; }))
        << "the program never saw the Shift key given after the input";
}

void GuiFixture::Activate(QWidget* window) {
    window->raise();
    window->activateWindow();
    // Activation is a request that the X side answers later, so the loop runs until Qt reports it.
    ASSERT_TRUE(WaitUntil([window] { return window->isActiveWindow(); })) << "the window never became active";
}

unsigned OnScreen(const QWidget* widget, QPoint local) {
    QPoint global = widget->mapToGlobal(local);
    // Window 0 stands for the whole screen, of which a single pixel is taken. The mask drops the
    // alpha byte: 0xFF336699 becomes 0x336699.
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
    return shot.pixel(0, 0) & 0xFFFFFFu;
}

QPoint GuiFixture::CenterOf(const QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

QPoint GuiFixture::CenterOf(const QWidget* widget, const QRect& localRect) {
    return widget->mapToGlobal(localRect.center());
}

} // namespace felvaro::test

// X11 last: its macros (KeyRelease, None, ...) must not reach the code above.
#include <X11/Xlib.h>

namespace felvaro::test {

void GuiFixture::SendCloseRequest(QWidget* window) {
    // A connection of its own, opened and closed within the call, so Qt's connection is not
    // touched.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window->winId());
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs: the first names the protocol, the second is the
    // time.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Sent straight to the window with an empty mask, which delivers it to the client that created
    // the window.
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

unsigned long GuiFixture::KeyboardFocusWindow() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        ADD_FAILURE() << "no display";
        // Callers see 0 as no window, and the recorded failure tells it from a real answer.
        return 0;
    }
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    XCloseDisplay(display);
    return focus;
}

} // namespace felvaro::test
