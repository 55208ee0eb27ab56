/*
 * Keeps a rule and call counts for each fault point and decides, call by call, which ones fail;
 * the active plan is a plain global pointer, swapped but never freed here.
 */
#include "faults/FaultPlan.h"

FaultPlan* faults_detail::g_activePlan = nullptr;

FaultPlan* SetActiveFaultPlan(FaultPlan* plan) {
    FaultPlan* previous = faults_detail::g_activePlan;
    faults_detail::g_activePlan = plan;
    return previous;
}

void FaultPlan::Fail(FaultPoint point, const FaultRule& rule) {
    Slot& slot = SlotOf(point);
    slot.armed = rule.first != 0;
    slot.rule = rule;
    slot.calls = 0;
    slot.failures = 0;
}

void FaultPlan::Clear(FaultPoint point) {
    SlotOf(point).armed = false;
}

void FaultPlan::Clear() {
    for (Slot& slot : m_slots) {
        slot.armed = false;
        slot.standIn.reset();
    }
}

bool FaultPlan::Take(FaultPoint point, std::int32_t* result) {
    Slot& slot = SlotOf(point);
    ++slot.calls;
    if (!slot.armed || slot.calls < slot.rule.first) {
        return false;
    }
    const unsigned sinceFirst = slot.calls - slot.rule.first;
    // Every(3) sets first and period to 3, so calls 3, 6 and 9 give 0, 3 and 6 here and fail.
    // Testing for period 0 first avoids a division by zero.
    const bool due = slot.rule.period == 0 ? sinceFirst == 0 : sinceFirst % slot.rule.period == 0;
    if (!due) {
        return false;
    }
    ++slot.failures;
    ++slot.totalFailures;
    // Next(2) disarms at its second failure; later calls are still counted.
    if (slot.rule.limit != 0 && slot.failures >= slot.rule.limit) {
        slot.armed = false;
    }
    if (result != nullptr) {
        *result = slot.rule.result;
    }
    return true;
}
