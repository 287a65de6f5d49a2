// The Save Preset and Load Preset flows over a scripted main dialog with the real throttle page
// model and real files: the unsaved-changes question, cancelled dialogs, what a restore selects,
// loads and applies, and that a refused file or a failed write changes nothing.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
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

using backup_test::Events;
using backup_test::KeyLines;
using backup_test::ReadBytes;
using backup_test::ScriptedHost;
using backup_test::TempFolder;
using backup_test::WriteBytes;

// Each test starts from a settings file that changes one value in every preset, stores max_force
// 70 and holds a [JOY] section that no restore writes, with a ScriptedHost built on it.
class BackupRestoreTest : public ::testing::Test {
 protected:
  BackupRestoreTest() {
    WriteBytes(
        folder_.Settings(),
        "[CNF]\r\npreset=0\r\n[PRESET_0]\r\ndz_0=4\r\n[PRESET_1]\r\nband_50=60.0\r\n"
        "[PRESET_2]\r\naxis_cnf=0\r\n[BRAKE]\r\nmax_force=70\r\n[JOY]\r\nbrake_inc_joy=-1\r\n");
    // The host is built on the file's path once the file is written. Events recorded while it is
    // built are cleared, so tests compare only the events of their own flow.
    host_.emplace(folder_.Settings());
    host_->events.clear();
  }

  // A backup with the given preset selected, taken from a settings file of its own.
  std::string MakeBackup(const std::string& presets, int actualPreset, PedalPresence presence,
                         const BrakeClutchSettings& brake, const BrakeClutchSettings& clutch) {
    // The presets come from a separate source.ini, so the backup does not depend on the fixture's
    // settings file. backup.txt is overwritten on every call.
    const std::string source = folder_.File("source.ini");
    WriteBytes(source, presets);
    const std::string backup = folder_.File("backup.txt");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(
        WriteBackupFile(*CollectBackup(source, actualPreset, presence, brake, clutch), backup));
    return backup;
  }

  int SettingsInt(const char* section, const char* key) const {
    // -99 marks a missing key and differs from every value the tests store.
    return platform::GetPrivateProfileInt(section, key, -99, folder_.Settings());
  }

  TempFolder folder_;
  // Held in an optional so a test can build a fresh host midway with emplace.
  std::optional<ScriptedHost> host_;
};

BrakeClutchSettings Brake85() {
  BrakeClutchSettings brake = DefaultBrakeClutchSettings();
  brake.dz_0 = 2;
  brake.dz_1 = 85;
  // band[5] is the band_50 point; 40 makes it differ from the default.
  brake.band[5] = 40;
  return brake;
}

BrakeClutchSettings Clutch90() {
  BrakeClutchSettings clutch = DefaultBrakeClutchSettings();
  clutch.dz_1 = 90;
  return clutch;
}

// ---- Restore ----

TEST_F(BackupRestoreTest, RestoreWritesSelectsLoadsAndApplies) {
  // The backup selects preset 1 and holds both pedals.
  host_->chosenFile = MakeBackup("[PRESET_1]\ndz_0=12\nband_95=97.5\n[PRESET_2]\ndz_1=80\n", 1,
                                 {true, true}, Brake85(), Clutch90());
  BackupRestore(*host_).OnRestorePresets();

  // The forced selection applies once, and the restore once more at its end.
  EXPECT_EQ(host_->events, (Events{"open dialog", "select 1", "check 1", "apply", "load brake",
                                   "load clutch", "apply"}));
  EXPECT_EQ(host_->throttle.CurrentPreset(), 1);
  EXPECT_EQ(host_->throttle.Settings().dz_0, 12);
  // band[14] is band_95, so the restored 97.5 reached the page.
  EXPECT_FLOAT_EQ(host_->throttle.Settings().band[14], 97.5f);
  // The page was loaded from the rewritten settings file, so it has no unsaved change.
  EXPECT_FALSE(host_->throttle.Settings().dirty);
  EXPECT_EQ(SettingsInt("CNF", "preset"), 1);
  EXPECT_EQ(SettingsInt("PRESET_0", "dz_0"), 0);  // the backup's preset A: all defaults
  EXPECT_EQ(SettingsInt("PRESET_2", "dz_1"), 80);
  // max_force takes the backup's brake dz_1, 85.
  EXPECT_EQ(SettingsInt("BRAKE", "max_force"), 85);
  EXPECT_EQ(SettingsInt("JOY", "brake_inc_joy"), -1);  // the rest of the file stays

  EXPECT_EQ(host_->brake.settings.dz_1, 85);
  EXPECT_EQ(host_->brake.settings.band[5], 40);
  // The pedal pages take the restored values but stay marked dirty, unlike the throttle page.
  EXPECT_TRUE(host_->brake.settings.dirty);
  EXPECT_EQ(host_->clutch.settings.dz_1, 90);
  EXPECT_TRUE(host_->clutch.settings.dirty);
  EXPECT_TRUE(host_->errors.empty());
}

