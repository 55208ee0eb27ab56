// The standard command line: no argument asks for a new document, a file name for that file; switches
// start with '-', and "--" ends them.
#include "AfxTestApp.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> arguments;
    int nShellCommand;
    const char* fileName;
};

class CCommandLineInfoTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CCommandLineInfoTest, ParsesTheArguments) {
    CTestApp app;
    // The program's name comes first, as in a real argv, and the parser has to skip it: with no
    // further arguments the result is FileNew, not a file called "afxtest".
    std::vector<std::string> arguments = {"afxtest"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    std::vector<char*> argv;
    // Taken by reference, since argv must point into the strings of the vector itself. The vector
    // may not grow after this, or the pointers would dangle.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    ASSERT_TRUE(AfxWinInit(static_cast<int>(argv.size()), argv.data()));
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, GetParam().nShellCommand);
    EXPECT_EQ(info.m_strFileName, GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CCommandLineInfoTest,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, CCommandLineInfo::FileNew, ""},
        CommandLineCase{"FileName", {"notes.tst"}, CCommandLineInfo::FileOpen, "notes.tst"},
        CommandLineCase{"AbsolutePath", {"/tmp/notes.tst"}, CCommandLineInfo::FileOpen, "/tmp/notes.tst"},
        CommandLineCase{"SwitchOnly", {"-Embedding"}, CCommandLineInfo::FileNew, ""},
        CommandLineCase{"SwitchThenFile", {"-x", "a.tst"}, CCommandLineInfo::FileOpen, "a.tst"},
        CommandLineCase{"DashFileAfterEnd", {"--", "-a.tst"}, CCommandLineInfo::FileOpen, "-a.tst"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
