// The calls of the window system that the fault plan in force can make fail. What a failure does, and
// what its result means, is said at each.
#pragma once

#include "faults/FaultPlan.h"

namespace WindowSystemFaults {

// The lowest layer that asks the plan: its points take the first slots.
inline constexpr FaultRange Range = FaultRange::First(6);

// SetTimer fails (returns 0, last error ERROR_NO_SYSTEM_RESOURCES); a timer it would replace keeps running.
inline constexpr FaultPoint SetTimer = Range.Point(0);
// A timer that became due loses that tick (no WM_TIMER for it) and waits for its next interval.
inline constexpr FaultPoint TimerTick = Range.Point(1);
// CreateWindowEx fails before any message is sent (returns null, last error ERROR_NOT_ENOUGH_MEMORY).
inline constexpr FaultPoint WindowCreation = Range.Point(2);
// Reading the settings file fails with the result, an errno value.
inline constexpr FaultPoint SettingsRead = Range.Point(3);
// Writing the settings file fails with the result, an errno value.
inline constexpr FaultPoint SettingsWrite = Range.Point(4);
// Flushing a file that replaces another to disk fails with the result, an errno value: the replacement
// is abandoned and the old file stays.
inline constexpr FaultPoint FileFlush = Range.Point(5);

static_assert(Range.HoldsEachOnce({SetTimer, TimerTick, WindowCreation, SettingsRead, SettingsWrite,
                                   FileFlush}));

} // namespace WindowSystemFaults
