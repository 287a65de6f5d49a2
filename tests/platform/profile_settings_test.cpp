// Settings-file helpers: number text as written and read, the 63-character cut, key order
// of a fresh file, and independence from the process locale.
#include "platform/profile_settings.h"

#include <sys/stat.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test gets its own temporary folder; presets.ini in it does not exist until WriteFile or one
// of the platform writers creates it.
class ProfileSettings : public ::testing::Test {
 protected:
  // Binary mode keeps the "\r\n" line ends exactly as the test spells them, and the whole file is
  // replaced each time.
  void WriteFile(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }

  std::string FileText() const {
    std::ifstream in(file_, std::ios::binary);
    // If the file cannot be opened, the iterator starts at end of stream and the result is an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string Text(const std::string& section, const std::string& key) const {
    // The "<missing>" default tells an absent key apart from one whose value is empty; 256 is the
    // buffer size handed to the reader.
    return platform::GetPrivateProfileString(section, key, "<missing>", 256, file_);
  }

  // folder_ is declared before dir_ and file_, so it is built first and their initializers can
  // read its path.
  test_support::TempFolder folder_{"profile-settings"};
  std::string dir_ = folder_.Path().string();
  std::string file_ = dir_ + "/presets.ini";
};

TEST_F(ProfileSettings, ReadProfileFloatConvertsLikeStrtodAndDefaultsOnlyOnEmptyText) {
  // "5." plus 61 zeros is 63 characters, so the reader's cut drops "e2" and the value reads as
  // 5.0, not 500.
  const std::string longText = "5." + std::string(61, '0') + "e2";  // "e2" is past 63
  WriteFile(
      "[PRESET_0]\r\n"
      "band_50=\r\n"
      "band_60=abc\r\n"
      "band_70=97.5\r\n"
      "lead=   -3.25xyz\r\n"
      "exponent=1e2\r\n"
      "dot=.5\r\n"
      "plus=+7\r\n"
      "hexadecimal=0x10\r\n"
      "quoted=\" 42.5 \"\r\n"
      "comma=97,5\r\n"
      "long=" +
      longText + "\r\n");
  struct Case {
    const char* key;
    float defaultValue;
    float expected;
  };
  // Sections are found without regard to case: "preset_0" finds "[PRESET_0]". As with strtod,
  // leading spaces are skipped, parsing stops at the first character that cannot continue a number
  // ("97,5" gives 97), and "0x10" parses as hex 16.
  const Case cases[] = {
      {"band_50", 50.0f, 50.0f},  // empty text: the default
      {"band_60", 60.0f, 0.0f},   // no number: 0.0, not the default
      {"band_70", 70.0f, 97.5f}, {"lead", 1.0f, -3.25f}, {"exponent", 1.0f, 100.0f},
      {"dot", 1.0f, 0.5f},       {"plus", 1.0f, 7.0f},   {"hexadecimal", 1.0f, 16.0f},
      {"quoted", 1.0f, 42.5f},   {"comma", 1.0f, 97.0f}, {"long", 1.0f, 5.0f},
      {"band_80", 80.0f, 80.0f},  // missing key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(platform::ReadProfileFloat("preset_0", c.key, c.defaultValue, file_), c.expected);
  }
  // With no file at all, the default comes back.
  EXPECT_EQ(platform::ReadProfileFloat("PRESET_0", "band_70", 70.0f, dir_ + "/missing.ini"), 70.0f);
}

