/*
 * Checks which calls of a fault point fail under a rule, what a failing call gets, and how plans
 * become active. A test sets a rule or a replacement on a plan, then asks FaultFires or
 * FaultReplacement, which answer from the plan that a ScopedFaultPlan has made active. Setting a
 * rule starts the numbering of that point's calls again at 1.
 */
#include "faults/FaultPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FaultPlanTest : public ::testing::Test {
protected:
    // The numbers of the calls, of the first twelve, that fail under the rule.
    std::vector<unsigned> FailingCalls(const FaultRule& rule) {
        // Setting the rule restarts the call numbering, so one plan serves all the cases in turn.
        m_plan.Fail(FaultPoint::DevicePresent, rule);
        std::vector<unsigned> failing;
        for (unsigned call = 1; call <= 12; ++call) {
            if (FaultFires(FaultPoint::DevicePresent)) {
                failing.push_back(call);
            }
        }
        return failing;
    }

    FaultPlan m_plan;
    // Declared after the plan it refers to, so it is destroyed first, while the plan still exists.
    ScopedFaultPlan m_active{m_plan};
};

struct RuleCase {
    const char* name;
    FaultRule rule;
    std::vector<unsigned> failing;
};

// The braced rules begin with first call, step and number of failures: {2, 3, 2, 0} fails calls 2
// and 5, and call 8 passes because both failures are used up.
TEST_F(FaultPlanTest, RuleChoosesTheCallsThatFail) {
    const RuleCase cases[] = {
        {"Once(1)", FaultRule::Once(1), {1}},
        {"Once(5)", FaultRule::Once(5), {5}},
        {"Next(3)", FaultRule::Next(3), {1, 2, 3}},
        {"From(10)", FaultRule::From(10), {10, 11, 12}},
        {"Every(4)", FaultRule::Every(4), {4, 8, 12}},
        {"from 2, every 3rd, twice", FaultRule{2, 3, 2, 0}, {2, 5}},
        {"first 0 never fails", FaultRule{0, 1, 0, 0}, {}},
    };
    for (const RuleCase& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(FailingCalls(each.rule), each.failing);
    }
}

TEST_F(FaultPlanTest, FailingCallGetsTheResultAndCountsAreKept) {
    m_plan.Fail(FaultPoint::BufferLock, FaultRule::Once(2, -7));
    std::int32_t result = 0;
    EXPECT_FALSE(FaultFires(FaultPoint::BufferLock, &result));
    EXPECT_TRUE(FaultFires(FaultPoint::BufferLock, &result));
    EXPECT_EQ(result, -7);
    EXPECT_FALSE(FaultFires(FaultPoint::BufferLock, &result));
    EXPECT_EQ(m_plan.Calls(FaultPoint::BufferLock), 3u);
    EXPECT_EQ(m_plan.Failures(FaultPoint::BufferLock), 1u);
    EXPECT_FALSE(FaultFires(FaultPoint::DevicePresent)) << "another point is not affected";
}

TEST_F(FaultPlanTest, NewRuleRestartsTheCountAndClearEndsFailures) {
    m_plan.Fail(FaultPoint::SetTimer, FaultRule::Once(2));
    EXPECT_FALSE(FaultFires(FaultPoint::SetTimer));
    // Had the count gone on, the next call would be the second and would fire.
    m_plan.Fail(FaultPoint::SetTimer, FaultRule::Once(2));
    EXPECT_FALSE(FaultFires(FaultPoint::SetTimer));
    EXPECT_TRUE(FaultFires(FaultPoint::SetTimer));

    m_plan.Fail(FaultPoint::SetTimer, FaultRule::From(1));
    m_plan.Clear(FaultPoint::SetTimer);
    EXPECT_FALSE(FaultFires(FaultPoint::SetTimer));
    EXPECT_EQ(m_plan.Failures(FaultPoint::SetTimer), 1u) << "failures of every rule count";
}

int Seven() {
    return 7;
}

TEST_F(FaultPlanTest, ReplacementIsTheActivePlansUntilRemoved) {
    using Draw = int (*)();
    EXPECT_EQ(FaultReplacement<Draw>(FaultPoint::SceneRandom), nullptr);
    m_plan.Replace(FaultPoint::SceneRandom, &Seven);
    // Ends the test on null, since the next line calls through the pointer.
    ASSERT_NE(FaultReplacement<Draw>(FaultPoint::SceneRandom), nullptr);
    EXPECT_EQ(FaultReplacement<Draw>(FaultPoint::SceneRandom)(), 7);
    m_plan.Replace(FaultPoint::SceneRandom, nullptr);
    EXPECT_EQ(FaultReplacement<Draw>(FaultPoint::SceneRandom), nullptr);
}

// No fixture here, because it would make a plan active from the start. The inner plan has no rules
// and hides the outer one, so From(1) does not fire until the inner scope ends.
TEST(FaultPlanScope, NothingFailsWithoutAnActivePlanAndScopesNest) {
    FaultPlan outer;
    outer.Fail(FaultPoint::SettingsRead, FaultRule::From(1));
    EXPECT_FALSE(FaultFires(FaultPoint::SettingsRead));
    {
        ScopedFaultPlan activeOuter(outer);
        {
            FaultPlan inner;
            ScopedFaultPlan activeInner(inner);
            EXPECT_FALSE(FaultFires(FaultPoint::SettingsRead));
        }
        EXPECT_TRUE(FaultFires(FaultPoint::SettingsRead));
    }
    EXPECT_EQ(ActiveFaultPlan(), nullptr);
    EXPECT_FALSE(FaultFires(FaultPoint::SettingsRead));
}

} // namespace
