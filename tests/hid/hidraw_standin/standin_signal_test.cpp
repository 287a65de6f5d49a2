// A signal that cuts short the reader's wait (the toolkit, a debugger or a desktop tool may send
// one) is no unplug: hidapi answers it with -1, as it answers a device that went.
#include <gtest/gtest.h>

#include <algorithm>

#include "hidraw_standin.h"
#include "standin_fixture.h"

namespace orvo::hid {
namespace {

TEST_F(StandinTest, InterruptedWaitKeepsTheDevice) {
  const std::string node = standin::Plug(standin::PedalController());
  ConnectLibrary();
  const McHidHandle handle = api.GetHandle(kVendor, kController);
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(api.SetReadNotify(handle, 1), 1);

  ASSERT_TRUE(standin::InterruptPoll(node, kPatience));
  // A report sent after the signal reaches the window through the same handle, and nothing
  // went or came meanwhile.
  standin::Input(node, standin::Bytes(64, 0x5C));
  ASSERT_TRUE(window.WaitFor(
      [](const auto&, const auto& reports) {
        return !reports.empty() && reports.back()[1] == 0x5C;
      },
      kPatience));
  EXPECT_EQ(api.GetHandle(kVendor, kController), handle);
  const auto events = window.Events();
  EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                           [](const test::HidEvent& e) { return e.event == MCHID_UNPLUGGED; }));
}

}  // namespace
}  // namespace orvo::hid
