// The backup file against real files: what a backup holds and in which order, that it
// replaces an earlier file whole and only once complete, reading a backup back with its
// defaults and value checks, a UTF-16 file with CRLF line ends, and the restored presets going
// into the settings file all at once.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/backup/backup_file.h"
#include "backup_test_support.h"
#include "pages/brake_clutch_curve.h"
#include "platform/ini_file.h"
#include "platform/ini_write_hook.h"

using namespace pages;
using namespace app;

namespace {

using backup_test::KeyLines;
using backup_test::ReadBytes;
using backup_test::TempFolder;
using backup_test::WindowsUtf16File;
using backup_test::WriteBytes;

using backup_test::kPedalKeys;
using backup_test::kThrottleKeys;

using Overrides = std::map<std::string, std::string>;

// Key lines of one section: each key's default text unless overridden.
void AppendSection(std::vector<std::string>& lines, const std::string& section,
                   const std::vector<std::string>& keys, bool throttle,
                   const Overrides& overrides) {
  // Builds lines in KeyLines' form, "SECTION key=value", in the order of the key list, so a whole
  // written file can be compared at once. Keys not overridden fall back to dz_1 100, axis_cnf 1, a
  // band point's own position, and 0 for everything else.
  for (const std::string& key : keys) {
    std::string value;
    if (auto found = overrides.find(key); found != overrides.end()) {
      value = found->second;
    } else if (key == "dz_1") {
      value = "100";
    } else if (key == "axis_cnf") {
      value = "1";
    } else if (key.rfind("band_", 0) == 0) {
      // A band point defaults to the number after "band_": band_50 gives "50.0" in a throttle
      // section and "50" in a brake or clutch section, where points are whole numbers.
      value = key.substr(5) + (throttle ? ".0" : "");
    } else {
      value = "0";
    }
    lines.push_back(section + " " + key + "=" + value);
  }
}

// Brake settings that differ from the defaults in both dead zones and in every inner band point,
// so a backup that dropped or reordered any of them would show. Its eleven points line up with
// band_0, band_10 and so on up to band_100.
BrakeClutchSettings SlowBrake() {
  BrakeClutchSettings brake = DefaultBrakeClutchSettings();
  brake.dz_0 = 3;
  brake.dz_1 = 85;
  brake.band = {0, 4, 9, 14, 21, 29, 39, 50, 63, 79, 100};
  return brake;
}

// Clutch settings that differ from the defaults only in dz_1 and axis_cnf. Because they differ
// from SlowBrake, a brake value landing in the clutch section, or the reverse, would fail the
// comparison.
BrakeClutchSettings WideClutch() {
  BrakeClutchSettings clutch = DefaultBrakeClutchSettings();
  clutch.dz_1 = 95;
  clutch.axis_cnf = 0;
  return clutch;
}

// Fails the INI module's writes from the given one on; each write counts once.
int writesBeforeFailure = 0;
// Runs before each file replacement and decrements the counter. While it stays at or above zero
// the write goes on. With 2 the counter goes 1, 0, -1, so the first two writes pass and the third
// fails.
bool CountDownWrites(const std::string&) { return --writesBeforeFailure >= 0; }

// Installs the counting hook for the object's lifetime and removes it in the destructor. A failed
// expectation inside the block therefore cannot leave the hook failing the writes of later tests.
class FailingWrites {
 public:
  // Exactly `succeeding` writes pass, and write number succeeding + 1 is the first one refused.
  explicit FailingWrites(int succeeding) {
    writesBeforeFailure = succeeding;
    platform::ini::SetBeforeReplaceHook(&CountDownWrites);
  }
  ~FailingWrites() { platform::ini::SetBeforeReplaceHook(nullptr); }
};

// Every field that a backup carries (dirty is not one).
template <typename Settings>
void ExpectSameSettings(const Settings& actual, const Settings& expected) {
  EXPECT_EQ(actual.dz_0, expected.dz_0);
  EXPECT_EQ(actual.dz_1, expected.dz_1);
  EXPECT_EQ(actual.band, expected.band);
  EXPECT_EQ(actual.axis_cnf, expected.axis_cnf);
  EXPECT_EQ(actual.axis_mode, expected.axis_mode);
}

// Reads a backup that the test expects to be accepted. A refusal is reported with the section, key
// and text it named, and an empty RestoredBackup is returned so the caller's own checks still run
// and fail.
RestoredBackup ReadOk(const std::string& path) {
  auto result = ReadBackupFile(path);
  if (const auto* error = std::get_if<BackupReadError>(&result)) {
    ADD_FAILURE() << "refused: [" << error->section << "] " << error->key << "=" << error->text;
    return {};
  }
  return std::get<RestoredBackup>(result);
}

// What reading a file of these contents gives; nullptr: the file does not exist.
std::variant<RestoredBackup, BackupReadError> ReadChosenFile(const char* contents) {
  // The folder, and the file with it, goes away on return; only the read result leaves this
  // function.
  TempFolder folder;
  const std::string path = folder.File("chosen.txt");
  if (contents) WriteBytes(path, contents);
  return ReadBackupFile(path);
}

// ---- Writing ----

struct PresenceCase {
  const char* name;
  PedalPresence presence;
  // The number of "section key=value" lines the backup must hold: 1 + 3 × 24 = 73 for the throttle
  // alone, plus 15 for each pedal that is present.
  std::size_t keyLines;
};

class BackupPresenceTest : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(BackupPresenceTest, WritesSectionsAndKeysInOrder) {
  // The settings file leaves preset 0 out, sets three keys of preset 1 and gives preset 2 an
  // unreadable band point. One backup must therefore fill in defaults, copy stored values and turn
  // bad text into a number.
  const PresenceCase& c = GetParam();
  TempFolder folder;
  // PRESET_0 is missing; PRESET_2 holds a text that the settings helpers read as 0.0.
  WriteBytes(folder.Settings(),
             "[PRESET_1]\ndz_0=5\nband_95=97.5\naxis_mode=1\n[PRESET_2]\nband_50=abc\ndz_1=80\n");
  const std::string backup = folder.File("backup.txt");
  // The pedal settings are always passed in; only the presence decides whether their sections are
  // written.
  ASSERT_TRUE(WriteBackupFile(
      *CollectBackup(folder.Settings(), 2, c.presence, SlowBrake(), WideClutch()), backup));

