// The commit of a replacement, the one step that replaces every file the program writes: the
// new file reaches the disk before it is renamed over the target, and the rename before the
// write counts as done. A step that fails makes the write fail, with the target as it was and
// no temporary file left.
#include <dlfcn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"
#include "tests/support/temp_folder.h"

namespace {

// One fsync or rename the platform library made while a test watched.
struct Call {
  enum Kind { kFsync, kRename } kind;
  ino_t file = 0;  // what was synced, or what was renamed
  bool folder = false;
  std::string to;  // rename only
};

// A step to fail instead of doing it.
struct Fault {
  enum Step { kNone, kFileFsync, kFolderFsync, kRename } step = kNone;
  int error = 0;
};

std::mutex callsMutex;
bool watching = false;
std::vector<Call> calls;
Fault fault;

std::optional<struct stat> StatusOfFd(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return std::nullopt;
  return status;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// This binary's fsync and rename come before libc's for the calls of the platform library: they
// note what was synced and renamed, in order, and fail the step a test asks for.
extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  {
    std::lock_guard lock(callsMutex);
    if (watching) {
      const std::optional<struct stat> status = StatusOfFd(fd);
      const bool folder = status && S_ISDIR(status->st_mode);
      calls.push_back({Call::kFsync, status ? status->st_ino : 0, folder, {}});
      if (fault.step == (folder ? Fault::kFolderFsync : Fault::kFileFsync)) {
        errno = fault.error;
        return -1;
      }
    }
  }
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  {
    std::lock_guard lock(callsMutex);
    if (watching) {
      struct stat status {};
      calls.push_back({Call::kRename, lstat(from, &status) == 0 ? status.st_ino : 0, false, to});
      if (fault.step == Fault::kRename) {
        errno = fault.error;
        return -1;
      }
    }
  }
  return real(from, to);
}

namespace {

using file_bytes::ReadBytes;
using platform::FileReplacement;
using platform::LastWriteError;
using platform::ReplaceFileContents;
using platform::WriteFailure;

ino_t InodeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class ReplacementCommit : public ::testing::Test {
 protected:
  void TearDown() override { StopWatching(); }

  void Watch(Fault failing = {}) {
    std::lock_guard lock(callsMutex);
    calls.clear();
    fault = failing;
    watching = true;
  }
  std::vector<Call> StopWatching() {
    std::lock_guard lock(callsMutex);
    watching = false;
    fault = {};
    return calls;
  }

  // The calls in words: the new file is the one that ends up at target.
  static std::vector<std::string> Described(const std::vector<Call>& made,
                                            const std::string& target, const std::string& folder) {
    const ino_t newFile = InodeOf(target);
    std::vector<std::string> words;
    for (const Call& call : made) {
      const std::string what = call.folder && call.file == InodeOf(folder) ? "the folder"
                               : !call.folder && call.file == newFile      ? "the new file"
                                                                           : "something else";
      words.push_back(call.kind == Call::kFsync
                          ? "fsync " + what
                          : "rename " + what +
                                (call.to == target ? " over the target" : " elsewhere"));
    }
    return words;
  }

  std::string PathOf(const std::string& name) const { return folder_.File(name); }

  test_support::TempFolder folder_{"replacement-commit-test"};
};

const std::vector<std::string> kDurableOrder = {
    "fsync the new file", "rename the new file over the target", "fsync the folder"};

// Every way a file is written: the file's data is on disk before the rename, so a crash leaves
// the old file or the whole new one, and the folder after it, so that the rename stays.
TEST_F(ReplacementCommit, SyncsTheFileThenRenamesThenSyncsTheFolder) {
  ASSERT_EQ(mkdir(PathOf("real").c_str(), 0755), 0);
  ASSERT_TRUE(ReplaceFileContents(PathOf("old.ini"), "[S]\nk=1\n"));
  ASSERT_TRUE(ReplaceFileContents(PathOf("real/linked.ini"), "[S]\nk=1\n"));
  ASSERT_EQ(symlink(PathOf("real/linked.ini").c_str(), PathOf("link.ini").c_str()), 0);

  struct Case {
    const char* name;
    std::string target;  // where the bytes end up
    std::string folder;  // the folder the rename happens in
    std::function<bool()> write;
  };
  const Case cases[] = {
      {"new file", PathOf("new.ini"), folder_.Path(),
       [&] { return ReplaceFileContents(PathOf("new.ini"), "[S]\nk=2\n"); }},
      {"profile string", PathOf("old.ini"), folder_.Path(),
       [&] { return platform::WritePrivateProfileString("S", "k", "2", PathOf("old.ini")); }},
      {"existing file", PathOf("old.ini"), folder_.Path(),
       [&] { return ReplaceFileContents(PathOf("old.ini"), "[S]\nk=2\n"); }},
      // The rename happens where the link leads, and that folder is the one to sync.
      {"through a link to another folder", PathOf("real/linked.ini"), PathOf("real"),
       [&] { return ReplaceFileContents(PathOf("link.ini"), "[S]\nk=2\n"); }},
      // A staged file is rewritten in place, without a rename of its own; its one commit is
      // the staging's.
      {"staged", PathOf("old.ini"), folder_.Path(),
       [&] {
         const std::unique_ptr<FileReplacement> staged = FileReplacement::Begin(PathOf("old.ini"));
         return staged && staged->Write("[S]\n") &&
                platform::WritePrivateProfileString("S", "k", "2", staged->TemporaryPath()) &&
                staged->Commit();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watch();
    EXPECT_TRUE(c.write());
    const std::vector<Call> made = StopWatching();
    EXPECT_EQ(Described(made, c.target, c.folder), kDurableOrder);
    EXPECT_EQ(ReadBytes(c.target), "[S]\nk=2\n");
  }
}

// A commit step that fails fails the write: the target keeps its old bytes (or stays absent),
// the temporary file goes, and the reason is the step's.
TEST_F(ReplacementCommit, FailingStepFailsTheWriteAndLeavesNoTemporaryFile) {
  struct Step {
    const char* name;
    Fault fault;
    WriteFailure failure;
  };
  const Step steps[] = {
      {"rename fails", {Fault::kRename, EIO}, WriteFailure::kOther},
      {"rename refused", {Fault::kRename, EACCES}, WriteFailure::kFolderNotWritable},
      {"file fsync fails", {Fault::kFileFsync, EIO}, WriteFailure::kOther},
      // Space for delayed allocations is found only when the data goes to disk.
      {"file fsync finds the disk full", {Fault::kFileFsync, ENOSPC}, WriteFailure::kDiskFull},
  };
  struct Writer {
    const char* name;
    std::function<bool(const std::string&)> write;
  };
  const Writer writers[] = {
      {"whole file",
       [](const std::string& path) { return ReplaceFileContents(path, "[S]\nk=2\n"); }},
      {"profile string",
       [](const std::string& path) {
         return platform::WritePrivateProfileString("S", "k", "2", path);
       }},
  };
  for (const Step& step : steps) {
    for (const Writer& writer : writers) {
      for (const bool existing : {true, false}) {
        SCOPED_TRACE(std::string(step.name) + ", " + writer.name +
                     (existing ? ", existing" : ", new"));
        const std::string file = PathOf("presets.ini");
        std::remove(file.c_str());
        if (existing) {
          ASSERT_TRUE(ReplaceFileContents(file, "[S]\nk=1\n"));
        }

        Watch(step.fault);
        EXPECT_FALSE(writer.write(file)) << "a failed commit reported as a success";
        StopWatching();
        EXPECT_EQ(LastWriteError().failure, step.failure);
        EXPECT_EQ(LastWriteError().error, step.fault.error);
        EXPECT_EQ(ReadBytes(file),
                  existing ? std::optional<std::string>("[S]\nk=1\n") : std::nullopt);
        EXPECT_EQ(folder_.Entries(),
                  existing ? std::vector<std::string>{"presets.ini"} : std::vector<std::string>{});
      }
    }
  }
}

}  // namespace
