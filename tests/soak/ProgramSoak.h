// The Felvaro program (CFelvaroApp, its frame, view, scene and the software device) on the headless host,
// driven by a seeded stream of random events and faults, with the invariants of the device lifecycle
// checked after every event. A failure names the seed and the events since the last good state, so
// that the run can be replayed.
#pragma once

#include "app/FelvaroApp.h"
#include "d3d/d3d8.h"
#include "scene/SceneFaults.h"
#include "support/HeadlessFixture.h"
#include "support/TestFrame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CFelvaroView;

namespace felvaro::test {

class ProgramSoak {
public:
    explicit ProgramSoak(HeadlessHost& host) : m_host(host) {}
    ~ProgramSoak();

    // Starts the program as its start-up does: resources, the application object, a new document.
    bool Start();
    // Ends it as its exit does, then checks that every reference to the devices it made was released.
    void Stop();

    // Runs count random events from the seed, checking after each; stops at the first broken invariant.
    // Returns the failure (seed, event, what broke, the events since the last good state), empty when
    // all held.
    std::string Run(std::uint64_t seed, int count);

    // One step of a scenario, as the random run would take it; checked like any event.
    std::string Step(const std::string& name, const std::function<void()>& action);

    CFelvaroApp* App() const { return m_app.get(); }
    HWND FrameWindow() const;
    HWND ViewWindow() const;
    CFelvaroView* View() const;

    // The invariants, "" when they hold: no unscripted wait, at most the view's two timers, the recovery
    // timer running exactly while the device is not ready, the scene's buffers held exactly while it is
    // restored, and the frames presented during the event showing the clear colour or the cube.
    std::string CheckInvariants();

    // The device is ready and the scene on it: both buffers held and the frame-move timer running.
    bool SceneRestored() const;

    // What the run went through: events, good states reached, frames presented, cubes seen, and the
    // faults given at each point.
    std::string Summary() const;

private:
    void RandomEvent(std::uint64_t& state, std::string* name, std::function<void()>* action);
    void ResizeFrame(int widthPx, int heightPx);
    void NoteFaultsGiven();
    void HoldNewDevices();
    // The fault rules pending at the last good state and the events since, for a failure's report.
    std::string FailureContext() const;
    // Prints the run's seed and context when the process aborts.
    static void ReportAbort(int signal);

    HeadlessHost& m_host;
    std::unique_ptr<CFelvaroApp> m_app;
    ProgramArguments m_arguments;
    std::vector<std::string> m_sinceGood;
    // The event that set each point's rule, and those of the rules still armed at the last good state.
    std::string m_armedBy[FaultPoint::SlotCount];
    std::vector<std::string> m_armedAtGood;
    int m_presentsBefore = 0;
    // Faults the plan gave since the last check, by kind: they excuse what they cause until the state
    // is good again.
    unsigned m_faultCounts[FaultPoint::SlotCount] = {};
    int m_events = 0;
    int m_goodStates = 0;
    int m_presents = 0;
    int m_cubes = 0;
    bool m_timerRefused = false;
    bool m_restoreFaulted = false;
    std::vector<IDirect3D8*> m_direct3DSeen;
    std::vector<IDirect3DDevice8*> m_devicesSeen;
};

} // namespace felvaro::test
