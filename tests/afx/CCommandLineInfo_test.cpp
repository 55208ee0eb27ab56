// The standard command line: no argument asks for a new document, a file name for that file; switches
// start with '-', and "--" ends them. The framework's own options, --device= and --help, are read for
// every program.
#include "AfxTestApp.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    int nShellCommand;
    const char* fileName;
    const char* device = "";
    const char* error = "";
    BOOL bShowHelp = FALSE;
};

class CCommandLineInfoTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CCommandLineInfoTest, ParsesTheArguments) {
    CTestApp app;
    std::vector<std::string> arguments = {"afxtest"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    ASSERT_TRUE(AfxWinInit(static_cast<int>(argv.size()), argv.data()));
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, GetParam().nShellCommand);
    EXPECT_EQ(info.m_strFileName, GetParam().fileName);
    EXPECT_EQ(info.m_strDevice, GetParam().device);
    EXPECT_STREQ(app.GetDeviceOption(), GetParam().device);
    EXPECT_EQ(info.m_strError, GetParam().error);
    EXPECT_EQ(info.m_bShowHelp, GetParam().bShowHelp);
}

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

class CommandLineStartTest : public AfxFixture {};

TEST_F(CommandLineStartTest, UnknownDeviceEndsTheStartWithTheReason) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(StartApp({"--device=gpu"}));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("afxtest: unknown device 'gpu' (hal or ref)\n"), std::string::npos) << errors;
    EXPECT_EQ(g_events.nFramesAlive, 0);
    EXPECT_EQ(g_events.nDocumentsAlive, 0);
}

TEST_F(CommandLineStartTest, HelpListsTheFrameworkOptionsWithoutStartingTheProgram) {
    CTestApp app;
    char name[] = "afxtest";
    char help[] = "--help";
    char* argv[] = {name, help};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(AfxWinMain(2, argv), 0);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.rfind("Usage: afxtest [OPTION]... [FILE]\n", 0), 0u) << output;
    for (const char* option : {"--device=hal", "--device=ref", "--help"}) {
        EXPECT_NE(output.find(option), std::string::npos) << option << " missing from:\n" << output;
    }
    EXPECT_EQ(g_events.nFramesAlive, 0);
    EXPECT_EQ(g_events.nDocumentsAlive, 0);
}

} // namespace