TEST_F(BackupRestoreTest, RestoreOfAnOutOfRangePresetSelectsA) {
  host_->chosenFile = folder_.File("backup.txt");
  WriteBytes(*host_->chosenFile, "[THROTTLE]\nactual_preset=7\n[THROTTLE_0]\ndz_0=3\n");
  // The file lacks most keys, so the incomplete question is asked and answered Yes.
  host_->incompleteAnswer = QuestionAnswer::kYes;
  // Preset 2 is selected first, so ending on 0 shows that the value 7 was mapped and not ignored.
  host_->throttle.SelectThrottlePreset(2, true);
  host_->events.clear();
  BackupRestore(*host_).OnRestorePresets();
  EXPECT_EQ(host_->throttle.CurrentPreset(), 0);
  EXPECT_EQ(host_->throttle.Settings().dz_0, 3);
  EXPECT_EQ(SettingsInt("CNF", "preset"), 0);
}

// The backup of the report: cut just before band_60 of [THROTTLE_1].
std::string CutBefore(const std::string& backup, const std::string& marker) {
  const std::string bytes = ReadBytes(backup);
  // substr with npos keeps the whole file, so a missing marker fails the check above and leaves
  // the file uncut.
  const std::size_t at = bytes.find(marker);
  EXPECT_NE(at, std::string::npos);
  return bytes.substr(0, at);
}

// The answers to a question of the restore: only an explicit Yes goes on.
struct QuestionCase {
  const char* name;
  QuestionAnswer answer;
  bool goesOn;
};

// One row per answer, each with the outcome the tests expect.
const QuestionCase kAnswerCases[] = {{"Yes", QuestionAnswer::kYes, true},
                                     {"No", QuestionAnswer::kNo, false},
                                     {"Closed", QuestionAnswer::kClosed, false}};

// Names each instance after its answer.
std::string AnswerName(const ::testing::TestParamInfo<QuestionCase>& info) {
  return info.param.name;
}

class IncompleteRestoreTest : public BackupRestoreTest,
                              public ::testing::WithParamInterface<QuestionCase> {};

// A truncated backup names what it lacks and goes on only on an explicit Yes; then what is
// missing takes its defaults, preset C's included, instead of being left as it was.
TEST_P(IncompleteRestoreTest, IsRestoredWholeOnlyAfterYes) {
  // Preset 1's band_90 of 80.0 differs from the default 90.0 that the other presets hold, so the
  // marker below can only match inside [THROTTLE_1].
  const std::string full = MakeBackup(
      "[PRESET_0]\ndz_0=6\n[PRESET_1]\nband_90=80.0\n"
      "[PRESET_2]\ndz_1=77\n",
      2, {false, false}, Brake85(), Clutch90());
  const std::string cut = full + ".cut";
  // The cut keeps [THROTTLE] and [THROTTLE_0] whole, [THROTTLE_1] up to band_50, and no
  // [THROTTLE_2], which is what the question below lists.
  WriteBytes(cut, CutBefore(full, "band_60=60.0\r\nband_70=70.0\r\nband_80=80.0\r\nband_90=80.0"));
  host_->chosenFile = cut;
  host_->language = PageLanguage::kEnglish;
  host_->incompleteAnswer = GetParam().answer;
  // The settings bytes are kept to show that No, or a closed box, writes nothing.
  const std::string before = ReadBytes(folder_.Settings());
  BackupRestore(*host_).OnRestorePresets();

  ASSERT_EQ(host_->questions.size(), 1u);
  EXPECT_EQ(host_->questions[0],
            "The file\n" + cut +
                "\nis incomplete. It lacks:\n"
                "[THROTTLE_1] band_60, band_70, band_80, band_90, band_91, band_92, band_93, "
                "band_94, band_95, band_96, band_97, band_98, band_99, band_100, axis_cnf, "
                "axis_mode\n[THROTTLE_2] the whole section\n\n"
                "What is missing will take its default values. Do you want to load it anyway?");
  if (!GetParam().goesOn) {
    EXPECT_EQ(host_->events, (Events{"open dialog", "incomplete question"}));
    EXPECT_EQ(ReadBytes(folder_.Settings()), before);
    return;
  }
  EXPECT_EQ(host_->events, (Events{"open dialog", "incomplete question", "select 2", "check 2",
                                   "apply", "apply"}));
  // PRESET_0 keeps the backup's 6. Preset 1's band_90 and preset 2's dz_1 were lost in the cut, so
  // they take the defaults 90.0 and 100 rather than 80.0 and 77.
  EXPECT_EQ(SettingsInt("PRESET_0", "dz_0"), 6);
  EXPECT_EQ(platform::GetPrivateProfileString("PRESET_1", "band_90", "", 64, folder_.Settings()),
            "90.0");
  EXPECT_EQ(SettingsInt("PRESET_2", "dz_1"), 100);
  EXPECT_EQ(SettingsInt("PRESET_2", "axis_cnf"), 1);  // was 0 in the settings file
  // actual_preset=2 survived the cut, so preset 2 is selected and the page shows its default dz_1.
  EXPECT_EQ(host_->throttle.Settings().dz_1, 100);
}

