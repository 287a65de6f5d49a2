// Throttle presets against real settings files, and the page's preset switch, live display
// and editing without a window.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "case_tables.h"
#include "pages/throttle_page_model.h"
#include "pages/throttle_presets.h"
#include "platform/ini_file.h"
#include "temp_settings_file.h"

using namespace pages;

namespace {

// Gives each test its own settings file from TempSettingsFile, with helpers that overwrite the
// whole file, read all of it back, and read one key with "<missing>" standing for an absent key.
class SettingsFileTest : public ::testing::Test {
 protected:
  // The ofstream is a temporary that closes at the end of the statement, so the text is on disk
  // before any later read; the default open mode truncates, so earlier content is gone.
  void WriteFile(const std::string& text) const { std::ofstream(file_) << text; }
  std::string ReadFile() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The "<missing>" default lets a test tell an absent key apart from an empty value, which a
  // plain empty string could not.
  std::string Key(const std::string& section, const std::string& key) const {
    return platform::GetPrivateProfileString(section, key, "<missing>", 64, file_);
  }

  // settings_ is declared before file_ on purpose: members are initialised in declaration order,
  // so file_ can take settings_.Path() only because settings_ already exists.
  page_test::TempSettingsFile settings_{"throttle_presets"};
  const std::string file_ = settings_.Path();
};

using ThrottlePresetFileTest = SettingsFileTest;

// Every field is set away from its default first, so the load must reset each one and not just
// fill gaps.
TEST_F(ThrottlePresetFileTest, MissingFileLoadsDefaults) {
  ThrottleCurveSettings s = DefaultThrottleSettings();
  s.dz_0 = 9;
  s.band[3] = 77.0f;
  s.axis_cnf = 0;
  s.axis_mode = 1;
  s.dirty = true;
  LoadThrottlePreset(s, 2, file_);
  const ThrottleCurveSettings d = DefaultThrottleSettings();
  EXPECT_EQ(s.dz_0, 0);
  EXPECT_EQ(s.dz_1, 100);
  EXPECT_EQ(s.band, d.band);
  EXPECT_EQ(s.axis_cnf, 1);
  EXPECT_EQ(s.axis_mode, 0);
  EXPECT_FALSE(s.dirty);
  // With no [CNF] section, the selected preset reads as 0, which is preset A.
  EXPECT_EQ(ReadSelectedThrottlePreset(file_), 0);
}

TEST_F(ThrottlePresetFileTest, SectionWithOnlyUpperEndPoint) {
  WriteFile("[PRESET_1]\ndz_1=80\n");
  ThrottleCurveSettings s = DefaultThrottleSettings();
  // The slow shape changes the points first, so the comparison with the default bands proves that
  // keys missing from an existing section fall back to defaults instead of keeping the old values.
  ApplyThrottleShape(s, CurveShape::kSlow);
  LoadThrottlePreset(s, 1, file_);
  EXPECT_EQ(s.dz_0, 0);
  EXPECT_EQ(s.dz_1, 80);
  EXPECT_EQ(s.band, DefaultThrottleSettings().band);
  EXPECT_EQ(s.axis_cnf, 1);
  EXPECT_EQ(s.axis_mode, 0);
}

TEST_F(ThrottlePresetFileTest, ValuesWithinRangeAreTakenAsRead) {
  // The section and key are written in other letter cases and are still found. band_50 has no
  // number, band_60 is empty, and band_97 is point 16 of the point list.
  WriteFile("[preset_0]\nDZ_0=15\nband_50=abc\nband_60=\nband_97=97.25\naxis_mode=1\n");
  ThrottleCurveSettings s = DefaultThrottleSettings();
  LoadThrottlePreset(s, 0, file_);
  EXPECT_EQ(s.dz_0, 15);
  EXPECT_FLOAT_EQ(s.band[5], 0.0f);   // no number at all reads as 0, as on Windows
  EXPECT_FLOAT_EQ(s.band[6], 60.0f);  // empty: the default
  EXPECT_FLOAT_EQ(s.band[16], 97.25f);
  EXPECT_EQ(s.axis_mode, 1);
}

// Hand-edited settings files: the page starts with values that its rows could have made (the
// default for what is no finite number, the row's limit for what lies beyond it), its buttons
// move them, and the file stays as it is.
struct EditedFileCase {
  const char* name;
  const char* preset;  // the text of [PRESET_0]
  int dz0;
  int dz1;
  std::vector<std::pair<std::size_t, float>> points;  // point index, value; the rest identity
  int axisCnf;
  int axisMode;
};

// With this, gtest prints a failing case as its preset text instead of as raw bytes.
void PrintTo(const EditedFileCase& c, std::ostream* os) { *os << c.preset; }

class EditedSettingsFileTest : public SettingsFileTest,
                               public ::testing::WithParamInterface<EditedFileCase> {};

// A headless view: display calls do nothing and any save question gets No, so the model can start
// without a window and never saves through a question.
class QuietView : public ThrottlePageView {
 public:
  void ShowSettings() override {}
  void ShowPresetChecked(int) override {}
  QuestionAnswer AskSaveChanges(const std::string&) override { return QuestionAnswer::kNo; }
  void ApplyConfigLive() override {}
};

TEST_P(EditedSettingsFileTest, PageStartsWithValuesItsRowsCouldMake) {
  const EditedFileCase& c = GetParam();
  // CRLF line endings, as in a file edited on Windows; [CNF] selects preset 0, so Start loads the
  // edited section.
  const std::string text = std::string("[CNF]\r\npreset=0\r\n[PRESET_0]\r\n") + c.preset;
  WriteFile(text);
  QuietView view;
  ThrottlePageModel model(view, file_);
  model.Start();
  ThrottleCurveSettings expected = DefaultThrottleSettings();
  expected.dz_0 = c.dz0;
  expected.dz_1 = c.dz1;
  // Points not listed keep their defaults, so each case only lists the points it expects to move.
  for (const auto& [k, value] : c.points) expected.band[k] = value;
  expected.axis_cnf = c.axisCnf;
  expected.axis_mode = c.axisMode;
  const ThrottleCurveSettings& s = model.Settings();
  EXPECT_EQ(s.dz_0, expected.dz_0);
  EXPECT_EQ(s.dz_1, expected.dz_1);
  EXPECT_EQ(s.band, expected.band);
  EXPECT_EQ(s.axis_cnf, expected.axis_cnf);
  EXPECT_EQ(s.axis_mode, expected.axis_mode);

  // Every label reads a number within 0..100.
  for (std::size_t row = 0; row < kThrottleRowCount; ++row) {
    const std::string label = FormatThrottleRowValue(s, row);
    // std::stod reads only the leading number, so a label such as "50 %" parses as 50.
    const double shown = std::stod(label);
    EXPECT_TRUE(shown >= 0.0 && shown <= 100.0) << "row " << row << ": " << label;
  }
  // "-" then "+" on every point moves it off a limit and back, or to the next step and back.
  for (std::size_t k = 0; k < kThrottlePointCount; ++k) {
    const float before = model.Settings().band[k];
    // The two dead-zone rows come first in kThrottleRows, so point k's buttons are in row k + 2.
    model.StepButton(kThrottleRows[k + 2].minusId);
    // The macro splits at the comma into two comparisons. The check reads "the value fell below
    // before" equals "before was above 0": "-" lowers any value above 0 and leaves a value at 0
    // where it is.
    EXPECT_EQ(model.Settings().band[k]<before, before> 0.0f) << "point " << k;
    model.StepButton(kThrottleRows[k + 2].plusId);
  }
  // Neither Start nor the step buttons write, so the file must still match the written text byte
  // for byte.
  EXPECT_EQ(ReadFile(), text);
}

// Traces of the first case: dz_0 99999999999 is limited to 100, and dz_1 -5 to 0. band_10 (point
// 1) becomes 0 and band_50 (point 5) becomes 100, while inf and nan fall back to the defaults 20
// and 30. In the second case only band_91 (point 10) is finite, so 1e400, which overflows a
// double, also reads as the default. In the fifth case, axis_cnf 2 and axis_mode -3 both read as
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditedSettingsFileTest,
    ::testing::Values(
        EditedFileCase{"not_finite_and_out_of_range",
                       "band_20=inf\r\nband_30=nan\r\nband_10=-1000000000\r\n"
                       "band_50=1e308\r\ndz_1=-5\r\ndz_0=99999999999\r\n",
                       100,
                       0,
                       {{1, 0.0f}, {5, 100.0f}},
                       1,
                       0},
        EditedFileCase{"signed_infinities_and_spellings",
                       "band_0=-inf\r\nband_91=-1e308\r\nband_99=NAN\r\nband_100=+INFINITY\r\n"
                       "band_95=1e400\r\n",
                       0,
                       100,
                       {{10, 0.0f}},
                       1,
                       0},
        EditedFileCase{"just_beyond_the_limits",
                       "dz_0=-1\r\ndz_1=101\r\nband_92=100.5\r\nband_60=-0.5\r\n"
                       "band_40=1e9\r\n",
                       0,
                       100,
                       {{11, 100.0f}, {6, 0.0f}, {4, 100.0f}},
                       1,
                       0},
        // A text beyond 32 bits reads as the Windows functions read it, modulo 2^32, and only
        // then is limited: 4294967346 is 50.
        EditedFileCase{
            "integers_beyond_32_bits", "dz_0=4294967346\r\ndz_1=-99999999999\r\n", 50, 0, {}, 1, 0},
        EditedFileCase{
            "switches_other_than_0_and_1", "axis_cnf=2\r\naxis_mode=-3\r\n", 0, 100, {}, 1, 1},
        EditedFileCase{"switches_at_0", "axis_cnf=0\r\naxis_mode=0\r\n", 0, 100, {}, 0, 0}),
    page_test::CaseName());