// The readers of values that reach the pages, the device and the windows: what no edit could
// make reads as the default or is limited to the range; the file is left as it is.
TEST_F(ProfileSettings, ReadersWithinARangeDefaultNonFiniteAndLimitFinite) {
  WriteFile(
      "[PRESET_0]\r\n"
      "inside=37.5\r\n"
      "inf=inf\r\n"
      "minus_inf=-INF\r\n"
      "nan=nan\r\n"
      "huge=1e308\r\n"
      "beyond_double=1e400\r\n"
      "below=-1000000000\r\n"
      "above=101\r\n"
      "wrapped=99999999999\r\n"
      "letters=abc\r\n"
      "empty=\r\n");
  // A snapshot taken before any read, so the check at the end shows that no reader rewrote or
  // tidied the file.
  const std::string before = FileText();
  struct Case {
    const char* key;
    float number;  // ReadProfileFloatWithin, default 20, range 0..100
    int integer;   // ReadProfileIntWithin, default 20, range 0..100
  };
  // Worked cases: 1e308 is finite as a double but beyond the float range, so it is limited to 100,
  // while the integer read stops at 'e' and gives 1. 1e400 overflows to infinity and gives the
  // default 20. An empty value gives the float default, but the integer reader reads it as 0.
  const Case cases[] = {
      {"inside", 37.5f, 37},
      {"inf", 20.0f, 0},  // an integer read of "inf" finds no digits:
                          // 0
      {"minus_inf", 20.0f, 0},
      {"nan", 20.0f, 0},
      {"huge", 100.0f, 1},
      {"beyond_double", 20.0f, 1},
      {"below", 0.0f, 0},
      {"above", 100.0f, 100},
      {"wrapped", 100.0f, 100},  // read modulo 2^32 as 1215752188
      {"letters", 0.0f, 0},      // no number at all reads as 0, as the plain readers have it
      {"empty", 20.0f, 0},
      {"missing", 20.0f, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(platform::ReadProfileFloatWithin("preset_0", c.key, 20.0f, 0.0f, 100.0f, file_),
              c.number);
    EXPECT_EQ(platform::ReadProfileIntWithin("preset_0", c.key, 20, 0, 100, file_), c.integer);
  }
  // -1000000000 is limited to the lower bound -10 even though the default 5 lies outside the range
  // -10..-2.
  EXPECT_EQ(platform::ReadProfileIntWithin("PRESET_0", "below", 5, -10, -2, file_), -10);
  // 37.5 lies below the range 40..60 and is raised to 40.
  EXPECT_EQ(platform::ReadProfileFloatWithin("PRESET_0", "inside", 1.0f, 40.0f, 60.0f, file_),
            40.0f);
  EXPECT_EQ(FileText(), before);
}

// Any nonzero integer reads as 1. "abc" parses to 0, so it reads as 0 even when the default is 1;
// only a missing key gives the default.
TEST_F(ProfileSettings, FlagReadsAnyValueButZeroAsOne) {
  WriteFile("[P]\r\nzero=0\r\none=1\r\ntwo=2\r\nnegative=-5\r\nletters=abc\r\n");
  EXPECT_EQ(platform::ReadProfileFlag("P", "zero", 1, file_), 0);
  EXPECT_EQ(platform::ReadProfileFlag("P", "one", 0, file_), 1);
  EXPECT_EQ(platform::ReadProfileFlag("P", "two", 0, file_), 1);
  EXPECT_EQ(platform::ReadProfileFlag("P", "negative", 0, file_), 1);
  EXPECT_EQ(platform::ReadProfileFlag("P", "letters", 1, file_), 0);
  EXPECT_EQ(platform::ReadProfileFlag("P", "missing", 1, file_), 1);
  EXPECT_EQ(platform::ReadProfileFlag("P", "missing", 0, file_), 0);
}

TEST_F(ProfileSettings, WritesNumbersAsPrintfDoesInTheCLocale) {
  // One decimal, rounded as printf does: 0.25f is exact in binary and rounds to even, giving
  // "0.2". 0.15f is stored slightly above 0.15, so it also gives "0.2".
  const std::pair<float, const char*> floats[] = {
      {99.5f, "99.5"}, {0.0f, "0.0"},    {100.0f, "100.0"}, {97.5f, "97.5"},   {-1.0f, "-1.0"},
      {0.25f, "0.2"},  {-0.25f, "-0.2"}, {0.15f, "0.2"},    {12.345f, "12.3"},
  };
  for (const auto& [value, text] : floats) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(platform::WriteProfileFloat("PRESET_0", "band_50", value, file_));
    EXPECT_EQ(Text("PRESET_0", "band_50"), text);
  }
  // Both ends of the int range are written in full.
  const std::pair<int, const char*> ints[] = {
      {-1, "-1"}, {0, "0"}, {1000, "1000"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"},
  };
  for (const auto& [value, text] : ints) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(platform::WriteProfileInt("MONITOR", "x", value, file_));
    EXPECT_EQ(Text("MONITOR", "x"), text);
  }
}

TEST_F(ProfileSettings, EveryHalfStepReadsBackExactly) {
  // 201 values from 0.0 to 100.0 in steps of 0.5. Each is exact in a float and needs only one
  // decimal, so the write and read round trip is exact.
  for (int halfSteps = 0; halfSteps <= 200; ++halfSteps) {
    const float value = static_cast<float>(halfSteps) / 2.0f;
    ASSERT_TRUE(platform::WriteProfileFloat("PRESET_1", "band_90", value, file_));
    ASSERT_EQ(platform::ReadProfileFloat("PRESET_1", "band_90", -5.0f, file_), value);
  }
}

