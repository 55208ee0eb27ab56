// The lock states as a program that starts now reads them from the X server: each lock on or off as the
// keyboard has it, before any key or notification has arrived.
#include "GuiFixture.h"

#include "win32/qt/LockKeys.h"

#include <algorithm>
#include <iterator>

namespace {

class LockKeysTest : public felvaro::test::GuiFixture {};

struct Lock {
    const char* key;
    int virtualKey;
};
constexpr Lock Locks[] = {{"Caps_Lock", VK_CAPITAL}, {"Num_Lock", VK_NUMLOCK}, {"Scroll_Lock", VK_SCROLL}};

TEST_F(LockKeysTest, StateAtStartIsTheKeyboardsForEachLock) {
    for (const Lock& lock : Locks) {
        if ((GetKeyState(lock.virtualKey) & 1) != 0) {
            PressKeys(lock.key); // left on by someone else: start from off
        }
    }
    ASSERT_TRUE(WaitUntil([] {
        return std::none_of(std::begin(Locks), std::end(Locks),
                            [](const Lock& lock) { return (GetKeyState(lock.virtualKey) & 1) != 0; });
    })) << "the locks do not go off";
    for (const Lock& lock : Locks) {
        SCOPED_TRACE(lock.key);
        PressKeys(lock.key);
        ASSERT_TRUE(WaitUntil([&] { return (GetKeyState(lock.virtualKey) & 1) != 0; }))
            << "the running host never saw the lock go on";
        {
            LockKeys started([] {});
            for (const Lock& each : Locks) {
                EXPECT_EQ(started.IsOn(each.virtualKey), each.virtualKey == lock.virtualKey) << each.key;
            }
        }
        PressKeys(lock.key);
        ASSERT_TRUE(WaitUntil([&] { return (GetKeyState(lock.virtualKey) & 1) == 0; }));
        LockKeys started([] {});
        EXPECT_FALSE(started.IsOn(lock.virtualKey)) << "read as on once it is off";
    }
}

} // namespace
