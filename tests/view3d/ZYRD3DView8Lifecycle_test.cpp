// The device's life in the view: opening with the reference fallback, the status test and recovery timer,
// resets with the hooks around them, and closing.
#include "view3d/ZYRD3DView8.h"

#include "view3d/ViewFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

namespace felvaro::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The string is both the key under which answers are scripted and the name searched for in the
// call log, so it has to match what the fake records to the letter.
constexpr const char* TestCooperativeLevel = "IDirect3DDevice8::TestCooperativeLevel";
constexpr const char* Reset = "IDirect3DDevice8::Reset";

// Reduces the log to the four scene hooks and Reset, in call order, so a test can state exactly
// which hooks ran on which side of a reset. Reset appears in the result too, so an expected list
// without it also says that no reset took place.
std::vector<std::string> Hooks(const FakeCallLog& log) {
    return log.NamesAmong({"InitDeviceObjects", "InvalidateDeviceObjects", "RestoreDeviceObjects",
                           "DestroyDeviceObjects", Reset});
}

// Formats an address as the trace does after its 0x: capitals, no leading zeros, no prefix. An
// address of 0x1a2b gives "1A2B". Going through uintptr_t keeps the full pointer width, so a trace
// that cut the pointer to 32 bits would differ on a 64-bit build whenever the upper half is not
// zero.
std::string UpperHex(const void* pointer) {
    std::ostringstream text;
    text << std::uppercase << std::hex << reinterpret_cast<std::uintptr_t>(pointer);
    return text.str();
}