TEST_F(ProfileSettings, FreshFileListsPresetKeysInTheOrderWritten) {
  std::vector<std::string> keys = {"dz_0", "dz_1"};
  // With dz_0, dz_1, these 20 bands, axis_cnf and axis_mode, each section holds 24 keys.
  const int bandInputs[] = {0,  10, 20, 30, 40, 50, 60, 70, 80, 90,
                            91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
  for (const int input : bandInputs) keys.push_back("band_" + std::to_string(input));
  keys.push_back("axis_cnf");
  keys.push_back("axis_mode");

  std::string expected;
  for (int preset = 0; preset < 2; ++preset) {
    const std::string section = "PRESET_" + std::to_string(preset);
    expected += "[" + section + "]\r\n";
    for (const std::string& key : keys) {
      ASSERT_TRUE(platform::WriteProfileInt(section, key, preset, file_));
      expected += key + "=" + std::to_string(preset) + "\r\n";
    }
  }
  // A fresh file gets its sections and keys appended in the order they were first written, each
  // line ended with "\r\n".
  EXPECT_EQ(FileText(), expected);

  // Writing the section again changes values only.
  for (const std::string& key : keys)
    ASSERT_TRUE(platform::WriteProfileInt("PRESET_0", key, 7, file_));
  const std::string firstSection = "[PRESET_0]\r\n";
  std::string rewritten = firstSection;
  for (const std::string& key : keys) rewritten += key + "=7\r\n";
  EXPECT_EQ(FileText().substr(0, rewritten.size()), rewritten);
  // Changing 0 to 7 keeps each line's length, so an unchanged size shows that no line was added or
  // moved.
  EXPECT_EQ(FileText().size(), expected.size());
}

TEST_F(ProfileSettings, FailedWriteIsReturnedAndToldToTheHandlerWithItsReason) {
  WriteFile("[CNF]\r\npreset=0\r\n");
  // A read-only file makes a write that would change it fail with kReadOnly; the missing folder
  // path fails with kOther.
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  const std::string unreachable = dir_ + "/no/such/folder/presets.ini";
  std::vector<std::pair<std::string, platform::WriteFailure>> told;
  const auto record = [&told](const std::string& file, const platform::WriteError& error) {
    told.emplace_back(file, error.failure);
  };
  // The return tells whether a handler was already set: false here, true when it is removed below.
  ASSERT_FALSE(platform::SetProfileWriteFailureHandler(record));

  EXPECT_FALSE(platform::WriteProfileInt("CNF", "preset", 1, unreachable));
  EXPECT_FALSE(platform::WriteProfileFloat("PRESET_0", "band_0", 1.5f, file_));
  // Nothing was lost: the frozen file already holds the value, and a writable one takes it.
  EXPECT_TRUE(platform::WriteProfileInt("CNF", "preset", 0, file_));
  // Successful writes do not reach the handler, so it holds exactly the two failures.
  EXPECT_TRUE(platform::WriteProfileFloat("PRESET_0", "band_0", 1.5f, dir_ + "/other.ini"));
  EXPECT_EQ(told, (std::vector<std::pair<std::string, platform::WriteFailure>>{
                      {unreachable, platform::WriteFailure::kOther},
                      {file_, platform::WriteFailure::kReadOnly}}));
  // The failed write left the read-only file byte for byte as it was.
  EXPECT_EQ(FileText(), "[CNF]\r\npreset=0\r\n");

  // Once removed, a failure is only returned.
  EXPECT_TRUE(platform::SetProfileWriteFailureHandler(nullptr));
  EXPECT_FALSE(platform::WriteProfileInt("CNF", "preset", 2, file_));
  EXPECT_EQ(told.size(), 2u);
}

// The whole process in a locale whose decimal separator is a comma, and back afterwards.
// When no such locale is installed it builds de_DE.UTF-8 into the given folder.
class CommaLocale : public test_support::ScopedLocale {
 public:
  explicit CommaLocale(const std::string& scratch)
      : ScopedLocale(scratch, {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "es_ES.UTF-8"}, "de_DE",
                     "UTF-8", [] { return std::string(std::localeconv()->decimal_point) == ","; }) {
  }
};

TEST_F(ProfileSettings, FloatTextIgnoresProcessLocale) {
  const CommaLocale locale(dir_);
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 97.5);
  ASSERT_STREQ(printed, "97,5");  // the locale is in force for the C library

  // Text is written with '.' even though printf now gives a comma. The integer has no grouping
  // separators, and both values read back unchanged.
  ASSERT_TRUE(platform::WriteProfileFloat("PRESET_2", "band_97", 97.5f, file_));
  ASSERT_TRUE(platform::WriteProfileInt("MONITOR", "x", 1234567, file_));
  EXPECT_EQ(Text("PRESET_2", "band_97"), "97.5");
  EXPECT_EQ(Text("MONITOR", "x"), "1234567");
  EXPECT_EQ(platform::ReadProfileFloat("PRESET_2", "band_97", 0.0f, file_), 97.5f);
  EXPECT_EQ(platform::GetPrivateProfileInt("MONITOR", "x", 0, file_), 1234567);
}

}  // namespace
