// Single instance: the user's lock, then other users' copies by count, and the older versions of
// the program, which take no lock, by start time.
#include "app/single_instance.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/executable_note.h"
#include "platform/instance_lock.h"
#include "platform/process_list.h"

namespace app {

namespace {
// One lock for the release and the debug build: they count each other too.
constexpr const char* kInstanceLockName = "orvo-pedals-calibration";

// Every executable that takes the lock carries this note, which /proc/<pid>/exe shows from the
// moment a copy runs, before it has come to its check: a copy without it is an older version.
constexpr char kLockNoteOwner[] = "orvo-pedals";
constexpr std::uint32_t kLockNoteType = 1;
[[gnu::used, gnu::section(".note.orvo-pedals.instance-lock"),
  gnu::aligned(4)]] constexpr platform::ElfNote kLockNote(kLockNoteOwner, kLockNoteType);

// The names the check counts. The release and the debug executable count each other; a copy run
// under a name of its own (the end-to-end tests run one) counts only copies of that name, and
// locks under it, so that it neither blocks nor is blocked by the program that others run.
std::vector<std::string> InstanceNames() {
  std::error_code error;
  const std::string self =
      std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
  if (error || self.empty() ||
      std::find(kExecutableNames.begin(), kExecutableNames.end(), self) != kExecutableNames.end()) {
    return kExecutableNames;
  }
  return {self};
}

// Whether the copy contends for the lock this process holds: it takes this lock, in the network
// namespace where its name meets ours. Another such copy has lost, or will lose at its check, or
// is a winner that is ending.
bool ContendsForOurLock(const platform::ProcessEntry& copy) {
  return platform::ExecutableCarriesNote(copy.folder + "/exe", kLockNoteOwner, kLockNoteType) &&
         platform::SharesNetworkNamespace(copy);
}

// With the lock taken: whether a copy of this user that takes no part in it and started earlier
// (by start time, then pid) runs. An older version refuses only after copies that started before
// it, so one that started later refuses because of this one.
bool AnEarlierCopyRuns(const std::vector<platform::ProcessEntry>& copies) {
  const auto self = std::find_if(copies.begin(), copies.end(),
                                 [](const platform::ProcessEntry& p) { return p.pid == getpid(); });
  // Listed in start order: the copies before this one started earlier.
  for (auto copy = copies.begin(); copy != self; ++copy) {
    if (copy->uid != getuid()) continue;  // counted apart
    // Read first, then seen to run still: one that ended meanwhile is no copy.
    if (!ContendsForOurLock(*copy) && platform::StillRunning(*copy)) return true;
  }
  return false;
}

}  // namespace

bool AnotherCopyRunning() {
  const std::vector<std::string> names = InstanceNames();
  const std::string lockName = names == kExecutableNames ? kInstanceLockName : names.front();
  switch (platform::TakeInstanceLock(lockName)) {
    case platform::InstanceLock::kHeldElsewhere: return true;
    case platform::InstanceLock::kTaken: {
      const std::vector<platform::ProcessEntry> copies = platform::ListProcessesNamed(names);
      // Other users' copies keep their own locks; only the count sees them.
      if (platform::CountProcessesOf(copies, platform::ProcessOwners::kOtherUsers) == 0 &&
          !AnEarlierCopyRuns(copies))
        return false;
      // A refused copy may linger in its message box: a start made meanwhile must be free to run
      // once the copy that runs has ended.
      platform::ReleaseInstanceLock(lockName);
      return true;
    }
    case platform::InstanceLock::kUnavailable: break;
  }
  // The count includes this process.
  return platform::CountProcessesNamed(names) > 1;
}

}  // namespace app
