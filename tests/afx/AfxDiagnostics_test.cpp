// When the program's diagnostics reach the standard error, and how a line looks there.
#include "afx/AfxDiagnostics.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace felvaro::test {
namespace {

// Both inputs to the decision are passed as arguments, so these cases need neither a real terminal
// nor a change to the environment. The terminal flag decides only when the setting is null: "1"
// echoes into a pipe, and "0" silences a terminal.
TEST(AfxDiagnosticsTest, EchoFollowsTheTerminalUnlessFelvaroTraceSaysOtherwise) {
    struct EchoCase {
        const char* name;
        const char* setting; // null: FELVARO_TRACE unset
        BOOL terminal;
        DiagnosticsEcho echo;
    };
    const EchoCase cases[] = {
        {"unset, terminal", nullptr, TRUE, DiagnosticsEcho::On},
        {"unset, pipe", nullptr, FALSE, DiagnosticsEcho::Off},
        {"1, pipe", "1", FALSE, DiagnosticsEcho::On},
        {"yes, pipe", "yes", FALSE, DiagnosticsEcho::On},
        {"0, terminal", "0", TRUE, DiagnosticsEcho::Off},
        {"OFF, terminal", "OFF", TRUE, DiagnosticsEcho::Off},
        {"no, terminal", "no", TRUE, DiagnosticsEcho::Off},
        {"empty, terminal", "", TRUE, DiagnosticsEcho::Off},
    };
    for (const EchoCase& echoCase : cases) {
        // Every row fails at the same EXPECT_EQ, so the row's name in the failure message tells
        // which one broke.
        SCOPED_TRACE(echoCase.name);
        EXPECT_EQ(AfxDiagnosticsEchoFor(echoCase.setting, echoCase.terminal), echoCase.echo);
    }
}

// FELVARO_TRACE set for the scope, unset after it.
class TraceSetting {
public:
    // The final 1 makes setenv replace a value inherited from the environment.
    explicit TraceSetting(const char* value) { setenv("FELVARO_TRACE", value, 1); }
    ~TraceSetting() { unsetenv("FELVARO_TRACE"); }
    // A copy's destructor would unset the variable while the original is still in scope.
    TraceSetting(const TraceSetting&) = delete;
    TraceSetting& operator=(const TraceSetting&) = delete;
};

std::string EchoOf(const char* text) {
    // Capture must begin before the call and end after it, because googletest allows one stderr
    // capture at a time.
    testing::internal::CaptureStderr();
    AfxEchoDiagnostic(text);
    return testing::internal::GetCapturedStderr();
}

TEST(AfxDiagnosticsTest, EchoedLineNamesTheProgramAndEndsOnce) {
    // Captured stderr goes to a file, not a terminal, so echo has to be forced on.
    TraceSetting trace("1");
    const std::string name = program_invocation_short_name;
    EXPECT_EQ(EchoOf("ERROR: Open3D: Direct3DCreate returned 0x80004005 ('E_FAIL')\n"),
              name + ": ERROR: Open3D: Direct3DCreate returned 0x80004005 ('E_FAIL')\n");
    EXPECT_EQ(EchoOf("Reset3D: Rendering enabled"), name + ": Reset3D: Rendering enabled\n");
    EXPECT_EQ(EchoOf(""), "");
    EXPECT_EQ(EchoOf(nullptr), "");
}

TEST(AfxDiagnosticsTest, NothingIsEchoedWhenFelvaroTraceTurnsItOff) {
    TraceSetting trace("0");
    EXPECT_EQ(EchoOf("Reset3D: Rendering enabled\n"), "");
}

} // namespace
} // namespace felvaro::test
