// The real-device libmcHID.so over the hidraw stand-in: devices the user may not open, nodes
// that udev is still setting up, and a display unit whose endpoint stalls.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>

#include "hidraw_standin.h"
#include "standin_fixture.h"

namespace orvo::hid {
namespace {

using std::chrono::milliseconds;

class StandinAccessTest : public StandinTest {
 protected:
  // The optional query, looked up as the device link looks it up.
  int AccessDenied(int productId) {
    using Query = int (*)(int, int);
    const auto query = reinterpret_cast<Query>(dlsym(api.module, "IsAccessDenied"));
    EXPECT_NE(query, nullptr) << "the library does not tell refused devices apart";
    return query != nullptr ? query(kVendor, productId) : -1;
  }

  // Waits until the library answers expected for the product, as it does once it has looked at
  // the device list after a change.
  bool WaitForAccessDenied(int productId, int expected) {
    return window.WaitFor(
        [&](const auto&, const auto&) { return AccessDenied(productId) == expected; }, kPatience);
  }
};

TEST_F(StandinAccessTest, DeviceWithoutPermissionIsToldApartUntilItOpens) {
  standin::DeviceSpec denied = standin::PedalController();
  denied.accessible = false;
  const std::string node = standin::Plug(denied);
  testing::internal::CaptureStderr();
  ConnectLibrary();
  EXPECT_EQ(api.GetHandle(kVendor, kController), 0u);
  EXPECT_EQ(AccessDenied(kController), 1);
  EXPECT_EQ(AccessDenied(kDisplay), 0);

  // The rule installed and triggered: the node is the user's now.
  standin::SetAccessible(node, true);
  EXPECT_TRUE(WaitForPlugged(kController));
  EXPECT_EQ(AccessDenied(kController), 0);
  testing::internal::GetCapturedStderr();

  // Plugged again without permission, it is refused again; unplugged, it is neither there nor
  // refused.
  standin::Unplug(node);
  standin::Plug(denied);
  EXPECT_TRUE(WaitForAccessDenied(kController, 1));
  standin::Reset();
  EXPECT_TRUE(WaitForAccessDenied(kController, 0));
}

// hidapi lists a node as soon as the kernel makes it; udev applies the rule's permissions a
// moment later. Until then the node is not there yet: it is neither refused nor told about.
TEST_F(StandinAccessTest, NodeThatUdevHasNotFinishedWithIsNotYetThere) {
  ConnectLibrary();
  std::string node;
  standin::DeviceSpec fresh = standin::PedalController();
  fresh.accessible = false;
  testing::internal::CaptureStderr();
  standin::AtOnce([&] {
    node = standin::Plug(fresh);
    standin::SetUdevDone(node, false);
  });
  // The library has found the node and asked whether udev is done with it.
  const bool listed = standin::WaitForUdevLookups(node, 1, kPatience);
  const int deniedMeanwhile = AccessDenied(kController);
  standin::AtOnce([&] {
    standin::SetAccessible(node, true);
    standin::SetUdevDone(node, true);
  });
  const bool plugged = WaitForPlugged(kController);
  const std::string told = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(listed);
  EXPECT_EQ(deniedMeanwhile, 0);
  EXPECT_TRUE(plugged);
  EXPECT_EQ(told.find("ignored"), std::string::npos) << told;
}

// Each write to a stalled endpoint blocks until the kernel gives up; the stall here is shorter
// than usbhid's 5 s so that the test is, and the bound is checked against it.
TEST_F(StandinAccessTest, StalledDisplayHoldsDisconnectForAboutOneWrite) {
  constexpr milliseconds kStall{1000};
  const std::string node = standin::Plug(standin::DisplayUnit());
  ConnectLibrary();
  ASSERT_NE(api.GetHandle(kVendor, kDisplay), 0u);
  standin::SetStall(node, kStall);
  std::uint8_t report[MCHID_BUFFER_SIZE] = {0x00, 0x04};
  int queued = 0;
  while (queued < 40 && api.WriteEx(kVendor, kDisplay, report) == 1) ++queued;
  ASSERT_GE(queued, 16);

  const auto start = std::chrono::steady_clock::now();
  api.Disconnect();
  const auto took = std::chrono::steady_clock::now() - start;
  // Sending every queued report would take one stall each.
  EXPECT_LT(took, 3 * kStall);
  EXPECT_LE(standin::FailedWrites(node), 2u);
}

// The first write that times out ends the attachment and drops what waits behind it; the
// display is found again at once and takes reports when the stall is over.
TEST_F(StandinAccessTest, WriteThatTimesOutFailsTheDeviceWhichComesBack) {
  const std::string node = standin::Plug(standin::DisplayUnit());
  ConnectLibrary();
  const McHidHandle first = api.GetHandle(kVendor, kDisplay);
  ASSERT_NE(first, 0u);
  standin::SetStall(node, milliseconds(200));
  std::uint8_t report[MCHID_BUFFER_SIZE] = {0x00, 0x04};
  for (int i = 0; i < 17; ++i) api.WriteEx(kVendor, kDisplay, report);
  ASSERT_TRUE(WaitForEvent(MCHID_UNPLUGGED, first));
  EXPECT_EQ(standin::FailedWrites(node), 1u);
  standin::SetStall(node, milliseconds(0));
  ASSERT_TRUE(window.WaitFor(
      [&](const auto&, const auto&) {
        const McHidHandle again = api.GetHandle(kVendor, kDisplay);
        return again != 0 && again != first;
      },
      kPatience));
  ASSERT_EQ(api.WriteEx(kVendor, kDisplay, report), 1);
  EXPECT_TRUE(standin::WaitForWritten(node, 1, kPatience));
}

}  // namespace
}  // namespace orvo::hid
