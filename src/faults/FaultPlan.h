// A fault plan: which calls fail, when, how often and with what result, and the stand-ins a test puts
// in place of a function. Tests and the headless host make a plan active; the layers ask it at each
// point where a call can fail. With no plan active, asking costs one test of a null pointer.
//
//   FaultPlan plan;
//   ScopedFaultPlan active(plan);
//   plan.Fail(FaultPoint::DevicePresent, FaultRule::Every(3, D3DERR_DEVICELOST));
//
// A plan is set and asked on the user-interface thread only; it takes no locks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// The calls that can be made to fail. What a failure does, and what its result means, is said at each.
enum class FaultPoint : unsigned {
    Direct3DCreate,     // a 3D view's Direct3DCreate8 returns null
    DepthFormatD16,     // the software device treats D3DFMT_D16 depth as unsupported
    DeviceReset,        // IDirect3DDevice8::Reset fails with the result and leaves the device lost
    DevicePresent,      // Present fails with the result (D3DERR_DEVICELOST also loses the device)
    BufferLock,         // Lock of a vertex or index buffer fails with the result
    CreateVertexBuffer, // CreateVertexBuffer fails with the result
    CreateIndexBuffer,  // CreateIndexBuffer fails with the result
    DeviceAllocation,   // each heap block a device allocates for itself, its buffers and frames
    SceneAllocation,    // each heap block the cube scene allocates: out of memory
    SceneRandom,        // only a stand-in: the light's draws of 0..32767
    SetTimer,           // the host refuses the timer (SetTimer returns 0)
    TimerTick,          // a timer that became due loses that tick (no WM_TIMER for it)
    WindowCreation,     // the host refuses the window (CreateWindow returns null)
    SettingsRead,       // reading the settings file fails with the result, an errno value
    SettingsWrite,      // writing the settings file fails with the result, an errno value
    Count
};

// Which calls at a point fail, counting the calls from 1 since the rule was set: the call numbered
// first, then every period-th call after it (period 0: no more), at most limit times (0: no limit).
struct FaultRule {
    unsigned first = 1;
    unsigned period = 0;
    unsigned limit = 1;
    std::int32_t result = 0; // what a failing call answers: an HRESULT, an errno value, unused

    // The nth call from now fails, once.
    static FaultRule Once(unsigned nth, std::int32_t result = 0) { return {nth, 0, 1, result}; }
    // The next count calls fail.
    static FaultRule Next(unsigned count, std::int32_t result = 0) { return {1, 1, count, result}; }
    // Every call from the nth on fails.
    static FaultRule From(unsigned nth, std::int32_t result = 0) { return {nth, 1, 0, result}; }
    // Every kth call fails: k, 2k, 3k, ...
    static FaultRule Every(unsigned k, std::int32_t result = 0) { return {k, k, 0, result}; }
};

class FaultPlan {
public:
    // A function of any type standing in for the real one at a point.
    using Substitute = void (*)();

    // Sets the point's rule, replacing any earlier one, and starts counting its calls afresh.
    void Fail(FaultPoint point, const FaultRule& rule);
    // No more failures at the point (its stand-in stays).
    void Clear(FaultPoint point);
    // No rules and no stand-ins anywhere (the failures given stay counted).
    void Clear();

    // Counts one call at the point: true, with the rule's result in *result (when not null), when this
    // call is to fail.
    bool Take(FaultPoint point, std::int32_t* result);
    // Whether the point's rule may still fail a call.
    bool Armed(FaultPoint point) const { return SlotOf(point).armed; }
    // Calls counted at the point since its rule was set.
    unsigned Calls(FaultPoint point) const { return SlotOf(point).calls; }
    // Failures given at the point by all its rules.
    unsigned Failures(FaultPoint point) const { return SlotOf(point).totalFailures; }

    // Puts proc in place of the point's real function; null puts the real one back.
    template <class Proc> void Replace(FaultPoint point, Proc proc) {
        SlotOf(point).substitute = reinterpret_cast<Substitute>(proc);
    }
    void Replace(FaultPoint point, std::nullptr_t) { SlotOf(point).substitute = nullptr; }
    // The stand-in at the point, null when the real function runs. Proc must be the type it was
    // put in with.
    template <class Proc> Proc Replacement(FaultPoint point) const {
        return reinterpret_cast<Proc>(SlotOf(point).substitute);
    }

private:
    struct Slot {
        bool armed = false;
        FaultRule rule;
        unsigned calls = 0;
        unsigned failures = 0; // by the rule in place
        unsigned totalFailures = 0;
        Substitute substitute = nullptr;
    };

    Slot& SlotOf(FaultPoint point) { return m_slots[static_cast<unsigned>(point)]; }
    const Slot& SlotOf(FaultPoint point) const { return m_slots[static_cast<unsigned>(point)]; }

    std::array<Slot, static_cast<unsigned>(FaultPoint::Count)> m_slots{};
};

namespace faults_detail {
extern FaultPlan* g_activePlan;
}

// The plan in force, null when none.
inline FaultPlan* ActiveFaultPlan() {
    return faults_detail::g_activePlan;
}

// Makes plan the one in force (null: none) and returns the one in force until now.
FaultPlan* SetActiveFaultPlan(FaultPlan* plan);

// Whether this call at the point fails, per the plan in force; false at once when there is none.
inline bool FaultFires(FaultPoint point, std::int32_t* result = nullptr) {
    FaultPlan* plan = faults_detail::g_activePlan;
    if (plan == nullptr) [[likely]] {
        return false;
    }
    return plan->Take(point, result);
}

// The stand-in for the point's function in the plan in force, null when the real one runs.
template <class Proc> Proc FaultReplacement(FaultPoint point) {
    FaultPlan* plan = faults_detail::g_activePlan;
    if (plan == nullptr) [[likely]] {
        return nullptr;
    }
    return plan->Replacement<Proc>(point);
}

// new (std::nothrow) T(arguments...), or null when memory is short or the plan in force says it is at
// the point. Free with delete.
template <class T, class... Arguments> T* NewOrFail(FaultPoint point, Arguments&&... arguments) {
    if (FaultFires(point)) {
        return nullptr;
    }
    return new (std::nothrow) T(std::forward<Arguments>(arguments)...);
}

// count value-initialised elements, or null as above. Free with delete[].
template <class T> T* NewArrayOrFail(FaultPoint point, std::size_t count) {
    if (FaultFires(point)) {
        return nullptr;
    }
    return new (std::nothrow) T[count]();
}

// Makes a plan the one in force for a scope, and puts the previous one back at its end.
class ScopedFaultPlan {
public:
    explicit ScopedFaultPlan(FaultPlan& plan) : m_previous(SetActiveFaultPlan(&plan)) {}
    ~ScopedFaultPlan() { SetActiveFaultPlan(m_previous); }
    ScopedFaultPlan(const ScopedFaultPlan&) = delete;
    ScopedFaultPlan& operator=(const ScopedFaultPlan&) = delete;

private:
    FaultPlan* m_previous;
};
