// A backup or a restore whose own last step, the rename of its staged copy over the file,
// fails: the operation fails, the file keeps its old bytes and the staged copy goes. The write
// hook of the INI module fails the key writes before it; this fails the rename itself.
#include <dlfcn.h>
#include <stdio.h>

#include <cerrno>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app/backup/backup_file.h"
#include "backup_test_support.h"
#include "pages/brake_clutch_curve.h"

namespace {

// The file whose renaming over fails, while a test sets it.
std::string failRenameOver;

}  // namespace

// This binary's rename comes before libc's for the calls of the platform library.
extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real =
      reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  if (!failRenameOver.empty() && failRenameOver == to) {
    errno = EIO;
    return -1;
  }
  return real(from, to);
}

namespace {

using app::CollectBackup;
using app::ReadBackupFile;
using app::RestoredBackup;
using app::WriteBackupFile;
using app::WriteRestoredSettings;
using backup_test::ReadBytes;
using backup_test::TempFolder;
using backup_test::WriteBytes;

class RenameFails {
 public:
  explicit RenameFails(const std::string& target) { failRenameOver = target; }
  ~RenameFails() { failRenameOver.clear(); }
  RenameFails(const RenameFails&) = delete;
  RenameFails& operator=(const RenameFails&) = delete;
};

TEST(BackupCommitTest, FailedRenameFailsTheBackupOrRestoreAndKeepsTheOldFile) {
  TempFolder folder;
  const std::string backup = folder.File("backup.txt");
  const pages::BrakeClutchSettings pedal = pages::DefaultBrakeClutchSettings();
  ASSERT_TRUE(
      WriteBackupFile(*CollectBackup(folder.Settings(), 0, {true, true}, pedal, pedal), backup));
  const auto read = ReadBackupFile(backup);
  ASSERT_TRUE(std::holds_alternative<RestoredBackup>(read));
  WriteBytes(folder.Settings(), "[PRESET_0]\r\ndz_0=33\r\n");

  struct Case {
    const char* name;
    std::string target;
    std::function<bool()> write;
  };
  const Case cases[] = {
      {"backup", backup,
       [&] {
         return WriteBackupFile(*CollectBackup(folder.Settings(), 1, {true, false}, pedal, pedal),
                                backup);
       }},
      {"restore", folder.Settings(),
       [&] { return WriteRestoredSettings(std::get<RestoredBackup>(read), folder.Settings()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old = ReadBytes(c.target);
    const std::vector<std::string> entries = folder.Entries();
    {
      const RenameFails failing(c.target);
      EXPECT_FALSE(c.write()) << "a failed rename reported as a success";
    }
    EXPECT_EQ(ReadBytes(c.target), old);
    EXPECT_EQ(folder.Entries(), entries) << "the staged copy left behind";
  }
}

}  // namespace
