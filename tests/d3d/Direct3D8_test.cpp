// The Direct3D object: adapters from the window system's screens, formats, capabilities, and device
// creation by type with its parameter checks.
#include "d3d/d3d8.h"

#include "DeviceFixture.h"
#include "d3d/device/DeviceFaults.h"
#include "d3d/gl/GlDriver.h"
#include "support/DeviceChoiceScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace felvaro::test {
namespace {

using Direct3D8Test = GraphicsFixture;

// The object starts with one reference, so the first AddRef returns 2 and the two Releases count
// down to 1 and 0. The object may not be used after the Release that returns 0.
TEST(Direct3DCreate8, AnswersOnlyItsOwnSdkVersion) {
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION - 1), nullptr);
    EXPECT_EQ(Direct3DCreate8(220), nullptr);
    IDirect3D8* direct3D = Direct3DCreate8(120);
    ASSERT_NE(direct3D, nullptr);
    EXPECT_EQ(direct3D->AddRef(), 2u);
    EXPECT_EQ(direct3D->Release(), 1u);
    EXPECT_EQ(direct3D->Release(), 0u);
}

// The same object is asked before and after the screen count changes, so the count has to be read
// at each call and not kept from creation. With no screens, index 0 is already out of range and
// the mode query is an invalid call.
TEST_F(Direct3D8Test, AdaptersAreTheScreens) {
    EXPECT_EQ(m_direct3D->GetAdapterCount(), 1u);
    SetScreenCount(0);
    EXPECT_EQ(m_direct3D->GetAdapterCount(), 0u);
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(m_direct3D->GetAdapterDisplayMode(0, &mode), D3DERR_INVALIDCALL);
}

// Each pass changes the host's mode and asks the same object again. The bit depth picks the
// format: 24 and 32 bits both answer X8R8G8B8, 16 bits answers R5G6B5.
TEST_F(Direct3D8Test, DisplayModeIsThePrimaryScreensWithItsFormat) {
    struct Case {
        DWORD Bits;
        D3DFORMAT Format;
    };
    for (const Case& testCase :
         {Case{32, D3DFMT_X8R8G8B8}, Case{24, D3DFMT_X8R8G8B8}, Case{16, D3DFMT_R5G6B5}}) {
        SCOPED_TRACE(testCase.Bits);
        Host().SetDisplayMode(0, {1280, 1024, 75, testCase.Bits});
        // Made anew and zeroed in each pass, so that a call that reported success without writing
        // would fail the checks below and could not pass on the last round's values.
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(m_direct3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
        EXPECT_EQ(mode.Width, 1280u);
        EXPECT_EQ(mode.Height, 1024u);
        EXPECT_EQ(mode.RefreshRate, 75u);
        EXPECT_EQ(mode.Format, testCase.Format);
    }
    // With one screen only index 0 is valid, so adapter 1 is the first one out of range. A null
    // record is refused in the same way even for a valid adapter.
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(m_direct3D->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_direct3D->GetAdapterDisplayMode(0, nullptr), D3DERR_INVALIDCALL);
}

// Windowed on the desktop's format, whose depth the device draws at 32 bits and presents converted.
TEST_F(Direct3D8Test, DesktopFormatsAreTheWindowedBackBufferFormats) {
    // The two results are kept apart because they depend on different things: Expected on the pair
    // of formats and on Windowed, DepthOnThatDesktop on Display alone. The row R5G6B5 with
    // X8R8G8B8 shows it: the pair is refused, yet a D16 surface on that desktop is available.
    struct Case {
        D3DFORMAT Display;
        D3DFORMAT BackBuffer;
        BOOL Windowed;
        HRESULT Expected;
        HRESULT DepthOnThatDesktop;
    };
    // The first three rows pair a desktop format with itself and are accepted. The fourth differs
    // from its desktop. The fifth and sixth also match themselves but carry alpha, and are refused
    // as desktops, for depth surfaces too. The last repeats the accepted second row with Windowed
    // FALSE, so only the full-screen request can be what turns it down.
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3D_OK, D3D_OK},
        {D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE, D3D_OK, D3D_OK},
        {D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, TRUE, D3D_OK, D3D_OK},
        {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, TRUE, D3DERR_NOTAVAILABLE, D3D_OK},
        {D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE},
        {D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, TRUE, D3DERR_NOTAVAILABLE, D3DERR_NOTAVAILABLE},
        {D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE, D3DERR_NOTAVAILABLE, D3D_OK},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.Display) + " / " + std::to_string(testCase.BackBuffer));
        EXPECT_EQ(m_direct3D->CheckDeviceType(0, D3DDEVTYPE_REF, testCase.Display, testCase.BackBuffer,
                                              testCase.Windowed),
                  testCase.Expected);
        const HRESULT depth = m_direct3D->CheckDeviceFormat(
            0, D3DDEVTYPE_REF, testCase.Display, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16);
        EXPECT_EQ(depth, testCase.DepthOnThatDesktop);
    }
}

