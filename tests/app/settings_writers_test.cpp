// Every writer of the settings file tells its failed writes to the settings helpers' handler, so
// that the program can say once that nothing is kept; backups and restores, which report their
// own failures, never tell one as the settings file's. And the message that says so.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/backup/backup_file.h"
#include "app/hot_keys/button_assignment.h"
#include "app/main_dialog_texts.h"
#include "backup/backup_test_support.h"
#include "pages/brake_clutch_page_model.h"
#include "pages/throttle_presets.h"
#include "platform/ini_write_hook.h"
#include "platform/profile_settings.h"
#include "tests/support/scoped_locale.h"

using namespace app;
using namespace pages;

namespace {

using backup_test::ReadBytes;
using backup_test::TempFolder;
using backup_test::WriteBytes;
using platform::WriteFailure;

// Settings text that is made read-only; after each writer runs, the file must still hold exactly
// these bytes.
constexpr char kFrozen[] = "[CNF]\r\npreset=0\r\n";

// The failed writes told while it lives: file and reason.
class ToldFailures {
 public:
  // Records every reported failure as file and reason until destruction, when the handler is
  // cleared so later tests are not reported to a destroyed object.
  ToldFailures() {
    platform::SetProfileWriteFailureHandler(
        [this](const std::string& file, const platform::WriteError& e) {
          told.emplace_back(file, e.failure);
        });
  }
  ~ToldFailures() { platform::SetProfileWriteFailureHandler(nullptr); }
  // Not copyable: the handler holds this object's address, and each copy's destructor would clear
  // the handler too.
  ToldFailures(const ToldFailures&) = delete;
  ToldFailures& operator=(const ToldFailures&) = delete;

  std::vector<std::pair<std::string, WriteFailure>> told;
};

// Gives the brake model a view that shows nothing.
class NoView : public BrakeClutchPageView {
 public:
  void ShowSettings() override {}
  void ShowRow(std::size_t, bool) override {}
  void ApplyConfigLive() override {}
};

struct Writer {
  const char* name;
  std::function<void(const std::string& file)> write;
};

TEST(SettingsWriters, EveryWriterTellsThatAFrozenSettingsFileWasNotWritten) {
  // Each entry performs one kind of settings write against the given file.
  const Writer writers[] = {
      {"throttle preset",
       [](const std::string& file) {
         ThrottleCurveSettings settings = DefaultThrottleSettings();
         settings.dz_0 = 7;
         SaveThrottlePreset(settings, 1, file);
       }},
      {"selected preset", [](const std::string& file) { WriteSelectedThrottlePreset(2, file); }},
      {"brake force",
       [](const std::string& file) {
         NoView view;
         // The model is built on the frozen file, and stepping the brake force down has to write
         // to it.
         BrakeClutchPageModel(PedalKind::kBrake, view, file).BrakeForceDown();
       }},
      {"hot-key assignments",
       [](const std::string& file) {
         ButtonAssignments assignments{};
         // One assignment in slot 2 gives the writer something to store.
         assignments[2] = ButtonAssignment{-1, 65};
         WriteButtonAssignments(assignments, file);
       }},
  };
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.name);
    // A new folder for each writer, so every writer starts from its own freshly frozen file.
    TempFolder folder;
    WriteBytes(folder.Settings(), kFrozen);
    ASSERT_EQ(::chmod(folder.Settings().c_str(), 0444), 0);
    // Built after the chmod and inside the loop, so only this writer's failures are counted and
    // the handler is cleared before the next writer.
    ToldFailures failures;
    writer.write(folder.Settings());
    // A writer may report several failed writes; each must name the settings file and give
    // read-only as the reason.
    ASSERT_FALSE(failures.told.empty());
    for (const auto& [file, failure] : failures.told) {
      EXPECT_EQ(file, folder.Settings());
      EXPECT_EQ(failure, WriteFailure::kReadOnly);
    }
    EXPECT_EQ(ReadBytes(folder.Settings()), kFrozen);
  }
}

// Fails every write of the INI module just before its file would be replaced.
bool RefuseReplace(const std::string&) { return false; }

TEST(SettingsWriters, BackupAndRestoreNeverTellAFailureAsTheSettingsFiles) {
  TempFolder folder;
  WriteBytes(folder.Settings(), kFrozen);
  const std::string backup = folder.File("backup.txt");
  ToldFailures failures;

  // A frozen settings file: the restore refuses before it writes anything.
  ASSERT_EQ(::chmod(folder.Settings().c_str(), 0444), 0);
  // With the settings file read-only, the restore returns false without reporting anything to the
  // handler.
  EXPECT_FALSE(WriteRestoredSettings(RestoredBackup{}, folder.Settings()));
  EXPECT_TRUE(failures.told.empty());

  // Writes that fail half-way go to the staged copies, which are other files.
  ASSERT_EQ(::chmod(folder.Settings().c_str(), 0644), 0);
  // From here every INI write fails just before its file is replaced; the hook is removed again so
  // later tests write normally.
  platform::ini::SetBeforeReplaceHook(&RefuseReplace);
  EXPECT_FALSE(WriteRestoredSettings(RestoredBackup{}, folder.Settings()));
  EXPECT_FALSE(WriteBackupFile(BackupContents{}, backup));
  platform::ini::SetBeforeReplaceHook(nullptr);
  // Failures are reported, but each names a staged copy, neither the settings file nor the backup.
  EXPECT_FALSE(failures.told.empty());
  for (const auto& [file, failure] : failures.told) {
    EXPECT_NE(file, folder.Settings());
    EXPECT_NE(file, backup);
  }
  EXPECT_EQ(ReadBytes(folder.Settings()), kFrozen);
}