INSTANTIATE_TEST_SUITE_P(Answers, IncompleteRestoreTest, ::testing::ValuesIn(kAnswerCases),
                         AnswerName);

// No language is set, so the host's default gives the Spanish text. All three presets are missing,
// and each is named as a whole section.
TEST_F(BackupRestoreTest, IncompleteFileQuestionInSpanish) {
  host_->chosenFile = folder_.File("backup.txt");
  WriteBytes(*host_->chosenFile, "[THROTTLE]\nactual_preset=1\n");
  BackupRestore(*host_).OnRestorePresets();
  ASSERT_EQ(host_->questions.size(), 1u);
  EXPECT_EQ(host_->questions[0],
            "El archivo\n" + *host_->chosenFile +
                "\nestá incompleto. Le faltan:\n[THROTTLE_0] la sección entera\n"
                "[THROTTLE_1] la sección entera\n[THROTTLE_2] la sección entera\n\n"
                "Lo que falta tomará sus valores por defecto. ¿Desea cargarlo de todos modos?");
}

// The keys a file holds with a value, by section, as the test reads the file itself.
std::map<std::string, std::map<std::string, std::string>> ValuesIn(const std::string& text) {
  std::map<std::string, std::map<std::string, std::string>> values;
  std::string section;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Backup lines end in CRLF; the \r is dropped before the line is parsed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The size check rejects "[]", so an empty section name is never taken.
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      // Touching values[section] records a section even if it holds no key, which the contains
      // checks below rely on.
      values[section];
    } else if (const std::size_t equals = line.find('=');
               equals != std::string::npos && equals + 1 < line.size()) {
      values[section][line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return values;
}

// Cut at every line of a real backup, with and without the pedals: the file is refused with a
// message, or restored whole (at once, or after an explicit Yes), never in part.
TEST_F(BackupRestoreTest, ABackupCutAtAnyLineIsRefusedOrRestoredWhole) {
  const std::string settingsBefore = ReadBytes(folder_.Settings());
  for (const PedalPresence presence : {PedalPresence{false, false}, PedalPresence{true, true}}) {
    const std::string full = MakeBackup(
        "[PRESET_0]\ndz_0=6\nband_0=3.5\n[PRESET_1]\nband_90=80.0\naxis_mode=1\n"
        "[PRESET_2]\ndz_1=77\nband_100=99.5\n",
        1, presence, Brake85(), Clutch90());
    const std::string bytes = ReadBytes(full);
    // Cut points are 0 for an empty file, then the offset just past every CRLF, so each prefix
    // ends on a whole line.
    std::vector<std::size_t> lineEnds = {0};
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
         at = bytes.find("\r\n", at + 2)) {
      lineEnds.push_back(at + 2);
    }
    for (const std::size_t end : lineEnds) {
      for (const QuestionAnswer answer : {QuestionAnswer::kNo, QuestionAnswer::kYes}) {
        const std::string text = bytes.substr(0, end);
        SCOPED_TRACE(std::to_string(presence.brake) + " cut at byte " + std::to_string(end) +
                     (answer == QuestionAnswer::kYes ? " Yes" : " No"));
        // Each round starts from the same settings file and a fresh host, so no earlier round's
        // writes or dirty flags carry over.
        WriteBytes(folder_.Settings(), settingsBefore);
        const std::string chosen = folder_.File("cut.txt");
        WriteBytes(chosen, text);
        host_.emplace(folder_.Settings());
        host_->events.clear();
        host_->chosenFile = chosen;
        host_->incompleteAnswer = answer;
        BackupRestore(*host_).OnRestorePresets();

        const auto values = ValuesIn(text);
        const auto valueOf = [&](const std::string& section, const std::string& key) {
          const auto found = values.find(section);
          if (found == values.end()) return std::optional<std::string>();
          const auto value = found->second.find(key);
          if (value == found->second.end()) return std::optional<std::string>();
          return std::optional<std::string>(value->second);
        };
        // complete requires actual_preset and all 24 keys of each throttle section, plus all 15
        // keys of any pedal section the prefix reached.
        bool complete = valueOf("THROTTLE", "actual_preset").has_value();
        for (int n = 0; n < 3; ++n) {
          for (const std::string& key : backup_test::kThrottleKeys) {
            complete = complete && valueOf("THROTTLE_" + std::to_string(n), key).has_value();
          }
        }
        for (const char* pedal : {"BRAKE", "CLUTCH"}) {
          if (!values.contains(pedal)) continue;
          for (const std::string& key : backup_test::kPedalKeys) {
            complete = complete && valueOf(pedal, key).has_value();
          }
        }

        const Events& events = host_->events;
        ASSERT_GE(events.size(), 2u);
        // An error, or a question not answered Yes, must end the flow after two events and leave
        // the settings file unchanged.
        if (events[1] == "error" ||
            (events[1] == "incomplete question" && answer != QuestionAnswer::kYes)) {
          EXPECT_EQ(events.size(), 2u);
          EXPECT_EQ(ReadBytes(folder_.Settings()), settingsBefore);
          continue;
        }
        // Otherwise the question came exactly when a key was missing.
        EXPECT_EQ(events[1] == "incomplete question", !complete);
        // Restored whole: every key from the file, every other one its default.
        for (int n = 0; n < 3; ++n) {
          for (const std::string& key : backup_test::kThrottleKeys) {
            // Expected defaults: dz_1 100, axis_cnf 1, band_N as "N.0", and 0 for everything else.
            const std::string fallback = key == "dz_1"              ? "100"
                                         : key == "axis_cnf"        ? "1"
                                         : key.starts_with("band_") ? key.substr(5) + ".0"
                                                                    : "0";
            EXPECT_EQ(platform::GetPrivateProfileString("PRESET_" + std::to_string(n), key, "", 64,
                                                        folder_.Settings()),
                      valueOf("THROTTLE_" + std::to_string(n), key).value_or(fallback))
                << n << " " << key;
          }
        }
        // A cut before actual_preset gives 0; the value read goes through PresetForBackupValue
        // just as the flow's selection does.
        const int preset = std::stoi(valueOf("THROTTLE", "actual_preset").value_or("0"));
        EXPECT_EQ(SettingsInt("CNF", "preset"), PresetForBackupValue(preset));
        // max_force changes only if the prefix holds a [BRAKE] header: it becomes that section's
        // dz_1, or 100 if the cut came before the key. Without the header the fixture's 70 stays.
        EXPECT_EQ(
            SettingsInt("BRAKE", "max_force"),
            values.contains("BRAKE") ? std::stoi(valueOf("BRAKE", "dz_1").value_or("100")) : 70);
      }
    }
  }
}

