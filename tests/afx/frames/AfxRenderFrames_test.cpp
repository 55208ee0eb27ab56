// The frame run of any program on the framework: a small program whose main window presents its own
// frames (each pixel the program's time when it was drawn) shows when the frames are taken, at what
// size, and what the run says when a program presents nothing or cannot start.
#include "afx/frames/AfxRenderFrames.h"

#include "afx/CFrameWnd.h"
#include "afx/CWinApp.h"
#include "afx/frames/PngFile.h"
#include "win32/surface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace felvaro::test {
namespace {

// What the test program does at each paint and whether a timer repaints it.
struct ProgramBehaviour {
    bool presents = true;
    UINT repaintIntervalMs = 0; // 0: no timer
    bool startFails = false;
};
ProgramBehaviour s_behaviour;

// A frame whose every paint presents a frame of its client size, each pixel the tick count.
class CPresentingFrame : public CFrameWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            PAINTSTRUCT paint{};
            ::BeginPaint(m_hWnd, &paint);
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            std::vector<DWORD> pixels(static_cast<size_t>(client.right) * client.bottom,
                                      ::GetTickCount() & 0xFFFFFF);
            if (s_behaviour.presents && !pixels.empty()) {
                ::PresentToWindow(m_hWnd, pixels.data(), client.right, client.bottom,
                                  static_cast<UINT>(client.right) * sizeof(DWORD));
            }
            ::EndPaint(m_hWnd, &paint);
            return 0;
        }
        if (message == WM_TIMER) {
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

class CPresentingApp : public CWinApp {
public:
    CPresentingApp() : CWinApp("Presenting") {}
    BOOL InitInstance() override {
        if (s_behaviour.startFails) {
            return FALSE;
        }
        auto* pFrame = new CPresentingFrame;
        if (!pFrame->Create(nullptr, "Presenting")) {
            return FALSE;
        }
        m_pMainWnd = pFrame;
        if (s_behaviour.repaintIntervalMs != 0) {
            ::SetTimer(pFrame->m_hWnd, 1, s_behaviour.repaintIntervalMs, nullptr);
        }
        pFrame->ShowWindow(SW_SHOW);
        pFrame->UpdateWindow();
        return TRUE;
    }
};

class AfxRenderFramesTest : public ::testing::Test {
protected:
    AfxRenderFramesTest() : m_folder(::testing::TempDir() + "felvaro-run-" + std::to_string(getpid())) {
        std::filesystem::remove_all(m_folder);
        s_behaviour = {};
    }
    ~AfxRenderFramesTest() override { std::filesystem::remove_all(m_folder); }

    int Render(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "presenting");
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        EXPECT_TRUE(AfxWantsFrames(static_cast<int>(argv.size()) - 1, argv.data()));
        CPresentingApp app;
        testing::internal::CaptureStderr();
        int status = AfxRenderFrames(static_cast<int>(argv.size()) - 1, argv.data());
        m_errors = testing::internal::GetCapturedStderr();
        return status;
    }

    // The tick count each frame was drawn at, and its size, read back from the files.
    struct Written {
        UINT widthPx, heightPx;
        DWORD tick;
        bool operator==(const Written&) const = default;
    };
    std::vector<Written> WrittenFrames() const {
        std::vector<Written> written;
        for (int index = 1; std::filesystem::exists(FramePath(index)); ++index) {
            PngPicture picture;
            std::string error;
            EXPECT_TRUE(ReadPngFile(FramePath(index), &picture, &error)) << error;
            written.push_back({picture.widthPx, picture.heightPx, picture.pixels.front()});
        }
        return written;
    }
    std::string FramePath(int index) const {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", index);
        return m_folder + name;
    }

    std::string m_folder;
    std::string m_errors;
};

// A program that repaints on a timer gives a frame a tick; one that repaints only when asked gives one
// each time the run asks, after a second of its time without a frame.
TEST_F(AfxRenderFramesTest, FramesAreTakenAtTheProgramsPaceAtTheSizeAsked) {
    struct PaceCase {
        const char* name;
        UINT repaintIntervalMs;
        std::vector<DWORD> ticks;
    };
    const PaceCase cases[] = {
        {"timer of 40 ms", 40, {0, 40, 80}},
        {"no timer", 0, {0, 1000, 2000}},
    };
    for (const PaceCase& pace : cases) {
        SCOPED_TRACE(pace.name);
        s_behaviour.repaintIntervalMs = pace.repaintIntervalMs;
        ASSERT_EQ(Render({"--render-frames=3", "--frame-size=12x9", "--output=" + m_folder}), 0) << m_errors;
        EXPECT_EQ(m_errors, "");
        std::vector<Written> expected;
        for (DWORD tick : pace.ticks) {
            expected.push_back({12, 9, tick});
        }
        EXPECT_EQ(WrittenFrames(), expected);
        std::filesystem::remove_all(m_folder);
    }
}

// A program that presents nothing or cannot start, and a command line it cannot carry out, each say so in
// one line; --help answers as in a window.
TEST_F(AfxRenderFramesTest, ProgramThatPresentsNothingOrCannotStartSaysSo) {
    s_behaviour.presents = false;
    EXPECT_EQ(Render({"--render-frames=2", "--output=" + m_folder}), 1);
    EXPECT_EQ(m_errors, "presenting: the view presented no frame\n");
    EXPECT_TRUE(WrittenFrames().empty());

    s_behaviour = {.startFails = true};
    EXPECT_EQ(Render({"--render-frames=2", "--output=" + m_folder}), 1);
    EXPECT_EQ(m_errors, "presenting: the program could not start, so no frame was drawn\n");

    s_behaviour = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(Render({"--render-frames=2", "--output=" + m_folder, "--help"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Usage: presenting [OPTION]... [FILE]\n", 0), 0u);
    EXPECT_TRUE(WrittenFrames().empty()) << "--help answers, and draws nothing";

    EXPECT_EQ(Render({"--render-frames=2", "--frame-size=2x", "--output=" + m_folder}), 2);
    EXPECT_EQ(m_errors,
              "presenting: --frame-size=2x: the size must be WIDTHxHEIGHT, each from 1 to 8192 pixels\n");
}

} // namespace
} // namespace felvaro::test
