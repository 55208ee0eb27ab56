// felvaro's first frames as --render-frames= writes them, on each device, against golden frames checked
// in beside this file: a fault both devices share (in the scene, the lighting both compute, the frame
// run or the PNG files) changes the frames of both, which device agreement alone cannot see. Frames
// agree within the devices' agreement tolerance (FramesAgree: 2/255 a channel, and at most one covered
// pixel in 1000 differing in coverage, on the cube's edge).
//
// To make the golden frames again (after a change that is meant to change the picture), run
//   FELVARO_GOLDEN_REWRITE=1 build/test/tests/golden/felvaro_golden_tests --gtest_filter='*Golden*'
// which writes the software device's frames over tests/golden/felvaro-*.png; look at them before
// committing them.
#include "afx/frames/PngFile.h"
#include "app/FelvaroApp.h"
#include "app/ProgramStart.h"
#include "support/FrameAgreement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

constexpr DWORD Background = 0x545454; // the view's clear colour
constexpr int FrameCount = 3;
constexpr const char* FrameSize = "--frame-size=160x120";

// A fresh folder for one test's frames, removed afterwards.
class FramesFixture : public ::testing::Test {
protected:
    FramesFixture() {
        std::string pattern = ::testing::TempDir() + "felvaro-frames-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        EXPECT_NE(mkdtemp(buffer.data()), nullptr);
        m_folder = buffer.data();
    }
    ~FramesFixture() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // felvaro's start with these arguments after its name; its exit status. What it wrote on the
    // standard error is in m_errors.
    int RunFelvaro(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "felvaro");
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        CFelvaroApp app;
        testing::internal::CaptureStderr();
        // Frames need no host of real windows: the factory is never called.
        int status = RunFelvaroProgram(static_cast<int>(argv.size()) - 1, argv.data(), nullptr);
        m_errors = testing::internal::GetCapturedStderr();
        return status;
    }

    static HeadlessHost::Frame ReadFrame(const std::string& path) {
        PngPicture picture;
        std::string error;
        EXPECT_TRUE(ReadPngFile(path, &picture, &error)) << path << ": " << error;
        return {picture.widthPx, picture.heightPx, picture.pixels};
    }

    std::string Frame(const std::string& folder, int index) const {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", index);
        return m_folder + "/" + folder + name;
    }

    std::string m_folder;
    std::string m_errors;
};

using FelvaroFramesTest = FramesFixture;

// The first frames at 160 by 120 on each device, against the golden ones. The device that opened is
// checked in the trace, so that a device which could not be had is a skip, not a silent pass on the other.
TEST_F(FelvaroFramesTest, FirstFramesOnEachDeviceMatchTheGoldenFrames) {
    const bool rewrite = std::getenv("FELVARO_GOLDEN_REWRITE") != nullptr;
    for (const char* device : {"ref", "hal"}) {
        SCOPED_TRACE(device);
        setenv("FELVARO_TRACE", "1", 1);
        const int status = RunFelvaro({"--render-frames=3", FrameSize, "--output=" + m_folder + "/" + device,
                                       std::string("--device=") + device});
        unsetenv("FELVARO_TRACE");
        ASSERT_EQ(status, 0) << m_errors;
        const std::string opened =
            std::string("DeviceType = ") + (device == std::string("ref") ? "REF" : "HAL");
        if (m_errors.find(opened) == std::string::npos) {
            ADD_FAILURE() << "not drawn on " << device << " (no OpenGL here?):\n" << m_errors;
            continue;
        }
        for (int index = 1; index <= FrameCount; ++index) {
            SCOPED_TRACE(index);
            const std::string golden =
                std::string(FELVARO_GOLDEN_DIR) + "/felvaro-160x120-" + std::to_string(index) + ".png";
            if (rewrite && device == std::string("ref")) {
                std::filesystem::copy_file(Frame(device, index), golden,
                                           std::filesystem::copy_options::overwrite_existing);
            }
            EXPECT_TRUE(FramesAgree(ReadFrame(golden), ReadFrame(Frame(device, index)), Background));
        }
    }
}

// The light's colours come from the seed: the same seed gives the same frames, another seed other
// colours from the first tick on (the first frame is drawn before any tick, in the starting light).
TEST_F(FelvaroFramesTest, SeedGivesTheSameFramesAgainAndAnotherSeedOthers) {
    for (const char* run : {"a", "b", "c"}) {
        const char* seed = run == std::string("c") ? "--seed=8" : "--seed=7";
        ASSERT_EQ(RunFelvaro({"--render-frames=2", "--frame-size=32x24", "--device=ref", seed,
                              "--output=" + m_folder + "/" + run}),
                  0)
            << m_errors;
    }
    EXPECT_EQ(ReadFrame(Frame("a", 2)).pixels, ReadFrame(Frame("b", 2)).pixels);
    EXPECT_EQ(ReadFrame(Frame("a", 1)).pixels, ReadFrame(Frame("c", 1)).pixels);
    EXPECT_NE(ReadFrame(Frame("a", 2)).pixels, ReadFrame(Frame("c", 2)).pixels);
}

// A folder that cannot take the frames fails before the program starts, with one line and nothing
// written; a frame file already there is replaced whole, with no temporary file left beside it.
TEST_F(FelvaroFramesTest, FolderThatCannotTakeTheFramesFailsAndOldFramesAreReplacedWhole) {
    std::ofstream(m_folder + "/file") << "not a folder";
    struct FolderCase {
        const char* name;
        std::string folder;
        const char* reason;
    };
    const FolderCase cases[] = {
        {"a file", m_folder + "/file", "Not a directory"},
        {"no parent", m_folder + "/missing/frames", "No such file or directory"},
    };
    for (const FolderCase& folderCase : cases) {
        SCOPED_TRACE(folderCase.name);
        EXPECT_EQ(RunFelvaro({"--render-frames=1", "--output=" + folderCase.folder}), 1);
        EXPECT_EQ(m_errors, std::string("felvaro: cannot write frames into '") + folderCase.folder +
                                "': " + folderCase.reason + "\n");
    }

    std::filesystem::create_directories(m_folder + "/old");
    std::ofstream(Frame("old", 1)) << "an older, longer frame file that is not a picture at all";
    ASSERT_EQ(RunFelvaro({"--render-frames=1", "--frame-size=32x24", "--output=" + m_folder + "/old"}), 0)
        << m_errors;
    HeadlessHost::Frame frame = ReadFrame(Frame("old", 1));
    EXPECT_EQ(frame.widthPx, 32u);
    EXPECT_EQ(frame.heightPx, 24u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder + "/old")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"frame-0001.png"});
}

} // namespace
} // namespace felvaro::test
