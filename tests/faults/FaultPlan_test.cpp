#include "faults/FaultPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using Draw = int (*)();
using Measure = long (*)(int);

// This test's own points, declared as a layer declares its points.
constexpr FaultRange TestRange = FaultRange::First(4);
constexpr FaultPoint Present = TestRange.Point(0);
constexpr FaultPoint Lock = TestRange.Point(1);
constexpr FaultPoint Read = TestRange.Point(2);
constexpr StandInPoint<Draw> RandomDraw = TestRange.StandIn<Draw>(3);
static_assert(TestRange.HoldsEachOnce({Present, Lock, Read, RandomDraw}));

// A layer built on another takes the slots after the other's, and a layer's list of its points is checked.
constexpr FaultRange Above = FaultRange::After(TestRange, 2);
// The range starts where TestRange ends, at 0 + 4 = 4. End is one past its last slot, so its
// points are 4 and 5.
static_assert(Above.Begin() == 4 && Above.End() == 6 && Above.Point(1).Slot() == 5);
static_assert(!TestRange.HoldsEachOnce({Present, Lock, Read}), "a point left out");
static_assert(!TestRange.HoldsEachOnce({Present, Lock, Lock, RandomDraw}), "two points in one slot");
// The number of points is right here, but the last one has slot 4, outside 0 to 3.
static_assert(!TestRange.HoldsEachOnce({Present, Lock, Read, Above.Point(0)}), "a point of another range");

// Whether a range of Count slots after the first Below slots, and its point number Index, compile.
template <unsigned Below, unsigned Count, unsigned Index>
concept MakesPoint = requires {
    typename std::integral_constant<unsigned,
                                    FaultRange::After(FaultRange::First(Below), Count).Point(Index).Slot()>;
};
// The slot is used as a template argument and so must be a constant. Where it cannot be computed
// as one, the concept is false and the build goes on, which lets the refusals below be asserted.
static_assert(MakesPoint<4, 2, 1>);
static_assert(MakesPoint<FaultPoint::SlotCount - 1, 1, 0>, "the last slot is usable");
static_assert(!MakesPoint<4, 2, 2>, "a point past its range does not compile");
static_assert(!MakesPoint<FaultPoint::SlotCount - 1, 2, 0>, "a range past the slots does not compile");

// Keeps one plan active for the length of each test, so that the tests can call FaultFires and
// FaultReplacement directly.
class FaultPlanTest : public ::testing::Test {
protected:
    // The numbers of the calls, of the first twelve, that fail under the rule.
    std::vector<unsigned> FailingCalls(const FaultRule& rule) {
        // Setting the rule starts the count again, so several rules can be tried on the same plan,
        // each from call 1.
        m_plan.Fail(Present, rule);
        std::vector<unsigned> failing;
        for (unsigned call = 1; call <= 12; ++call) {
            if (FaultFires(Present)) {
                failing.push_back(call);
            }
        }
        return failing;
    }

    FaultPlan m_plan;
    // Declared after m_plan, so it is destroyed first and the plan outlives its time as the active
    // one.
    ScopedFaultPlan m_active{m_plan};
};

struct RuleCase {
    const char* name;
    FaultRule rule;
    std::vector<unsigned> failing;
};

TEST_F(FaultPlanTest, RuleChoosesTheCallsThatFail) {
    // Twelve calls are enough to show a rule repeat or stop: "from 2, every 3rd, twice" fails
    // calls 2 and 5, and no longer call 8.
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
        // Names the case in a failure message, since the loop goes on after a failed EXPECT.
        SCOPED_TRACE(each.name);
        EXPECT_EQ(FailingCalls(each.rule), each.failing);
    }
}

TEST_F(FaultPlanTest, FailingCallGetsTheResultAndCountsAreKept) {
    m_plan.Fail(Lock, FaultRule::Once(2, -7));
    std::int32_t result = 0;
    EXPECT_FALSE(FaultFires(Lock, &result));
    EXPECT_TRUE(FaultFires(Lock, &result));
    EXPECT_EQ(result, -7);
    EXPECT_FALSE(FaultFires(Lock, &result));
    // Calls counts the calls that went through as well as the one that failed.
    EXPECT_EQ(m_plan.Calls(Lock), 3u);
    EXPECT_EQ(m_plan.Failures(Lock), 1u);
    EXPECT_FALSE(FaultFires(Present)) << "another point is not affected";
}

