// Hand-edited settings files against the real pages' models and the main dialog's model: the
// pages start with values that their rows could have made, the live apply at the connection
// goes out in range, and the other settings that reach the device or a window (the beep's
// volume, the hot keys) hold what the program could have stored. Nothing is written back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/hot_keys/button_assignment.h"
#include "app/main_dialog_model.h"
#include "pages/brake_clutch_page_model.h"
#include "pages/throttle_page_model.h"
#include "tests/support/temp_folder.h"

using namespace app;
using namespace pages;

namespace {

// The throttle page's model behind the port the main dialog uses.
class ThrottlePage : public ThrottlePagePort, public ThrottlePageView {
 public:
  // Start runs inside the constructor, so this page's model has already read the file when the
  // main dialog's model is given the page.
  explicit ThrottlePage(const std::string& file) : model(*this, file) { model.Start(); }

  ThrottleCurveSettings& Settings() override { return model.Settings(); }
  int CurrentPreset() const override { return model.CurrentPreset(); }
  void SaveThrottlePreset(int index) override { model.SaveThrottlePreset(index); }
  // Keeps every display the model returns, so the test can count one per poll tick and check each
  // one's ranges and label.
  void OnPedalInput(double percent) override { shown.push_back(model.OnPedalInput(percent)); }

  void ShowSettings() override {}
  void ShowPresetChecked(int) override {}
  // Answers No to every save question so that no prompt stops the test.
  QuestionAnswer AskSaveChanges(const std::string&) override { return QuestionAnswer::kNo; }
  void ApplyConfigLive() override {}

  ThrottlePageModel model;
  std::vector<PedalLiveDisplay> shown;
};

// The brake or clutch page's model behind the port the main dialog uses.
class PedalPage : public PedalPagePort, public BrakeClutchPageView {
 public:
  PedalPage(PedalKind kind, const std::string& file) : model(kind, *this, file) {}

  BrakeClutchSettings& Settings() override { return model.Settings(); }
  // Passes on the record the dialog copied from the controller, so the page model receives the
  // controller's brake or clutch values.
  void LoadPedalSettings(const BrakeClutchSettings& fromDevice) override {
    model.LoadPedalSettings(fromDevice);
  }
  void OnPedalInput(double percent) override { shown.push_back(model.OnPedalInput(percent)); }

  void ShowSettings() override {}
  void ShowRow(std::size_t, bool) override {}
  void ApplyConfigLive() override {}

  BrakeClutchPageModel model;
  std::vector<PedalLiveDisplay> shown;
};

// A controller that has sent reports, and refuses what the device link refuses.
class Controller : public DeviceLinkPort {
 public:
  // What CopyDeviceConfig hands back; the test fills it before the dialog is built (brake dead
  // zone 72, clutch 100, even curves).
  devlink::PedalConfigRecord stored{};
  // Every record that passed the device link's check, in the order sent; the test expects exactly
  // one over eight ticks.
  std::vector<devlink::PedalConfigRecord> applied;
  // Counts records that the check rejected; it must stay at zero for every edited file.
  int refused = 0;

  // Fixed report on every call: throttle at 65535 (full travel) and brake at 32768 (about half of
  // 65536), with every other entry zeroed.
  int GetLivePedalValues(devlink::LivePedalValues& values) override {
    values = {};
    values[kThrottleValue] = 65535;  // full throttle
    values[kBrakeValue] = 32768;
    return 0;
  }
  bool CopyDeviceConfig(devlink::PedalConfigRecord& record) override {
    record = stored;
    return true;
  }
  // Runs the same sendability check as the device link with the same brake and clutch flags, and
  // answers -1 without storing when it fails.
  int SendPedalConfig(const devlink::PedalConfigRecord& record, bool checkBrake, bool checkClutch,
                      bool) override {
    if (!devlink::IsPedalConfigSendable(record, checkBrake, checkClutch)) {
      ++refused;
      return -1;
    }
    applied.push_back(record);
    return 0;
  }
};

class QuietView : public MainDialogView {
 public:
  void ShowConnected(bool) override {}
  QuestionAnswer AskUnsavedChanges(const std::string&) override { return QuestionAnswer::kNo; }
  void ShowNotSent(const std::string&) override {}
  // Records each popup as (brake force, preset); the test expects exactly one pair, equal to the
  // case's brakeDz1 and preset.
  void ShowMonitorPopup(int brakeForce, int preset) override {
    popups.emplace_back(brakeForce, preset);
  }
  void PlayBeep() override {}
  void EndDialog() override {}

