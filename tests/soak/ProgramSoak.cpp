/*
 * Runs the whole program on a headless host through a random series of user actions, display
 * changes and injected faults, and checks after each one that the view's device, timers, buffers
 * and presented frames agree with each other. Start brings the application up, Run draws events
 * from a seed through RandomEvent, and Step performs one, pumps the messages and calls
 * CheckInvariants. A fault that was really given loosens some checks until the next good state,
 * which also restarts the history that a failure report prints. References to the view's devices
 * are gathered along the way so that Stop can tell whether the program let go of them. Start has
 * to succeed before Run, or the first check ends it for want of a view.
 */
#include "soak/ProgramSoak.h"

#include "afx/afxres.h"
#include "d3d/Direct3DDeviceChoice.h"
#include "res/Resources.h"
#include "res/resource.h"
#include "scene/FelvaroView.h"
#include "view3d/ZYRD3DView8.h"
#include "win32/WindowSystem.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace felvaro::test {

namespace {

constexpr DWORD ClearColor = 0x545454; // the scene's clear colour, without the unused top byte

// The view's fields the invariants read, reached through pointers to members that a derived class may
// form for its base's protected members; the program's own view object is used as it is.
struct ViewFields : CFelvaroView {
    // Naming the member through ViewFields satisfies the access rule for protected members, while
    // the resulting pointer has the type of the base class that declares the field. That is why it
    // can be applied to a plain CFelvaroView and no cast to ViewFields is needed.
    static constexpr auto Device = &ViewFields::m_pDevice;
    static constexpr auto Direct3D = &ViewFields::m_pD3D;
    static constexpr auto DeviceState = &ViewFields::m_hrDevice;
    static constexpr auto ResetTimer = &ViewFields::m_nResetTimer;
    static constexpr auto FrameMoveTimer = &ViewFields::m_nFrameMoveTimer;
    static constexpr auto VertexBuffer = &ViewFields::m_pVB;
    static constexpr auto IndexBuffer = &ViewFields::m_pIB;
    static constexpr auto Vertices = &ViewFields::m_pCubeVertices;
    static constexpr auto Indices = &ViewFields::m_pCubeIndices;
    static constexpr auto Material = &ViewFields::m_pMaterial;
};

// splitmix64: a small generator whose sequence is the same on every platform and library.
std::uint64_t NextRandom(std::uint64_t& state) {
    // The step is added to the state before mixing, so a seed of 0 works like any other. The
    // arithmetic is meant to wrap at 64 bits.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Gives 0 to bound - 1 and advances the state by exactly one draw. The bound must not be 0.
unsigned Below(std::uint64_t& state, unsigned bound) {
    return static_cast<unsigned>(NextRandom(state) % bound);
}

// Every fault point of the program, with the name the summary gives it.
struct NamedFault {
    FaultPoint point;
    const char* name;
};
// NoteFaultsGiven, CheckInvariants and Summary walk this table, so a point left out of it would be
// neither tolerated nor reported.
constexpr NamedFault ProgramFaults[] = {
    {ViewFaults::Direct3DCreate, "Direct3DCreate"},
    {DeviceFaults::DepthFormatD16, "DepthFormatD16"},
    {DeviceFaults::Reset, "DeviceReset"},
    {DeviceFaults::Present, "DevicePresent"},
    {DeviceFaults::BufferLock, "BufferLock"},
    {DeviceFaults::CreateVertexBuffer, "CreateVertexBuffer"},
    {DeviceFaults::CreateIndexBuffer, "CreateIndexBuffer"},
    {DeviceFaults::Allocation, "DeviceAllocation"},
    {DeviceFaults::GraphicsDeviceNode, "GraphicsDeviceNode"},
    {SceneFaults::Allocation, "SceneAllocation"},
    {SceneFaults::Random, "SceneRandom"},
    {WindowSystemFaults::SetTimer, "SetTimer"},
    {WindowSystemFaults::TimerTick, "TimerTick"},
    {WindowSystemFaults::WindowCreation, "WindowCreation"},
    {WindowSystemFaults::SettingsRead, "SettingsRead"},
    {WindowSystemFaults::SettingsWrite, "SettingsWrite"},
    {WindowSystemFaults::FileFlush, "FileFlush"},
};

// The scene's range is the last of the chain that starts at slot 0, so the list names every point when it
// has one entry for each slot below its end.
consteval bool NamesEverySlotOnce() {
    // Evaluated only at compile time, so a slot beyond SlotCount would index outside this array
    // and stop the build.
    bool listed[FaultPoint::SlotCount] = {};
    for (const NamedFault& fault : ProgramFaults) {
        if (listed[fault.point.Slot()]) {
            // A repeated slot is refused here; otherwise a double entry could make up the count
            // for a point that is not listed.
            return false;
        }
        listed[fault.point.Slot()] = true;
    }
    return std::size(ProgramFaults) == SceneFaults::Range.End();
}
static_assert(NamesEverySlotOnce(), "each fault point of the program is listed once, with a slot of its own");

// The faults that can leave a restored scene without its buffers.
constexpr FaultPoint RestoreFaults[] = {DeviceFaults::CreateVertexBuffer, DeviceFaults::CreateIndexBuffer,
                                        DeviceFaults::BufferLock, DeviceFaults::Allocation,
                                        SceneFaults::Allocation};

// Takes an unsigned DWORD, so callers cast an HRESULT first. Leading zeros are not printed:
// 0x00545454 becomes "0x545454".
std::string Hex(DWORD value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

} // namespace

// The application object also exists after a Start that failed while initializing it, so that case
// is shut down here too. After an explicit Stop the pointer is null and nothing is done twice.
ProgramSoak::~ProgramSoak() {
    if (m_app != nullptr) {
        Stop();
    }
}

bool ProgramSoak::Start() {
    Direct3DSetDeviceChoice(DeviceChoice::Software); // the software device, whatever OpenGL the machine has
    if (!RegisterFelvaroResources()) {
        return false;
    }
    m_app = std::make_unique<CFelvaroApp>();
    m_arguments.InitFramework("felvaro", {});
    // The filter looks m_app up at each message instead of keeping the pointer, because a restart
    // replaces the application and Stop clears it while the filter is still installed.
    m_host.SetPumpFilter([this](MSG* pMsg) { return m_app != nullptr && m_app->PreTranslateMessage(pMsg); });
    if (!m_app->InitApplication() || !m_app->InitInstance()) {
        return false;
    }
    m_host.Pump();
    // Frames presented while starting are taken as already seen, so the first event is judged only
    // by what it presents itself. A restart makes a new view window, whose count has to be read
    // afresh.
    m_presentsBefore = m_host.PresentCount(ViewWindow());
    HoldNewDevices();
    return true;
}

// Shuts the program down and checks its reference counts. Calling it without a running application
// finds no view to hold and simply releases what was gathered before.
void ProgramSoak::Stop() {
    // Has to come before the application is destroyed: afterwards there is no view left to reach
    // the last device through.
    HoldNewDevices();
    m_app.reset();
    m_host.SetPumpFilter(nullptr);
    Direct3DResetDeviceChoice();
    for (IDirect3DDevice8* device : m_devicesSeen) {
        // Release returns the references that remain, so 0 means that the one taken by
        // HoldNewDevices was the last. Devices go before the Direct3D objects, so that a reference
        // a device may hold on its parent is gone when the parent is counted.
        EXPECT_EQ(device->Release(), 0u) << "a device is still referenced after the program ended";
    }
    for (IDirect3D8* direct3D : m_direct3DSeen) {
        EXPECT_EQ(direct3D->Release(), 0u) << "a Direct3D object is still referenced after the program ended";
    }
    m_devicesSeen.clear();
    m_direct3DSeen.clear();
}

HWND ProgramSoak::FrameWindow() const {
    // Null before Start and after Stop, as well as while the application has no main window.
    return m_app != nullptr && m_app->m_pMainWnd != nullptr ? m_app->m_pMainWnd->m_hWnd : nullptr;
}

CFelvaroView* ProgramSoak::View() const {
    if (m_app == nullptr || m_app->m_pMainWnd == nullptr) {
        return nullptr;
    }
    // The static_cast relies on the main window being a CFrameWnd. The dynamic_cast turns a
    // missing active view, or one of another class, into null, which callers must check.
    return dynamic_cast<CFelvaroView*>(static_cast<CFrameWnd*>(m_app->m_pMainWnd)->GetActiveView());
}

HWND ProgramSoak::ViewWindow() const {
    return View() != nullptr ? View()->m_hWnd : nullptr;
}

// Keeps one reference to every device and Direct3D object the view opened, so that the end can check
// that the program released all of its own.
void ProgramSoak::HoldNewDevices() {
    CFelvaroView* view = View();
    if (view == nullptr) {
        return;
    }
    IDirect3DDevice8* device = view->*ViewFields::Device;
    if (device != nullptr &&
        std::find(m_devicesSeen.begin(), m_devicesSeen.end(), device) == m_devicesSeen.end()) {
        // Besides serving the final check, the held reference keeps the object alive, so its
        // address cannot be reused by a later device and comparing pointers is enough to recognise
        // one already seen.
        device->AddRef();
        m_devicesSeen.push_back(device);
    }
    IDirect3D8* direct3D = view->*ViewFields::Direct3D;
    if (direct3D != nullptr &&
        std::find(m_direct3DSeen.begin(), m_direct3DSeen.end(), direct3D) == m_direct3DSeen.end()) {
        direct3D->AddRef();
        m_direct3DSeen.push_back(direct3D);
    }
}

void ProgramSoak::ResizeFrame(int widthPx, int heightPx) {
    m_host.SetClientSize(FrameWindow(), widthPx, heightPx);
    m_host.Pump();
}

// Compares each point's failure count with the one stored at the previous call, so a rule that is
// armed but has not yet struck loosens no check. The two flags are only ever set here;
// CheckInvariants clears them at a good state.
void ProgramSoak::NoteFaultsGiven() {
    FaultPlan& plan = m_host.Faults();
    auto gave = [&](FaultPoint point) {
        // A reference into the stored counts: the assignment below updates the array that Summary
        // prints, and makes the same failure count as news only once.
        unsigned& seen = m_faultCounts[point.Slot()];
        const bool more = plan.Failures(point) != seen;
        seen = plan.Failures(point);
        return more;
    };
    for (const NamedFault& fault : ProgramFaults) {
        const FaultPoint point = fault.point;
        if (!gave(point)) {
            continue;
        }
        // The old value is kept with ||, because a refusal several events ago can still be the
        // reason why a timer is missing now.
        m_timerRefused = m_timerRefused || point == WindowSystemFaults::SetTimer;
        m_restoreFaulted = m_restoreFaulted || std::find(std::begin(RestoreFaults), std::end(RestoreFaults),
                                                         point) != std::end(RestoreFaults);
    }
}

// Returns an empty string when everything holds, otherwise a description of the first rule found
// broken. It also moves the counters and the history on, so it is meant to run once per event,
// after the messages are pumped.
std::string ProgramSoak::CheckInvariants() {
    // Comes first because the checks below excuse certain states by the flags it sets.
    NoteFaultsGiven();
    if (!m_host.Failures().empty()) {
        return "the host met something unscripted: " + m_host.Failures().front();
    }
    CFelvaroView* view = View();
    if (view == nullptr) {
        return "the program has no view";
    }
    HoldNewDevices();
    const HWND hView = view->m_hWnd;
    const UINT resetTimer = view->*ViewFields::ResetTimer;
    const UINT frameMoveTimer = view->*ViewFields::FrameMoveTimer;
    const HRESULT state = view->*ViewFields::DeviceState;
    const bool hasDevice = view->*ViewFields::Device != nullptr;

    // The window system's own table of timers against the view's bookkeeping.
    const auto& timers = win32::GetSession().timers;
    // The view has two timers at most, one for recovery and one for moving the scene.
    if (timers.size() > 2) {
        return std::to_string(timers.size()) + " timers run";
    }
    for (const win32::Timer& timer : timers) {
        // A timer passes only if it belongs to the view's window and the field for its id is
        // non-zero.
        const bool known =
            timer.window == hView && ((timer.id == ZYRD_RESET_TIMER_ID && resetTimer != 0) ||
                                      (timer.id == ZYRD_FRAMEMOVE_TIMER_ID && frameMoveTimer != 0));
        if (!known) {
            return "a timer runs that the view does not know of: id " + std::to_string(timer.id);
        }
    }
    // Each comparison adds 0 or 1. With both fields set but a single timer in the table, 1 differs
    // from 2 and the view is counting a timer that is not there.
    if (timers.size() != static_cast<size_t>((resetTimer != 0) + (frameMoveTimer != 0))) {
        return "the view counts a timer that does not run";
    }

    // The recovery timer runs exactly while there is a device that is not ready, unless starting it was
    // refused (the view tries again at its next test).
    if (resetTimer != 0 && state == S_OK) {
        return "the recovery timer runs while the device is ready";
    }
    if (hasDevice && state != S_OK && resetTimer == 0 && !m_timerRefused) {
        return "the device is not ready (" + Hex(static_cast<DWORD>(state)) + ") and no recovery timer runs";
    }

    // The buffers: held only with a device and the scene's data, and as a pair while the scene is
    // restored (the frame-move timer, started last by a successful restore, runs). A restore that a fault
    // ended part-way keeps what it made until the next invalidation; only then may one be held alone, or
    // none while the device is ready with the data.
    const bool hasVertexBuffer = view->*ViewFields::VertexBuffer != nullptr;
    const bool hasIndexBuffer = view->*ViewFields::IndexBuffer != nullptr;
    const bool hasData = view->*ViewFields::Vertices != nullptr && view->*ViewFields::Indices != nullptr &&
                         view->*ViewFields::Material != nullptr;
    // One buffer without the other is excused only after a fault that can interrupt a restore.
    if (hasVertexBuffer != hasIndexBuffer && !m_restoreFaulted) {
        return std::string("only the ") + (hasVertexBuffer ? "vertex" : "index") + " buffer is held";
    }
    // No fault excuses this one: whatever went wrong, buffers must not outlast the device or the
    // data they were made from.
    if ((hasVertexBuffer || hasIndexBuffer) && (!hasDevice || !hasData)) {
        return "buffers are held without a device or scene data";
    }
    const bool restored = hasVertexBuffer && hasIndexBuffer && frameMoveTimer != 0;
    if (frameMoveTimer != 0 && !(hasVertexBuffer && hasIndexBuffer)) {
        return "the frame-move timer runs without the scene's buffers";
    }
    // A refused timer is excused here as well, since without the frame-move timer the scene does
    // not count as restored even when both buffers exist.
    if (hasDevice && state == S_OK && hasData && !restored && !m_restoreFaulted && !m_timerRefused) {
        return "the device is ready with the scene's data but the scene is not restored";
    }

    // What the view showed during the event.
    const int presents = m_host.PresentCount(hView);
    const HeadlessHost::Frame* frame = m_host.PresentedFrame(hView);
    // Without a new frame there is nothing to judge, and the one still stored was examined after
    // an earlier event.
    if (presents != m_presentsBefore && frame != nullptr) {
        m_presents += presents - m_presentsBefore;
        m_presentsBefore = presents;
        RECT client{};
        GetClientRect(hView, &client);
        // A frame drawn before the latest size change differs from the client area, and is then
        // not required to show the cube.
        const bool current = frame->widthPx == UINT(client.right) && frame->heightPx == UINT(client.bottom);
        // In a tiny frame the corner and the centre fall together: at 1x1 both are pixel (0, 0),
        // as 1 / 2 is 0. Such frames are counted but not held to the colour checks.
        const bool large = frame->widthPx >= 16 && frame->heightPx >= 16;
        // Pixels lie row by row, so (320, 240) in a frame 640 wide is index 240 * 640 + 320 =
        // 153920. The mask drops the top byte, as ClearColor has none.
        auto pixel = [&](UINT x, UINT y) { return frame->pixels[size_t(y) * frame->widthPx + x] & 0xFFFFFF; };
        if (large && pixel(0, 0) != ClearColor) {
            return "the frame's corner is " + Hex(pixel(0, 0)) + ", not the clear colour";
        }
        // Any colour but the clear colour at the centre is taken as the cube.
        const bool centreIsClear = pixel(frame->widthPx / 2, frame->heightPx / 2) == ClearColor;
        m_cubes += centreIsClear ? 0 : 1;
        if (large && current && restored && !m_restoreFaulted && state == S_OK && centreIsClear) {
            return "the scene is restored but the frame shows no cube";
        }
    }
    // A ready device with a restored scene proves that earlier faults have been overcome, so the
    // allowances end here and the checks are strict again.
    if (hasDevice && state == S_OK && restored) {
        ++m_goodStates;
        m_timerRefused = false;
        m_restoreFaulted = false;
        // The event that led to the good state is dropped from the history with the rest; a later
        // report starts with the event after it.
        m_sinceGood.clear();
        m_armedAtGood.clear();
        for (const NamedFault& fault : ProgramFaults) {
            const std::string& armedBy = m_armedBy[fault.point.Slot()];
            // A rule armed before this point may strike much later, when its event is no longer in
            // the history, so its description is saved now. Asking whether it is still armed
            // leaves out descriptions of rules already spent.
            if (m_host.Faults().Armed(fault.point) && !armedBy.empty()) {
                m_armedAtGood.push_back(armedBy);
            }
        }
    }
    return "";
}

bool ProgramSoak::SceneRestored() const {
    // The same condition that CheckInvariants calls a good state, but it changes no flag or
    // counter, so it can be asked at any time.
    CFelvaroView* view = View();
    return view != nullptr && view->*ViewFields::Device != nullptr &&
           view->*ViewFields::DeviceState == S_OK && view->*ViewFields::VertexBuffer != nullptr &&
           view->*ViewFields::IndexBuffer != nullptr && view->*ViewFields::FrameMoveTimer != 0;
}

std::string ProgramSoak::Summary() const {
    std::string text = std::to_string(m_events) + " events, " + std::to_string(m_goodStates) +
                       " in a good state, " + std::to_string(m_presents) + " frames presented, " +
                       std::to_string(m_cubes) + " with the cube; faults given:";
    for (const NamedFault& fault : ProgramFaults) {
        // These are the counts as of the last check; points that never failed are left out of the
        // text.
        const unsigned count = m_faultCounts[fault.point.Slot()];
        if (count != 0) {
            text += std::string(" ") + fault.name + " " + std::to_string(count);
        }
    }
    return text;
}

std::string ProgramSoak::Step(const std::string& name, const std::function<void()>& action) {
    // The event is counted and named before it is performed, so that an abort in the middle of it
    // is reported with its own number and name. The fault actions also read m_events for their
    // labels.
    ++m_events;
    m_sinceGood.push_back(name);
    action();
    // The consequences of the action, such as repaints, have to be worked off before the state is
    // judged.
    m_host.Pump();
    std::string broken = CheckInvariants();
    if (broken.empty()) {
        return "";
    }
    return broken + FailureContext();
}

std::string ProgramSoak::FailureContext() const {
    // Used both for a broken invariant and for an abort. The armed rules come first because one of
    // them may be the cause of what the listed events ran into.
    std::string context = "\n  fault rules armed at the last good state:";
    for (const std::string& each : m_armedAtGood) {
        context += "\n    " + each;
    }
    context += "\n  events since then:";
    for (const std::string& each : m_sinceGood) {
        context += "\n    " + each;
    }
    return context;
}

namespace {

// The run under way, for an abort (a failed assertion, a sanitizer's report) in the middle of an event.
const ProgramSoak* s_running = nullptr;
// Kept outside the object with s_running because a signal handler receives nothing but the signal
// number.
std::uint64_t s_runningSeed = 0;

} // namespace

// Runs as the process aborts, so it need not be safe to interrupt: nothing else runs after it.
void ProgramSoak::ReportAbort(int /*signal*/) {
    // Returning lets the abort take its course: abort ends the process even when its handler comes
    // back.
    if (s_running == nullptr) {
        return;
    }
    std::string report = "soak: seed " + std::to_string(s_runningSeed) + ", event " +
                         std::to_string(s_running->m_events) + " ended the process" +
                         s_running->FailureContext();
    std::fprintf(stderr, "%s\n", report.c_str());
}

std::string ProgramSoak::Run(std::uint64_t seed, int count) {
    // The generator works on a copy, so the messages can still name the seed that repeats the run.
    std::uint64_t state = seed;
    s_running = this;
    s_runningSeed = seed;
    struct EndOfRun {
        // Initializing this member installs the handler, which is why s_running and the seed are
        // set before it. The destructor puts the former handler back on every way out of Run,
        // including the early return at a broken invariant.
        void (*previous)(int) = std::signal(SIGABRT, &ProgramSoak::ReportAbort);
        ~EndOfRun() {
            std::signal(SIGABRT, previous);
            s_running = nullptr;
        }
    } endOfRun;
    // Events depend on the seed alone, so the same seed with a smaller count gives the beginning
    // of the same list.
    for (int event = 1; event <= count; ++event) {
        std::string name;
        std::function<void()> action;
        RandomEvent(state, &name, &action);
        std::string broken = Step(std::to_string(event) + ": " + name, action);
        if (!broken.empty()) {
            return "seed " + std::to_string(seed) + ", event " + std::to_string(event) + " of " +
                   std::to_string(count) + ": " + broken;
        }
    }
    return "";
}

// Chooses one event and hands back its name and action without performing it; Step does that
// later. The actions therefore copy the values drawn here and refer only to objects that outlive
// this call.
void ProgramSoak::RandomEvent(std::uint64_t& state, std::string* name, std::function<void()>* action) {
    FaultPlan& plan = m_host.Faults();
    HeadlessHost& host = m_host;
    // Three numbers are drawn for every event, whether or not its branch uses them all. The limits
    // on pick are cumulative percentages: below 25 is a quarter of the events, and 25 to 36 is 12
    // in 100.
    const unsigned pick = Below(state, 100);
    const unsigned a = Below(state, 1024);
    const unsigned b = Below(state, 1024);
    auto arm = [&](FaultPoint point, const char* what, FaultRule rule) {
        *name =
            std::string(what) + " fails at call " + std::to_string(rule.first) + " with " + Hex(rule.result);
        *action = [this, &plan, point, rule, what = *name] {
            plan.Fail(point, rule);
            // Step has already counted this event, so the label bears the number under which the
            // history lists it. A later rule for the same point replaces the label.
            m_armedBy[point.Slot()] = std::to_string(m_events) + ": " + what;
        };
    };
    if (pick < 25) {
        // A quarter of the waits are long, up to 1020 * 3 = 3060 ms; the others last 1 to 199 ms.
        const DWORD ms = a % 4 == 0 ? a * 3 : a % 200;
        *name = "time passes: " + std::to_string(ms) + " ms";
        *action = [&host, ms] { host.RunFor(ms); };
    } else if (pick < 37) {
        static const SIZE special[] = {{0, 0}, {1, 1}, {1, 300}, {300, 1}, {2, 2}, {17, 13}};
        // A third of the sizes come from the list of extremes, such as an empty or one-pixel-wide
        // frame; the rest reach up to 899x699.
        const SIZE size = a % 3 == 0 ? special[b % 6] : SIZE{LONG(a % 900), LONG(b % 700)};
        *name = "frame resized to " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
        *action = [this, size] { ResizeFrame(size.cx, size.cy); };
    } else if (pick < 41) {
        const SIZE size = a % 2 == 0 ? SIZE{LONG(a % 2), LONG(a % 2)} : SIZE{LONG(b % 64), LONG(a % 48)};
        *name = "view resized to " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
        *action = [this, size] { m_host.SetClientSize(ViewWindow(), size.cx, size.cy); };
    } else if (pick < 45) {
        const bool on = a % 3 != 0; // off a third of the time, so that the display is mostly on
        *name = on ? "display on" : "display off";
        *action = [&host, on] { host.SetDisplayAvailable(on); };
    } else if (pick < 49) {
        static const DISPLAYMODEINFO modes[] = {
            {1024, 768, 60, 32}, {1920, 1080, 60, 32}, {800, 600, 75, 32}, {1280, 1024, 60, 16}};
        const DISPLAYMODEINFO mode = modes[a % 4];
        *name = "display mode " + std::to_string(mode.Width) + "x" + std::to_string(mode.Height) + "x" +
                std::to_string(mode.BitsPerPixel);
        *action = [&host, mode] { host.SetDisplayMode(0, mode); };
    } else if (pick < 54) {
        static const HRESULT results[] = {E_OUTOFMEMORY, D3DERR_DEVICELOST, D3DERR_NOTAVAILABLE,
                                          D3DERR_DRIVERINTERNALERROR};
        // Calls are numbered from 1, so 1 + a % 2 means the first or the second. The result comes
        // from b, so it varies independently of the call.
        arm(DeviceFaults::Reset, "Reset", FaultRule::Once(1 + a % 2, results[b % 4]));
    } else if (pick < 59) {
        arm(WindowSystemFaults::SetTimer, "SetTimer", FaultRule::Once(1 + a % 3));
    } else if (pick < 63) {
        arm(WindowSystemFaults::TimerTick, "timer tick", FaultRule::Once(1 + a % 5));
    } else if (pick < 68) {
        static const HRESULT results[] = {D3DERR_DEVICELOST, D3DERR_INVALIDCALL, E_FAIL};
        arm(DeviceFaults::Present, "Present", FaultRule::Once(1 + a % 4, results[b % 3]));
    } else if (pick < 71) {
        arm(DeviceFaults::BufferLock, "Lock", FaultRule::Once(1 + a % 2, D3DERR_INVALIDCALL));
    } else if (pick < 74) {
        // The point and its name are both chosen by a % 2 and have to stay in step, or the report
        // would blame the wrong buffer.
        arm(a % 2 == 0 ? DeviceFaults::CreateVertexBuffer : DeviceFaults::CreateIndexBuffer,
            a % 2 == 0 ? "CreateVertexBuffer" : "CreateIndexBuffer",
            FaultRule::Once(1, b % 2 == 0 ? E_OUTOFMEMORY : D3DERR_OUTOFVIDEOMEMORY));
    } else if (pick < 78) {
        arm(DeviceFaults::Allocation, "device allocation", FaultRule::Once(1 + a % 4));
    } else if (pick < 81) {
        arm(SceneFaults::Allocation, "scene allocation", FaultRule::Once(1 + a % 3));
    } else if (pick < 86) {
        *name = "File New";
        *action = [this] { m_host.ChooseMenuCommand(FrameWindow(), ID_FILE_NEW); };
    } else if (pick < 89) {
        *name = "File Open, cancelled";
        *action = [this] {
            // The cancellation is arranged before the command, because the prompt is modal and its
            // answer must be waiting when it opens.
            m_host.CancelFilePrompt();
            m_host.ChooseMenuCommand(FrameWindow(), ID_FILE_OPEN);
        };
    } else if (pick < 92) {
        *name = "Help About, closed with OK";
        *action = [this] {
            m_host.AnswerDialog(IDOK);
            m_host.ChooseMenuCommand(FrameWindow(), ID_APP_ABOUT);
        };
    } else if (pick < 98) {
        const UINT command = a % 2 == 0 ? ID_VIEW_TOOLBAR : ID_VIEW_STATUS_BAR;
        *name = command == ID_VIEW_TOOLBAR ? "View Toolbar toggled" : "View Status Bar toggled";
        *action = [this, command] { m_host.ChooseMenuCommand(FrameWindow(), command); };
    } else {
        // A new device and scene, under a fresh plan: a view whose device could not be made stays without
        // one (New does not open it again), so a rule left from before would keep failing every start.
        static const FaultPoint startFaults[] = {DeviceFaults::Allocation, SceneFaults::Allocation,
                                                 DeviceFaults::CreateVertexBuffer};
        const FaultPoint point = startFaults[a % 3];
        // Half of the restarts get no fault. Otherwise the first, second or third call fails: a =
        // 5 and b = 7 give CreateVertexBuffer and 1 + 7 % 3 = 2.
        const unsigned nth = a % 2 == 0 ? 0 : 1 + b % 3;
        *name = "the program exits and starts again" +
                (nth == 0 ? std::string() : ", allocation " + std::to_string(nth) + " failing");
        *action = [this, &plan, point, nth] {
            // The order matters: the old program ends under the old plan, clearing comes before
            // the new rule so as not to erase it, and the rule is in place before Start so that it
            // can strike while the program opens.
            Stop();
            plan.Clear();
            if (nth != 0) {
                plan.Fail(point, FaultRule::Once(nth, E_OUTOFMEMORY));
            }
            EXPECT_TRUE(Start()) << "the program did not start again";
        };
    }
}

} // namespace felvaro::test