  // The backup names the presets THROTTLE_0 to THROTTLE_2, while the settings file calls them
  // PRESET_0 to PRESET_2. The selected preset comes first, in a THROTTLE section of its own.
  std::vector<std::string> expected = {"THROTTLE actual_preset=2"};
  AppendSection(expected, "THROTTLE_0", kThrottleKeys, true, {});
  AppendSection(expected, "THROTTLE_1", kThrottleKeys, true,
                {{"dz_0", "5"}, {"band_95", "97.5"}, {"axis_mode", "1"}});
  AppendSection(expected, "THROTTLE_2", kThrottleKeys, true, {{"band_50", "0.0"}, {"dz_1", "80"}});
  if (c.presence.brake) {
    // SlowBrake's band_0 and band_100 are 0 and 100, which equal the defaults, so only the nine
    // inner points need overriding.
    AppendSection(expected, "BRAKE", kPedalKeys, false,
                  {{"dz_0", "3"},
                   {"dz_1", "85"},
                   {"band_10", "4"},
                   {"band_20", "9"},
                   {"band_30", "14"},
                   {"band_40", "21"},
                   {"band_50", "29"},
                   {"band_60", "39"},
                   {"band_70", "50"},
                   {"band_80", "63"},
                   {"band_90", "79"}});
  }
  if (c.presence.clutch) {
    AppendSection(expected, "CLUTCH", kPedalKeys, false, {{"dz_1", "95"}, {"axis_cnf", "0"}});
  }
  EXPECT_EQ(KeyLines(backup), expected);
  // Checks the expectation itself: 73 lines for the throttle alone, 88 with one pedal and 103 with
  // both, at 15 key lines per pedal section.
  EXPECT_EQ(expected.size(), c.keyLines);
  // A new file: UTF-8 without byte order mark, CRLF line ends, sections in writing order.
  const std::string start = "[THROTTLE]\r\nactual_preset=2\r\n[THROTTLE_0]\r\ndz_0=0\r\n";
  // KeyLines ignores layout, so the raw bytes are compared for the first two section headers and
  // their line ends.
  EXPECT_EQ(ReadBytes(backup).substr(0, start.size()), start);
}

// Each instance is named after its name field, which holds only letters, as gtest test names
// require.
INSTANTIATE_TEST_SUITE_P(Presence, BackupPresenceTest,
                         ::testing::Values(PresenceCase{"NoPedals", {false, false}, 73},
                                           PresenceCase{"Brake", {true, false}, 88},
                                           PresenceCase{"Clutch", {false, true}, 88},
                                           PresenceCase{"Both", {true, true}, 103}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackupFileTest, BackupReplacesAnEarlierFileWhole) {
  TempFolder folder;
  const std::string backup = folder.File("backup.txt");
  // An earlier backup taken while the brake was present, and a line of the user's own.
  WriteBytes(backup,
             "[THROTTLE_0]\r\ndz_0=9\r\n[BRAKE]\r\ndz_0=7\r\ndz_1=61\r\n[NOTES]\r\nx=1\r\n");
  // No pedal is present, so the new backup must keep neither the old [BRAKE] section nor the
  // user's [NOTES]. The file is written anew rather than merged into the old one.
  ASSERT_TRUE(WriteBackupFile(
      *CollectBackup(folder.Settings(), 0, {false, false}, SlowBrake(), WideClutch()), backup));
  const std::vector<std::string> lines = KeyLines(backup);
  // 73 lines is exactly the throttle-only backup, so nothing of the old sections survives in any
  // form.
  ASSERT_EQ(lines.size(), 73u);
  // The old dz_0=9 of [THROTTLE_0] gave way to the collected value 0.
  EXPECT_EQ(lines[1], "THROTTLE_0 dz_0=0");
  EXPECT_EQ(platform::GetPrivateProfileString("BRAKE", "dz_1", "<missing>", 64, backup),
            "<missing>");
}

TEST(BackupFileTest, BackupThatFailsLeavesTheOldFile) {
  // First, a middle and the last of the 73 writes of a backup without pedals.
  for (const int succeeding : {0, 36, 72}) {
    SCOPED_TRACE(succeeding);
    TempFolder folder;
    const std::string backup = folder.File("backup.txt");
    const std::string old = "[THROTTLE]\r\nactual_preset=1\r\n";
    WriteBytes(backup, old);
    // The listing is taken before the write, so a temporary file left behind would show as an
    // extra entry.
    const std::vector<std::string> entries = folder.Entries();
    {
      FailingWrites failing(succeeding);
      EXPECT_FALSE(WriteBackupFile(
          *CollectBackup(folder.Settings(), 0, {false, false}, SlowBrake(), WideClutch()), backup));
    }
    // The old file stays byte for byte: whichever write fails, the target is never replaced by a
    // partial backup.
    EXPECT_EQ(ReadBytes(backup), old);
    EXPECT_EQ(folder.Entries(), entries);  // no temporary file left behind
  }
}

// The most temporary files seen in the folder at any write; a kill at that point leaves them.
std::string watchedFolder;
std::size_t mostTemporaryFiles = 0;
// Runs before each replacement and counts the folder entries whose names start with a dot, which
// this test takes to be staged copies. It always returns true, so no write is held back.
bool CountTemporaryFiles(const std::string&) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(watchedFolder)) {
    count += entry.path().filename().string().starts_with(".") ? 1 : 0;
  }
  mostTemporaryFiles = std::max(mostTemporaryFiles, count);
  return true;
}