TEST_F(FaultPlanTest, NewRuleRestartsTheCountAndClearEndsFailures) {
    m_plan.Fail(Lock, FaultRule::Once(2));
    EXPECT_FALSE(FaultFires(Lock));
    // One call was already counted. Without a restart the next one would be the second and fail;
    // instead it is the first again.
    m_plan.Fail(Lock, FaultRule::Once(2));
    EXPECT_FALSE(FaultFires(Lock));
    EXPECT_TRUE(FaultFires(Lock));

    m_plan.Fail(Lock, FaultRule::From(1));
    m_plan.Clear(Lock);
    EXPECT_FALSE(FaultFires(Lock));
    // The one failure came from the second Once(2) rule. Neither the new rule nor Clear(Lock) set
    // that number back.
    EXPECT_EQ(m_plan.Failures(Lock), 1u) << "failures of every rule count";
}

int Seven() {
    return 7;
}

long Twice(int value) {
    return 2L * value;
}

TEST_F(FaultPlanTest, StandInComesBackWithItsOwnTypeUntilRemoved) {
    static_assert(std::is_same_v<decltype(FaultReplacement(RandomDraw)), Draw>);
    EXPECT_EQ(FaultReplacement(RandomDraw), nullptr);
    m_plan.Replace(RandomDraw, &Seven);
    // An ASSERT, because the next line calls through the pointer and must not be reached if it is
    // null.
    ASSERT_EQ(FaultReplacement(RandomDraw), &Seven);
    EXPECT_EQ(FaultReplacement(RandomDraw)(), 7);
    m_plan.Replace(RandomDraw, nullptr);
    EXPECT_EQ(FaultReplacement(RandomDraw), nullptr);

    m_plan.Replace(RandomDraw, &Seven);
    m_plan.Clear(RandomDraw);
    EXPECT_EQ(FaultReplacement(RandomDraw), &Seven) << "clearing the point's rule keeps its stand-in";
    m_plan.Clear();
    EXPECT_EQ(FaultReplacement(RandomDraw), nullptr) << "clearing the plan removes every stand-in";
}

// Asks whether the call to Replace compiles, so that a refused type gives false rather than a
// build error.
template <class Point, class Proc>
concept CanReplace = requires(FaultPlan& plan, const Point& point, Proc proc) {
    plan.Replace(point, proc);
};

static_assert(CanReplace<StandInPoint<Draw>, Draw>);
static_assert(CanReplace<StandInPoint<Draw>, std::nullptr_t>);
static_assert(!CanReplace<StandInPoint<Draw>, Measure>, "a stand-in of another type does not compile");
static_assert(!CanReplace<FaultPoint, Draw>, "a point declared without a stand-in takes none");

// Only two points sharing a slot, which HoldsEachOnce keeps a layer from declaring, could ask for a
// stand-in put in with another type: a debug build stops there, a release build runs the real function.
TEST_F(FaultPlanTest, StandInOfAnotherTypeIsNeverHandedOut) {
    constexpr StandInPoint<Measure> SameSlot = TestRange.StandIn<Measure>(3);
    // The points compare equal although their function types differ, so both lead to the same slot
    // of the plan.
    static_assert(SameSlot == RandomDraw);
    m_plan.Replace(RandomDraw, &Seven);
    Measure asked = nullptr;
    // In a debug build the statement runs in a child process, so asked keeps its initial null
    // here. In a release build it runs in this process and Replacement itself must return null.
    EXPECT_DEBUG_DEATH(asked = m_plan.Replacement(SameSlot), "another type");
    EXPECT_EQ(asked, nullptr);
    m_plan.Replace(SameSlot, &Twice);
    EXPECT_EQ(m_plan.Replacement(SameSlot)(21), 42L) << "the slot now holds the other type's stand-in";
}

// Uses no fixture, because FaultPlanTest would already have a plan active at the first check.
TEST(FaultPlanScope, NothingFailsWithoutAnActivePlanAndScopesNest) {
    FaultPlan outer;
    outer.Fail(Read, FaultRule::From(1));
    EXPECT_FALSE(FaultFires(Read));
    {
        ScopedFaultPlan activeOuter(outer);
        {
            FaultPlan inner;
            ScopedFaultPlan activeInner(inner);
            // The inner plan has no rule for Read, and the call does not fall back to the outer
            // plan's rule.
            EXPECT_FALSE(FaultFires(Read));
        }
        // The end of the inner scope made the outer plan active again.
        EXPECT_TRUE(FaultFires(Read));
    }
    EXPECT_EQ(ActiveFaultPlan(), nullptr);
    EXPECT_FALSE(FaultFires(Read));
}

} // namespace
