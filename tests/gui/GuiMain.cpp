// The main of GUI test programs: the display the test run started (or $DISPLAY when run by hand), then
// Qt's application object for the whole program, then the tests. Listing the tests needs neither.
#include "GuiFixture.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <X11/Xlib.h>

namespace {

std::string DisplayOfTestRun() {
    std::ifstream file(FELVARO_XVFB_STATE_DIR "/display");
    std::string number;
    file >> number;
    return number.empty() ? std::string() : ":" + number;
}

bool DisplayAnswers() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (std::string display = DisplayOfTestRun(); !display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
    }
    // The lock indicators come from XKB: always the X11 platform, also on a Wayland desktop.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::unique_ptr<QApplication> application;
    if (DisplayAnswers()) {
        application = std::make_unique<QApplication>(argc, argv);
    }
    felvaro::test::GuiFixture::SetDisplayAvailable(application != nullptr);
    return RUN_ALL_TESTS();
}
