// The link driven through the real loading path with the simulated controller and display unit.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devlink/device_output.h"
#include "devlink/hid_library.h"
#include "devlink/process.h"
#include "devlink/segment_display.h"
#include "tests/devlink/link_test_support.h"
#include "tests/support/temp_folder.h"

namespace devlink {
namespace {

using testing::WaitFor;

struct LoggedReport {
  std::string device;
  std::vector<std::uint8_t> bytes;
  std::string verdict;  // what the device did with the report
};

// The simulated devices' behaviour for the next Connect, which each new link makes.
struct SimScenario {
  std::string controller = "0";
  std::string display = "none";
  std::string values = "still:1000,2000,3000";
  int rate = 250;
  std::string logPath;

  void Apply() const {
    setenv("ORVO_SIM_CONTROLLER", controller.c_str(), 1);
    setenv("ORVO_SIM_DISPLAY", display.c_str(), 1);
    setenv("ORVO_SIM_VALUES", values.c_str(), 1);
    setenv("ORVO_SIM_RATE", std::to_string(rate).c_str(), 1);
    setenv("ORVO_SIM_LOG", logPath.c_str(), 1);
    setenv("ORVO_SIM_STATE", "", 1);  // nothing stored outlives the link
  }
};

// Output reports the simulated devices received: "<time> <device> <hex bytes> -> <verdict>".
// A count of repeats, "<time> <device> again x<count>", has no bytes and the count as verdict.
std::vector<LoggedReport> ReadLog(const std::string& path) {
  std::vector<LoggedReport> reports;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t arrow = line.find(" -> ");
    std::istringstream words(line.substr(0, arrow));
    std::string time, token;
    LoggedReport report;
    words >> time >> report.device;
    if (arrow == std::string::npos) {
      std::getline(words >> std::ws, report.verdict);
    } else {
      while (words >> token)
        report.bytes.push_back(static_cast<std::uint8_t>(std::stoul(token, nullptr, 16)));
      report.verdict = line.substr(arrow + 4);
    }
    reports.push_back(report);
  }
  return reports;
}

PedalConfigRecord DistinctRecord() {
  PedalConfigRecord r;
  r.throttleDz0 = 4;
  r.throttleDz1 = 96;
  r.brakeDz0 = 2;
  r.brakeDz1 = 85;
  r.clutchDz0 = 6;
  r.clutchDz1 = 90;
  for (std::size_t i = 0; i < kThrottlePointCount; ++i)
    r.throttleCurve[i] = 0.5f * static_cast<float>(3 * i + 1);
  for (std::size_t i = 0; i < kBrakeClutchPointCount; ++i) {
    r.brakeCurve[i] = static_cast<std::uint8_t>(9 * i);
    r.clutchCurve[i] = static_cast<std::uint8_t>(100 - 9 * i);
  }
  r.flags = kThrottleEnabledFlag | kThrottleAxisModeFlag;
  return r;
}

class SimLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LoadHidLibrary(), 0) << "the simulated libmcHID.so is not on LD_LIBRARY_PATH";
  }
  std::unique_ptr<Process> Start() {
    scenario.Apply();
    return std::make_unique<Process>();
  }

  void UseLog() { scenario.logPath = folder_.File("devices.log"); }

  static bool HasValues(const Process& link) {
    std::int32_t values[6];
    return link.GetLivePedalValues(values) == 0;
  }

  static const HidLibraryTable& Hid() { return *HidLibrary(); }

  test_support::TempFolder folder_{"link-sim-test"};
  SimScenario scenario;
};

TEST_F(SimLink, ValuesOnlyAfterAReportAndUntilTheUnplug) {
  scenario.controller = "0.3-0.8";
  auto link = Start();
  ASSERT_EQ(link->State(), kLinkRunning);
  LivePedalValues values{};
  EXPECT_EQ(link->GetLivePedalValues(values.data()), -1) << "no report before the plug";
  EXPECT_EQ(link->GetLivePedalValues(nullptr), -1);

  ASSERT_TRUE(WaitFor([&] { return HasValues(*link); }));
  ASSERT_EQ(link->GetLivePedalValues(values.data()), 0);
  EXPECT_EQ(values, (LivePedalValues{0, 0, 0, 1000, 2000, 3000}));
  PedalConfigRecord mirror;
  ASSERT_TRUE(link->CopyDeviceConfig(&mirror));
  EXPECT_EQ(mirror.throttleDz1, 100);
  EXPECT_EQ(mirror.brakeCurve[10], 100);
  EXPECT_FLOAT_EQ(mirror.throttleCurve[10], 91.0f);
  EXPECT_EQ(mirror.flags, kThrottleEnabledFlag);

  ASSERT_TRUE(WaitFor([&] { return !HasValues(*link); }));
  EXPECT_FALSE(link->CopyDeviceConfig(&mirror));
  EXPECT_FALSE(link->HasValidReport());
}

