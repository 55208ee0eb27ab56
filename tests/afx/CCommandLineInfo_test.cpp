// The standard command line: no argument asks for a new document, a file name for that file; switches
// start with '-', and "--" ends them. The framework's own options, --device= and --help, are read for
// every program.
#include "AfxTestApp.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One command line and what parsing it must give. The last three members have defaults, so a row
// spells them out only when it expects a device, an error or help.
struct CommandLineCase {
    // Becomes the end of the test's name, so it must be unique in the list and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> arguments;
    int nShellCommand;
    const char* fileName;
    const char* device = "";
    const char* error = "";
    BOOL bShowHelp = FALSE;
};

class CCommandLineInfoTest : public ::testing::TestWithParam<CommandLineCase> {};

// Parses without starting the program: no InitInstance runs, so no window or document is involved
// and a refused option shows up only as text in m_strError.
TEST_P(CCommandLineInfoTest, ParsesTheArguments) {
    CTestApp app;
    felvaro::test::ProgramArguments arguments;
    // Puts the arguments in place before ParseCommandLine, which takes nothing but the info object
    // to fill.
    arguments.InitFramework("afxtest", GetParam().arguments);
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, GetParam().nShellCommand);
    EXPECT_EQ(info.m_strFileName, GetParam().fileName);
    EXPECT_EQ(info.m_strDevice, GetParam().device);
    // The device is kept in two places, in the parsed info and in the application. Both must
    // agree, and both stay empty when the name was refused.
    EXPECT_STREQ(app.GetDeviceOption(), GetParam().device);
    // An error does not change the rest of the result: "--device=gpu" still asks for a new
    // document and leaves the device empty.
    EXPECT_EQ(info.m_strError, GetParam().error);
    EXPECT_EQ(info.m_bShowHelp, GetParam().bShowHelp);
}

// The rows pin down where an argument stops being an option. "--device=ref" sets the device, but
// after "--" the same text is a file name, and with one dash it is a switch that is ignored. When
// an option is repeated the last one counts, so ref followed by hal gives hal. Help does not
// cancel a file name given before it.
INSTANTIATE_TEST_SUITE_P(
    Lines, CCommandLineInfoTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, CCommandLineInfo::FileNew, ""},
        CommandLineCase{"FileName", {"notes.tst"}, CCommandLineInfo::FileOpen, "notes.tst"},
        CommandLineCase{"AbsolutePath", {"/tmp/notes.tst"}, CCommandLineInfo::FileOpen, "/tmp/notes.tst"},
        CommandLineCase{"SwitchOnly", {"-Embedding"}, CCommandLineInfo::FileNew, ""},
        CommandLineCase{"SwitchThenFile", {"-x", "a.tst"}, CCommandLineInfo::FileOpen, "a.tst"},
        CommandLineCase{"DashFileAfterEnd", {"--", "-a.tst"}, CCommandLineInfo::FileOpen, "-a.tst"},
        CommandLineCase{"Device", {"--device=ref"}, CCommandLineInfo::FileNew, "", "ref"},
        CommandLineCase{
            "DeviceThenFile", {"--device=hal", "a.tst"}, CCommandLineInfo::FileOpen, "a.tst", "hal"},
        CommandLineCase{
            "LastDeviceCounts", {"--device=ref", "--device=hal"}, CCommandLineInfo::FileNew, "", "hal"},
        CommandLineCase{"UnknownDevice",
                        {"--device=gpu"},
                        CCommandLineInfo::FileNew,
                        "",
                        "",
                        "unknown device 'gpu' (hal or ref)"},
        CommandLineCase{"NoDeviceName",
                        {"--device="},
                        CCommandLineInfo::FileNew,
                        "",
                        "",
                        "unknown device '' (hal or ref)"},
        CommandLineCase{
            "DeviceAfterEndIsAFile", {"--", "--device=ref"}, CCommandLineInfo::FileOpen, "--device=ref"},
        CommandLineCase{"OneDashIsNoDevice", {"-device=ref"}, CCommandLineInfo::FileNew, ""},
        CommandLineCase{"Help", {"--help"}, CCommandLineInfo::FileNew, "", "", "", TRUE},
        CommandLineCase{"ShortHelp", {"a.tst", "-h"}, CCommandLineInfo::FileOpen, "a.tst", "", "", TRUE}),
    [](const auto& info) { return std::string(info.param.name); });