TEST_F(Direct3D8Test, SoftwareDeviceOffersD16DepthUnlessTheSwitchRefusesIt) {
    // Everything but the device type is fixed here, so that a different answer can come only from
    // the type or from the fault set further down.
    const auto check = [&](D3DDEVTYPE type) {
        return m_direct3D->CheckDeviceFormat(0, type, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, D3DFMT_D16);
    };
    EXPECT_EQ(check(D3DDEVTYPE_REF), D3D_OK);
    // Two kinds of refusal are told apart: a known type that cannot be had, or an unsupported
    // depth format, is NOTAVAILABLE, while a type outside the enumeration, such as 9 below, is an
    // invalid call.
    EXPECT_EQ(check(D3DDEVTYPE_HAL), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(m_direct3D->CheckDeviceFormat(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                            D3DRTYPE_SURFACE, D3DFMT_D24S8),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(m_direct3D->CheckDeviceFormat(0, static_cast<D3DDEVTYPE>(9), D3DFMT_X8R8G8B8,
                                            D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16),
              D3DERR_INVALIDCALL);
    // The fault is set after the same question has already been answered with D3D_OK, so the
    // object must look again at each call. An answer remembered from the first check would fail
    // here.
    Host().Faults().Fail(DeviceFaults::DepthFormatD16, FaultRule::From(1));
    EXPECT_EQ(check(D3DDEVTYPE_REF), D3DERR_NOTAVAILABLE);
}

// The capability fields are bit masks, so single bits are tested with & and the rest of each mask
// is left open. The software device must not claim hardware transform and lighting, which is how a
// program tells the two devices apart by their capabilities.
TEST_F(Direct3D8Test, CapsDescribeTheSoftwareDeviceAndTheMissingHardwareOne) {
    D3DCAPS8 caps{};
    ASSERT_EQ(m_direct3D->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_NE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_CULLCCW, 0u);
    EXPECT_NE(caps.ZCmpCaps & D3DPCMPCAPS_LESSEQUAL, 0u);
    EXPECT_NE(caps.VertexProcessingCaps & D3DVTXPCAPS_POSITIONALLIGHTS, 0u);
    EXPECT_EQ(caps.MaxActiveLights, 8u);
    EXPECT_EQ(caps.MaxStreams, 1u);

    D3DCAPS8 hardware{};
    // A marker that no successful query gives, since both devices report 8 lights. If it is still
    // there after the refusal, the failed call did not fill or clear this field.
    hardware.MaxActiveLights = 1234;
    EXPECT_EQ(m_direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &hardware), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(hardware.MaxActiveLights, 1234u) << "a failed query leaves the record alone";
}

// Whether the hardware device can be had, by the user's choice, the machine's graphics device node and
// the driver. The node is answered by a stand-in, so that each branch runs on any machine: by default
// the device is offered only where there is a node and the driver behind it is a hardware one (on a
// software rasteriser our software device is faster); asked for by name, on any driver. Every question
// about the device type answers alike, and the software device is there in every case.
enum class Offered { Never, OnAHardwareDriver, OnAnyDriver };
// The test works out its expected answer from OpenGL, When and the real driver only. DeviceNode
// and WindowsShowEverywhere are just inputs to the host, so a row that changes one of them must
// carry its effect in When.
struct HardwareCase {
    const char* Name;
    DeviceChoice Choice;
    bool OpenGL;                       // the host can make OpenGL contexts
    bool DeviceNode;                   // the machine has a graphics device node
    Offered When;                      // on this machine's OpenGL driver, of the kind it is
    bool WindowsShowEverywhere = true; // FALSE: as on native Wayland, OpenGL windows may stay blank
};

// GoogleTest finds this by argument-dependent lookup and prints a failing parameter by its name;
// without it the struct would be shown as raw bytes. It has to stay in the namespace of
// HardwareCase.
void PrintTo(const HardwareCase& hardware, std::ostream* out) {
    *out << hardware.Name;
}

// This and NodeMissing share one signature, so that the conditional expression in the test can
// pick either of them as a function pointer.
bool NodePresent() {
    return true;
}
bool NodeMissing() {
    return false;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class HardwareAvailability : public Direct3D8Test, public ::testing::WithParamInterface<HardwareCase> {};

// The host, the node and the choice are arranged first, then a new Direct3D object is made and
// asked four things about the hardware type: device type, depth format, capabilities and creation.
// All four must give the same result code.
TEST_P(HardwareAvailability, AnswersAlikeForEveryQuestion) {
    const HardwareCase& hardware = GetParam();
    // This machine's driver, read the way a user would tell it: from its renderer string.
    const gl::DriverInfo driver = gl::ProbeDriver();
    // OpenGL and a usable driver are needed whatever the row says. For example, OnAHardwareDriver
    // on a usable software rasteriser gives false, OnAnyDriver on the same driver gives true, and
    // HalWithoutOpenGL gives false although its When is OnAnyDriver.
    const bool available = hardware.OpenGL && driver.Usable &&
                           (hardware.When == Offered::OnAnyDriver ||
                            (hardware.When == Offered::OnAHardwareDriver && !driver.Software));
    Host().SetOpenGLAvailable(hardware.OpenGL);
    Host().Faults().Replace(DeviceFaults::GraphicsDeviceNode,
                            hardware.DeviceNode ? NodePresent : NodeMissing);
    Host().SetOpenGLWindowsShowEverywhere(hardware.WindowsShowEverywhere);
    IDirect3D8* direct3D = nullptr;
    {
        // The scope closes before the first question, so the answers below must rest on the choice
        // the object took when it was made. Asking inside the braces would no longer show that.
        DeviceChoiceScope choice(hardware.Choice);
        direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    }
    ASSERT_NE(direct3D, nullptr);
    const HRESULT expected = available ? D3D_OK : D3DERR_NOTAVAILABLE;
    EXPECT_EQ(direct3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), expected)
        << driver.Renderer;
    EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                          D3DRTYPE_SURFACE, D3DFMT_D16),
              expected);
    D3DCAPS8 caps{};
    caps.MaxActiveLights = 1234;
    EXPECT_EQ(direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), expected);
    if (available) {
        EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
        EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
        EXPECT_EQ(caps.MaxActiveLights, 8u);
        EXPECT_NE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_CULLCCW, 0u);
    } else {
        EXPECT_EQ(caps.MaxActiveLights, 1234u) << "a failed query leaves the record alone";
    }
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(m_window);
    // Starts as a non-null value that is no device, so that a refused creation is seen to store
    // null and not merely to leave the variable as it was.
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(0x1);
    EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              expected);
    EXPECT_EQ(device != nullptr, available);
    if (device != nullptr) {
        device->Release();
    }
    // Asked last, after the hardware creation has succeeded or failed, to show that the software
    // type is still offered in either case.
    EXPECT_EQ(direct3D->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), D3D_OK);
    direct3D->Release();
}