// A backup taken while the brake and clutch were absent holds no settings of theirs: the pages
// and the stored maximum force keep what they had.
TEST_F(BackupRestoreTest, RestoreWithoutBrakeSectionKeepsTheBrake) {
  // The source sets only PRESET_0 dz_0. Brake85 and Clutch90 are passed but not written, since no
  // pedal is present.
  host_->chosenFile = MakeBackup("[PRESET_0]\ndz_0=1\n", 0, {false, false}, Brake85(), Clutch90());
  host_->brake.settings = Brake85();
  // The page's dz_1 of 77 differs from both the backup's pedals and the stored max_force of 70, so
  // any pedal load would show.
  host_->brake.settings.dz_1 = 77;
  BackupRestore(*host_).OnRestorePresets();
  // There is no "load brake" or "load clutch" event.
  EXPECT_EQ(host_->events, (Events{"open dialog", "select 0", "check 0", "apply", "apply"}));
  EXPECT_EQ(host_->brake.settings.dz_1, 77);
  EXPECT_FALSE(host_->brake.settings.dirty);
  EXPECT_FALSE(host_->clutch.settings.dirty);
  EXPECT_EQ(SettingsInt("BRAKE", "max_force"), 70);
  EXPECT_EQ(SettingsInt("PRESET_0", "dz_0"), 1);
}