TEST(SettingsNotSavedMessage, NamesTheFileAndWhyInTheLanguageShowing) {
  const TempFolder folder;
  const std::string path = folder.Settings();
  const platform::WriteError readOnly{WriteFailure::kReadOnly, EACCES};
  EXPECT_EQ(
      SettingsNotSavedMessage(PageLanguage::kSpanish, path, readOnly),
      "No se pueden guardar los ajustes en el archivo\n" + path +
          "\nEs de solo lectura.\n\nLos cambios no se conservarán hasta que esto se corrija.");
  EXPECT_EQ(SettingsNotSavedMessage(PageLanguage::kEnglish, path, readOnly),
            "The settings cannot be saved to the file\n" + path +
                "\nIt is read-only.\n\nChanges will not be kept until this is put right.");

  // Each reason a write can fail for reads differently; any other failure in the system's words.
  const platform::WriteError other{WriteFailure::kOther, ENAMETOOLONG};
  // Any other failure carries the system's text for its errno on a line of its own, ending in a
  // full stop.
  EXPECT_NE(SettingsNotSavedMessage(PageLanguage::kEnglish, "f", other)
                .find(std::string("\n") + std::strerror(ENAMETOOLONG) + ".\n"),
            std::string::npos);
  for (const PageLanguage language : {PageLanguage::kSpanish, PageLanguage::kEnglish}) {
    std::set<std::string> messages;
    // All seven reasons share EIO, so seven distinct messages mean the reason alone changes each
    // one.
    for (const WriteFailure failure :
         {WriteFailure::kReadOnly, WriteFailure::kNotOwner, WriteFailure::kFolderNotWritable,
          WriteFailure::kDiskFull, WriteFailure::kNotRegularFile, WriteFailure::kTooLarge,
          WriteFailure::kOther}) {
      messages.insert(SettingsNotSavedMessage(language, "f", {failure, EIO}));
    }
    EXPECT_EQ(messages.size(), 7u);
  }
}

TEST(SettingsNotSavedMessage, ATooLargeFileIsNamedWithWhyItIsNotUsed) {
  const TempFolder folder;
  const std::string file = folder.Path().string() + "/presets.ini";
  EXPECT_EQ(SettingsTooLargeMessage(PageLanguage::kSpanish, file),
            "No se puede usar el archivo de ajustes\n" + file +
                "\nOcupa más de 1 MiB, así que no se ha leído y no se cambiará.\n\nEl programa "
                "empieza con los ajustes por defecto y los cambios no se conservarán hasta que "
                "esto se corrija.");
  EXPECT_EQ(SettingsTooLargeMessage(PageLanguage::kEnglish, file),
            "The settings file cannot be used\n" + file +
                "\nIt is larger than 1 MiB, so it was not read and will not be changed.\n\nThe "
                "program starts with the default settings, and changes will not be kept until "
                "this is put right.");
}

// A folder named in Latin-1 and the system's words in the locale's encoding: the message is
// still UTF-8, which is all the toolkit shows, with the path's undecodable byte written out.
TEST(SettingsNotSavedMessage, IsUtf8WhateverBytesThePathAndTheSystemsWordsHold) {
  const TempFolder folder;
  const std::string home = folder.Path().string();
  // A folder name holding a byte that is not valid UTF-8, which the message must write out as
  // text.
  const std::string path = home + "/caf\xE9/presets.ini";
  EXPECT_EQ(
      SettingsNotSavedMessage(PageLanguage::kEnglish, path, {WriteFailure::kReadOnly, EACCES}),
      "The settings cannot be saved to the file\n" + home +
          "/caf\\xE9/presets.ini\nIt is read-only.\n\nChanges will not be kept until this is "
          "put right.");

  // A Latin-1 locale is set up for this scope; without one the rest of the test is skipped.
  const test_support::Latin1Locale locale(home);
  if (!locale.active()) GTEST_SKIP() << "no Latin-1 locale can be had here";
  const std::string message =
      SettingsNotSavedMessage(PageLanguage::kSpanish, path, {WriteFailure::kOther, ELOOP});
  // Under the Latin-1 locale the same byte is read as a Latin-1 character and appears in the
  // message as é.
  EXPECT_TRUE(message.starts_with("No se pueden guardar los ajustes en el archivo\n" + home +
                                  "/café/presets.ini\n"))
      << message;
  // Untranslated error texts cannot show whether the system's words were converted, so the test
  // skips.
  if (std::string(std::strerror(ELOOP)) == "Too many levels of symbolic links") {
    GTEST_SKIP() << "the system's error texts are not translated here";
  }
  EXPECT_TRUE(
      message.ends_with("\nDemasiados niveles de enlaces simbólicos.\n\nLos cambios no "
                        "se conservarán hasta que esto se corrija."))
      << message;
}

}  // namespace