  std::vector<std::pair<int, int>> popups;
};

// One hand-edited settings file and everything the program is expected to make of it.
struct EditedFileCase {
  const char* name;
  const char* text;  // the whole settings file
  // What the controller is sent at the connection.
  int throttleDz0;
  int throttleDz1;
  std::array<float, kThrottlePointCount> throttleCurve;
  // The controller's record holds 72, so an expected 72 shows that the brake's dead zone came
  // through from the controller.
  int brakeDz1;  // the controller holds 72
  std::uint8_t flags;
  int preset;
  // What ReadBeepVolume returns for this file, e.g. 5000 is expected as 1000 and -5 as 0.
  int beepVolume;
  // What ReadButtonAssignments returns; entries the file cannot have made stay empty, e.g. a
  // button number of 5000.
  ButtonAssignments hotKeys;
};

// Lets gtest show the whole file text on a failure instead of the struct's raw bytes.
void PrintTo(const EditedFileCase& c, std::ostream* os) { *os << c.text; }

// The curve expected wherever the file leaves a point alone: steps of 10 up to 90, then steps of 1
// up to 100.
constexpr std::array<float, kThrottlePointCount> kIdentity{0,  10, 20, 30, 40, 50, 60, 70, 80, 90,
                                                           91, 92, 93, 94, 95, 96, 97, 98, 99, 100};

// Copies kIdentity and overwrites the listed indices; e.g. {{1, 0.0f}, {5, 100.0f}} is the
// identity curve with point 1 at 0 (band_10=-1000000000 held at the bottom) and point 5 at 100
// (band_50=1e308 held at the top).
std::array<float, kThrottlePointCount> IdentityWith(
    std::initializer_list<std::pair<std::size_t, float>> points) {
  std::array<float, kThrottlePointCount> curve = kIdentity;
  for (const auto& [k, value] : points) curve[k] = value;
  return curve;
}

class EditedSettingsFile : public testing::TestWithParam<EditedFileCase> {
 protected:
  // Reads in binary mode so that the \r\n line ends survive the byte-for-byte comparison with the
  // case's text.
  std::string FileText() const {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test_support::TempFolder folder_{"orvo-edited-settings"};
  // Declared after folder_, so the folder exists before its path is taken; members are built in
  // declaration order.
  std::string file_ = folder_.File("presets.ini");
};

TEST_P(EditedSettingsFile, ConnectionAppliesValuesInRangeAndLeavesTheFileAlone) {
  const EditedFileCase& c = GetParam();
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before any page opens the file.
  std::ofstream(file_, std::ios::binary) << c.text;

  ThrottlePage throttle(file_);
  PedalPage brake(PedalKind::kBrake, file_);
  PedalPage clutch(PedalKind::kClutch, file_);
  Controller controller;
  // Controller values that differ from the file's, so the sent record shows which side each field
  // came from.
  controller.stored.brakeDz1 = 72;
  controller.stored.clutchDz1 = 100;
  // Point k gets k times the spacing, an even ramp stored as bytes.
  for (std::size_t k = 0; k < kBrakeClutchPointCount; ++k) {
    controller.stored.brakeCurve[k] = controller.stored.clutchCurve[k] =
        static_cast<std::uint8_t>(k * kBrakeClutchPointSpacing);
  }
  QuietView view;
  MainDialogModel dialog(throttle, brake, clutch, controller, view);

  // Eight ticks: the first connects, and every tick feeds one live value to each page.
  for (int tick = 0; tick < 8; ++tick) dialog.OnPollTimer();  // connects on the first

  ASSERT_TRUE(dialog.IsConnected());
  EXPECT_EQ(controller.refused, 0);
  // Exactly one apply is expected over all eight ticks.
  ASSERT_EQ(controller.applied.size(), 1u);
  const devlink::PedalConfigRecord& sent = controller.applied[0];
  EXPECT_EQ(sent.throttleDz0, c.throttleDz0);
  EXPECT_EQ(sent.throttleDz1, c.throttleDz1);
  EXPECT_EQ(sent.throttleCurve, c.throttleCurve);
  EXPECT_EQ(sent.brakeDz1, c.brakeDz1);
  EXPECT_EQ(sent.flags, c.flags);
  EXPECT_EQ(view.popups, (std::vector<std::pair<int, int>>{{c.brakeDz1, c.preset}}));

  // What the pages show of the full throttle and the half brake.
  for (const PedalPage* page : {&brake, &clutch}) ASSERT_EQ(page->shown.size(), 8u);
  ASSERT_EQ(throttle.shown.size(), 8u);
  for (const auto* shown : {&throttle.shown, &brake.shown, &clutch.shown}) {
    for (const PedalLiveDisplay& d : *shown) {
      // The label is printed on failure so the offending display can be found.
      EXPECT_TRUE(d.bar >= 0 && d.bar <= 100 && d.inputPercent >= 0 && d.inputPercent <= 100 &&
                  d.outputPercent >= 0 && d.outputPercent <= 100)
          << d.label;
      // The label is the output percent when the pedal is enabled and 0 otherwise, e.g. an output
      // of 73 reads "73%".
      EXPECT_EQ(d.label, std::to_string(d.enabled ? d.outputPercent : 0) + "%");
    }
  }

  EXPECT_EQ(ReadBeepVolume(file_), c.beepVolume);
  EXPECT_EQ(ReadButtonAssignments(file_), c.hotKeys);
  // The file must still hold exactly the text that was written: reading the edited values wrote
  // nothing back.
  EXPECT_EQ(FileText(), c.text);
}

constexpr std::uint8_t kEnabled = devlink::kThrottleEnabledFlag;
// A case with axis_mode=9 expects both flags, so that mode value sets this flag.
constexpr std::uint8_t kLoadCell = devlink::kThrottleAxisModeFlag;

INSTANTIATE_TEST_SUITE_P(
    Files, EditedSettingsFile,
    testing::Values(
        EditedFileCase{"not_finite_and_out_of_range",
                       "[CNF]\r\npreset=0\r\n[PRESET_0]\r\nband_20=inf\r\nband_30=nan\r\n"
                       "band_10=-1000000000\r\nband_50=1e308\r\ndz_1=-5\r\ndz_0=99999999999\r\n"
                       "[BRAKE]\r\nmax_force=1000000000\r\n[BEEP]\r\nvolume=-5\r\n"
                       "[JOY]\r\nbrake_inc_joy=71610789\r\nbrake_inc_but=32\r\n"
                       "throttle_A_joy=-1\r\nthrottle_A_but=5000\r\n"
                       "throttle_B_joy=0\r\nthrottle_B_but=7\r\n"
                       "throttle_C_joy=-1\r\nthrottle_C_but=67\r\n",
                       100,
                       0,
                       IdentityWith({{1, 0.0f}, {5, 100.0f}}),
                       100,
                       kEnabled,
                       0,
                       0,
                       {{{}, {}, {}, {}, {kKeyboardDevice, 'C'}}}},
        EditedFileCase{"selected_preset_and_force_beyond_their_ranges",
                       "[CNF]\r\npreset=7\r\n[PRESET_0]\r\nband_99=NAN\r\nband_100=-inf\r\n"
                       "band_95=150\r\naxis_cnf=-2\r\n[PRESET_7]\r\ndz_0=3\r\n"
                       "[BRAKE]\r\nmax_force=30\r\n[BEEP]\r\nvolume=5000\r\n"
                       "[JOY]\r\nbrake_dec_joy=71610789\r\nbrake_dec_but=31\r\n"
                       "throttle_A_joy=-1\r\nthrottle_A_but=0\r\n",
                       0,
                       100,
                       IdentityWith({{14, 100.0f}}),
                       60,
                       kEnabled,
                       0,
                       1000,
                       {{{}, {0x0444B1A5, 31}, {}, {}, {}}}},
        EditedFileCase{"another_preset_with_wild_values",
                       "[CNF]\r\npreset=2\r\n[PRESET_2]\r\ndz_0=-7\r\ndz_1=4294967346\r\n"
                       "band_0=-0.5\r\nband_92=100.5\r\naxis_mode=9\r\n"
                       "[BRAKE]\r\nmax_force=-1\r\n[BEEP]\r\nvolume=400\r\n",
                       0,
                       50,
                       IdentityWith({{11, 100.0f}}),
                       72,
                       kEnabled | kLoadCell,
                       2,
                       400,
                       {}}),
    [](const testing::TestParamInfo<EditedFileCase>& info) { return info.param.name; });

}  // namespace