TEST_F(BackupRestoreTest, RestoreTakesBrakeAndClutchSectionsWhetherPresentOrNot) {
  host_->chosenFile = folder_.File("backup.txt");
  WriteBytes(*host_->chosenFile, "[BRAKE]\ndz_0=1\n[CLUTCH]\ndz_1=92\n");
  // The host reports no pedals, yet the file's pedal sections are still loaded.
  host_->presence = {false, false};
  // The file has no throttle section, so the incomplete question has to be answered Yes for the
  // restore to go on.
  host_->incompleteAnswer = QuestionAnswer::kYes;
  BackupRestore(*host_).OnRestorePresets();
  // A missing dz_1 writes the default force 100; the restored pedals are off by default.
  EXPECT_EQ(SettingsInt("BRAKE", "max_force"), 100);
  EXPECT_EQ(host_->brake.settings.dz_1, 100);
  EXPECT_EQ(host_->brake.settings.axis_cnf, 0);
  EXPECT_EQ(host_->clutch.settings.dz_1, 92);
  EXPECT_TRUE(host_->brake.settings.dirty && host_->clutch.settings.dirty);
}

class RestoreQuestionTest : public BackupRestoreTest,
                            public ::testing::WithParamInterface<QuestionCase> {};

// Only an explicit Yes goes on; No and a box closed without an answer leave everything.
TEST_P(RestoreQuestionTest, UnsentChangesAskFirst) {
  // An empty source gives a backup of default presets with preset 2 selected.
  host_->chosenFile = MakeBackup("", 2, {true, true}, Brake85(), Clutch90());
  // An unsent clutch change is what makes the restore ask first.
  host_->clutch.settings.dirty = true;
  host_->answer = GetParam().answer;
  const std::string before = ReadBytes(folder_.Settings());
  BackupRestore(*host_).OnRestorePresets();
  if (GetParam().goesOn) {
    ASSERT_GE(host_->events.size(), 2u);
    EXPECT_EQ(host_->events[1], "open dialog");
    // Preset 2 being selected shows the restore ran through.
    EXPECT_EQ(host_->throttle.CurrentPreset(), 2);
  } else {
    EXPECT_EQ(host_->events, Events{"question"});
    EXPECT_EQ(ReadBytes(folder_.Settings()), before);
    EXPECT_TRUE(host_->clutch.settings.dirty);
  }
  // The question comes before the file dialog in every case.
  EXPECT_EQ(host_->events.front(), "question");
}

INSTANTIATE_TEST_SUITE_P(Answers, RestoreQuestionTest, ::testing::ValuesIn(kAnswerCases),
                         AnswerName);

TEST_F(BackupRestoreTest, RestoreWithoutUnsentChangesAsksNothing) {
  // nullopt stands for a cancelled open dialog. No page is dirty, so no question comes before it.
  host_->chosenFile = std::nullopt;
  BackupRestore(*host_).OnRestorePresets();
  EXPECT_EQ(host_->events, Events{"open dialog"});
}

TEST_F(BackupRestoreTest, CancelledOpenDialogChangesNothing) {
  // A dirty throttle page brings the question; the flow goes on to the dialog, where it is
  // cancelled.
  host_->throttle.Settings().dirty = true;
  host_->chosenFile = std::nullopt;
  const std::string before = ReadBytes(folder_.Settings());
  BackupRestore(*host_).OnRestorePresets();
  EXPECT_EQ(host_->events, (Events{"question", "open dialog"}));
  EXPECT_EQ(ReadBytes(folder_.Settings()), before);
  EXPECT_TRUE(host_->throttle.Settings().dirty);
}