// A backup or restore written key by key into its staged copy keeps one temporary file beside
// the target, so a kill at any point leaves no more than that one.
TEST(BackupFileTest, StagedWritesKeepOneTemporaryFile) {
  TempFolder folder;
  // An empty file name gives the folder's own path.
  watchedFolder = folder.File("");
  mostTemporaryFiles = 0;
  const std::string backup = folder.File("backup.txt");
  // The hook stays installed across both the backup and the restore, so the staged writes of both
  // are counted.
  platform::ini::SetBeforeReplaceHook(&CountTemporaryFiles);
  const bool backedUp = WriteBackupFile(
      *CollectBackup(folder.Settings(), 0, {true, true}, SlowBrake(), WideClutch()), backup);
  const auto read = ReadBackupFile(backup);
  // The restore runs only if the read succeeded; otherwise restored is false and the expectation
  // below fails.
  const bool restored = std::holds_alternative<RestoredBackup>(read) &&
                        WriteRestoredSettings(std::get<RestoredBackup>(read), folder.Settings());
  platform::ini::SetBeforeReplaceHook(nullptr);
  EXPECT_TRUE(backedUp && restored);
  EXPECT_EQ(mostTemporaryFiles, 1u);
  // There was no settings file before; the restore created presets.ini, and no temporary file
  // remains beside the two files.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"backup.txt", "presets.ini"}));
}

TEST(BackupFileTest, BackupIntoAMissingFolderFails) {
  TempFolder folder;
  // The target's parent folders are not created, so the write reports failure.
  EXPECT_FALSE(
      WriteBackupFile(*CollectBackup(folder.Settings(), 0, {true, true}, SlowBrake(), WideClutch()),
                      folder.File("no/such/folder/backup.txt")));
}

// ---- Reading ----