// Rows are meant to be read in pairs. HalOnAnyDriver and HalWithoutADeviceNode differ only in the
// node and expect the same, since a choice by name does not ask for one. The two MayStayBlank rows
// differ only in the choice: the windows stop the automatic choice but not the named one. Ref has
// everything present and still gets no hardware device. The names become parts of test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Choices, HardwareAvailability,
    ::testing::Values(
        HardwareCase{"DefaultWithoutADeviceNode", DeviceChoice::Automatic, true, false, Offered::Never},
        HardwareCase{"DefaultWithADeviceNodeNeedsAHardwareDriver", DeviceChoice::Automatic, true, true,
                     Offered::OnAHardwareDriver},
        HardwareCase{"HalOnAnyDriver", DeviceChoice::Hardware, true, true, Offered::OnAnyDriver},
        HardwareCase{"HalWithoutADeviceNode", DeviceChoice::Hardware, true, false, Offered::OnAnyDriver},
        HardwareCase{"Ref", DeviceChoice::Software, true, true, Offered::Never},
        HardwareCase{"HalWithoutOpenGL", DeviceChoice::Hardware, false, true, Offered::OnAnyDriver},
        HardwareCase{"HalWhereOpenGLWindowsMayStayBlank", DeviceChoice::Hardware, true, true,
                     Offered::OnAnyDriver, false},
        HardwareCase{"DefaultWhereOpenGLWindowsMayStayBlank", DeviceChoice::Automatic, true, true,
                     Offered::Never, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A hardware device the user asked for by name that cannot be had says why on the standard error, once for
// each refused creation; by default the program's fall-back on the software device is silent.
TEST_F(Direct3D8Test, RefusedHardwareDeviceSaysWhyOnlyWhenAskedForByName) {
    // Without OpenGL both creations fail for the same cause, so the message is the only thing that
    // can differ between the two passes.
    Host().SetOpenGLAvailable(false);
    for (const auto& [choice, reported] :
         {std::pair{DeviceChoice::Hardware, true}, std::pair{DeviceChoice::Automatic, false}}) {
        SCOPED_TRACE(reported ? "asked for by name" : "by default");
        IDirect3D8* direct3D = nullptr;
        {
            DeviceChoiceScope chosen(choice);
            direct3D = Direct3DCreate8(D3D_SDK_VERSION);
        }
        ASSERT_NE(direct3D, nullptr);
        D3DPRESENT_PARAMETERS parameters = WindowedParameters(m_window);
        IDirect3DDevice8* device = nullptr;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                         &parameters, &device),
                  D3DERR_NOTAVAILABLE);
        // Ends the capture that began just before CreateDevice, so the text holds what that call
        // wrote and nothing from making the object.
        const std::string error = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(device, nullptr);
        if (reported) {
            // Position 0 means the message begins with this text. For a program file called demo
            // that is "demo: the OpenGL device cannot be opened (", the short name being the one
            // without its directory. The reason inside the parentheses is not compared, as it can
            // vary; only the fixed ending is looked for next.
            EXPECT_EQ(error.find(std::string(program_invocation_short_name) +
                                 ": the OpenGL device cannot be opened ("),
                      0u)
                << error;
            EXPECT_NE(error.find("; the software device is used\n"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
        }
        direct3D->Release();
    }
}

// The environment's choice counts only while the program has set none, and is read when a Direct3D object
// is made, not once for the process; text it does not know leaves the automatic choice.
TEST_F(Direct3D8Test, EnvironmentChoiceCountsUntilTheProgramSetsOne) {
    // Both settings are pointers so that null can mean none. An empty value would not do for Set,
    // because Automatic is itself a choice the program can make.
    struct Step {
        const char* Environment; // null: unset
        const DeviceChoice* Set; // null: none set
        DeviceChoice Expected;
    };
    // A named variable because the last step keeps its address; it has to outlive the loop.
    const DeviceChoice software = DeviceChoice::Software;
    for (const Step& step :
         {Step{nullptr, nullptr, DeviceChoice::Automatic}, Step{"hal", nullptr, DeviceChoice::Hardware},
          Step{"ref", nullptr, DeviceChoice::Software}, Step{"opengl", nullptr, DeviceChoice::Automatic},
          Step{"hal", &software, DeviceChoice::Software}}) {
        SCOPED_TRACE(std::string(step.Environment != nullptr ? step.Environment : "(unset)") +
                     (step.Set != nullptr ? ", software set" : ", none set"));
        if (step.Environment != nullptr) {
            setenv("FELVARO_DEVICE", step.Environment, 1);
        }
        if (step.Set != nullptr) {
            Direct3DSetDeviceChoice(*step.Set);
        }
        // In the last step the variable says hal and the program has set Software, so Software
        // must win. In the fourth, opengl is not a known word and gives Automatic, the same as an
        // unset variable.
        EXPECT_EQ(Direct3DGetDeviceChoice(), step.Expected);
        // Both settings belong to the whole process, so they are undone in every step. Otherwise
        // the software choice and the variable of the last step would reach the tests that run
        // afterwards.
        Direct3DResetDeviceChoice();
        unsetenv("FELVARO_DEVICE");
    }
}

// The strings are chosen so that one word cannot decide: LLVM appears in the llvmpipe string,
// which is software, and also in that of a hardware driver, which must not be taken for one.
TEST(SoftwareRenderer, IsToldByTheRendererString) {
    for (const auto& [renderer, software] :
         {std::pair{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, std::pair{"softpipe", true},
          std::pair{"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
          std::pair{"Software Rasterizer", true},
          std::pair{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
          std::pair{"swrast", true}}) {
        EXPECT_EQ(gl::IsSoftwareRenderer(renderer), software) << renderer;
    }
}

TEST_F(Direct3D8Test, SoftwareDeviceTakesTheClientSizeAndWritesBackOneBackBuffer) {
    // Must come before the creation: the parameters ask for size 0, so the device takes its 40 by
    // 24 from the window's client area, as the viewport shows.
    Host().SetClientSize(m_window, 40, 24);
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(m_window);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(m_direct3D->CreateDevice(0, D3DDEVTYPE_REF, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, &device),
              D3D_OK);
    D3DVIEWPORT8 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Width, 40u);
    EXPECT_EQ(viewport.Height, 24u);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    // The caller's record is changed in one field and not in the other: the count reads 1 after
    // creation, while the width stays 0. The real size therefore has to be read from the device,
    // not from this record.
    EXPECT_EQ(parameters.BackBufferCount, 1u);
    EXPECT_EQ(parameters.BackBufferWidth, 0u) << "size 0 keeps following the window at each reset";
    // Starts at the opposite of the expected value, so that a query that wrote nothing would be
    // noticed. The next test starts from 1 for the same reason.
    DWORD zEnable = 0;
    EXPECT_EQ(device->GetRenderState(D3DRS_ZENABLE, &zEnable), D3D_OK);
    EXPECT_EQ(zEnable, static_cast<DWORD>(D3DZB_TRUE));
    // Zero shows that the test held the only reference, so none of the queries above left one
    // behind.
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(Direct3D8Test, DeviceWithoutDepthBufferStartsWithDepthOff) {
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(m_window, FALSE);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(m_direct3D->CreateDevice(0, D3DDEVTYPE_REF, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, &device),
              D3D_OK);
    DWORD zEnable = 1;
    EXPECT_EQ(device->GetRenderState(D3DRS_ZENABLE, &zEnable), D3D_OK);
    EXPECT_EQ(zEnable, static_cast<DWORD>(D3DZB_FALSE));
    device->Release();
}

// Spoil receives working arguments by reference and breaks one condition, so a rejection can be
// put down to that condition. A new case should keep to a single fault.
struct BadCreation {
    const char* Name;
    std::function<void(D3DPRESENT_PARAMETERS&, HWND&, DWORD&, UINT&)> Spoil;
};

class CreateDeviceRejects : public Direct3D8Test, public ::testing::WithParamInterface<BadCreation> {};

TEST_P(CreateDeviceRejects, WithInvalidCallAndCreatesNothing) {
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(m_window);
    HWND focus = m_window;
    DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    UINT adapter = 0;
    // Runs in the test body, after the fixture is set up. RefusedD16 depends on this, since it
    // changes no argument and sets a fault in the active plan instead.
    GetParam().Spoil(parameters, focus, flags, adapter);
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(0x1);
    EXPECT_EQ(m_direct3D->CreateDevice(adapter, D3DDEVTYPE_REF, focus, flags, &parameters, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    // The fixture's own reference plus this one make 2; a reference kept by the failed creation
    // would make it 3. The Release below puts the count back.
    EXPECT_EQ(m_direct3D->AddRef(), 2u) << "a failed creation holds no reference on the Direct3D object";
    m_direct3D->Release();
}

// Some rows mark the edge of a rule. Adapter 1 is the first index past the single screen.
// TwoVertexProcessings adds a flag to the software one already there and NoVertexProcessing
// removes it, so exactly one must be given. A refresh rate is refused because the parameters are
// windowed. The two depth rows work because the parameters ask for an automatic depth buffer.
INSTANTIATE_TEST_SUITE_P(
    Direct3D8, CreateDeviceRejects,
    ::testing::Values(
        BadCreation{"NoAdapter", [](auto&, HWND&, DWORD&, UINT& adapter) { adapter = 1; }},
        BadCreation{"NoWindow",
                    [](auto& p, HWND& focus, DWORD&, UINT&) {
                        // Both are cleared because Direct3D falls back on the focus window when
                        // the parameters name none; clearing hDeviceWindow alone would leave a
                        // usable window.
                        p.hDeviceWindow = nullptr;
                        focus = nullptr;
                    }},
        BadCreation{"DestroyedWindow", [](auto& p, HWND&, DWORD&, UINT&) { p.hDeviceWindow = (HWND)0x7777; }},
        BadCreation{"TwoVertexProcessings",
                    [](auto&, HWND&, DWORD& flags, UINT&) { flags |= D3DCREATE_HARDWARE_VERTEXPROCESSING; }},
        BadCreation{"NoVertexProcessing", [](auto&, HWND&, DWORD& flags, UINT&) { flags = 0; }},
        BadCreation{"AlphaBackBuffer",
                    [](auto& p, HWND&, DWORD&, UINT&) { p.BackBufferFormat = D3DFMT_A8R8G8B8; }},
        BadCreation{"FourBitBackBuffer",
                    [](auto& p, HWND&, DWORD&, UINT&) { p.BackBufferFormat = D3DFMT_A4R4G4B4; }},
        BadCreation{"Multisampling",
                    [](auto& p, HWND&, DWORD&, UINT&) { p.MultiSampleType = (D3DMULTISAMPLE_TYPE)2; }},
        BadCreation{"UnknownSwapEffect",
                    [](auto& p, HWND&, DWORD&, UINT&) { p.SwapEffect = (D3DSWAPEFFECT)9; }},
        BadCreation{"FourBackBuffers", [](auto& p, HWND&, DWORD&, UINT&) { p.BackBufferCount = 4; }},
        BadCreation{"StencilDepthFormat",
                    [](auto& p, HWND&, DWORD&, UINT&) { p.AutoDepthStencilFormat = D3DFMT_D24S8; }},
        BadCreation{"RefusedD16",
                    [](auto&, HWND&, DWORD&,
                       UINT&) { ActiveFaultPlan()->Fail(DeviceFaults::DepthFormatD16, FaultRule::From(1)); }},
        BadCreation{"RefreshRateWhenWindowed",
                    [](auto& p, HWND&, DWORD&, UINT&) { p.FullScreen_RefreshRateInHz = 60; }},
        BadCreation{"HugeBackBuffer", [](auto& p, HWND&, DWORD&, UINT&) { p.BackBufferWidth = 100000; }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Direct3D8Test, NullArgumentsAreRejected) {
    D3DPRESENT_PARAMETERS parameters = WindowedParameters(m_window);
    EXPECT_EQ(m_direct3D->CreateDevice(0, D3DDEVTYPE_REF, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, nullptr),
              D3DERR_INVALIDCALL);
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(m_direct3D->CreateDevice(0, D3DDEVTYPE_REF, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       nullptr, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_direct3D->GetDeviceCaps(0, D3DDEVTYPE_REF, nullptr), D3DERR_INVALIDCALL);
    // Every argument is now present, so the answer is NOTAVAILABLE and no longer an invalid call:
    // the request is well formed, but the mode cannot be had. It comes last because it alters the
    // shared parameters.
    parameters.Windowed = FALSE;
    EXPECT_EQ(m_direct3D->CreateDevice(0, D3DDEVTYPE_REF, m_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, &device),
              D3DERR_NOTAVAILABLE)
        << "full-screen mode is not offered";
}

} // namespace
} // namespace felvaro::test