// The options of the frames drawn without a window, and the seed, with the reason for each value they
// refuse.
struct FrameOptionCase {
    // The seed members come last and have defaults, so rows about frames and sizes can stop at the
    // error text.
    const char* name;
    std::vector<std::string> arguments;
    UINT nFrames;
    SIZE size;
    const char* output;
    const char* error;
    // Copied into the application before parsing. With FALSE the same "--seed=7" is an error.
    BOOL bTakesSeed = TRUE;
    // Whether GetSeedOption reports a seed. This is TRUE even for the malformed "--seed=-1", which
    // then reads as 0.
    BOOL bSeedGiven = FALSE;
    UINT nSeed = 0;
};

// GoogleTest finds this function by the type's namespace and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const FrameOptionCase& option, std::ostream* out) {
    *out << option.name;
}

class FrameOptionTest : public ::testing::TestWithParam<FrameOptionCase> {};

TEST_P(FrameOptionTest, ReadsTheFrameOptions) {
    const FrameOptionCase& option = GetParam();
    CTestApp app;
    // Has to be set before ParseCommandLine, which decides there whether --seed= is accepted.
    app.m_bTakesSeed = option.bTakesSeed;
    felvaro::test::ProgramArguments arguments;
    arguments.InitFramework("afxtest", option.arguments);
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_strError, option.error);
    EXPECT_EQ(info.m_nRenderFrames, option.nFrames);
    EXPECT_EQ(info.m_sizeFrame.cx, option.size.cx);
    EXPECT_EQ(info.m_sizeFrame.cy, option.size.cy);
    EXPECT_EQ(info.m_strOutputFolder, option.output);
    // A marker value, different from the seeds in the list. If no seed was given, GetSeedOption
    // must return FALSE and leave the 12345 untouched.
    UINT nSeed = 12345;
    EXPECT_EQ(app.GetSeedOption(&nSeed), option.bSeedGiven);
    EXPECT_EQ(nSeed, option.bSeedGiven ? option.nSeed : 12345u);
    // Malformed values count as well: "--seed=-1" is still the framework's option, so a program
    // must not take it for one of its own.
    for (const std::string& argument : option.arguments) {
        EXPECT_TRUE(CCommandLineInfo::IsFrameworkOption(argument.c_str())) << argument;
    }
}

