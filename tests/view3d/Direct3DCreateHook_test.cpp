// The Direct3D objects views make offer the device the program's command line named.
#include "view3d/Direct3DCreateHook.h"

#include "afx/CWinApp.h"
#include "support/DeviceChoiceScope.h"
#include "support/TestFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Makes a Direct3D object as a view does, for a program started with these arguments, and answers the
// choice in force afterwards.
DeviceChoice ChoiceAfterCreate(const std::vector<std::string>& arguments) {
    CWinApp app("viewtest");
    felvaro::test::ProgramArguments argv;
    argv.InitFramework("viewtest", arguments);
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    IDirect3D8* direct3D = CreateDirect3D8(D3D_SDK_VERSION);
    EXPECT_NE(direct3D, nullptr);
    if (direct3D != nullptr) {
        direct3D->Release();
    }
    return Direct3DGetDeviceChoice();
}

TEST(CreateDirect3D8, OffersTheDeviceTheCommandLineNamedOverTheProgramsOwnChoice) {
    struct Case {
        std::vector<std::string> arguments;
        DeviceChoice expected;
    };
    const Case cases[] = {
        {{"--device=ref"}, DeviceChoice::Software},
        {{"--device=hal"}, DeviceChoice::Hardware},
        {{}, DeviceChoice::Hardware},                     // nothing named: the program's choice stands
        {{"--device=gpu"}, DeviceChoice::Hardware},       // refused at start-up, never applied
        {{"--", "--device=ref"}, DeviceChoice::Hardware}, // a file name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments.back());
        felvaro::test::DeviceChoiceScope programChoice(DeviceChoice::Hardware);
        EXPECT_EQ(ChoiceAfterCreate(c.arguments), c.expected);
    }
}

} // namespace
