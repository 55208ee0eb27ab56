// GUI tests in-process: the window system on the Qt host, on the virtual display the test run started.
// A test drives real windows as a person would: keys and the pointer through xdotool (the X server's
// own input), and waits for what a person would see, always with a bound.
//
//   class MenuTest : public felvaro::test::GuiFixture {};
//   TEST_F(MenuTest, ...) {
//       ...create windows...
//       PressKeys("ctrl+k");
//       ASSERT_TRUE(WaitUntil([&] { return commands == 1; }));
//   }
#pragma once

#include "win32/qt/QtWindowHost.h"
#include "win32/windows.h"

#include <QPoint>
#include <QRect>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace felvaro::test {

// What the screen shows at a point of the widget (0xRRGGBB): the X server's root window, so the picture
// a person sees, native child windows included.
unsigned OnScreen(const QWidget* widget, QPoint local);

class GuiFixture : public ::testing::Test {
public:
    // Generous: CI runs these beside other tests on few cores. Waits end as soon as their condition holds.
    static constexpr int DefaultTimeoutMs = 10000;

    // Set by the test program's main: FALSE when no display could be opened (the tests then skip).
    static void SetDisplayAvailable(bool available);

protected:
    void SetUp() override;
    void TearDown() override;

    QtWindowHost& Host() const { return *m_host; }
    const std::string& SettingsFolder() const { return m_settingsFolder; }

    // The application's message loop, run by the test: messages (through the filter first, as
    // PreTranslateMessage takes accelerators), the idle step, then Qt's events, until the condition
    // holds. FALSE when it still does not after timeoutMs.
    bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = DefaultTimeoutMs);
    // Runs the loop for that long: an interval in which something must not happen (a timer killed).
    void RunFor(int milliseconds);
    // Returns once the program has handled all input given so far (a Shift press given after it has
    // arrived) and the loop has run the messages it caused: for checks that input did nothing (more).
    void SettleInput();
    // The same while a modal loop of the window system runs a test script.
    static void SettleInputFromScript();
    void SetMessageFilter(std::function<BOOL(MSG*)> filter) { m_filter = std::move(filter); }
    void SetIdle(std::function<void()> idle) { m_idle = std::move(idle); }
    bool QuitReceived() const { return m_quitReceived; }
    // The messages the loop took from the queue since the test began (posted ones: keys, commands
    // from menus; sent ones do not pass through a queue).
    bool LoopSaw(UINT message, WPARAM wParam) const;
    // Qt's events only, no window-system messages: for a test script that runs while a modal loop of
    // the window system has the messages.
    static bool WaitForWidgets(const std::function<bool()>& condition, int timeoutMs = DefaultTimeoutMs);

    // Input through the X server, as a person gives it.
    static void Xdo(const QStringList& arguments);
    void PressKeys(const QString& keys);
    void MoveMouseTo(QPoint global);
    void ClickAt(QPoint global);
    // A click while a modal loop of the window system runs a test script: the X server gets the click,
    // the loop sees it once the script returns.
    static void ClickFromScript(QPoint global);
    // Presses at from, moves in steps (letting the program follow each), releases at to.
    void Drag(QPoint from, QPoint to, int steps = 12);
    // Brings the window to the front with the keyboard focus.
    void Activate(QWidget* window);
    // What the desktop sends when the close box of a window is clicked (WM_DELETE_WINDOW).
    static void SendCloseRequest(QWidget* window);
    // The X window that has the keyboard focus now, as the X server says (no round trip through Qt).
    static unsigned long KeyboardFocusWindow();
    // The ways a person ends a dialog box.
    enum class DialogEnding { OkButton, Enter, Escape, CloseBox };
    // Ends the dialog box that is up that way, from a script inside its modal loop: a click on its push
    // button "OK" (a failure when it has none), Enter, Escape, or the close box.
    static void EndDialog(QWidget* dialog, DialogEnding way);

    static QPoint CenterOf(const QWidget* widget);
    static QPoint CenterOf(const QWidget* widget, const QRect& localRect);

private:
    void PumpMessages();
    // Waits (in the test's loop or in Qt's alone) until Qt has seen the pointer at that point, so that
    // what follows is handled with the pointer over its target.
    static void WaitForPointerAt(QPoint global,
                                 const std::function<bool(const std::function<bool()>&)>& wait);

    std::unique_ptr<QtWindowHost> m_host;
    std::string m_settingsFolder;
    std::function<BOOL(MSG*)> m_filter;
    std::function<void()> m_idle;
    bool m_quitReceived = false;
    std::vector<MSG> m_loopMessages;
};

} // namespace felvaro::test
