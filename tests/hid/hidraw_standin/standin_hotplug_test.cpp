// Plugging and unplugging told by udev's monitor: the device list is read at the start and on a
// notice only, and polled where no udev runs.
#include <gtest/gtest.h>

#include "hidraw_standin.h"
#include "standin_fixture.h"

namespace orvo::hid {
namespace {

using std::chrono::milliseconds;

// Five times the 200 ms of the poll without udev.
constexpr milliseconds kIdleSpell{1000};

TEST_F(StandinTest, WithUdevTheListIsReadOnlyOnANotice) {
  standin::Plug(standin::PedalController());
  ConnectLibrary();
  ASSERT_NE(api.GetHandle(kVendor, kController), 0u);
  const std::size_t listings = standin::Enumerations();
  EXPECT_FALSE(standin::WaitForEnumerations(listings + 1, kIdleSpell));

  const std::string display = standin::Plug(standin::DisplayUnit());
  ASSERT_TRUE(WaitForPlugged(kDisplay));
  const McHidHandle handle = api.GetHandle(kVendor, kDisplay);
  standin::Unplug(display);
  EXPECT_TRUE(WaitForEvent(MCHID_UNPLUGGED, handle));
  EXPECT_EQ(standin::Enumerations(), listings + 2);
}

TEST_F(StandinTest, WithoutUdevTheListIsPolled) {
  standin::SetUdevRunning(false);
  ConnectLibrary();
  const std::size_t listings = standin::Enumerations();
  EXPECT_TRUE(standin::WaitForEnumerations(listings + 2, kPatience));

  const std::string controller = standin::Plug(standin::PedalController());
  ASSERT_TRUE(WaitForPlugged(kController));
  const McHidHandle handle = api.GetHandle(kVendor, kController);
  standin::Unplug(controller);
  EXPECT_TRUE(WaitForEvent(MCHID_UNPLUGGED, handle));
}

// A mode change tells udev's monitor nothing: a controller refused for lack of permission is
// tried again until it opens.
TEST_F(StandinTest, WithUdevARefusedDeviceIsTriedAgain) {
  auto spec = standin::PedalController();
  spec.accessible = false;
  const std::string node = standin::Plug(spec);
  ConnectLibrary();
  EXPECT_EQ(api.GetHandle(kVendor, kController), 0u);
  standin::SetAccessible(node, true);
  EXPECT_TRUE(WaitForPlugged(kController));
  EXPECT_TRUE(standin::WaitForOpenFiles(node, 2, kPatience));
}

}  // namespace
}  // namespace orvo::hid