TEST(BackupFileTest, RoundTripRestoresWhatWasBackedUp) {
  TempFolder folder;
  WriteBytes(folder.Settings(),
             "[PRESET_0]\ndz_0=4\ndz_1=96\nband_50=45.5\naxis_cnf=0\n"
             "[PRESET_1]\nband_0=2.5\nband_99=99.5\naxis_mode=1\n"
             "[PRESET_2]\nband_100=90.0\n");
  // stored holds the presets as loaded from the settings file before the backup. They are the
  // reference both for the backup as read and for the settings as reloaded after the restore.
  std::array<ThrottleCurveSettings, 3> stored{DefaultThrottleSettings(), DefaultThrottleSettings(),
                                              DefaultThrottleSettings()};
  for (int n = 0; n < 3; ++n) LoadThrottlePreset(stored[n], n, folder.Settings());
  const std::string backup = folder.File("backup.txt");
  // Preset 1 is selected, so actualPreset coming back as 1 cannot be mistaken for the 0 that a
  // missing key would give.
  ASSERT_TRUE(WriteBackupFile(
      *CollectBackup(folder.Settings(), 1, {true, true}, SlowBrake(), WideClutch()), backup));

  // The settings change afterwards; other sections must survive the restore.
  WriteBytes(folder.Settings(),
             "[JOY]\nbrake_inc_joy=-1\n[PRESET_0]\ndz_0=30\n[PRESET_2]\nband_100=10.0\n");
  const RestoredBackup restored = ReadOk(backup);
  ASSERT_TRUE(WriteRestoredSettings(restored, folder.Settings()));

  // A backup written by WriteBackupFile holds every key it must, so nothing is listed as missing.
  EXPECT_EQ(restored.actualPreset, 1);
  EXPECT_TRUE(restored.gaps.empty());
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    // Each preset is checked twice: once as read from the backup and once as loaded again from the
    // rewritten settings file. A loss in either reading or writing therefore shows.
    ExpectSameSettings(restored.presets[n], stored[n]);
    ThrottleCurveSettings reloaded = DefaultThrottleSettings();
    LoadThrottlePreset(reloaded, n, folder.Settings());
    ExpectSameSettings(reloaded, stored[n]);
  }
  ASSERT_TRUE(restored.brake && restored.clutch);
  ExpectSameSettings(*restored.brake, SlowBrake());
  ExpectSameSettings(*restored.clutch, WideClutch());
  // The restore stores the brake's dz_1 as [BRAKE] max_force, here SlowBrake's 85.
  EXPECT_EQ(platform::GetPrivateProfileInt("BRAKE", "max_force", -1, folder.Settings()), 85);
  // [JOY] exists only in the settings file written after the backup, so it shows that the restore
  // keeps sections it does not write.
  EXPECT_EQ(platform::GetPrivateProfileInt("JOY", "brake_inc_joy", 0, folder.Settings()), -1);
}

// A hand-edited settings file with values that no edit could make: the backup holds what the
// throttle page shows of them, so restoring it is not refused.
TEST(BackupFileTest, BackupOfAnEditedSettingsFileRestores) {
  TempFolder folder;
  WriteBytes(folder.Settings(),
             "[PRESET_0]\nband_20=inf\nband_30=nan\nband_10=-1000000000\nband_50=1e308\n"
             "dz_1=-5\ndz_0=99999999999\n[PRESET_2]\naxis_cnf=2\nband_99=150\n");
  const std::string backup = folder.File("backup.txt");
  ASSERT_TRUE(WriteBackupFile(
      *CollectBackup(folder.Settings(), 0, {false, false}, SlowBrake(), WideClutch()), backup));

  // The backup holds clamped values. dz_0 99999999999 becomes 100, dz_1 -5 becomes 0, band_10
  // (index 1) -1000000000 becomes 0 and band_50 (index 5) 1e308 becomes 100. Band_20 inf and
  // band_30 nan leave those points at their defaults.
  const RestoredBackup restored = ReadOk(backup);
  ThrottleCurveSettings first = DefaultThrottleSettings();
  first.dz_0 = 100;
  first.dz_1 = 0;
  first.band[1] = 0.0f;
  first.band[5] = 100.0f;
  ExpectSameSettings(restored.presets[0], first);
  // In preset 2, band_99 is index 18 (band_0 to band_90 take indices 0 to 9, band_91 to band_100
  // take 10 to 19), and 150 comes back as 100. axis_cnf=2 is not kept, so that key stays at its
  // default.
  ThrottleCurveSettings third = DefaultThrottleSettings();
  third.band[18] = 100.0f;
  ExpectSameSettings(restored.presets[2], third);
}

// A backup in the profile functions' Unicode form: UTF-16 LE with byte order mark and CRLF.
constexpr char kWindowsBackup[] =
    "[THROTTLE]\n"
    "actual_preset=2\n"
    "[THROTTLE_0]\n"
    "dz_0=2\n"
    "dz_1=98\n"
    "band_0=0.0\n"
    "band_10=21.0\n"
    "band_20=37.0\n"
    "band_30=50.0\n"
    "band_40=61.0\n"
    "band_50=70.5\n"
    "band_60=78.0\n"
    "band_70=85.0\n"
    "band_80=90.5\n"
    "band_90=95.0\n"
    "band_91=95.5\n"
    "band_92=96.0\n"
    "band_93=96.5\n"
    "band_94=97.0\n"
    "band_95=97.5\n"
    "band_96=98.0\n"
    "band_97=98.5\n"
    "band_98=99.0\n"
    "band_99=99.5\n"
    "band_100=100.0\n"
    "axis_cnf=1\n"
    "axis_mode=1\n"
    "[THROTTLE_1]\n"
    "dz_0=0\n"
    "dz_1=100\n"
    "band_50=50.0\n"
    "axis_cnf=1\n"
    "axis_mode=0\n"
    "[THROTTLE_2]\n"
    "dz_0=10\n"
    "dz_1=90\n"
    "axis_cnf=0\n"
    "axis_mode=0\n"
    "[BRAKE]\n"
    "dz_0=5\n"
    "dz_1=72\n"
    "band_0=0\n"
    "band_10=2\n"
    "band_20=4\n"
    "band_30=7\n"
    "band_40=11\n"
    "band_50=17\n"
    "band_60=25\n"
    "band_70=35\n"
    "band_80=48\n"
    "band_90=66\n"
    "band_100=100\n"
    "axis_cnf=1\n"
    "axis_mode=0\n";