// Every byte of the record is 0, as Close3D leaves what the view filled.
template <typename Record>::testing::AssertionResult IsAllZero(const Record& record) {
    // Any object may be read through an unsigned char pointer, so one template serves caps,
    // viewport and parameters alike, padding bytes included.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (std::size_t index = 0; index < sizeof record; ++index) {
        if (bytes[index] != 0) {
            // Stops at the first byte that is not 0 and gives its offset, which leads to the field
            // that was left over. The cast makes the value print as a number instead of a
            // character.
            return ::testing::AssertionFailure()
                   << "byte " << index << " of " << sizeof record << " is " << static_cast<int>(bytes[index]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Comparing raw bytes covers every field without naming them.
bool SameRecord(const D3DPRESENT_PARAMETERS& left, const D3DPRESENT_PARAMETERS& right) {
    return std::memcmp(&left, &right, sizeof left) == 0;
}

using OpenTest = ViewFixture;

// The view opened on the hardware device of a 64 by 48 viewport, with caps that tell the two types apart.
class OpenedTest : public ViewFixture {
protected:
    // The settings have to be in place before Open3D, because the view reads the caps and the
    // viewport while it opens. The base set-up comes first since it prepares the fixture the rest
    // works on. If the ASSERT fails, GoogleTest skips the test body, so the tests below can rely
    // on an open view.
    void SetUp() override {
        ViewFixture::SetUp();
        m_graphics.Settings().capsHAL.MaxActiveLights = 8;
        m_graphics.Settings().capsREF.MaxActiveLights = 16;
        m_graphics.Settings().viewport = {0, 0, 64, 48, 0.0f, 1.0f};
        ASSERT_EQ(View().Open3D(), S_OK);
    }
};

// ElementsAre demands the whole log, so one extra, missing or swapped call fails the test. The
// caps are read twice, once for each device type, before any device is made, and the scene hooks
// run last, after the device has tested as usable.
TEST_F(OpenedTest, AsksTheGraphicsLayerInItsOrderThenBuildsTheScene) {
    EXPECT_THAT(Log().Names(),
                ElementsAre("Direct3DCreate8", "IDirect3D8::GetAdapterCount",
                            "IDirect3D8::GetAdapterDisplayMode", "IDirect3D8::GetDeviceCaps",
                            "IDirect3D8::GetDeviceCaps", "IDirect3D8::CheckDeviceFormat",
                            "IDirect3D8::CreateDevice", "IDirect3DDevice8::GetViewport", TestCooperativeLevel,
                            TestCooperativeLevel, "InitDeviceObjects", "RestoreDeviceObjects"));
}

// Checks the arguments of the one creation that succeeded. The depth format is asked for the same
// adapter, device type and display format that the creation then uses.
TEST_F(OpenedTest, CreatesTheHardwareDeviceOnTheViewWindow) {
    EXPECT_THAT(Log().LastCall("Direct3DCreate8").args, ElementsAre(D3D_SDK_VERSION));
    EXPECT_THAT(Log().LastCall("IDirect3D8::CheckDeviceFormat").args,
                ElementsAre(0u, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                            D3DFMT_D16));
    // Last gives a pointer that may be null, so both ASSERTs must pass before the arguments and
    // the optional parameters are read below.
    const FakeCall* create = Log().Last("IDirect3D8::CreateDevice");
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->presentParameters.has_value());
    EXPECT_EQ(create->args[0], 0u);
    EXPECT_EQ(create->args[1], D3DDEVTYPE_HAL);
    EXPECT_EQ(create->args[2], FakeArg(ViewWindow()));
    EXPECT_EQ(create->args[3], static_cast<std::uint64_t>(D3DCREATE_HARDWARE_VERTEXPROCESSING));

    const D3DPRESENT_PARAMETERS& asked = *create->presentParameters;
    // A windowed device given a size of 0 takes the size from its window, so the view does not
    // have to pass one.
    EXPECT_EQ(asked.BackBufferWidth, 0u);
    EXPECT_EQ(asked.BackBufferHeight, 0u);
    EXPECT_EQ(asked.BackBufferFormat, D3DFMT_X8R8G8B8);
    // The view asks for 0 back buffers, and the device writes the count it really made into the
    // same record. The trace test below therefore expects 1.
    EXPECT_EQ(asked.BackBufferCount, 0u);
    EXPECT_EQ(asked.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(asked.SwapEffect, D3DSWAPEFFECT_COPY_VSYNC);
    EXPECT_EQ(asked.hDeviceWindow, ViewWindow());
    EXPECT_EQ(asked.Windowed, TRUE);
    EXPECT_EQ(asked.EnableAutoDepthStencil, TRUE);
    // D16 is asked for here because the fake accepts the format by default. The refusals are
    // covered by DepthBufferOnlyWhenD16IsPlainlySupported.
    EXPECT_EQ(asked.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(asked.Flags, 0u);
    EXPECT_EQ(asked.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(asked.FullScreen_PresentationInterval, 0u);
}

TEST_F(OpenedTest, KeepsTheCapsTheModeTheViewportAndTheSizes) {
    RecordingView& view = View();
    EXPECT_EQ(view.m_pDevice, m_graphics.Device());
    // m_pCaps points into the view itself, at the record of the type that was created. With 8
    // lights for HAL and 16 for REF, a mix-up of the two records would show in the next checks.
    EXPECT_EQ(view.m_pCaps, &view.m_CapsHAL);
    EXPECT_EQ(view.m_CapsHAL.MaxActiveLights, 8u);
    EXPECT_EQ(view.m_CapsREF.MaxActiveLights, 16u);
    EXPECT_EQ(view.m_DisplayMode.Width, 640u);
    EXPECT_EQ(view.m_Viewport.Width, 64u);
    // The sizes come from the device's viewport, 64 by 48, and the halves from the sizes: 64 / 2 =
    // 32 and 48 / 2 = 24.
    EXPECT_EQ(view.m_fWidth, 64.0f);
    EXPECT_EQ(view.m_fHeight, 48.0f);
    EXPECT_EQ(view.m_fHalfWidth, 32.0f);
    EXPECT_EQ(view.m_fHalfHeight, 24.0f);
    EXPECT_EQ(view.m_hrDevice, S_OK);
    EXPECT_EQ(view.m_bInitPending, FALSE);
    // An id of 0 means that no recovery timer runs.
    EXPECT_EQ(view.m_nResetTimer, 0u);
}

TEST_F(OpenedTest, TracesTheDeviceTypeAndTheBackBufferCount) {
    EXPECT_EQ(TraceLine(), "Open3D: DeviceType = HAL, BackBufferCount = 1\n")
        << "the count as the device wrote it back";
    // The same line is already there when the first hook runs, so a hook that reads the trace sees
    // which device it is building on.
    EXPECT_EQ(View().m_traceAtHook["InitDeviceObjects"], "Open3D: DeviceType = HAL, BackBufferCount = 1\n");
    EXPECT_EQ(ErrorLine(), "");
}

// Each step's line is in the trace buffer while the calls that follow it are made, not only the last one
// once Open3D has returned.
TEST_F(OpenTest, TraceLineOfEachStepIsCurrentAtTheCallsAfterIt) {
    // Filled by the scripted answers below, which copy the trace buffer at the moment of each
    // call. GetDeviceCaps is called twice and the later call overwrites the earlier, so its entry
    // shows the trace at the second call.
    std::map<std::string, std::string> traceAtCall;
    for (const char* method : {"IDirect3D8::GetAdapterDisplayMode", "IDirect3D8::GetDeviceCaps",
                               "IDirect3D8::CreateDevice", "IDirect3DDevice8::GetViewport"}) {
        // The method name is captured by value because the loop variable moves on while the
        // answers are kept for later calls.
        m_graphics.SetAnswer(method, [this, method, &traceAtCall](const FakeCall&) {
            traceAtCall[method] = View().m_szTrace;
            // Success lets the opening go on to the next step; a failure here would end it and
            // leave the later entries empty.
            return D3D_OK;
        });
    }
    ASSERT_EQ(View().Open3D(), S_OK);
    const std::string displayMode = "Open3D: GetAdapterDisplayMode -> 640 x 480 (60Hz)\n";
    EXPECT_EQ(traceAtCall["IDirect3D8::GetAdapterDisplayMode"], "Open3D: Direct3D = 0x0\n")
        << "the object is traced before it is made";
    EXPECT_EQ(traceAtCall["IDirect3D8::GetDeviceCaps"], displayMode);
    EXPECT_EQ(traceAtCall["IDirect3D8::CreateDevice"], displayMode);
    EXPECT_EQ(traceAtCall["IDirect3DDevice8::GetViewport"],
              "Open3D: DeviceType = HAL, BackBufferCount = 1\n");
}

// Create3DDevice reports its own failure under its own name; Open3D's line replaces it afterwards.
TEST_F(OpenTest, Create3DDeviceOnItsOwnReportsTheCreationsCode) {
    // Calls Create3DDevice directly, without Open3D around it, so that its own error line stays in
    // the buffer and can be read.
    struct Case {
        HRESULT code;
        const char* errorLine;
    };
    const Case cases[] = {
        {D3DERR_NOTAVAILABLE,
         "ERROR: Create3DDevice: Direct3D::CreateDevice returned 0x8876086A ('D3DERR_NOTAVAILABLE')\n"},
        {D3DERR_OUTOFVIDEOMEMORY,
         "ERROR: Create3DDevice: Direct3D::CreateDevice returned 0x8876017C ('D3DERR_OUTOFVIDEOMEMORY')\n"},
        {E_OUTOFMEMORY,
         "ERROR: Create3DDevice: Direct3D::CreateDevice returned 0x8007000E ('E_OUTOFMEMORY')\n"},
    };
    // Opening first supplies the Direct3D object that Create3DDevice needs. The device made along
    // with it is then released and its pointer cleared, so each creation below starts without a
    // device and a null pointer afterwards really means that none was made.
    OpenReady();
    View().m_pDevice->Release();
    View().m_pDevice = nullptr;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.errorLine);
        m_graphics.SetResult("IDirect3D8::CreateDevice", testCase.code);
        // The error buffer is global and keeps its last line, so it is emptied before each
        // attempt; otherwise an old line could pass for a new one.
        g_szError[0] = '\0';
        EXPECT_EQ(View().Create3DDevice(D3DDEVTYPE_REF), testCase.code);
        EXPECT_EQ(ErrorLine(), testCase.errorLine);
        EXPECT_EQ(View().m_pDevice, nullptr);
    }
    // Takes away the scripted failure, so the same call now succeeds and shows that success leaves
    // the emptied error buffer alone.
    m_graphics.ClearAnswers();
    g_szError[0] = '\0';
    EXPECT_EQ(View().Create3DDevice(D3DDEVTYPE_REF), D3D_OK);
    EXPECT_EQ(ErrorLine(), "") << "a creation that works reports nothing";
}

// After Close3D, and after an initial update that failed and closed the view, the next initial update
// starts again from nothing: a new device, the scene's objects built on it, and frames drawn with it.
TEST_F(OpenTest, InitialUpdateAfterACloseOpensANewDeviceAndDraws) {
    struct Case {
        const char* name;
        // A std::function instead of a plain function pointer, because the lambdas capture the
        // fixture.
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Close3D",
         [this] {
             OpenReady();
             View().Close3D();
         }},
        {"failed initial update",
         [this] {
             // The failing hook makes the initial update close the view again. The result goes
             // back to S_OK afterwards, or the update under test would fail in the same way.
             View().m_results.init = E_OUTOFMEMORY;
             SendInitialUpdate();
             EXPECT_EQ(View().m_pD3D, nullptr) << "the failure closed the view";
             View().m_results.init = S_OK;
         }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.close();
        // Counted after the close, since the way there has already made a device of its own.
        // Exactly one more has to appear.
        const std::size_t devicesBefore = m_graphics.Devices().size();
        Log().Clear();
        SendInitialUpdate();
        ASSERT_EQ(m_graphics.Devices().size(), devicesBefore + 1);
        EXPECT_EQ(View().m_pDevice, m_graphics.Device()) << "the newest device";
        EXPECT_EQ(View().m_hrDevice, S_OK);
        EXPECT_THAT(Hooks(Log()), ElementsAre("InitDeviceObjects", "RestoreDeviceObjects"));
        Paint();
        // Comparing the object that received Present catches a frame drawn through a pointer kept
        // from the closed device.
        EXPECT_EQ(Log().LastCall("IDirect3DDevice8::Present").object, m_graphics.Device())
            << "the frame is drawn with the new device";
        // Leaves the view closed, so the next case starts from the same state.
        View().Close3D();
    }
}

TEST_F(OpenTest, WithoutAHardwareDeviceOpensTheReferenceDevice) {
    // Refuses HAL creations and lets others through, so the second attempt, with REF, succeeds.
    m_graphics.SetAnswer("IDirect3D8::CreateDevice", RefuseDeviceType(D3DDEVTYPE_HAL));
    EXPECT_EQ(View().Open3D(), S_OK);

    // Keeps the device type and the behaviour flags of each attempt, arguments 1 and 3. They
    // change together: hardware vertex processing goes with HAL, software with REF.
    std::vector<std::vector<std::uint64_t>> creations;
    for (const FakeCall* create : Log().All("IDirect3D8::CreateDevice")) {
        creations.push_back({create->args[1], create->args[3]});
    }
    EXPECT_THAT(creations, ElementsAre(ElementsAre(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING),
                                       ElementsAre(D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING)));
    EXPECT_EQ(Log().All("IDirect3D8::CheckDeviceFormat").back()->args[1], D3DDEVTYPE_REF)
        << "the depth format is asked of the type being created";
    EXPECT_EQ(View().m_pCaps, &View().m_CapsREF);
    EXPECT_EQ(m_graphics.Device()->State().deviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(TraceLine(), "Open3D: DeviceType = REF, BackBufferCount = 1\n");
    // The line about the refused HAL device stays in the error buffer even though Open3D
    // succeeded, so a line there does not by itself mean that opening failed.
    EXPECT_EQ(ErrorLine(),
              "ERROR: Open3D: Create3DDevice (HAL) returned 0x8876086A ('D3DERR_NOTAVAILABLE')\n");
    EXPECT_EQ(View().m_hrDevice, S_OK);
    EXPECT_THAT(Hooks(Log()), ElementsAre("InitDeviceObjects", "RestoreDeviceObjects"));
}

// S_FALSE is a success code too, and a SUCCEEDED test would let it pass. The third case pins that
// only D3D_OK turns the depth buffer on; with any of the other answers here the format goes to
// D3DFMT_UNKNOWN along with the flag.
TEST_F(OpenTest, DepthBufferOnlyWhenD16IsPlainlySupported) {
    struct DepthCase {
        const char* name;
        HRESULT answer;
        BOOL enabled;
        D3DFORMAT format;
    };
    const DepthCase cases[] = {
        {"Supported", D3D_OK, TRUE, D3DFMT_D16},
        {"NotAvailable", D3DERR_NOTAVAILABLE, FALSE, D3DFMT_UNKNOWN},
        {"OtherSuccessCode", S_FALSE, FALSE, D3DFMT_UNKNOWN},
    };
    for (const DepthCase& depth : cases) {
        SCOPED_TRACE(depth.name);
        m_graphics.SetResult("IDirect3D8::CheckDeviceFormat", depth.answer);
        ASSERT_EQ(View().Open3D(), S_OK);
        const FakeCall& create = Log().LastCall("IDirect3D8::CreateDevice");
        ASSERT_TRUE(create.presentParameters.has_value());
        const D3DPRESENT_PARAMETERS& asked = *create.presentParameters;
        EXPECT_EQ(asked.EnableAutoDepthStencil, depth.enabled);
        EXPECT_EQ(asked.AutoDepthStencilFormat, depth.format);
        // Without the close, the next Open3D would find the view already open and create nothing,
        // and the check would read the creation of the case before.
        View().Close3D();
    }
}

TEST_F(OpenTest, SecondOpenChangesNothing) {
    OpenReady();
    // A copy taken before the second call, so the comparison below shows whether Open3D touched
    // the stored parameters, which a later reset uses.
    D3DPRESENT_PARAMETERS parameters = View().m_PresentParams;
    EXPECT_EQ(View().Open3D(), S_OK);
    EXPECT_EQ(TraceLine(), "Open3D: Direct3D already initialized\n");
    EXPECT_THAT(Log().Names(), IsEmpty());
    EXPECT_EQ(View().m_pDevice, m_graphics.Device());
    EXPECT_TRUE(SameRecord(View().m_PresentParams, parameters));
    EXPECT_EQ(m_graphics.Devices().size(), 1u);
}

// With no adapter Open3D first writes its own error line. The initial update then writes over it
// with the code Open3D returned, so the outermost caller is the one named.
TEST_F(OpenTest, FailedInitialUpdateIsReportedUnderOnInitialUpdate) {
    m_graphics.Settings().adapterCount = 0;
    SendInitialUpdate();
    EXPECT_EQ(ErrorLine(), "ERROR: OnInitialUpdate: Open3D returned 0x80004005 ('E_FAIL')\n");
}

// ---- Failures while opening

enum class StateLeft { Closed, HalfOpen };

// One way for Open3D to fail and all that must hold afterwards. HalfOpen means that the Direct3D
// object is kept but there is no device; Closed means that both are gone.
struct OpenFailureCase {
    const char* name;
    // A plain function pointer, so a row can use a lambda without captures and the table can stand
    // outside the fixture. What a row needs arrives as arguments.
    void (*arrange)(FakeGraphics& graphics, RecordingView& view);
    const char* errorLine;
    HRESULT returned;
    StateLeft state;
    std::vector<std::string> hooks;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const OpenFailureCase& value, std::ostream* os) {
    *os << value.name;
}

// The rows follow the order of the opening steps. Failures between the making of the Direct3D
// object and that of the device leave the view half open. A failing hook closes it fully, and that
// close runs InvalidateDeviceObjects and DestroyDeviceObjects even where RestoreDeviceObjects
// never ran, so those two hooks must cope with a partly built scene.
const OpenFailureCase s_openFailures[] = {
    {"Direct3DCreateGivesNull",
     [](FakeGraphics& graphics, RecordingView&) { graphics.Settings().direct3DCreateReturnsNull = true; },
     "ERROR: Open3D: Direct3DCreate returned 0x80004005 ('E_FAIL')\n",
     E_FAIL,
     StateLeft::Closed,
     {}},
    {"NoAdapter",
     [](FakeGraphics& graphics, RecordingView&) { graphics.Settings().adapterCount = 0; },
     "ERROR: Open3D: GetAdapterCount (no adapters) returned 0x80004005 ('E_FAIL')\n",
     E_FAIL,
     StateLeft::HalfOpen,
     {}},
    {"DisplayModeFails",
     [](FakeGraphics& graphics, RecordingView&) {
         graphics.SetResult("IDirect3D8::GetAdapterDisplayMode", D3DERR_NOTAVAILABLE);
     },
     "ERROR: Open3D: GetAdapterDisplayMode returned 0x8876086A ('D3DERR_NOTAVAILABLE')\n",
     D3DERR_NOTAVAILABLE,
     StateLeft::HalfOpen,
     {}},
    {"NeitherDeviceType",
     [](FakeGraphics& graphics, RecordingView&) {
         // The result applies to both device types, so HAL fails first and REF after it. The line
         // and the returned code are those of the last attempt.
         graphics.SetResult("IDirect3D8::CreateDevice", D3DERR_OUTOFVIDEOMEMORY);
     },
     "ERROR: Open3D: Create3DDevice (REF) returned 0x8876017C ('D3DERR_OUTOFVIDEOMEMORY')\n",
     D3DERR_OUTOFVIDEOMEMORY,
     StateLeft::HalfOpen,
     {}},
    {"InitDeviceObjectsFails",
     [](FakeGraphics&, RecordingView& view) { view.m_results.init = E_OUTOFMEMORY; },
     "ERROR: Open3D: InitDeviceObjects returned 0x8007000E ('E_OUTOFMEMORY')\n",
     E_OUTOFMEMORY,
     StateLeft::Closed,
     {"InitDeviceObjects", "InvalidateDeviceObjects", "DestroyDeviceObjects"}},
    {"RestoreDeviceObjectsFails",
     [](FakeGraphics&, RecordingView& view) { view.m_results.restore = E_FAIL; },
     "ERROR: Open3D: RestoreDeviceObjects returned 0x80004005 ('E_FAIL')\n",
     E_FAIL,
     StateLeft::Closed,
     {"InitDeviceObjects", "RestoreDeviceObjects", "InvalidateDeviceObjects", "DestroyDeviceObjects"}},
};

class OpenFailureTest : public ViewFixture, public ::testing::WithParamInterface<OpenFailureCase> {};

// The device pointer and the status are the same after every failure; what differs is whether the
// Direct3D object is still held.
TEST_P(OpenFailureTest, ReportsReturnsTheCodeAndLeavesItsState) {
    const OpenFailureCase& failure = GetParam();
    failure.arrange(m_graphics, View());

    EXPECT_EQ(View().Open3D(), failure.returned);
    EXPECT_EQ(ErrorLine(), failure.errorLine);
    EXPECT_EQ(Hooks(Log()), failure.hooks);
    EXPECT_EQ(View().m_pDevice, nullptr);
    EXPECT_EQ(View().m_hrDevice, D3DERR_INVALIDDEVICE);
    // A closed view holds nothing, so the checks of the half-open state below do not apply to it.
    if (failure.state == StateLeft::Closed) {
        EXPECT_EQ(View().m_pD3D, nullptr);
        EXPECT_TRUE(m_graphics.AllReleased());
        return;
    }
    ASSERT_NE(View().m_pD3D, nullptr);
    // One reference, the view's own: the failed opening neither dropped the object nor took it
    // twice.
    EXPECT_EQ(m_graphics.Direct3D()->RefCount(), 1u);
    // A later initial update meets the Direct3D object and leaves the view without a device.
    m_graphics.ClearAnswers();
    // With the scripted answers and the missing adapter out of the way, nothing in the fake would
    // stop a full opening. That no device appears is therefore due to the Direct3D object already
    // being there.
    m_graphics.Settings().adapterCount = 1;
    EXPECT_EQ(View().Open3D(), S_OK);
    EXPECT_EQ(TraceLine(), "Open3D: Direct3D already initialized\n");
    EXPECT_EQ(View().m_pDevice, nullptr);
    // Close3D has to release the Direct3D object even when there is no device beside it.
    View().Close3D();
    EXPECT_TRUE(m_graphics.AllReleased());
}

INSTANTIATE_TEST_SUITE_P(Open3D, OpenFailureTest, ::testing::ValuesIn(s_openFailures),
                         [](const ::testing::TestParamInfo<OpenFailureCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and use only letters, digits and underscores.
                             return info.param.name;
                         });

// ---- Device status and the recovery timer

struct StatusCase {
    const char* name;
    // The last answer also stands for any test made after the list has run out.
    std::vector<HRESULT> tests; // cooperative-level answers, in order, from the next paint on
    // Plays a part only when a test answers D3DERR_DEVICENOTRESET, since the other answers lead to
    // no reset.
    HRESULT reset;
    HRESULT status;
    bool timerRuns;
    bool draws;
};

void PrintTo(const StatusCase& value, std::ostream* os) {
    *os << value.name;
}

// In these rows the timer runs exactly when the frame is not drawn. In ResettableAndResetWorks the
// first test asks for a reset, the reset succeeds, the second test answers D3D_OK, and the same
// paint goes on to draw.
const StatusCase s_statusCases[] = {
    {"Usable", {D3D_OK}, D3D_OK, D3D_OK, false, true},
    {"Lost", {D3DERR_DEVICELOST}, D3D_OK, D3DERR_DEVICELOST, true, false},
    {"OtherFailure", {E_FAIL}, D3D_OK, E_FAIL, true, false},
    {"ResettableAndResetWorks", {D3DERR_DEVICENOTRESET, D3D_OK}, D3D_OK, D3D_OK, false, true},
    // The failed reset is retried at the recovery ticks.
    {"ResettableButResetFails", {D3DERR_DEVICENOTRESET}, D3DERR_INVALIDCALL, D3DERR_INVALIDCALL, true, false},
};

class StatusTest : public ViewFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, PaintTestsTheDeviceFirst) {
    const StatusCase& status = GetParam();
    // Opens the view before any answer is scripted, so the tests made while opening do not use up
    // the ones meant for the paint.
    OpenReady();
    // Queued answers are used up first, then the standing one applies. For {D3DERR_DEVICENOTRESET,
    // D3D_OK} the paint meets the two in order, and any further test gets D3D_OK again.
    m_graphics.SetResult(TestCooperativeLevel, status.tests.back());
    for (HRESULT answer : status.tests) {
        m_graphics.QueueResults(TestCooperativeLevel, {answer});
    }
    m_graphics.SetResult(Reset, status.reset);

    Paint();
    EXPECT_EQ(View().m_hrDevice, status.status);
    EXPECT_EQ(View().m_nResetTimer != 0, status.timerRuns);
    EXPECT_EQ(Log().Count("Render"), status.draws ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(CheckDeviceState, StatusTest, ::testing::ValuesIn(s_statusCases),
                         [](const ::testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

using RecoveryTest = ViewFixture;

// The view has not been opened here, so there is nothing to recover: the status says so, no timer
// starts, and a paint reaches no graphics call.
TEST_F(RecoveryTest, WithoutADeviceTheStatusSaysSoAndNoTimerStarts) {
    View().CheckDeviceState();
    EXPECT_EQ(View().m_hrDevice, D3DERR_INVALIDDEVICE);
    EXPECT_EQ(View().m_nResetTimer, 0u);
    Paint();
    EXPECT_THAT(Log().Names(), IsEmpty());
}

TEST_F(RecoveryTest, LostDeviceStartsTheRecoveryTimerOnceUntilTheFirstGoodTest) {
    OpenReady();
    m_graphics.SetResult(TestCooperativeLevel, D3DERR_DEVICELOST);
    Paint();
    EXPECT_EQ(View().m_nResetTimer, ZYRD_RESET_TIMER_ID);
    // Ticks fall at 500, 1000 and 1500 ms. With two tests at the paint and two at each tick, that
    // makes 2 + 3 * 2 = 8.
    RunFor(1500);
    EXPECT_THAT(View().m_timerTicks,
                ElementsAre(ZYRD_RESET_TIMER_ID, ZYRD_RESET_TIMER_ID, ZYRD_RESET_TIMER_ID));
    EXPECT_EQ(Log().Count(TestCooperativeLevel), 8u) << "two tests at the paint and at each tick";
    EXPECT_THAT(m_host.m_timersSet, ElementsAre(InstalledHeadlessHost::TimerSet{ZYRD_RESET_TIMER_ID, 500}))
        << "failing tests keep the one timer running";
    EXPECT_EQ(View().m_hrDevice, D3DERR_DEVICELOST);

    m_graphics.SetResult(TestCooperativeLevel, D3D_OK);
    RunFor(500);
    EXPECT_EQ(View().m_hrDevice, S_OK);
    EXPECT_EQ(View().m_nResetTimer, 0u);
    // Drops the ticks recorded so far. A timer still running would add four more in the 2000 ms
    // that follow.
    ForgetMessages();
    RunFor(2000);
    EXPECT_THAT(View().m_timerTicks, IsEmpty()) << "the first good test killed the timer";
}

TEST_F(RecoveryTest, FailedResetLeavesARunningTimerRunning) {
    OpenReady();
    // Two answers because a paint on a lost device tests it twice; with just one, the second test
    // would find the device usable and stop the timer.
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICELOST, D3DERR_DEVICELOST});
    Paint();
    ASSERT_EQ(View().m_nResetTimer, ZYRD_RESET_TIMER_ID);
    // The tick uses up this single answer and goes into the reset, which fails. The status is then
    // the code from Reset, and the timer stays for another attempt.
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    m_graphics.QueueResults(Reset, {D3DERR_DEVICELOST});
    RunFor(500);
    EXPECT_EQ(View().m_hrDevice, D3DERR_DEVICELOST);
    EXPECT_EQ(View().m_nResetTimer, ZYRD_RESET_TIMER_ID);
    RunFor(500);
    EXPECT_EQ(View().m_hrDevice, S_OK) << "the next tick finds the device usable";
    EXPECT_EQ(View().m_nResetTimer, 0u);
}

// A device that could not be made at the initial update (a window too large for it, say) is made again
// by the recovery timer or the next size change, and the scene gets its objects once it is.
TEST_F(RecoveryTest, DeviceThatCouldNotBeMadeIsMadeAtARecoveryTickOrTheNextSizeChange) {
    struct RetryCase {
        const char* name;
        std::function<void()> retry;
        float widthPx; // the size the device then has
    };
    const RetryCase cases[] = {
        {"recovery tick", [this] { RunFor(500); }, 64.0f},
        {"size change", [this] { Resize(100, 80); }, 100.0f},
    };
    for (const RetryCase& retry : cases) {
        SCOPED_TRACE(retry.name);
        // Fails for HAL and REF alike, so the initial update ends with a Direct3D object but no
        // device.
        m_graphics.SetResult("IDirect3D8::CreateDevice", D3DERR_OUTOFVIDEOMEMORY);
        SendInitialUpdate();
        m_host.Pump();
        ASSERT_EQ(View().m_pDevice, nullptr);
        EXPECT_EQ(View().m_nResetTimer, ZYRD_RESET_TIMER_ID);
        // Two creations at the initial update, two at the paint delivered by Pump, and two at each
        // of the ticks at 500 and 1000 ms: 2 + 2 + 2 * 2 = 8.
        RunFor(1000);
        EXPECT_EQ(Log().Count("IDirect3D8::CreateDevice"), 8u)
            << "HAL and REF at the start, its paint and each tick";
        EXPECT_EQ(View().m_hrDevice, D3DERR_INVALIDDEVICE);

        m_graphics.ClearAnswers();
        // Counts from here on, so the checks below show that the retry builds the scene exactly
        // once.
        View().m_hookCounts.clear();
        retry.retry();
        ASSERT_NE(View().m_pDevice, nullptr);
        EXPECT_EQ(View().m_hrDevice, S_OK);
        EXPECT_EQ(View().m_nResetTimer, 0u) << "the good test stopped the recovery timer";
        EXPECT_EQ(View().m_fWidth, retry.widthPx);
        EXPECT_EQ(View().m_hookCounts["InitDeviceObjects"], 1);
        EXPECT_EQ(View().m_hookCounts["RestoreDeviceObjects"], 1);
        Log().Clear();
        Paint();
        EXPECT_EQ(Log().Count("Render"), 1u) << "the picture comes back";
        View().Close3D();
        // The second case changes the window to 100 by 80, so the size is put back, and the log is
        // emptied for the count of creations at the start of each case. The view is closed first,
        // so the change of size does not reach an open device.
        m_host.SetClientSize(ViewWindow(), ViewWidthPx, ViewHeightPx);
        m_host.Pump();
        Log().Clear();
    }
}

TEST_F(RecoveryTest, TimerThatCannotStartIsTracedAndTriedAgainAtTheNextFailingTest) {
    OpenReady();
    m_graphics.SetResult(TestCooperativeLevel, D3DERR_DEVICELOST);
    // Fails the first SetTimer and lets the later ones through. The stored id stays 0 after the
    // failure, and that makes the second paint try again.
    m_host.Faults().Fail(WindowSystemFaults::SetTimer, FaultRule::Once(1));
    Paint();
    EXPECT_EQ(View().m_nResetTimer, 0u);
    EXPECT_EQ(TraceLine(), "ERROR: StartResetTimer failed to start timer\n");
    EXPECT_EQ(ErrorLine(), "") << "the line goes to the trace, not the error buffer";
    Paint();
    EXPECT_EQ(View().m_nResetTimer, ZYRD_RESET_TIMER_ID);
}

// ---- Resets and the hooks around them

using ResetTest = ViewFixture;

TEST_F(ResetTest, ResettableDeviceIsResetAtOnceBetweenInvalidateAndRestore) {
    OpenReady();
    // Copied before the paint, to compare with what Reset is handed.
    D3DPRESENT_PARAMETERS stored = View().m_PresentParams;
    // A size other than the one read while opening, so a viewport kept from before the reset would
    // show.
    m_graphics.Settings().viewport = {0, 0, 32, 16, 0.0f, 1.0f};
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    Paint();

    // InitDeviceObjects is in the filter although it is not expected: a scene that was already
    // built is restored after a reset, not built again. The second test comes after the restore
    // and lets the frame be drawn.
    EXPECT_THAT(Log().NamesAmong({"InvalidateDeviceObjects", Reset, "InitDeviceObjects",
                                  "RestoreDeviceObjects", TestCooperativeLevel, "Render"}),
                ElementsAre(TestCooperativeLevel, "InvalidateDeviceObjects", Reset, "RestoreDeviceObjects",
                            TestCooperativeLevel, "Render"));
    EXPECT_TRUE(SameRecord(*Log().Last(Reset)->presentParameters, stored))
        << "reset with the stored parameters";
    EXPECT_EQ(View().m_Viewport.Width, 32u) << "the viewport is read again";
    EXPECT_EQ(View().m_traceAtHook["RestoreDeviceObjects"], "Reset3D: Rendering enabled\n");
    EXPECT_EQ(View().m_hrDevice, S_OK);
}

// Reset3D writes the pointer line before it invalidates and other lines later, so the pointer can
// be read from the trace kept at the InvalidateDeviceObjects hook but no longer after the paint.
TEST_F(ResetTest, TraceNamesTheWholeDevicePointer) {
    OpenReady();
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    Paint();
    // Read where the line is still the latest: the hook right after it.
    EXPECT_EQ(View().m_traceAtHook["InvalidateDeviceObjects"],
              "Reset3D: Device = 0x" + UpperHex(m_graphics.Device()) + "\n");
}

TEST_F(ResetTest, OpenTraceNamesThePointerWithoutHalvingIt) {
    // With no adapter, opening ends before the display mode is traced, so the line about the
    // Direct3D object is still the latest one.
    m_graphics.Settings().adapterCount = 0;
    View().Open3D();
    EXPECT_EQ(TraceLine(), "Open3D: Direct3D = 0x0\n") << "the object is made after the line";
}

// A reset without a device returns its code and writes the trace line, but no hook runs and no
// error is written. Callers have to look at the return value.
TEST_F(ResetTest, WithoutADeviceResetReportsNothing) {
    EXPECT_EQ(View().Reset3D(), D3DERR_INVALIDDEVICE);
    EXPECT_EQ(TraceLine(), "Reset3D: Device = 0x0\n");
    EXPECT_EQ(ErrorLine(), "");
    EXPECT_THAT(Hooks(Log()), IsEmpty());
}

// The device is made but lost, so both building hooks are put off and m_bInitPending remembers it.
// The first reset that works then builds the scene and clears the flag.
TEST_F(ResetTest, DeviceNotReadyAtTheInitialUpdateGetsItsObjectsAtTheFirstReset) {
    m_graphics.SetResult(TestCooperativeLevel, D3DERR_DEVICELOST);
    SendInitialUpdate();
    m_host.Pump();
    EXPECT_EQ(ErrorLine(), "") << "a device not ready yet is no failure";
    EXPECT_THAT(Hooks(Log()), IsEmpty());
    EXPECT_EQ(View().m_bInitPending, TRUE);
    EXPECT_EQ(View().m_nResetTimer, ZYRD_RESET_TIMER_ID);

    m_graphics.SetResult(TestCooperativeLevel, D3D_OK);
    // The tick's first test asks for a reset and the next one answers D3D_OK.
    // InvalidateDeviceObjects is missing from the list below because nothing had been built that
    // could be invalidated.
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    RunFor(500);
    EXPECT_THAT(Hooks(Log()), ElementsAre(Reset, "InitDeviceObjects", "RestoreDeviceObjects"));
    EXPECT_EQ(View().m_bInitPending, FALSE);
    EXPECT_EQ(View().m_nResetTimer, 0u);

    // The log has not been cleared, so the unchanged list shows that the second update added no
    // hook and no reset.
    SendInitialUpdate();
    EXPECT_THAT(Hooks(Log()), ElementsAre(Reset, "InitDeviceObjects", "RestoreDeviceObjects"))
        << "a second initial update runs neither again";
}

// The first test during opening asks for a reset, and that reset already runs both building hooks.
// Open3D must not run them a second time afterwards.
TEST_F(ResetTest, DeviceNeedingAResetAtTheInitialUpdateBuildsTheSceneOnce) {
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    EXPECT_EQ(View().Open3D(), S_OK);
    EXPECT_THAT(Hooks(Log()), ElementsAre(Reset, "InitDeviceObjects", "RestoreDeviceObjects"));
    EXPECT_EQ(View().m_hrDevice, S_OK);
}

// Unlike in Open3D, where a failing InitDeviceObjects closes the view, inside a reset the failure
// changes nothing: RestoreDeviceObjects still runs and the device counts as ready. A
// RestoreDeviceObjects hook may therefore meet objects that were never made.
TEST_F(ResetTest, FailedInitDeviceObjectsInAResetIsNeitherReportedNorStopsRestore) {
    m_graphics.SetResult(TestCooperativeLevel, D3DERR_DEVICELOST);
    View().Open3D();
    View().m_results.init = E_OUTOFMEMORY;
    m_graphics.SetResult(TestCooperativeLevel, D3D_OK);
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    View().CheckDeviceState();
    EXPECT_THAT(Hooks(Log()), ElementsAre(Reset, "InitDeviceObjects", "RestoreDeviceObjects"));
    EXPECT_EQ(ErrorLine(), "");
    EXPECT_EQ(View().m_hrDevice, S_OK);
}

// The failed reset leaves the scene invalidated, and the retry calls InvalidateDeviceObjects once
// more with no RestoreDeviceObjects in between. The hook must therefore bear being called twice in
// a row.
TEST_F(ResetTest, FailedResetIsReportedAndTheRetryInvalidatesAgain) {
    OpenReady();
    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    m_graphics.QueueResults(Reset, {D3DERR_INVALIDCALL});
    Paint();
    EXPECT_EQ(View().m_hrDevice, D3DERR_INVALIDCALL);
    EXPECT_EQ(ErrorLine(),
              "ERROR: Reset3D: IDirect3DDevice8::Reset returned 0x8876086C ('D3DERR_INVALIDCALL')\n");
    EXPECT_EQ(TraceLine(), "Reset3D: Rendering disabled\n");
    EXPECT_EQ(Log().Count("Render"), 0u);
    // A failed reset does not touch the sizes read earlier.
    EXPECT_EQ(View().m_fWidth, 64.0f);

    m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    Paint();
    // The log still holds the first attempt, so the list shows both: invalidate and Reset from the
    // failure, then the full round of the retry.
    EXPECT_THAT(Hooks(Log()), ElementsAre("InvalidateDeviceObjects", Reset, "InvalidateDeviceObjects", Reset,
                                          "RestoreDeviceObjects"));
    EXPECT_EQ(View().m_hrDevice, S_OK);
    EXPECT_EQ(Log().Count("Render"), 1u);
}

// An error from either hook is written to the error buffer but does not stop the sequence: Reset
// still follows a failed invalidate, and the frame is drawn after a failed restore.
TEST_F(ResetTest, FailingHookAroundAResetIsReportedAndTheDeviceStaysReady) {
    struct HookCase {
        const char* name;
        void (*arrange)(RecordingView& view);
        const char* errorLine;
    };
    const HookCase cases[] = {
        {"Invalidate", [](RecordingView& view) { view.m_results.invalidate = E_FAIL; },
         "ERROR: Reset3D: InvalidateDeviceObjects returned 0x80004005 ('E_FAIL')\n"},
        {"Restore", [](RecordingView& view) { view.m_results.restore = E_OUTOFMEMORY; },
         "ERROR: Reset3D: RestoreDeviceObjects returned 0x8007000E ('E_OUTOFMEMORY')\n"},
    };
    OpenReady();
    for (const HookCase& hook : cases) {
        SCOPED_TRACE(hook.name);
        // Clears the failure set by the case before, so one hook fails at a time and the error
        // line can be put down to it.
        View().m_results = {};
        hook.arrange(View());
        g_szError[0] = '\0';
        Log().Clear();
        m_graphics.QueueResults(TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
        Paint();
        EXPECT_THAT(Hooks(Log()), ElementsAre("InvalidateDeviceObjects", Reset, "RestoreDeviceObjects"));
        EXPECT_EQ(ErrorLine(), hook.errorLine);
        EXPECT_EQ(View().m_hrDevice, S_OK);
        EXPECT_EQ(Log().Count("Render"), 1u) << "the scene is drawn whatever the hook said";
    }
}

// ---- Closing

using CloseTest = ViewFixture;

TEST_F(CloseTest, CloseRunsTheHooksStopsBothTimersAndReleasesBothObjects) {
    OpenReady();
    // A value set by the user of the view, to show further down that closing leaves it alone while
    // it clears what the opening filled.
    View().m_ClearColor = 0xFF204060;
    View().StartFrameMoveTimer(100);
    // The lost device makes the paint start the recovery timer, so both timers run when the view
    // is closed.
    m_graphics.SetResult(TestCooperativeLevel, D3DERR_DEVICELOST);
    Paint();
    ASSERT_NE(View().m_nResetTimer, 0u);
    Log().Clear();

    View().Close3D();
    // The hooks come first because they may still need the device, and the device is released
    // before the Direct3D object that made it.
    EXPECT_THAT(Log().NamesAmong({"InvalidateDeviceObjects", "DestroyDeviceObjects",
                                  "IDirect3DDevice8::Release", "IDirect3D8::Release"}),
                ElementsAre("InvalidateDeviceObjects", "DestroyDeviceObjects", "IDirect3DDevice8::Release",
                            "IDirect3D8::Release"));
    EXPECT_TRUE(m_graphics.AllReleased());
    EXPECT_EQ(TraceLine(), "Close3D: Shutting down 3D\n");

    RecordingView& view = View();
    EXPECT_EQ(view.m_pDevice, nullptr);
    EXPECT_EQ(view.m_pD3D, nullptr);
    EXPECT_EQ(view.m_hrDevice, D3DERR_INVALIDDEVICE);
    EXPECT_EQ(view.m_bInitPending, FALSE);
    EXPECT_EQ(view.m_nResetTimer, 0u);
    EXPECT_EQ(view.m_nFrameMoveTimer, 0u);
    EXPECT_EQ(view.m_nFrameMoveInterval, 0u);
    EXPECT_TRUE(IsAllZero(view.m_DisplayMode));
    EXPECT_TRUE(IsAllZero(view.m_CapsHAL));
    EXPECT_TRUE(IsAllZero(view.m_CapsREF));
    EXPECT_TRUE(IsAllZero(view.m_PresentParams));
    EXPECT_TRUE(IsAllZero(view.m_Viewport));
    EXPECT_THAT((std::array<float, 4>{view.m_fWidth, view.m_fHeight, view.m_fHalfWidth, view.m_fHalfHeight}),
                ElementsAre(0.0f, 0.0f, 0.0f, 0.0f));
    // The pointer leads to a member of the view, so it stays valid after the close, but the caps
    // it leads to are zero until the next opening.
    EXPECT_EQ(view.m_pCaps, &view.m_CapsHAL) << "left as it was";
    EXPECT_EQ(view.m_ClearColor, 0xFF204060u);

    ForgetMessages();
    // Time enough for two recovery ticks and ten frame ticks, had either timer outlived the close.
    RunFor(1000);
    EXPECT_THAT(View().m_timerTicks, IsEmpty());
}

// The first close meets a view that was never opened, the last one a view already closed. The log
// is emptied just before the last, so the check covers that call alone; the hooks of the real
// close in the middle do not count.
TEST_F(CloseTest, CloseOnAClosedViewCallsNoHookAndReleasesNothing) {
    View().Close3D();
    OpenReady();
    View().Close3D();
    Log().Clear();
    View().Close3D();
    EXPECT_THAT(Log().Names(), IsEmpty());
    EXPECT_TRUE(m_graphics.AllReleased());
}

// No Close3D is called by the test: destroying the window has to run the same two hooks and
// release both objects.
TEST_F(CloseTest, DestroyingTheWindowClosesTheDevice) {
    OpenReady();
    DestroyView();
    EXPECT_THAT(Hooks(Log()), ElementsAre("InvalidateDeviceObjects", "DestroyDeviceObjects"));
    EXPECT_TRUE(m_graphics.AllReleased());
}

} // namespace
} // namespace felvaro::test
