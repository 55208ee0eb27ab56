// The seeded soak of the whole program, and the scenarios it found, kept as focused tests.
//
// FELVARO_SOAK_EVENTS and FELVARO_SOAK_SEED choose the length and the seed of the random run
// (scripts/soak sets them); without them a short run of a fixed seed is part of the suite.
#include "soak/ProgramSoak.h"

#include "view3d/ZYRD3DView8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace felvaro::test {
namespace {

constexpr int ShortRunEvents = 3000;
constexpr std::uint64_t ShortRunSeed = 20261225;

std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && text[0] != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

class ProgramSoakTest : public HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        m_soak = std::make_unique<ProgramSoak>(Host());
        ASSERT_TRUE(m_soak->Start());
        ASSERT_EQ(m_soak->CheckInvariants(), "") << "at start";
    }
    void TearDown() override {
        m_soak.reset();
        HeadlessFixture::TearDown();
    }

    std::unique_ptr<ProgramSoak> m_soak;
};

TEST_F(ProgramSoakTest, RandomEventsKeepTheInvariants) {
    const std::uint64_t seed = EnvironmentNumber("FELVARO_SOAK_SEED", ShortRunSeed);
    const int events = static_cast<int>(EnvironmentNumber("FELVARO_SOAK_EVENTS", ShortRunEvents));
    const std::string failure = m_soak->Run(seed, events);
    std::cout << m_soak->Summary() << "\n";
    EXPECT_TRUE(failure.empty()) << failure << "\nreplay with: scripts/soak " << events << " " << seed;
}

// Found by the soak (seed 20261225, event 62): a reset that failed inside a paint's status test left the
// device not ready with no recovery timer, and with the frame-move timer stopped by the reset nothing
// ever tested the device again.
TEST_F(ProgramSoakTest, ResetThatFailsInAPaintIsRetriedByTheRecoveryTimer) {
    ASSERT_TRUE(m_soak->SceneRestored());
    EXPECT_EQ(m_soak->Step("display mode changes",
                           [&] {
                               Host().SetDisplayMode(0, {800, 600, 75, 32});
                           }),
              "");
    Host().Faults().Fail(DeviceFaults::Reset, FaultRule::Once(1, D3DERR_DRIVERINTERNALERROR));
    EXPECT_EQ(m_soak->Step("a frame-move tick paints", [&] { Host().RunFor(100); }), "");
    EXPECT_EQ(Host().Faults().Failures(DeviceFaults::Reset), 1u) << "the paint's reset failed";
    EXPECT_FALSE(m_soak->SceneRestored());

    const int presents = Host().PresentCount(m_soak->ViewWindow());
    EXPECT_EQ(m_soak->Step("a recovery tick", [&] { Host().RunFor(ZYRD_RESET_TIMER_INTERVAL_MS + 100); }),
              "");
    EXPECT_TRUE(m_soak->SceneRestored());
    const HeadlessHost::Frame* frame = Host().PresentedFrame(m_soak->ViewWindow());
    ASSERT_GT(Host().PresentCount(m_soak->ViewWindow()), presents);
    EXPECT_NE(frame->pixels[frame->pixels.size() / 2 + frame->widthPx / 2] & 0xFFFFFF, 0x545454u)
        << "the cube is shown again";
}

} // namespace
} // namespace felvaro::test