TEST_F(SimLink, DisplayUnplugChangesNothing) {
  scenario.display = "0-0.4";
  scenario.rate = 1;  // the next report is a second away, so a wrong clear would stay visible
  auto link = Start();
  ASSERT_TRUE(WaitFor([&] { return HasValues(*link); }));
  LivePedalValues before{};
  ASSERT_EQ(link->GetLivePedalValues(before.data()), 0);

  // Reads stay off until the link handles the list change that follows the display's unplug,
  // and with it the unplug itself.
  const McHidHandle controller = Hid().GetHandle(kVendorId, kControllerProductId);
  ASSERT_NE(controller, 0u);
  Hid().SetReadNotify(controller, 0);
  ASSERT_TRUE(WaitFor([&] { return Hid().IsAvailable(kVendorId, kDisplayProductId) == 0; }));
  ASSERT_TRUE(WaitFor([&] { return Hid().IsReadNotifyEnabled(controller) == 1; }));

  LivePedalValues after{};
  EXPECT_EQ(link->GetLivePedalValues(after.data()), 0);
  EXPECT_EQ(after, before);
}

TEST_F(SimLink, ListChangeWithNoControllerEnablesNothing) {
  scenario.controller = "none";
  scenario.display = "0-0.2";
  auto link = Start();
  const McHidHandle display = Hid().GetHandle(kVendorId, kDisplayProductId);
  ASSERT_NE(display, 0u) << "the display is attached from the start";
  ASSERT_TRUE(WaitFor([&] { return Hid().IsAvailable(kVendorId, kDisplayProductId) == 0; }));
  EXPECT_EQ(Hid().IsReadNotifyEnabled(display), 0);
  EXPECT_FALSE(HasValues(*link));
  PedalConfigRecord record;
  EXPECT_EQ(SendPedalConfig(&record, link.get(), true, true, true), -1);
}

TEST_F(SimLink, MessagesOtherThanTheHidEventAreIgnored) {
  scenario.rate = 1;
  auto link = Start();
  ASSERT_TRUE(WaitFor([&] { return HasValues(*link); }));
  const McHidHandle controller = Hid().GetHandle(kVendorId, kControllerProductId);
  Hid().SetReadNotify(controller, 0);

  const platform::WindowHandle window = link->HiddenWindow();
  for (std::uint32_t message :
       {kHidEventMessage + 1, kHidEventMessage - 1, platform::WM_APP, 0x0400u, 0x0001u}) {
    ASSERT_TRUE(platform::PostMessage(window, message, kDeviceUnplugged,
                                      static_cast<std::intptr_t>(controller)));
    ASSERT_TRUE(platform::PostMessage(window, message, kDeviceListChanged, 0));
  }
  // A real list change behind them turns reads back on once everything before it is handled.
  ASSERT_TRUE(platform::PostMessage(window, kHidEventMessage, kDeviceListChanged, 0));
  ASSERT_TRUE(WaitFor([&] { return Hid().IsReadNotifyEnabled(controller) == 1; }));

  EXPECT_TRUE(HasValues(*link));
  EXPECT_TRUE(platform::IsWindow(window));
  EXPECT_EQ(link->State(), kLinkRunning);
}

