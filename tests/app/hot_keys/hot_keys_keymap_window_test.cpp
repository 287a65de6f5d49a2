// The hot-key poll on the real X server: the keys are followed through the key events that the
// main loop takes as they arrive, so a tick reads no key map, however many keys are assigned.
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/hot_keys/hot_keys.h"
#include "hot_keys_actions.h"
#include "tests/support/keymap_reads.h"
#include "tests/support/window_test.h"

using namespace app;

namespace {

using test_support::keymapReads;
using testing::ElementsAre;

TEST(HotKeyKeymapTest, ThreeKeyboardKeysReadNoKeyMapAtTheTicks) {
  ButtonAssignments assignments{};
  assignments[kThrottleASlot] = {kKeyboardDevice, 'A'};
  assignments[kThrottleBSlot] = {kKeyboardDevice, 'B'};
  assignments[kThrottleCSlot] = {kKeyboardDevice, 0x78};  // F9
  RecordingActions actions;
  HotKeyPoller poller;
  poller.Tick(assignments, false, actions);  // opens the display
  keymapReads = 0;
  for (int i = 0; i < 10; ++i) {
    DrainEvents();
    poller.Tick(assignments, false, actions);
  }
  EXPECT_EQ(keymapReads, 0);
  EXPECT_THAT(actions.calls, testing::IsEmpty());

  // And the reading answers each key: F9 held selects preset C, as the ticks of the main
  // loop see it.
  ASSERT_EQ(std::system("xdotool keydown F9"), 0);
  EXPECT_TRUE(PumpUntil([&] {
    poller.Tick(assignments, false, actions);
    return !actions.calls.empty();
  }));
  std::system("xdotool keyup F9");
  EXPECT_EQ(keymapReads, 0);
  EXPECT_THAT(actions.calls, ElementsAre("preset 2"));
}

TEST(HotKeyKeymapTest, NoKeyboardKeyNoKeyMapRead) {
  ButtonAssignments assignments{};
  assignments[kThrottleASlot] = {0x0444B1A5, 3};
  RecordingActions actions;
  HotKeyPoller poller;
  keymapReads = 0;
  for (int i = 0; i < 5; ++i) poller.Tick(assignments, false, actions);
  EXPECT_EQ(keymapReads, 0);
}

}  // namespace