TEST(BackupFileTest, RestoresABackupWrittenByTheWindowsProgram) {
  TempFolder folder;
  const std::string backup = folder.File("windows_backup.txt");
  // The constant's plain text goes through WindowsUtf16File before it is written, so the reader
  // sees the encoded bytes, not the text above.
  WriteBytes(backup, WindowsUtf16File(kWindowsBackup));
  // The settings file is a Unicode one too, and must stay so.
  WriteBytes(folder.Settings(), WindowsUtf16File("[CNF]\npreset=0\n"));

  const RestoredBackup restored = ReadOk(backup);
  EXPECT_EQ(restored.actualPreset, 2);
  ThrottleCurveSettings first = DefaultThrottleSettings();
  first.dz_0 = 2;
  first.dz_1 = 98;
  // The 20 points follow the key order band_0, band_10 … band_90, band_91 … band_100, so band_95's
  // 97.5 sits at index 14.
  first.band = {0.0f,  21.0f, 37.0f, 50.0f, 61.0f, 70.5f, 78.0f, 85.0f, 90.5f, 95.0f,
                95.5f, 96.0f, 96.5f, 97.0f, 97.5f, 98.0f, 98.5f, 99.0f, 99.5f, 100.0f};
  first.axis_mode = 1;
  ExpectSameSettings(restored.presets[0], first);
  // [THROTTLE_1] lacks most keys, and the ones it holds carry default values, so the whole preset
  // equals the defaults.
  ExpectSameSettings(restored.presets[1], DefaultThrottleSettings());
  EXPECT_EQ(restored.presets[2].dz_0, 10);
  EXPECT_EQ(restored.presets[2].axis_cnf, 0);
  ASSERT_TRUE(restored.brake.has_value());
  EXPECT_EQ(restored.brake->dz_1, 72);
  EXPECT_EQ(restored.brake->dz_0, 5);
  EXPECT_EQ(restored.brake->band, (BrakeClutchPoints{0, 2, 4, 7, 11, 17, 25, 35, 48, 66, 100}));
  EXPECT_EQ(restored.brake->axis_cnf, 1);
  // The file has no [CLUTCH] section, so no clutch settings come back at all, not even default
  // ones.
  EXPECT_FALSE(restored.clutch.has_value());

  ASSERT_TRUE(WriteRestoredSettings(restored, folder.Settings()));
  // The first two bytes are the UTF-16 little-endian byte order mark, so the rewrite kept the
  // encoding.
  EXPECT_EQ(ReadBytes(folder.Settings()).substr(0, 2), "\xFF\xFE");
  ThrottleCurveSettings reloaded = DefaultThrottleSettings();
  LoadThrottlePreset(reloaded, 0, folder.Settings());
  ExpectSameSettings(reloaded, first);
  // max_force again carries the brake's dz_1, here 72.
  EXPECT_EQ(platform::GetPrivateProfileInt("BRAKE", "max_force", -1, folder.Settings()), 72);
  // [CNF] preset stays 0 although the backup selects 2: WriteRestoredSettings does not change the
  // selection.
  EXPECT_EQ(platform::GetPrivateProfileInt("CNF", "preset", -1, folder.Settings()), 0);
}

TEST(BackupFileTest, MissingKeysTakeTheirDefaultsAndAreListed) {
  TempFolder folder;
  const std::string backup = folder.File("backup.txt");
  // The file has no [THROTTLE] or [THROTTLE_2], an empty [THROTTLE_1] and an empty band_50. A few
  // known keys are still enough for it to be read as a backup, with everything else falling back
  // to defaults.
  WriteBytes(backup,
             "[THROTTLE_0]\ndz_1=80\nband_50=\n"
             "[THROTTLE_1]\n"
             "[BRAKE]\ndz_1=85\n"
             "[CLUTCH]\naxis_mode=1\n");
  const RestoredBackup restored = ReadOk(backup);
  // With no [THROTTLE] section, the selected preset falls back to 0.
  EXPECT_EQ(restored.actualPreset, 0);
  ThrottleCurveSettings throttle = DefaultThrottleSettings();
  throttle.dz_1 = 80;
  ExpectSameSettings(restored.presets[0], throttle);  // band_50 empty: 50.0
  ExpectSameSettings(restored.presets[1], DefaultThrottleSettings());
  ExpectSameSettings(restored.presets[2], DefaultThrottleSettings());

  // The brake and clutch are off unless the file says otherwise.
  BrakeClutchSettings brake = DefaultBrakeClutchSettings();
  brake.dz_1 = 85;
  brake.axis_cnf = 0;
  BrakeClutchSettings clutch = DefaultBrakeClutchSettings();
  clutch.axis_cnf = 0;
  clutch.axis_mode = 1;
  // Both pedal sections are in the file, so both pedals come back even though each holds a single
  // key.
  ASSERT_TRUE(restored.brake && restored.clutch);
  ExpectSameSettings(*restored.brake, brake);
  ExpectSameSettings(*restored.clutch, clutch);

  // Every key a backup always holds and this one lacks; an empty one counts as missing.
  std::vector<std::string> throttle0 = kThrottleKeys;
  std::erase(throttle0, "dz_1");
  std::vector<std::string> brakeKeys = kPedalKeys;
  std::erase(brakeKeys, "dz_1");
  std::vector<std::string> clutchKeys = kPedalKeys;
  std::erase(clutchKeys, "axis_mode");
  // Gaps come in section order. An empty key list stands for a section with no keys at all,
  // whether it is absent like THROTTLE or present but empty like THROTTLE_1.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"THROTTLE", {}},   {"THROTTLE_0", throttle0}, {"THROTTLE_1", {}},
      {"THROTTLE_2", {}}, {"BRAKE", brakeKeys},      {"CLUTCH", clutchKeys}};
  ASSERT_EQ(restored.gaps.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(restored.gaps[i].section, expected[i].first);
    EXPECT_EQ(restored.gaps[i].keys, expected[i].second) << expected[i].first;
  }
}