TEST_F(SimLink, AcceptedRecordReachesTheControllerAsCurveThenSettings) {
  UseLog();
  auto link = Start();
  ASSERT_TRUE(WaitFor([&] { return HasValues(*link); }));
  const PedalConfigRecord record = DistinctRecord();
  ASSERT_EQ(SendPedalConfig(&record, link.get(), true, true, true), 0);

  PedalConfigRecord refused = record;
  refused.throttleCurve[19] = 100.1f;
  EXPECT_EQ(SendPedalConfig(&refused, link.get(), true, true, true), -1);
  refused = record;
  refused.brakeCurve[3] = 101;
  EXPECT_EQ(SendPedalConfig(&refused, link.get(), true, false, false), -1);
  // Unchecked, the same brake point goes as 202; it closes the log, so the refusals are seen
  // to have sent nothing in between.
  ASSERT_EQ(SendPedalConfig(&refused, link.get(), false, false, false), 0);

  ASSERT_TRUE(WaitFor([&] { return ReadLog(scenario.logPath).size() >= 4; }));
  link.reset();  // what was queued is written before the library lets go
  const std::vector<LoggedReport> log = ReadLog(scenario.logPath);
  ASSERT_EQ(log.size(), 4u);

  // The record's reports, worked out by hand from the layout: points 0.5, 2, 3.5, ... 29 go as
  // half percent 1, 4, 7, ... 58; brake 0, 9, ... 90 and clutch 100, 91, ... 10 doubled; flags
  // 0x09. The bytes after the check byte carry nothing defined.
  // clang-format off
  const std::vector<std::uint8_t> curve = {
      0x00, 0x17,
      0x01, 0x04, 0x07, 0x0a, 0x0d, 0x10, 0x13, 0x16, 0x19, 0x1c,  // points 0-9
      0x1f, 0x22, 0x25, 0x28, 0x2b, 0x2e, 0x31, 0x34, 0x37, 0x3a,  // points 10-19
      0x28};                                                       // XOR of bytes 2-21
  const std::vector<std::uint8_t> stored = {
      0x00, 0x07,
      0x04, 0x60, 0x02, 0x55, 0x06, 0x5a,                          // dead zones
      0x01, 0x04, 0x07, 0x0a, 0x0d, 0x10, 0x13, 0x16, 0x19, 0x1c,  // throttle points 0-9
      0x3a,                                                        // throttle point 19
      0x00, 0x12, 0x24, 0x36, 0x48, 0x5a, 0x6c, 0x7e, 0x90, 0xa2, 0xb4,  // brake
      0xc8, 0xb6, 0xa4, 0x92, 0x80, 0x6e, 0x5c, 0x4a, 0x38, 0x26, 0x14,  // clutch
      0x09, 0x01,                                                  // flags, store flag
      0x74};                                                       // XOR of bytes 2-42
  // clang-format on
  // Brake point 3 at 101 goes as 202 (0xca), and the store flag is 0.
  std::vector<std::uint8_t> unchecked = stored;
  unchecked[19 + 3] = 0xca;
  unchecked[42] = 0x00;
  unchecked[43] = 0x89;

  struct Expected {
    const std::vector<std::uint8_t>& bytes;
    const char* verdict;
  };
  const Expected expected[] = {{curve, "applied throttle curve"},
                               {stored, "applied pedal settings, stored"},
                               {curve, "applied throttle curve"},
                               {unchecked, "applied pedal settings"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(log[i].device, "controller") << i;
    ASSERT_GE(log[i].bytes.size(), expected[i].bytes.size()) << i;
    EXPECT_EQ(std::vector<std::uint8_t>(log[i].bytes.begin(),
                                        log[i].bytes.begin() + expected[i].bytes.size()),
              expected[i].bytes)
        << i;
    EXPECT_EQ(log[i].verdict, expected[i].verdict) << i;
  }
  EXPECT_EQ(log[3].bytes[19 + 3], 202);
}

TEST_F(SimLink, SentConfigurationComesBackInTheMirror) {
  auto link = Start();
  ASSERT_TRUE(WaitFor([&] { return HasValues(*link); }));
  const PedalConfigRecord record = DistinctRecord();
  ASSERT_EQ(SendPedalConfig(&record, link.get(), true, true, false), 0);
  PedalConfigRecord mirror;
  EXPECT_TRUE(WaitFor([&] { return link->CopyDeviceConfig(&mirror) && mirror == record; }))
      << "mirror throttle dz_0 " << int(mirror.throttleDz0);
}

TEST_F(SimLink, DisplayShowsBrakeValueAndPresetAndBlanks) {
  UseLog();
  scenario.display = "0";
  auto link = Start();
  UpdateSegmentDisplay(75, 0);
  UpdateSegmentDisplay(5, 2);
  BlankSegmentDisplay();
  ASSERT_TRUE(WaitFor([&] { return ReadLog(scenario.logPath).size() >= 3; }));
  const std::vector<LoggedReport> log = ReadLog(scenario.logPath);
  ASSERT_EQ(log.size(), 3u);
  const std::vector<std::uint8_t> expected[] = {{0x00, 0x04, 0x6D, 0x07, 0x04},
                                                {0x00, 0x04, 0x6D, 0x3F, 0x01},
                                                {0x00, 0x04, 0x00, 0x00, 0x00}};
  const char* const verdicts[] = {"shown: right 0x6d, left 0x07, lamps 0x04",
                                  "shown: right 0x6d, left 0x3f, lamps 0x01",
                                  "shown: right 0x00, left 0x00, lamps 0x00"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log[i].device, "display") << i;
    ASSERT_GE(log[i].bytes.size(), 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(log[i].bytes.begin(), log[i].bytes.begin() + 5),
              expected[i])
        << i;
    EXPECT_EQ(log[i].verdict, verdicts[i]) << i;
  }
}

TEST_F(SimLink, StartAndStopHundredTimesLeavesNoThread) {
  scenario.rate = 1000;
  const int threads = testing::ThreadCount();
  for (int i = 0; i < 100; ++i) {
    auto link = Start();
    ASSERT_EQ(link->State(), kLinkRunning) << i;
  }
  // The library's own threads end just after their stop returns; on a busy machine that is
  // seen. None may stay.
  EXPECT_TRUE(WaitFor([&] { return testing::ThreadCount() == threads; })) << testing::ThreadCount();
}

// The hidden window cannot be made: the link fails, never connects, and stops at once.
TEST(SimLinkLifetime, StoppingALinkWhoseWindowFailed) {
  EXPECT_IN_FRESH_PROCESS([]() -> std::string {
    SimScenario{}.Apply();
    if (LoadHidLibrary() != 0) return "not loaded";
    if (std::string failure = testing::StartAndStopWithoutWindow(); !failure.empty())
      return failure;
    // Connected, the library would know the controller that is attached from the start.
    return HidLibrary()->GetItemCount() == 0 ? "" : "connected without a window";
  });
}

}  // namespace
}  // namespace devlink
