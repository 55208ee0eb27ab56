// What the Qt host reads from the desktop: screens and their modes, the settings folder, the wait
// cursor, and the close box ending the program.
#include "GuiTestApp.h"

#include "win32/qt/QtHost.h"

#include <QCursor>
#include <QGuiApplication>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>

namespace {

// Calls the program's window-system functions and compares their answers with the known test
// display, with Qt's process-wide state or with the bytes of a settings file on disk. The screen,
// name and settings tests use the plain fixture; the wait cursor and close box tests use the app
// fixture, since they work through AfxGetApp() and the frame window.
class DesktopTest : public felvaro::test::GuiFixture {};

TEST_F(DesktopTest, ScreenModeIsTheDisplays) {
    // The test run's display: one 1280 by 1024 screen, 24-bit colour in 32-bit pixels.
    ASSERT_EQ(GetScreenCount(), 1u);
    DISPLAYMODEINFO mode{};
    ASSERT_TRUE(GetScreenDisplayMode(0, &mode));
    EXPECT_EQ(mode.Width, 1280u);
    EXPECT_EQ(mode.Height, 1024u);
    EXPECT_EQ(mode.BitsPerPixel, 32u);
    // With one screen the valid indexes end at 0, so index 1 must be refused.
    EXPECT_FALSE(GetScreenDisplayMode(1, &mode));
    EXPECT_TRUE(IsDisplayAvailable());
}

// The names the desktop knows the program by (Qt's application name, the desktop file, which is also
// the Wayland app id) are the program's own; with none given, the process's.
TEST_F(DesktopTest, HostNamesTheApplicationAfterTheProgram) {
    // Both names are global to the process and creating a host changes them, so they are kept here
    // and put back at the end.
    const QString applicationName = QCoreApplication::applicationName();
    const QString desktopFileName = QGuiApplication::desktopFileName();
    struct NameCase {
        const char* name;
        const char* programName;
        QString expected;
    };
    const NameCase cases[] = {
        {"a program of its own", "torus-viewer", "torus-viewer"},
        {"none given", nullptr, QString::fromLocal8Bit(program_invocation_short_name)},
    };
    for (const NameCase& nameCase : cases) {
        SCOPED_TRACE(nameCase.name);
        // A wrong value first, so that the check below passes only if creating the host sets the
        // name.
        QGuiApplication::setDesktopFileName("unnamed");
        std::unique_ptr<::Host> host = CreateQtHost(nullptr, nameCase.programName);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(QCoreApplication::applicationName(), nameCase.expected);
        EXPECT_EQ(QGuiApplication::desktopFileName(), nameCase.expected);
    }
    QCoreApplication::setApplicationName(applicationName);
    QGuiApplication::setDesktopFileName(desktopFileName);
}

TEST_F(DesktopTest, CorruptSettingsFileIsReadAsEmptyAndRewrittenCleanly) {
    char path[512] = {};
    ASSERT_GT(GetSettingsPath("Felvaro Gui Tests", "Settings", path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), SettingsFolder() + "/Felvaro Gui Tests/Settings.ini")
        << "under $XDG_CONFIG_HOME";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The length is given because the text holds a zero byte: without it the string would end
    // after the 7 characters of "[Recent" instead of taking all 20 bytes.
    const std::string garbage("[Recent\0\xff\xfe= broken\n[", 20);
    std::ofstream(path, std::ios::binary) << garbage;

    char value[64] = {};
    GetSettingsString("Felvaro Gui Tests", "Settings", "Recent File List", "File1", "none", value,
                      sizeof value);
    EXPECT_STREQ(value, "none");
    ASSERT_TRUE(
        WriteSettingsString("Felvaro Gui Tests", "Settings", "Recent File List", "File1", "/tmp/a.felvar"));
    GetSettingsString("Felvaro Gui Tests", "Settings", "Recent File List", "File1", "none", value,
                      sizeof value);
    EXPECT_STREQ(value, "/tmp/a.felvar");
    std::ifstream rewritten(path, std::ios::binary);
    std::stringstream text;
    text << rewritten.rdbuf();
    // Neither the names nor the value written contain the byte 0xFF, so finding one would mean
    // garbage was carried over.
    EXPECT_EQ(text.str().find('\xff'), std::string::npos) << "nothing of the broken file is left in it";
}

class DesktopAppTest : public GuiAppFixture {};

TEST_F(DesktopAppTest, WaitCursorShowsWhileTheProgramIsBusy) {
    AfxGetApp()->BeginWaitCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    AfxGetApp()->EndWaitCursor();
    // Qt returns null only when no override cursor is left, so this also shows that begin and end
    // balance.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DesktopAppTest, CloseBoxEndsTheProgram) {
    // Taken before the close, because the handle is still needed to ask whether the window is
    // gone.
    HWND frame = FrameHandle();
    SendCloseRequest(FrameWidget());
    EXPECT_TRUE(WaitUntil([&] { return QuitReceived() && !IsWindow(frame); }));
}

} // namespace