TEST(BackupFileTest, AbsentPedalSectionsRestoreNothingOfThem) {
  TempFolder folder;
  const std::string backup = folder.File("backup.txt");
  // The backup holds only THROTTLE_1 with one key. The settings file gives every preset a distinct
  // value and a max_force, to show what is overwritten and what stays.
  WriteBytes(backup, "[THROTTLE_1]\ndz_0=7\n");
  WriteBytes(folder.Settings(),
             "[PRESET_0]\ndz_0=9\n[PRESET_1]\ndz_0=1\n[PRESET_2]\ndz_0=8\n[BRAKE]\nmax_force=70\n");

  const RestoredBackup restored = ReadOk(backup);
  EXPECT_FALSE(restored.brake.has_value());
  EXPECT_FALSE(restored.clutch.has_value());

  ASSERT_TRUE(WriteRestoredSettings(restored, folder.Settings()));
  const std::string& settings = folder.Settings();
  // Presets 0 and 2 are written from defaults rather than left at 9 and 8: the restore replaces
  // all three presets.
  EXPECT_EQ(platform::GetPrivateProfileInt("PRESET_0", "dz_0", -1, settings), 0);
  EXPECT_EQ(platform::GetPrivateProfileInt("PRESET_1", "dz_0", -1, settings), 7);
  // Keys missing from a present section are written too, in the throttle's decimal form.
  EXPECT_EQ(platform::GetPrivateProfileString("PRESET_1", "band_100", "", 64, settings), "100.0");
  EXPECT_EQ(platform::GetPrivateProfileInt("PRESET_2", "dz_0", -1, settings), 0);
  // The backup has no [BRAKE] section, so max_force keeps its 70.
  EXPECT_EQ(platform::GetPrivateProfileInt("BRAKE", "max_force", -1, settings), 70);
}

struct NotRestorableCase {
  const char* name;
  const char* contents;  // nullptr: no file at all
  BackupReadFailure failure;
};

class NotRestorableTest : public ::testing::TestWithParam<NotRestorableCase> {};

TEST_P(NotRestorableTest, IsRefused) {
  const NotRestorableCase& c = GetParam();
  const auto result = ReadChosenFile(c.contents);
  ASSERT_TRUE(std::holds_alternative<BackupReadError>(result));
  // Each case checks the reason given, not just that the file was refused.
  EXPECT_EQ(std::get<BackupReadError>(result).failure, c.failure);
}

