// The single-instance lock: a listening socket bound to an abstract name.
#include "platform/instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// The sockets of the locks this process holds, by name.
std::map<std::string, int>& HeldLocks() {
  static auto* held = new std::map<std::string, int>;
  return *held;
}
std::mutex& HeldLocksMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Connections of refused starts wait, never accepted, until the holder ends; a full queue only
// makes later starts count copies instead.
constexpr int kWaitingStarts = 16;

struct Address {
  sockaddr_un un{};
  socklen_t length = 0;
};

// "\0<name>-<uid>": the leading NUL puts the name in the abstract namespace, where it names no
// file. nullopt when the name does not fit.
std::optional<Address> LockAddress(const std::string& name) {
  const std::string full = name + "-" + std::to_string(getuid());
  Address address;
  address.un.sun_family = AF_UNIX;
  if (name.empty() || full.size() + 1 > sizeof address.un.sun_path) return std::nullopt;
  std::memcpy(address.un.sun_path + 1, full.data(), full.size());
  address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + full.size());
  return address;
}

// Whether a process of this user holds the name: a holder listens, and the kernel tells whoever
// connects which user it is. Anyone may bind an abstract name, so another user could otherwise
// keep this user's copies from ever running.
bool HeldByThisUser(const Address& address) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  ucred peer{};
  socklen_t size = sizeof peer;
  const bool ours =
      connect(fd, reinterpret_cast<const sockaddr*>(&address.un), address.length) == 0 &&
      getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
  close(fd);
  return ours;
}

}  // namespace

InstanceLock TakeInstanceLock(const std::string& name) {
  const std::optional<Address> address = LockAddress(name);
  if (!address) return InstanceLock::kUnavailable;
  std::lock_guard guard(HeldLocksMutex());
  if (HeldLocks().contains(name)) return InstanceLock::kTaken;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return InstanceLock::kUnavailable;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address->un), address->length) == 0 &&
      listen(fd, kWaitingStarts) == 0) {
    HeldLocks().emplace(name, fd);
    return InstanceLock::kTaken;
  }
  const int error = errno;
  close(fd);
  // A holder caught between its bind and its listen is not told from a stranger either: the
  // caller then counts copies, which finds it.
  return error == EADDRINUSE && HeldByThisUser(*address) ? InstanceLock::kHeldElsewhere
                                                         : InstanceLock::kUnavailable;
}

void ReleaseInstanceLock(const std::string& name) {
  std::lock_guard guard(HeldLocksMutex());
  const auto held = HeldLocks().find(name);
  if (held == HeldLocks().end()) return;
  close(held->second);
  HeldLocks().erase(held);
}

}  // namespace platform
