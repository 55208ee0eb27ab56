// What the Qt host reads from the desktop: screens and their modes, the settings folder, the wait
// cursor, and the close box ending the program.
#include "GuiTestApp.h"

#include <QCursor>
#include <QGuiApplication>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class DesktopTest : public felvaro::test::GuiFixture {};

TEST_F(DesktopTest, ScreenModeIsTheDisplays) {
    // The test run's display: one 1280 by 1024 screen, 24-bit colour in 32-bit pixels.
    ASSERT_EQ(GetScreenCount(), 1u);
    DISPLAYMODEINFO mode{};
    ASSERT_TRUE(GetScreenDisplayMode(0, &mode));
    EXPECT_EQ(mode.Width, 1280u);
    EXPECT_EQ(mode.Height, 1024u);
    EXPECT_EQ(mode.BitsPerPixel, 32u);
    // Indexes start at 0, so 1 lies past the single screen.
    EXPECT_FALSE(GetScreenDisplayMode(1, &mode));
    EXPECT_TRUE(IsDisplayAvailable());
}

TEST_F(DesktopTest, CorruptSettingsFileIsReadAsEmptyAndRewrittenCleanly) {
    char path[512] = {};
    ASSERT_GT(GetSettingsPath("Felvaro Gui Tests", "Settings", path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), SettingsFolder() + "/Felvaro Gui Tests/Settings.ini")
        << "under $XDG_CONFIG_HOME";
    // The stream below creates the file but not its folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The length is given because of the embedded zero byte: without it the string would end after
    // the seven characters of [Recent.
    const std::string garbage("[Recent\0\xff\xfe= broken\n[", 20);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the settings are read.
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
    // The raw bytes are searched for 0xff, which occurs in the garbage but in none of the strings
    // written.
    std::ifstream rewritten(path, std::ios::binary);
    std::stringstream text;
    text << rewritten.rdbuf();
    EXPECT_EQ(text.str().find('\xff'), std::string::npos) << "nothing of the broken file is left in it";
}

class DesktopAppTest : public GuiAppFixture {};

TEST_F(DesktopAppTest, WaitCursorShowsWhileTheProgramIsBusy) {
    AfxGetApp()->BeginWaitCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    AfxGetApp()->EndWaitCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DesktopAppTest, CloseBoxEndsTheProgram) {
    // The handle is taken while the frame still exists, to ask about it afterwards. The close
    // request travels through the X server, so the loop has to run until the quit message was
    // taken and the window is gone.
    HWND frame = FrameHandle();
    SendCloseRequest(FrameWidget());
    EXPECT_TRUE(WaitUntil([&] { return QuitReceived() && !IsWindow(frame); }));
}

} // namespace