// Empty text, plain text, a settings file and a file of unknown keys all open but hold no backup
// key in a backup section, so they give kNotABackup. Only the file that does not exist gives
// kUnreadable.
INSTANTIATE_TEST_SUITE_P(
    Files, NotRestorableTest,
    ::testing::Values(
        NotRestorableCase{"Empty", "", BackupReadFailure::kNotABackup},
        NotRestorableCase{"PlainText", "shopping list\nmilk\n", BackupReadFailure::kNotABackup},
        NotRestorableCase{"SettingsFile", "[JOY]\nbrake_inc_joy=-1\n[PRESET_0]\ndz_0=5\n",
                          BackupReadFailure::kNotABackup},
        NotRestorableCase{"UnknownKeysOnly", "[THROTTLE_0]\ncolour=red\n",
                          BackupReadFailure::kNotABackup},
        NotRestorableCase{"Missing", nullptr, BackupReadFailure::kUnreadable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackupFileTest, AFolderIsUnreadable) {
  TempFolder folder;
  const std::string path = folder.File("backup.txt");
  // A folder at the backup's path is not a regular file, and it is reported as kUnreadable rather
  // than kNotABackup.
  std::filesystem::create_directory(path);
  const auto result = ReadBackupFile(path);
  ASSERT_TRUE(std::holds_alternative<BackupReadError>(result));
  EXPECT_EQ(std::get<BackupReadError>(result).failure, BackupReadFailure::kUnreadable);
}

// A file far larger than any backup is refused from its size, without being read; what is not
// a regular file is refused without waiting on it.
TEST(BackupFileTest, OversizedAndSpecialFilesAreRefused) {
  TempFolder folder;
  const std::string good = "[THROTTLE]\nactual_preset=1\n";
  // Writes a file of exactly `size` bytes: the 27-byte good start, then size − 28 semicolons and a
  // final newline. The at-limit file is expected to be accepted, so the padding must add no key.
  const auto sized = [&](const std::string& name, std::size_t size) {
    const std::string path = folder.File(name);
    WriteBytes(path, good + std::string(size - good.size() - 1, ';') + "\n");
    return path;
  };
  const std::string atLimit = sized("at_limit.txt", kBackupMaxBytes);
  const std::string overLimit = sized("over_limit.txt", kBackupMaxBytes + 1);
  const std::string huge = folder.File("huge.txt");
  WriteBytes(huge, good);
  // Grown to 100 MiB with zero bytes, so the refusal must come from the size alone.
  std::filesystem::resize_file(huge, std::uintmax_t{100} << 20);
  const std::string fifo = folder.File("fifo.txt");
  // A named pipe: opening it for reading blocks until a writer appears, so it has to be refused by
  // its type.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

  // nullopt means the file was accepted as a backup.
  const auto failure = [](const std::string& path) -> std::optional<BackupReadFailure> {
    const auto result = ReadBackupFile(path);
    if (const auto* error = std::get_if<BackupReadError>(&result)) return error->failure;
    return std::nullopt;
  };
  EXPECT_EQ(failure(atLimit), std::nullopt);
  EXPECT_EQ(failure(overLimit), BackupReadFailure::kTooLarge);
  EXPECT_EQ(failure(huge), BackupReadFailure::kTooLarge);
  EXPECT_EQ(failure(fifo), BackupReadFailure::kUnreadable);
}

struct ValueCase {
  const char* section;
  const char* key;
  const char* text;
  bool accepted;
};

class BackupValueTest : public ::testing::TestWithParam<ValueCase> {};

// One value beside a good one: taken when it is a number of its kind within its range, else
// the whole file is refused, naming the value.
TEST_P(BackupValueTest, IsCheckedBeforeAnythingIsRestored) {
  const ValueCase& c = GetParam();
  // The tested key sits in its section beside axis_mode=0, a valid value, so the file is a backup
  // and any refusal comes from the tested value alone.
  const auto result = ReadChosenFile(
      (std::string("[") + c.section + "]\n" + c.key + "=" + c.text + "\naxis_mode=0\n").c_str());
  if (c.accepted) {
    EXPECT_TRUE(std::holds_alternative<RestoredBackup>(result));
    return;
  }
  ASSERT_TRUE(std::holds_alternative<BackupReadError>(result));
  const BackupReadError& error = std::get<BackupReadError>(result);
  // The error carries the raw text as written, so values such as "5x" or "99999999999" are named
  // exactly as the file holds them.
  EXPECT_EQ(error.failure, BackupReadFailure::kBadValue);
  EXPECT_EQ(error.section, c.section);
  EXPECT_EQ(error.key, c.key);
  EXPECT_EQ(error.text, c.text);
}

// Boundaries: 100 is accepted for dz_1 and 101 refused for dz_0, and the brake's 250 is refused.
// "+100.0" is a valid throttle point while 37.5 is refused as a brake point. actual_preset 7 is
// accepted here and only mapped later.
INSTANTIATE_TEST_SUITE_P(
    Values, BackupValueTest,
    ::testing::Values(
        // dead zones
        ValueCase{"THROTTLE_1", "dz_0", "101", false}, ValueCase{"THROTTLE_1", "dz_1", "-1", false},
        ValueCase{"THROTTLE_1", "dz_1", "100", true}, ValueCase{"BRAKE", "dz_1", "250", false},
        ValueCase{"BRAKE", "dz_1", "45", true}, ValueCase{"CLUTCH", "dz_0", "5x", false},
        ValueCase{"THROTTLE_2", "dz_0", "99999999999", false},
        // throttle points: numbers within 0..100
        ValueCase{"THROTTLE_2", "band_50", "100.5", false},
        ValueCase{"THROTTLE_2", "band_50", "-0.5", false},
        ValueCase{"THROTTLE_2", "band_50", "abc", false},
        ValueCase{"THROTTLE_2", "band_50", "nan", false},
        ValueCase{"THROTTLE_2", "band_50", "inf", false},
        ValueCase{"THROTTLE_2", "band_50", "99.5", true},
        ValueCase{"THROTTLE_2", "band_0", "0", true},
        ValueCase{"THROTTLE_2", "band_100", "+100.0", true},
        // brake and clutch points: whole numbers within 0..100
        ValueCase{"BRAKE", "band_30", "37.5", false}, ValueCase{"CLUTCH", "band_100", "101", false},
        ValueCase{"BRAKE", "band_30", "37", true},
        // flags: 0 or 1
        ValueCase{"THROTTLE_0", "axis_cnf", "2", false},
        ValueCase{"CLUTCH", "axis_mode", "-1", false}, ValueCase{"BRAKE", "axis_cnf", "1", true},
        // the selected preset: any whole number
        ValueCase{"THROTTLE", "actual_preset", "abc", false},
        ValueCase{"THROTTLE", "actual_preset", "7", true}),
    [](const auto& info) {
      // Section, key and case index are joined, because several cases share a section and key; the
      // loop then turns any character that is not a letter or digit into an underscore.
      std::string name =
          std::string(info.param.section) + "_" + info.param.key + "_" + std::to_string(info.index);
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(BackupFileTest, ActualPresetSelectsBOrCOrElseA) {
  // 0, 1 and 2 select themselves; 3, 7 and -1 fall back to 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 0}, {-1, 0}};
  for (const auto& [value, preset] : cases) EXPECT_EQ(PresetForBackupValue(value), preset) << value;
}

// ---- Into the settings file ----

TEST(BackupFileTest, RestoredSettingsGoInAllAtOnceOrNotAtAll) {
  // Fails the first, the 31st or the 73rd write of the staged settings copy.
  for (const int succeeding : {0, 30, 72}) {
    SCOPED_TRACE(succeeding);
    TempFolder folder;
    const std::string backup = folder.File("backup.txt");
    // The backup holds a brake, so the restore also writes max_force.
    ASSERT_TRUE(WriteBackupFile(
        *CollectBackup(folder.Settings(), 0, {true, false}, SlowBrake(), WideClutch()), backup));
    // The old settings hold values unlike the backup's, so any partial write would change the
    // bytes.
    const std::string old = "[PRESET_0]\r\ndz_0=33\r\n[BRAKE]\r\nmax_force=66\r\n";
    WriteBytes(folder.Settings(), old);
    const std::vector<std::string> entries = folder.Entries();
    const RestoredBackup restored = ReadOk(backup);
    {
      // 3 x 24 preset keys and max_force: the last write fails too.
      FailingWrites failing(succeeding);
      EXPECT_FALSE(WriteRestoredSettings(restored, folder.Settings()));
    }
    // Byte-for-byte equality plus an unchanged listing: nothing was replaced and no temporary file
    // remains.
    EXPECT_EQ(ReadBytes(folder.Settings()), old);
    EXPECT_EQ(folder.Entries(), entries);
  }
}

TEST(BackupFileTest, RestoreCreatesAMissingSettingsFile) {
  TempFolder folder;
  const std::string backup = folder.File("backup.txt");
  ASSERT_TRUE(WriteBackupFile(
      *CollectBackup(folder.Settings(), 0, {true, false}, SlowBrake(), WideClutch()), backup));
  // With no settings file present, the restore writes a new one holding only its own keys.
  ASSERT_TRUE(WriteRestoredSettings(ReadOk(backup), folder.Settings()));
  const std::vector<std::string> lines = KeyLines(folder.Settings());
  // 73 lines: 72 preset keys under PRESET_0 to PRESET_2 plus [BRAKE] max_force, and no selection
  // key.
  ASSERT_EQ(lines.size(), 73u);
  EXPECT_EQ(lines.front(), "PRESET_0 dz_0=0");
  EXPECT_EQ(lines.back(), "BRAKE max_force=85");
}

// A settings file of gigabytes (sparse here: it takes no disk space) is neither read for a
// backup nor copied for a restore, and stays as it was.
TEST(BackupFileTest, ASettingsFileOfGigabytesIsNeitherBackedUpNorRestoredInto) {
  TempFolder folder;
  const std::string backup = folder.File("backup.txt");
  // An empty BackupContents still gives a backup that ReadOk accepts; it is used below for the
  // restore attempt.
  ASSERT_TRUE(WriteBackupFile(BackupContents{}, backup));
  const std::string head = "[PRESET_0]\r\ndz_0=33\r\n";
  WriteBytes(folder.Settings(), head);
  const std::uintmax_t size = std::uintmax_t{3} << 30;
  // 3 GiB after resizing: the head followed by zero bytes.
  std::filesystem::resize_file(folder.Settings(), size);
  const std::vector<std::string> entries = folder.Entries();

  // CollectBackup gives nothing rather than reading gigabytes.
  EXPECT_FALSE(CollectBackup(folder.Settings(), 0, {true, false}, SlowBrake(), WideClutch()));
  // The restore is refused before any copy is staged, so the size, the head and the folder listing
  // are all unchanged.
  EXPECT_FALSE(WriteRestoredSettings(ReadOk(backup), folder.Settings()));

  EXPECT_EQ(std::filesystem::file_size(folder.Settings()), size);
  std::string start(head.size(), '\0');
  std::ifstream(folder.Settings(), std::ios::binary)
      .read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, head);
  EXPECT_EQ(folder.Entries(), entries);
}

}  // namespace
