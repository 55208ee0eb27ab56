// A fault plan: which calls fail, when, how often and with what result, and the stand-ins a test puts
// in place of a function. Tests and the headless host make a plan active; the layers ask it at each
// point where a call can fail. With no plan active, asking costs one test of a null pointer.
//
// The plan knows points only as slots. Each layer declares its own points, with what a failure there
// does, in a header of its own, from a range of slots after those of the layer it builds on:
//
//   namespace DiskFaults {
//   inline constexpr FaultRange Range = FaultRange::After(BelowFaults::Range, 2);
//   inline constexpr FaultPoint Read = Range.Point(0); // read fails with the result, an errno value
//   inline constexpr StandInPoint<CLOCKPROC> Clock = Range.StandIn<CLOCKPROC>(1);
//   static_assert(Range.HoldsEachOnce({Read, Clock}));
//   }
//
//   FaultPlan plan;                                  // a test
//   ScopedFaultPlan active(plan);
//   plan.Fail(DiskFaults::Read, FaultRule::Every(3, EIO));
//   if (FaultFires(DiskFaults::Read, &error)) ...    // the layer, at the point
//
// A plan is set and asked on the user-interface thread only; it takes no locks.
#pragma once

#include <any>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

// Called only where a FaultRange is made at compile time with slots it cannot have; being no constant
// expression, it stops the compilation there and names the mistake.
void FaultRangeOutOfSlots();

// A point where calls can fail: one slot of the plan, below SlotCount. Points are made by FaultRange.
class FaultPoint {
public:
    static constexpr unsigned SlotCount = 64;

    constexpr unsigned Slot() const { return m_slot; }
    constexpr bool operator==(const FaultPoint&) const = default;

protected:
    consteval explicit FaultPoint(unsigned slot) : m_slot(slot) {}

private:
    friend class FaultRange;
    unsigned m_slot;
};

// A point where a test can also put a function of type Proc in place of the real one. The plan gives
// the stand-in back with the type it was put in with; another type does not compile.
template <class Proc> class StandInPoint : public FaultPoint {
    static_assert(std::is_function_v<std::remove_pointer_t<Proc>>, "a stand-in is a pointer to a function");

private:
    friend class FaultRange;
    consteval explicit StandInPoint(unsigned slot) : FaultPoint(slot) {}
};

// The slots of one layer's points, [Begin, End). The lowest layer's range starts at 0 (First); every
// other layer's starts where the range of the layer it builds on ends (After), so the ranges of a chain
// of layers never overlap. A range past SlotCount, or a point past its range, does not compile.
class FaultRange {
public:
    static consteval FaultRange First(unsigned count) { return FaultRange(0, count); }
    static consteval FaultRange After(FaultRange below, unsigned count) {
        return FaultRange(below.m_end, below.m_end + count);
    }

    constexpr unsigned Begin() const { return m_begin; }
    constexpr unsigned End() const { return m_end; }

    // Whether the points take the range's slots, each its own: a layer asserts this of all its points,
    // so that two of them cannot share a slot.
    consteval bool HoldsEachOnce(std::initializer_list<FaultPoint> points) const {
        if (points.size() != m_end - m_begin) {
            return false;
        }
        for (const FaultPoint* point = points.begin(); point != points.end(); ++point) {
            if (point->Slot() < m_begin || point->Slot() >= m_end) {
                return false;
            }
            for (const FaultPoint* other = points.begin(); other != point; ++other) {
                if (*other == *point) {
                    return false;
                }
            }
        }
        return true;
    }

    // The range's indexth point (from 0).
    consteval FaultPoint Point(unsigned index) const { return FaultPoint(SlotAt(index)); }
    // The same, with a stand-in of type Proc.
    template <class Proc> consteval StandInPoint<Proc> StandIn(unsigned index) const {
        return StandInPoint<Proc>(SlotAt(index));
    }

private:
    consteval FaultRange(unsigned begin, unsigned end) : m_begin(begin), m_end(end) {
        if (end < begin || end > FaultPoint::SlotCount) {
            FaultRangeOutOfSlots();
        }
    }

    consteval unsigned SlotAt(unsigned index) const {
        if (index >= m_end - m_begin) {
            FaultRangeOutOfSlots();
        }
        return m_begin + index;
    }

    unsigned m_begin;
    unsigned m_end;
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
    template <class Proc> void Replace(const StandInPoint<Proc>& point, std::type_identity_t<Proc> proc) {
        std::any& standIn = SlotOf(point).standIn;
        if (proc == nullptr) {
            standIn.reset();
        } else {
            standIn = proc;
        }
    }
    // The stand-in at the point, null when the real function runs. A stand-in of another type can only
    // be there when two points share the slot; it is never handed out as this one.
    template <class Proc> Proc Replacement(const StandInPoint<Proc>& point) const {
        const std::any& standIn = SlotOf(point).standIn;
        if (!standIn.has_value()) {
            return nullptr;
        }
        const Proc* proc = std::any_cast<Proc>(&standIn);
        assert(proc != nullptr && "FaultPlan::Replacement: the slot holds a stand-in of another type");
        return proc != nullptr ? *proc : nullptr;
    }

private:
    struct Slot {
        bool armed = false;
        FaultRule rule;
        unsigned calls = 0;
        unsigned failures = 0; // by the rule in place
        unsigned totalFailures = 0;
        std::any standIn; // a function pointer of the point's type, or empty
    };

    Slot& SlotOf(FaultPoint point) { return m_slots[point.Slot()]; }
    const Slot& SlotOf(FaultPoint point) const { return m_slots[point.Slot()]; }

    std::array<Slot, FaultPoint::SlotCount> m_slots{};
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
template <class Proc> Proc FaultReplacement(const StandInPoint<Proc>& point) {
    FaultPlan* plan = faults_detail::g_activePlan;
    if (plan == nullptr) [[likely]] {
        return nullptr;
    }
    return plan->Replacement(point);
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