TEST_F(ThrottlePresetFileTest, SaveWritesEveryKeyInOrderAndRoundTrips) {
  ThrottleCurveSettings s = DefaultThrottleSettings();
  ApplyThrottleShape(s, CurveShape::kVerySlow);
  s.dz_0 = 3;
  s.dz_1 = 96;
  s.band[16] = 97.5f;
  s.axis_cnf = 0;
  s.axis_mode = 1;
  SaveThrottlePreset(s, 2, file_);
  EXPECT_TRUE(s.dirty);  // saving does not clear it

  // Point 16 is written as band_97. Whole numbers keep one decimal, as in "100.0" and "0.0".
  EXPECT_EQ(Key("PRESET_2", "band_97"), "97.5");
  EXPECT_EQ(Key("PRESET_2", "band_100"), "100.0");
  EXPECT_EQ(Key("PRESET_2", "band_0"), "0.0");
  EXPECT_EQ(Key("PRESET_2", "dz_1"), "96");

  const std::string text = ReadFile();
  std::vector<std::string> keys{"dz_0", "dz_1"};
  // The expected order is the two dead zones, then the points in input order, then the two
  // switches.
  for (int input : kThrottlePointInputs) keys.push_back("band_" + std::to_string(input));
  keys.push_back("axis_cnf");
  keys.push_back("axis_mode");
  std::size_t last = 0;
  for (const std::string& key : keys) {
    // The leading "\n" makes the key start a line, and the "=" stops a key from matching a longer
    // key that begins with it.
    const std::size_t at = text.find("\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    // Each key must come after the one before it; last starts at 0, which the first key cannot sit
    // at because the section header comes before it.
    EXPECT_GT(at, last) << key;
    last = at;
  }

  ThrottleCurveSettings back = DefaultThrottleSettings();
  LoadThrottlePreset(back, 2, file_);
  EXPECT_EQ(back.dz_0, 3);
  EXPECT_EQ(back.dz_1, 96);
  EXPECT_EQ(back.band, s.band);
  EXPECT_EQ(back.axis_cnf, 0);
  EXPECT_EQ(back.axis_mode, 1);
  // Loading clears dirty even though saving left it set.
  EXPECT_FALSE(back.dirty);
}

TEST_F(ThrottlePresetFileTest, SelectedPresetOutsideRangeReadsAsA) {
  // Only 0, 1 and 2 read back as themselves. Any other number, and text with no number, reads as
  // 0.
  const std::vector<std::pair<std::string, int>> cases{{"0", 0},  {"1", 1}, {"2", 2}, {"3", 0},
                                                       {"-1", 0}, {"7", 0}, {"x", 0}};
  for (const auto& [text, expected] : cases) {
    WriteFile("[CNF]\npreset=" + text + "\n");
    EXPECT_EQ(ReadSelectedThrottlePreset(file_), expected) << text;
  }
  WriteSelectedThrottlePreset(2, file_);
  EXPECT_EQ(Key("CNF", "preset"), "2");
}

TEST(ThrottlePresetNamesTest, SectionsAndLetters) {
  EXPECT_EQ(ThrottlePresetSection(0), "PRESET_0");
  EXPECT_EQ(ThrottlePresetSection(2), "PRESET_2");
  EXPECT_STREQ(ThrottlePresetLetter(0), "A");
  EXPECT_STREQ(ThrottlePresetLetter(1), "B");
  EXPECT_STREQ(ThrottlePresetLetter(2), "C");
  // Indexes outside 0..2 name A, in both directions.
  EXPECT_STREQ(ThrottlePresetLetter(3), "A");  // never past C
  EXPECT_STREQ(ThrottlePresetLetter(-1), "A");
}

// ---- The page model with a recording view ----

class RecordingView : public ThrottlePageView {
 public:
  void ShowSettings() override { ++shown; }
  void ShowPresetChecked(int preset) override { checked.push_back(preset); }
  QuestionAnswer AskSaveChanges(const std::string& question) override {
    questions.push_back(question);
    return answer;
  }
  void ApplyConfigLive() override { ++applied; }

  // The answer defaults to No; tests set it before the call that asks.
  QuestionAnswer answer = QuestionAnswer::kNo;
  int shown = 0;
  int applied = 0;
  std::vector<int> checked;
  std::vector<std::string> questions;
};

class ThrottlePresetSwitchTest : public SettingsFileTest {
 protected:
  void SetUp() override {
    WriteFile(
        "[CNF]\npreset=0\n"
        "[PRESET_0]\ndz_0=5\nband_50=40.0\n"
        "[PRESET_1]\ndz_0=11\nband_50=60.0\n"
        "[PRESET_2]\ndz_0=22\n");
    // view_ is declared before model_, so it is built before the model and outlives it.
    model_ = std::make_unique<ThrottlePageModel>(view_, file_);
    // English is set before Start so the questions come in English.
    model_->SetLanguage(PageLanguage::kEnglish);
    model_->Start();
    // Assigning a fresh RecordingView clears the counts left by Start, while view_ stays the same
    // object, so later counts come only from the test's own calls.
    view_ = RecordingView{};
  }

  // An edit of preset A that has not been sent.
  void EditCurrent() {
    // Raises dz_0 from 5 to 6 in preset A without saving.
    model_->StepButton(1002);  // dz_0 "+"
    ASSERT_TRUE(model_->Settings().dirty);
  }

  RecordingView view_;
  std::unique_ptr<ThrottlePageModel> model_;
};

TEST_F(ThrottlePresetSwitchTest, StartLoadsTheSelectedPreset) {
  EXPECT_EQ(model_->CurrentPreset(), 0);
  EXPECT_EQ(model_->Settings().dz_0, 5);
  EXPECT_FALSE(model_->Settings().dirty);
}

TEST_F(ThrottlePresetSwitchTest, YesSavesTheLeftPresetThenLoadsTheNewOne) {
  EditCurrent();
  view_.answer = QuestionAnswer::kYes;
  model_->OnPresetButton(1, true);
  ASSERT_EQ(view_.questions.size(), 1u);
  EXPECT_EQ(view_.questions[0], "Do you want to save changes in preset A?");
  // Yes writes A's edited value before B is loaded: 6 is stored, then 11 is loaded from PRESET_1.
  EXPECT_EQ(Key("PRESET_0", "dz_0"), "6");
  EXPECT_EQ(model_->CurrentPreset(), 1);
  EXPECT_EQ(model_->Settings().dz_0, 11);
  EXPECT_FALSE(model_->Settings().dirty);
  EXPECT_EQ(Key("CNF", "preset"), "1");
  EXPECT_EQ(view_.applied, 1);
  EXPECT_GE(view_.shown, 1);
  EXPECT_TRUE(view_.checked.empty());  // the click has checked the button already
}

TEST_F(ThrottlePresetSwitchTest, NoAndClosedLeaveTheLeftPresetAlone) {
  // kClosed is handled as No. The first call returns to A with its stored values, and view_ is
  // reset after the edit so only the switch is counted.
  for (QuestionAnswer answer : {QuestionAnswer::kNo, QuestionAnswer::kClosed}) {
    model_->OnPresetButton(0, false);  // back to A, stored values
    EditCurrent();
    view_ = RecordingView{};
    view_.answer = answer;
    model_->OnPresetButton(1, true);
    EXPECT_EQ(view_.questions.size(), 1u);
    EXPECT_EQ(Key("PRESET_0", "dz_0"), "5");  // only an explicit Yes saves
    EXPECT_EQ(model_->CurrentPreset(), 1);
    EXPECT_EQ(model_->Settings().dz_0, 11);
    EXPECT_FALSE(model_->Settings().dirty);
    EXPECT_EQ(Key("CNF", "preset"), "1");
    EXPECT_EQ(view_.applied, 1);
  }
}

TEST_F(ThrottlePresetSwitchTest, WithoutChangesNothingIsAsked) {
  // Without an edit there is no question, but the switch still writes [CNF] and applies once.
  model_->OnPresetButton(2, true);
  EXPECT_TRUE(view_.questions.empty());
  EXPECT_EQ(model_->Settings().dz_0, 22);
  EXPECT_EQ(Key("CNF", "preset"), "2");
  EXPECT_EQ(view_.applied, 1);
}

TEST_F(ThrottlePresetSwitchTest, ClickOnCurrentPresetAsksAboutItAndReloads) {
  EditCurrent();
  view_.answer = QuestionAnswer::kNo;
  // Clicking the current preset still asks. No reloads the stored 5, and Yes saves 6 and then
  // reloads that same 6.
  model_->OnPresetButton(0, true);
  ASSERT_EQ(view_.questions.size(), 1u);
  EXPECT_EQ(view_.questions[0], "Do you want to save changes in preset A?");
  EXPECT_EQ(model_->Settings().dz_0, 5);  // the stored values are back
  EXPECT_EQ(view_.applied, 1);

  EditCurrent();
  view_.answer = QuestionAnswer::kYes;
  model_->OnPresetButton(0, true);
  EXPECT_EQ(model_->Settings().dz_0, 6);
  EXPECT_EQ(Key("PRESET_0", "dz_0"), "6");
}

TEST_F(ThrottlePresetSwitchTest, SpanishQuestionNamesThePresetLeft) {
  model_->SetLanguage(PageLanguage::kSpanish);
  model_->OnPresetButton(2, false);
  EditCurrent();
  // The question names C, the preset being left, not B, the one clicked.
  model_->OnPresetButton(1, true);
  ASSERT_EQ(view_.questions.size(), 1u);
  EXPECT_EQ(view_.questions[0], "¿Desea guardar los cambios realizados en el preset C?");
}

TEST_F(ThrottlePresetSwitchTest, UnforcedSelectionOfCurrentPresetDoesNothing) {
  // This moves to B (dz_0 11), so the edit gives 12; the test then sees that 12 survive.
  model_->OnPresetButton(1, false);
  EditCurrent();
  // [CNF] is set back to 0, so any write of 1 would show.
  WriteSelectedThrottlePreset(0, file_);  // so a write would show
  view_ = RecordingView{};
  EXPECT_FALSE(model_->SelectThrottlePreset(1, false));
  EXPECT_TRUE(model_->Settings().dirty);
  EXPECT_EQ(model_->Settings().dz_0, 12);
  EXPECT_EQ(Key("CNF", "preset"), "0");
  EXPECT_EQ(view_.applied, 0);
  EXPECT_EQ(view_.shown, 0);
  EXPECT_TRUE(view_.checked.empty());
}

TEST_F(ThrottlePresetSwitchTest, ForcedSelectionReloadsChecksWritesAndApplies) {
  model_->OnPresetButton(1, false);
  EditCurrent();
  WriteSelectedThrottlePreset(0, file_);
  view_ = RecordingView{};
  EXPECT_TRUE(model_->SelectThrottlePreset(1, true));
  // A forced selection drops the edit without asking and reloads B's stored 11.
  EXPECT_TRUE(view_.questions.empty());  // unsent changes are dropped
  EXPECT_EQ(model_->Settings().dz_0, 11);
  EXPECT_FALSE(model_->Settings().dirty);
  EXPECT_EQ(view_.checked, std::vector<int>{1});
  EXPECT_EQ(Key("CNF", "preset"), "1");
  EXPECT_EQ(view_.applied, 1);
  EXPECT_EQ(Key("PRESET_1", "dz_0"), "11");  // nothing saved
}

TEST_F(ThrottlePresetSwitchTest, UnforcedSelectionOfAnotherPresetSwitches) {
  EditCurrent();
  // An unforced switch to another preset also drops the edit without asking; A's file value stays
  // 5.
  EXPECT_TRUE(model_->SelectThrottlePreset(2, false));
  EXPECT_TRUE(view_.questions.empty());
  EXPECT_EQ(model_->CurrentPreset(), 2);
  EXPECT_EQ(view_.checked, std::vector<int>{2});
  EXPECT_EQ(Key("PRESET_0", "dz_0"), "5");
}

TEST_F(ThrottlePresetSwitchTest, IndexOutsideThreePresetsIsIgnored) {
  // Indexes 3 and -1 change nothing and apply nothing.
  EXPECT_FALSE(model_->SelectThrottlePreset(3, true));
  model_->OnPresetButton(-1, true);
  EXPECT_EQ(model_->CurrentPreset(), 0);
  EXPECT_EQ(view_.applied, 0);
}

TEST_F(ThrottlePresetSwitchTest, OutOfRangeSelectedPresetStartsOnA) {
  // [PRESET_5] exists, but preset 5 is out of range, so the model uses A. A later Yes saves into
  // PRESET_0, and PRESET_5 keeps 55.
  WriteFile("[CNF]\npreset=5\n[PRESET_0]\ndz_0=5\n[PRESET_5]\ndz_0=55\n");
  RecordingView view;
  ThrottlePageModel model(view, file_);
  model.SetLanguage(PageLanguage::kEnglish);
  model.Start();
  EXPECT_EQ(model.CurrentPreset(), 0);
  EXPECT_EQ(model.Settings().dz_0, 5);  // PRESET_0, not PRESET_5
  model.StepButton(1002);
  view.answer = QuestionAnswer::kYes;
  model.OnPresetButton(1, true);
  EXPECT_EQ(view.questions.at(0), "Do you want to save changes in preset A?");
  EXPECT_EQ(Key("PRESET_0", "dz_0"), "6");
  EXPECT_EQ(Key("PRESET_5", "dz_0"), "55");
}

// ---- Live display and editing through the model ----

using ThrottleLiveDisplayTest = ThrottlePresetSwitchTest;

TEST_F(ThrottleLiveDisplayTest, SteadyInputShowsTruncatedOutput) {
  model_->Settings() = DefaultThrottleSettings();
  PedalLiveDisplay d;
  // Eight equal inputs fill the average, so the output is exactly the input. 37.6 is cut to 37
  // rather than rounded to 38.
  for (int i = 0; i < 8; ++i) d = model_->OnPedalInput(37.6);
  EXPECT_TRUE(d.enabled);
  EXPECT_EQ(d.bar, 37);
  EXPECT_EQ(d.label, "37%");
  EXPECT_EQ(d.inputPercent, 37);
  EXPECT_EQ(d.outputPercent, 37);
}

TEST_F(ThrottleLiveDisplayTest, CrossedDeadZonesShowNothingBelowZero) {
  model_->Settings() = DefaultThrottleSettings();
  model_->Settings().dz_0 = 60;
  // The lower dead zone (60) starts above the upper one (40). Input 70 then shows 0 everywhere and
  // no negative value.
  model_->Settings().dz_1 = 40;
  PedalLiveDisplay d;
  for (int i = 0; i < 8; ++i) d = model_->OnPedalInput(70.0);
  EXPECT_EQ(d.bar, 0);
  EXPECT_EQ(d.label, "0%");
  EXPECT_EQ(d.inputPercent, 0);
  EXPECT_EQ(d.outputPercent, 0);
  // The record keeps what the rows set.
  EXPECT_EQ(model_->Settings().dz_0, 60);
  EXPECT_EQ(model_->Settings().dz_1, 40);
}

TEST_F(ThrottleLiveDisplayTest, DisabledCurveShowsZeroButAverageKeepsFilling) {
  model_->Settings() = DefaultThrottleSettings();
  // One input of 20 while enabled: the average of one sample gives inputPercent 20, and this value
  // stays while the curve is off.
  model_->OnPedalInput(20.0);
  model_->Settings().axis_cnf = 0;
  PedalLiveDisplay d;
  for (int i = 0; i < 8; ++i) d = model_->OnPedalInput(80.0);
  EXPECT_FALSE(d.enabled);
  EXPECT_EQ(d.bar, 0);
  EXPECT_EQ(d.label, "0%");
  EXPECT_EQ(d.inputPercent, 20);  // the last enabled evaluation stays
  // Nine inputs were given but eight samples are kept, so the average holds only the last eight.
  EXPECT_EQ(model_->InputAverage().Samples().size(), 8u);
  model_->Settings().axis_cnf = 1;
  d = model_->OnPedalInput(80.0);
  // The window now holds eight 80s, with the 20 gone, so the first display after re-enabling
  // already shows 80.
  EXPECT_EQ(d.bar, 80);  // already the average of the last eight inputs
}

TEST_F(ThrottleLiveDisplayTest, EditsMarkTheSettingsChanged) {
  // 1013 is the chart, not a step button, so nothing comes back and nothing is marked changed.
  EXPECT_FALSE(model_->StepButton(1013));
  EXPECT_FALSE(model_->Settings().dirty);
  const auto outcome = model_->StepButton(1004);  // band_0 "+"
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->chartChanged);
  EXPECT_TRUE(model_->Settings().dirty);

  model_->LoadThrottlePreset(0);
  EXPECT_FALSE(model_->Settings().dirty);
  view_.shown = 0;
  // A shape change shows the settings once and leaves the dead zones alone; dz_0 keeps A's 5.
  model_->ApplyCurveShape(CurveShape::kVeryFast);
  EXPECT_TRUE(model_->Settings().dirty);
  EXPECT_EQ(view_.shown, 1);
  EXPECT_EQ(model_->Settings().dz_0, 5);

  // Each reload clears dirty, so each setter below is shown to set it by itself.
  model_->LoadThrottlePreset(0);
  model_->SetEnabled(false);
  EXPECT_EQ(model_->Settings().axis_cnf, 0);
  EXPECT_TRUE(model_->Settings().dirty);
  model_->LoadThrottlePreset(0);
  model_->SetLoadCell(1);
  EXPECT_EQ(model_->Settings().axis_mode, 1);
  EXPECT_TRUE(model_->Settings().dirty);
}

}  // namespace
