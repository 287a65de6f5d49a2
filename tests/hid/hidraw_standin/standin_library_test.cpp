// The real-device libmcHID.so, with Debian's hidapi under it, over the hidraw stand-in: reports
// both ways, numbered and not, and unplugging.
#include <gtest/gtest.h>

#include <algorithm>

#include "hidraw_standin.h"
#include "standin_fixture.h"

namespace orvo::hid {
namespace {

using standin::Bytes;

// Builds length bytes counting up from first and wrapping past 0xFF through the cast: Pattern(3,
// 0x10) gives 10 11 12.
Bytes Pattern(std::size_t length, std::uint8_t first) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

TEST_F(StandinTest, UnnumberedReportsGetIdZeroBothWays) {
  const std::string node = standin::Plug(standin::PedalController());
  ConnectLibrary();
  const McHidHandle handle = api.GetHandle(kVendor, kController);
  ASSERT_NE(handle, 0u);
  // The device sends 64 bytes, so 65 here is those bytes plus the id byte of 0 placed in front.
  EXPECT_EQ(api.GetInputReportLength(handle), 65);
  EXPECT_EQ(api.GetOutputReportLength(handle), 65);
  ASSERT_EQ(api.SetReadNotify(handle, 1), 1);

  // The device sends 64 bytes; the window reads them behind an id byte of 0.
  const Bytes sent = Pattern(64, 0x10);
  standin::Input(node, sent);
  ASSERT_TRUE(
      window.WaitFor([](const auto&, const auto& reports) { return !reports.empty(); }, kPatience));
  const auto report = window.Reports().front();
  EXPECT_EQ(report[0], 0);
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), report.begin() + 1));

  // An output report with id 0 reaches the device without its id byte.
  Bytes out(MCHID_BUFFER_SIZE, 0);
  const Bytes payload = Pattern(64, 0x40);
  std::copy(payload.begin(), payload.end(), out.begin() + 1);
  ASSERT_EQ(api.WriteEx(kVendor, kController, out.data()), 1);
  ASSERT_TRUE(standin::WaitForWritten(node, 1, kPatience));
  EXPECT_EQ(standin::Written(node).front(), payload);
}

TEST_F(StandinTest, NumberedReportsKeepTheirIds) {
  const std::string node = standin::Plug(standin::NumberedController());
  ConnectLibrary();
  const McHidHandle handle = api.GetHandle(kVendor, kController);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(api.GetInputReportLength(handle), 65);
  // Output report 2 carries 8 bytes, so 9 counts them and the id byte 2 in front.
  EXPECT_EQ(api.GetOutputReportLength(handle), 9);
  ASSERT_EQ(api.SetReadNotify(handle, 1), 1);

  Bytes sent = Pattern(65, 0x20);
  // The id overwrites the pattern's first byte: the report reads 01 21 22 and so on, and all 65
  // bytes, id included, must come through unchanged.
  sent[0] = 0x01;
  standin::Input(node, sent);
  ASSERT_TRUE(
      window.WaitFor([](const auto&, const auto& reports) { return !reports.empty(); }, kPatience));
  const auto report = window.Reports().front();
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), report.begin()));

  Bytes out(MCHID_BUFFER_SIZE, 0);
  out[0] = 0x02;
  std::fill(out.begin() + 1, out.begin() + 9, 0x5A);
  ASSERT_EQ(api.WriteEx(kVendor, kController, out.data()), 1);
  ASSERT_TRUE(standin::WaitForWritten(node, 1, kPatience));
  // Only the id and its 8 bytes reach the device, not the rest of the MCHID_BUFFER_SIZE buffer.
  EXPECT_EQ(standin::Written(node).front(), Bytes(out.begin(), out.begin() + 9));
}

TEST_F(StandinTest, UnplugIsToldAndTheNodeLetGo) {
  const std::string controller = standin::Plug(standin::PedalController());
  const std::string display = standin::Plug(standin::DisplayUnit());
  ConnectLibrary();
  const McHidHandle handle = api.GetHandle(kVendor, kController);
  ASSERT_NE(handle, 0u);
  ASSERT_NE(api.GetHandle(kVendor, kDisplay), 0u);
  ASSERT_EQ(api.SetReadNotify(handle, 1), 1);
  // Waits until two files are open on the controller, so the unplug below lands on open files.
  ASSERT_TRUE(standin::WaitForOpenFiles(controller, 2, kPatience));

  standin::Unplug(controller);
  EXPECT_TRUE(WaitForEvent(MCHID_UNPLUGGED, handle));
  EXPECT_EQ(api.GetHandle(kVendor, kController), 0u);
  EXPECT_EQ(api.IsAvailable(kVendor, kController), 0);
  // Every file on the old attachment is closed, so its number is free again.
  EXPECT_TRUE(standin::WaitForOpenFiles(controller, 0, kPatience));
  // The old number is freed only once its files close, and a new attachment takes the lowest free
  // number, so the controller gets its old node back.
  EXPECT_EQ(standin::Plug(standin::PedalController()), controller);
  EXPECT_TRUE(WaitForPlugged(kController));
  // Unplugging the controller leaves the display's handle in place.
  EXPECT_NE(api.GetHandle(kVendor, kDisplay), 0u);
}

}  // namespace
}  // namespace orvo::hid