// The rows sit on both sides of the limits: 100000 frames pass and 100001 do not, a height of 8192
// passes and 8193 does not. A refused count reads back as 0 and a refused size as the default 640
// by 480, while the other options on the line are still read. Options that depend on each other
// are checked too: "--frame-size=64x48" alone keeps its size of 64 by 48 but reports that
// --render-frames= is needed. 4294967295 is the largest value of a 32-bit unsigned seed.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameOptionTest,
    ::testing::Values(
        FrameOptionCase{"Defaults", {"--render-frames=3", "--output=out"}, 3, {640, 480}, "out", ""},
        FrameOptionCase{"Sized",
                        {"--frame-size=160x120", "--render-frames=100000", "--output=/tmp/f"},
                        100000,
                        {160, 120},
                        "/tmp/f",
                        ""},
        FrameOptionCase{"LargestSize",
                        {"--render-frames=1", "--frame-size=8192x8192", "--output=o"},
                        1,
                        {8192, 8192},
                        "o",
                        ""},
        FrameOptionCase{"ZeroFrames",
                        {"--render-frames=0", "--output=o"},
                        0,
                        {640, 480},
                        "o",
                        "--render-frames=0: the number of frames must be a whole number from 1 to 100000"},
        FrameOptionCase{
            "TooManyFrames",
            {"--render-frames=100001", "--output=o"},
            0,
            {640, 480},
            "o",
            "--render-frames=100001: the number of frames must be a whole number from 1 to 100000"},
        FrameOptionCase{"SignedFrames",
                        {"--render-frames=+3", "--output=o"},
                        0,
                        {640, 480},
                        "o",
                        "--render-frames=+3: the number of frames must be a whole number from 1 to 100000"},
        FrameOptionCase{"ZeroWidth",
                        {"--render-frames=1", "--frame-size=0x5", "--output=o"},
                        1,
                        {640, 480},
                        "o",
                        "--frame-size=0x5: the size must be WIDTHxHEIGHT, each from 1 to 8192 pixels"},
        FrameOptionCase{"TooTall",
                        {"--render-frames=1", "--frame-size=64x8193", "--output=o"},
                        1,
                        {640, 480},
                        "o",
                        "--frame-size=64x8193: the size must be WIDTHxHEIGHT, each from 1 to 8192 pixels"},
        FrameOptionCase{"NoHeight",
                        {"--render-frames=1", "--frame-size=64x", "--output=o"},
                        1,
                        {640, 480},
                        "o",
                        "--frame-size=64x: the size must be WIDTHxHEIGHT, each from 1 to 8192 pixels"},
        FrameOptionCase{"EmptyOutput",
                        {"--render-frames=1", "--output="},
                        1,
                        {640, 480},
                        "",
                        "--output=: no folder given"},
        FrameOptionCase{"NoOutput",
                        {"--render-frames=2"},
                        2,
                        {640, 480},
                        "",
                        "--render-frames= needs --output=DIR, the folder for the frames"},
        FrameOptionCase{"SizeWithoutFrames",
                        {"--frame-size=64x48"},
                        0,
                        {64, 48},
                        "",
                        "--frame-size= and --output= go with --render-frames=N"},
        FrameOptionCase{"Seed", {"--seed=4294967295"}, 0, {640, 480}, "", "", TRUE, TRUE, 4294967295u},
        FrameOptionCase{"BadSeed",
                        {"--seed=-1"},
                        0,
                        {640, 480},
                        "",
                        "--seed=-1: the seed must be a whole number from 0 to 4294967295",
                        TRUE,
                        TRUE,
                        0},
        FrameOptionCase{"SeedRefused",
                        {"--seed=7"},
                        0,
                        {640, 480},
                        "",
                        "--seed=: this program draws nothing at random, so it takes no seed",
                        FALSE}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the full fixture, since these tests go through the program's start and so need its
// resources and the headless host.
class CommandLineStartTest : public AfxFixture {};

TEST_F(CommandLineStartTest, UnknownDeviceEndsTheStartWithTheReason) {
    ::testing::internal::CaptureStderr();
    // Runs InitInstance in full, so this covers the step from a parse error to a refused start,
    // which the parser tests above do not reach.
    EXPECT_FALSE(StartApp({"--device=gpu"}));
    // Taken before the checks, so that standard error is back in place when they print. The text
    // is searched and not compared whole, which leaves room for other messages.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("afxtest: unknown device 'gpu' (hal or ref)\n"), std::string::npos) << errors;
    // Both counts at 0 show that the option was refused before the template built a document or a
    // frame.
    EXPECT_EQ(g_events.nFramesAlive, 0);
    EXPECT_EQ(g_events.nDocumentsAlive, 0);
}

// Frames without a window are the frame run's (AfxRenderFrames): the entry point of a program whose main
// does not run it says so instead of opening a window.
TEST_F(CommandLineStartTest, EntryPointRefusesFramesItCannotDraw) {
    // Constructing the application is enough: AfxWinMain is not given it but finds it by itself,
    // as in MFC. StartApp is not used, because the entry point does the start-up here.
    CTestApp app;
    // Arrays and not literals, because argv holds pointers to characters that may be written to.
    char name[] = "afxtest";
    char frames[] = "--render-frames=2";
    char output[] = "--output=frames";
    char* argv[] = {name, frames, output};
    ::testing::internal::CaptureStderr();
    // The first argument must equal the number of entries in argv, with the program's name
    // included. Exit code 2 tells a refused command line from the 0 that --help returns.
    EXPECT_EQ(AfxWinMain(3, argv), 2);
    // Compared whole, so a second message on standard error would fail the test.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "afxtest: --render-frames=: this program draws only in windows (its main does not run "
              "AfxRenderFrames)\n");
    EXPECT_EQ(g_events.nFramesAlive, 0);
}

TEST_F(CommandLineStartTest, HelpListsTheFrameworkOptionsWithoutStartingTheProgram) {
    CTestApp app;
    char name[] = "afxtest";
    char help[] = "--help";
    char* argv[] = {name, help};
    ::testing::internal::CaptureStdout();
    // Asking for help is a success, so the exit code is 0 and the text goes to standard output,
    // not to standard error.
    EXPECT_EQ(AfxWinMain(2, argv), 0);
    const std::string output = ::testing::internal::GetCapturedStdout();
    // rfind with position 0 can match at the very start alone, so this checks that the output
    // begins with the usage line.
    EXPECT_EQ(output.rfind("Usage: afxtest [OPTION]... [FILE]\n", 0), 0u) << output;
    // Searches for each option separately, so the wording and order of the descriptions can change
    // without breaking the test.
    for (const char* option : {"--device=hal", "--device=ref", "--help", "--render-frames=N",
                               "--frame-size=WxH", "--output=DIR"}) {
        EXPECT_NE(output.find(option), std::string::npos) << option << " missing from:\n" << output;
    }
    // The help follows the program's settings: CTestApp does not turn on m_bTakesSeed, so the
    // option it would refuse is not offered either.
    EXPECT_EQ(output.find("--seed="), std::string::npos) << "the test program takes no seed:\n" << output;
    EXPECT_EQ(g_events.nFramesAlive, 0);
    EXPECT_EQ(g_events.nDocumentsAlive, 0);
}

} // namespace
