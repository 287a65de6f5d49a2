// A test over the hidraw stand-in: the real-device libmcHID.so loaded as the device link loads
// it, connected to a window that records its events.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "hidraw_standin.h"
#include "mchid_support.h"

namespace orvo::hid {

class StandinTest : public ::testing::Test {
 protected:
  static constexpr int kVendor = 0x0444;
  static constexpr int kController = 0x22A5;
  static constexpr int kDisplay = 0xB1A5;
  static constexpr std::chrono::milliseconds kPatience{5000};

  StandinTest() { standin::Reset(); }
  ~StandinTest() override {
    api.Disconnect();
    window.ReadOnEvent(nullptr);
  }

  void SetUp() override { ASSERT_TRUE(api.Loaded()) << api.error << api.missing; }

  void ConnectLibrary() {
    window.ReadOnEvent(&api);
    ASSERT_EQ(api.Connect(window.Handle()), 1);
  }

  bool WaitForEvent(std::uintptr_t event, McHidHandle handle) {
    return window.WaitFor(
        [&](const std::vector<test::HidEvent>& events, const auto&) {
          return std::any_of(events.begin(), events.end(), [&](const test::HidEvent& e) {
            return e.event == event && e.handle == handle;
          });
        },
        kPatience);
  }

  // Waits until the library lists a device of ours with this product id.
  bool WaitForPlugged(int productId) {
    return window.WaitFor(
        [&](const auto&, const auto&) { return api.GetHandle(kVendor, productId) != 0; },
        kPatience);
  }

  test::McHidApi api{ORVO_HID_LIB};
  test::EventWindow window;
};

}  // namespace orvo::hid
