// Window timers keyed by (window, id), the host's clock, and the ticks handed to the message loop.
#include "win32/WindowSystem.h"
#include "win32/WindowSystemFaults.h"

#include <algorithm>

using namespace win32;

namespace {

constexpr UINT MinimumElapseMs = 10;

// Tick counts wrap; a deadline is reached when the signed distance to it is not positive.
bool IsDue(DWORD now, DWORD due) {
    return static_cast<std::int32_t>(now - due) >= 0;
}

Timer* FindTimer(HWND hWnd, UINT_PTR id) {
    for (Timer& timer : GetSession().timers) {
        if (timer.window == hWnd && timer.id == id) {
            return &timer;
        }
    }
    return nullptr;
}

UINT_PTR NewThreadTimerId() {
    Session& session = GetSession();
    while (FindTimer(nullptr, session.nextThreadTimerId) != nullptr || session.nextThreadTimerId == 0) {
        session.nextThreadTimerId++;
    }
    return session.nextThreadTimerId++;
}

} // namespace

void win32::KillTimersOf(HWND hWnd) {
    auto& timers = GetSession().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [hWnd](const Timer& timer) { return timer.window == hWnd; }),
                 timers.end());
}

// A late timer gets one tick however many intervals passed, and keeps its phase. A tick the fault plan
// drops is lost as a busy system loses it: the timer just waits for its next interval.
void win32::PostDueTimers() {
    DWORD now = GetHost().GetTickCount();
    for (Timer& timer : GetSession().timers) {
        if (!IsDue(now, timer.nextDue)) {
            continue;
        }
        timer.pending = timer.pending || !FaultFires(WindowSystemFaults::TimerTick);
        DWORD late = now - timer.nextDue;
        timer.nextDue += (late / timer.elapseMs + 1) * timer.elapseMs;
    }
}

DWORD win32::MillisecondsToNextTimer() {
    DWORD now = GetHost().GetTickCount();
    DWORD nearest = Host::InfiniteWait;
    for (const Timer& timer : GetSession().timers) {
        DWORD wait = IsDue(now, timer.nextDue) ? 0 : timer.nextDue - now;
        nearest = std::min(nearest, wait);
    }
    return nearest;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, TIMERPROC timerProc) {
    if (hWnd != nullptr && FindWindowData(hWnd) == nullptr) {
        return 0;
    }
    if (hWnd == nullptr) {
        id = NewThreadTimerId();
    } else if (id == 0) {
        SetLastError(ERROR_INVALID_PARAMETER); // 0 could not be told from failure
        return 0;
    }
    if (FaultFires(WindowSystemFaults::SetTimer)) {
        SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return 0;
    }
    UINT elapse = std::max(elapseMs, MinimumElapseMs);
    Timer* timer = FindTimer(hWnd, id);
    if (timer == nullptr) {
        GetSession().timers.push_back(Timer{});
        timer = &GetSession().timers.back();
    }
    timer->window = hWnd;
    timer->id = id;
    timer->elapseMs = elapse;
    timer->nextDue = GetHost().GetTickCount() + elapse;
    timer->procedure = timerProc;
    timer->pending = false; // a replaced timer starts its interval afresh
    GetHost().TimerStarted(hWnd, id, elapse);
    return id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR id) {
    auto& timers = GetSession().timers;
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&](const Timer& timer) { return timer.window == hWnd && timer.id == id; });
    if (found == timers.end()) {
        SetLastError(hWnd != nullptr && !IsWindow(hWnd) ? ERROR_INVALID_WINDOW_HANDLE
                                                        : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(found);
    return TRUE;
}

DWORD GetTickCount() {
    return GetHost().GetTickCount();
}

DWORD HostMillisecondsToNextTimer() {
    return MillisecondsToNextTimer();
}