struct RefusedCase {
  const char* name;
  const char* contents;  // nullptr: the chosen file has gone
  const char* spanish;   // the message, with <file> for the chosen path
  const char* english;
};

class RefusedRestoreTest : public BackupRestoreTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

// A file that cannot be restored is named in a message; nothing is written, selected, loaded
// or applied, even when its first sections were good.
TEST_P(RefusedRestoreTest, ChangesNothingAndSaysWhy) {
  const RefusedCase& c = GetParam();
  for (const PageLanguage language : {PageLanguage::kSpanish, PageLanguage::kEnglish}) {
    host_->events.clear();
    host_->errors.clear();
    host_->language = language;
    // The same path is used for every round. It is removed first so the Gone case finds no file,
    // and rewritten for the other cases.
    const std::string path = folder_.File("chosen.txt");
    std::filesystem::remove(path);
    if (c.contents) WriteBytes(path, c.contents);
    host_->chosenFile = path;
    const std::string before = ReadBytes(folder_.Settings());
    BackupRestore(*host_).OnRestorePresets();
    EXPECT_EQ(host_->events, (Events{"open dialog", "error"}));
    EXPECT_EQ(ReadBytes(folder_.Settings()), before);
    std::string expected = language == PageLanguage::kSpanish ? c.spanish : c.english;
    expected.replace(expected.find("<file>"), 6, path);
    ASSERT_EQ(host_->errors.size(), 1u);
    EXPECT_EQ(host_->errors[0], expected);
  }
}

// In OutOfRange the bad band_50 comes last, after valid sections, and the messages quote its text
// exactly.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedRestoreTest,
    ::testing::Values(
        RefusedCase{"OutOfRange",
                    "[THROTTLE]\nactual_preset=1\n[THROTTLE_0]\ndz_0=5\n[THROTTLE_1]\ndz_0=3\n"
                    "[THROTTLE_2]\nband_50=150.0\n",
                    "El archivo\n<file>\ntiene un valor no válido en [THROTTLE_2] band_50: "
                    "\"150.0\".\n\nNo se ha cambiado nada.",
                    "The file\n<file>\nholds an invalid value in [THROTTLE_2] band_50: "
                    "\"150.0\".\n\nNothing was changed."},
        RefusedCase{"NotABackup", "[MONITOR]\nenable_window=1\n",
                    "El archivo\n<file>\nno es una copia de seguridad de los presets.\n\n"
                    "No se ha cambiado nada.",
                    "The file\n<file>\nis not a backup of the presets.\n\nNothing was changed."},
        RefusedCase{"Gone", nullptr,
                    "No se ha podido leer el archivo\n<file>\n\nNo se ha cambiado nada.",
                    "The file could not be read:\n<file>\n\nNothing was changed."}),
    [](const auto& info) { return std::string(info.param.name); });

// Refuses every replacement, so no staged write can complete.
bool FailEveryWrite(const std::string&) { return false; }

TEST_F(BackupRestoreTest, UnwritableSettingsFileStopsTheRestore) {
  host_->chosenFile = MakeBackup("", 1, {true, false}, Brake85(), Clutch90());
  host_->language = PageLanguage::kEnglish;
  const std::string before = ReadBytes(folder_.Settings());
  // The hook is set only around the restore, so the backup made above was written normally.
  platform::ini::SetBeforeReplaceHook(&FailEveryWrite);
  BackupRestore(*host_).OnRestorePresets();
  platform::ini::SetBeforeReplaceHook(nullptr);
  EXPECT_EQ(host_->events, (Events{"open dialog", "error"}));
  EXPECT_EQ(ReadBytes(folder_.Settings()), before);
  ASSERT_EQ(host_->errors.size(), 1u);
  EXPECT_EQ(host_->errors[0], "The settings file could not be written:\n" + folder_.Settings() +
                                  "\n\nNothing was changed.");
}

// ---- Backup ----

