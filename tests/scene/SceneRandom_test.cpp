#include "scene/SceneRandom.h"
#include "scene/SceneFaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class SceneRandomTest : public ::testing::Test {
protected:
    FaultPlan m_plan;
    ScopedFaultPlan m_active{m_plan};
};

// With glibc's rand running to 2^31 - 1, a careless mapping (a plain rand(), or % 32767) would leave
// the range or never give 32767. A million draws from a fixed seed reach every value of 0..32767 with
// overwhelming likelihood (about 30 expected hits each) and must never leave the range.
TEST_F(SceneRandomTest, DrawsCoverEveryValueFromZeroTo32767AndNothingElse) {
    std::srand(12345);
    std::vector<bool> seen(32768, false);
    for (int draw = 0; draw < 1000000; ++draw) {
        const int value = DrawSceneRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
        seen[static_cast<std::size_t>(value)] = true;
    }
    std::size_t missing = 0;
    for (bool wasSeen : seen) {
        missing += wasSeen ? 0 : 1;
    }
    EXPECT_EQ(missing, 0u);
}

int AlwaysSeven() {
    return 7;
}

TEST_F(SceneRandomTest, InstalledSourceIsUsedUntilRemoved) {
    m_plan.Replace(SceneFaults::Random, &AlwaysSeven);
    EXPECT_EQ(DrawSceneRandom(), 7);
    EXPECT_EQ(DrawSceneRandom(), 7);

    m_plan.Replace(SceneFaults::Random, nullptr);
    std::srand(1);
    bool leftSeven = false;
    for (int draw = 0; draw < 10 && !leftSeven; ++draw) {
        leftSeven = DrawSceneRandom() != 7;
    }
    EXPECT_TRUE(leftSeven);
}

} // namespace