TEST_F(BackupRestoreTest, BackupHoldsTheStoredPresetsAndThePresentPedals) {
  // An unsaved edit on the page is not what the backup takes.
  host_->throttle.Settings().dz_0 = 40;
  host_->throttle.Settings().dirty = true;
  // The backup's actual_preset follows this selection, but it takes preset 0's stored dz_0 of 4,
  // not the 40 typed on the page.
  host_->throttle.SelectThrottlePreset(1, true);
  // Another unsaved edit, now on preset 1; the backup keeps that preset's stored band_50 of 60.0.
  host_->throttle.Settings().band[5] = 10.0f;
  host_->presence = {true, false};
  host_->brake.settings = Brake85();
  host_->chosenFile = folder_.File("backup.txt");
  host_->events.clear();
  BackupRestore(*host_).OnBackupPresets();

  EXPECT_EQ(host_->events, Events{"save dialog"});  // no question, no message
  const std::string& backup = *host_->chosenFile;
  EXPECT_EQ(platform::GetPrivateProfileInt("THROTTLE", "actual_preset", -1, backup), 1);
  EXPECT_EQ(platform::GetPrivateProfileInt("THROTTLE_0", "dz_0", -1, backup), 4);
  EXPECT_EQ(platform::GetPrivateProfileString("THROTTLE_1", "band_50", "", 64, backup), "60.0");
  EXPECT_EQ(platform::GetPrivateProfileInt("BRAKE", "dz_1", -1, backup), 85);
  // -1 is the lookup default: the absent clutch wrote no section.
  EXPECT_EQ(platform::GetPrivateProfileInt("CLUTCH", "dz_1", -1, backup), -1);
  // 88 = 1 + 3 × 24 + 15, with the brake's section as the only pedal section.
  EXPECT_EQ(KeyLines(backup).size(), 88u);
}

TEST_F(BackupRestoreTest, CancelledSaveDialogWritesNothing) {
  const std::vector<std::string> entries = folder_.Entries();
  host_->chosenFile = std::nullopt;
  BackupRestore(*host_).OnBackupPresets();
  EXPECT_EQ(host_->events, Events{"save dialog"});
  EXPECT_EQ(folder_.Entries(), entries);
}

TEST_F(BackupRestoreTest, BackupOverTheSettingsFileIsRefused) {
  const std::string before = ReadBytes(folder_.Settings());
  // The settings file itself is chosen as the target. No language is set, so the refusal is in
  // Spanish.
  host_->chosenFile = folder_.Settings();
  BackupRestore(*host_).OnBackupPresets();
  EXPECT_EQ(host_->events, (Events{"save dialog", "error"}));
  EXPECT_EQ(ReadBytes(folder_.Settings()), before);
  ASSERT_EQ(host_->errors.size(), 1u);
  EXPECT_EQ(host_->errors[0],
            "La copia de seguridad no puede guardarse sobre el archivo de configuración\n" +
                folder_.Settings());
}

TEST_F(BackupRestoreTest, BackupThatCannotBeWrittenSaysSo) {
  // The folder does not exist, so the write fails.
  host_->chosenFile = folder_.File("missing/backup.txt");
  host_->language = PageLanguage::kEnglish;
  BackupRestore(*host_).OnBackupPresets();
  EXPECT_EQ(host_->events, (Events{"save dialog", "error"}));
  ASSERT_EQ(host_->errors.size(), 1u);
  EXPECT_EQ(host_->errors[0], "The backup could not be saved to\n" + *host_->chosenFile);
}

// A file made read-only is how a user freezes it: the restore and the backup say they could
// not write it and leave it as it was, also for root.
TEST_F(BackupRestoreTest, ReadOnlyFilesAreNotReplaced) {
  host_->language = PageLanguage::kEnglish;
  host_->chosenFile = MakeBackup("", 1, {false, false}, Brake85(), Clutch90());
  const std::string settings = ReadBytes(folder_.Settings());
  // 0444 leaves the settings file readable but writable by no one.
  ASSERT_EQ(::chmod(folder_.Settings().c_str(), 0444), 0);
  BackupRestore(*host_).OnRestorePresets();
  EXPECT_EQ(host_->events, (Events{"open dialog", "error"}));
  EXPECT_EQ(ReadBytes(folder_.Settings()), settings);
  ASSERT_EQ(host_->errors.size(), 1u);
  EXPECT_EQ(host_->errors[0], "The settings file could not be written:\n" + folder_.Settings() +
                                  "\n\nNothing was changed.");

  host_->events.clear();
  host_->errors.clear();
  const std::string old = "[THROTTLE]\r\nactual_preset=2\r\n";
  WriteBytes(*host_->chosenFile, old);
  // The backup target is made read-only the same way, after the old content is written into it.
  ASSERT_EQ(::chmod(host_->chosenFile->c_str(), 0444), 0);
  BackupRestore(*host_).OnBackupPresets();
  EXPECT_EQ(host_->events, (Events{"save dialog", "error"}));
  EXPECT_EQ(ReadBytes(*host_->chosenFile), old);
  ASSERT_EQ(host_->errors.size(), 1u);
  EXPECT_EQ(host_->errors[0], "The backup could not be saved to\n" + *host_->chosenFile);
  // No temporary file is left beside either read-only file after the refused writes.
  EXPECT_EQ(folder_.Entries(),
            (std::vector<std::string>{"backup.txt", "presets.ini", "source.ini"}));
}

// The defaults are not the user's presets: a settings file that is there but cannot be read
// gives no backup.
TEST_F(BackupRestoreTest, BackupOfAnUnreadableSettingsFileIsRefused) {
  // A folder now sits at the settings path: it exists but cannot be read as a file.
  std::filesystem::remove(folder_.Settings());
  std::filesystem::create_directory(folder_.Settings());
  host_->language = PageLanguage::kEnglish;
  host_->chosenFile = folder_.File("backup.txt");
  BackupRestore(*host_).OnBackupPresets();
  EXPECT_EQ(host_->events, (Events{"save dialog", "error"}));
  ASSERT_EQ(host_->errors.size(), 1u);
  EXPECT_EQ(host_->errors[0], "The settings file could not be read:\n" + folder_.Settings() +
                                  "\n\nNo backup was saved.");
  // The refusal comes before the save, so no backup file appears.
  EXPECT_FALSE(std::filesystem::exists(*host_->chosenFile));
}

TEST_F(BackupRestoreTest, AFileFarLargerThanABackupIsRefusedAtOnce) {
  host_->chosenFile = folder_.File("large.txt");
  WriteBytes(*host_->chosenFile, "[THROTTLE]\nactual_preset=1\n");
  // One byte past the limit; resize_file pads the valid start with zero bytes.
  std::filesystem::resize_file(*host_->chosenFile, kBackupMaxBytes + 1);
  const std::string before = ReadBytes(folder_.Settings());
  for (const PageLanguage language : {PageLanguage::kSpanish, PageLanguage::kEnglish}) {
    host_->language = language;
    host_->events.clear();
    host_->errors.clear();
    BackupRestore(*host_).OnRestorePresets();
    EXPECT_EQ(host_->events, (Events{"open dialog", "error"}));
    ASSERT_EQ(host_->errors.size(), 1u);
    EXPECT_EQ(host_->errors[0],
              language == PageLanguage::kEnglish
                  ? "The file\n" + *host_->chosenFile +
                        "\nis too large to be a backup of the presets (more than 1 MiB).\n\n"
                        "Nothing was changed."
                  : "El archivo\n" + *host_->chosenFile +
                        "\nes demasiado grande para ser una copia de seguridad de los presets "
                        "(más de 1 MiB).\n\nNo se ha cambiado nada.");
  }
  // Neither refusal, in either language, touched the settings file.
  EXPECT_EQ(ReadBytes(folder_.Settings()), before);
}

// A folder named in Latin-1 (a name from another system, or from before UTF-8): the messages
// still name the file, its undecodable byte written out, and stay text the toolkit can show.
TEST_F(BackupRestoreTest, MessagesNameAFileInAFolderWhoseNameIsNotUtf8) {
  // The folder name holds a raw byte. shown is the same path with that byte written out as
  // backslash-x text, the form the messages are expected to use.
  const std::string folder = folder_.File("caf\xE9");
  const std::string shown = folder_.File("caf\\xE9");
  ASSERT_TRUE(std::filesystem::create_directory(folder));

  // The missing subfolder makes the backup fail, and the restore's chosen file does not exist.
  host_->chosenFile = folder + "/missing/backup.txt";
  BackupRestore(*host_).OnBackupPresets();
  host_->chosenFile = folder + "/gone.txt";
  BackupRestore(*host_).OnRestorePresets();

  // No language is set, so both messages are the Spanish ones, in call order.
  EXPECT_EQ(
      host_->errors,
      (std::vector<std::string>{
          "No se ha podido guardar la copia de seguridad en\n" + shown + "/missing/backup.txt",
          "No se ha podido leer el archivo\n" + shown + "/gone.txt\n\nNo se ha cambiado nada."}));
}

}  // namespace
