// The single-instance lock between real processes: of copies that take it at the same moment
// exactly one gets it, it goes when its holder dies or lets go, and a name bound by anything but a
// holder of this user gives "unavailable" rather than a refusal.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::InstanceLock;
using platform::TakeInstanceLock;

// A name no other test, run or build uses: abstract names are shared by the whole machine.
std::string UniqueName(const std::string& what) {
  static int count = 0;
  return "orvo-lock-test-" + std::to_string(getpid()) + "-" + std::to_string(++count) + "-" + what;
}

// What a forked process does when told: take the lock, or let go of it.
enum class Step : char { kTake = 't', kRelease = 'r', kEnd = 'e' };

// A forked process that takes or lets go of the lock named when told, reports what it got, and
// lives until told to end or killed.
class LockingChild {
 public:
  explicit LockingChild(const std::string& name) {
    std::signal(SIGPIPE, SIG_IGN);  // a child that died fails the test, not the whole binary
    int steps[2], results[2];
    if (pipe(steps) != 0 || pipe(results) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(steps[1]);
      close(results[0]);
      char step;
      while (read(steps[0], &step, 1) == 1 && step != static_cast<char>(Step::kEnd)) {
        char got = 0;
        if (step == static_cast<char>(Step::kTake)) {
          got = static_cast<char>(TakeInstanceLock(name));
        } else {
          platform::ReleaseInstanceLock(name);
        }
        if (write(results[1], &got, 1) != 1) _exit(2);
      }
      _exit(0);
    }
    close(steps[0]);
    close(results[1]);
    steps_ = steps[1];
    results_ = results[0];
  }
  ~LockingChild() {
    Kill();
    close(steps_);
    close(results_);
  }

  void Go(Step step = Step::kTake) {
    const char byte = static_cast<char>(step);
    if (write(steps_, &byte, 1) != 1) throw std::runtime_error("pipe write");
  }
  // What the child got; empty when it died first.
  std::optional<InstanceLock> Result() {
    char got;
    if (read(results_, &got, 1) != 1) return std::nullopt;
    return static_cast<InstanceLock>(got);
  }
  std::optional<InstanceLock> Take() {
    Go();
    return Result();
  }
  // Lets the child end on its own, or kills it; returns once it has gone.
  void End() {
    Go(Step::kEnd);
    Wait();
  }
  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    Wait();
  }

 private:
  void Wait() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int steps_ = -1, results_ = -1;
};

TEST(InstanceLockTest, OfCopiesStartingTogetherExactlyOneTakesIt) {
  const std::string name = UniqueName("together");
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<LockingChild>> children;
    for (int i = 0; i < 3; ++i) children.push_back(std::make_unique<LockingChild>(name));
    for (auto& child : children) child->Go();
    int taken = 0, heldElsewhere = 0;
    for (auto& child : children) {
      const std::optional<InstanceLock> got = child->Result();
      ASSERT_TRUE(got.has_value());
      taken += *got == InstanceLock::kTaken;
      heldElsewhere += *got == InstanceLock::kHeldElsewhere;
    }
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(heldElsewhere, 2);
  }
}

TEST(InstanceLockTest, TheLockGoesWhenItsHolderEndsOrLetsGo) {
  enum class How { kEnds, kIsKilled, kLetsGo };
  struct Case {
    const char* name;
    How how;
  };
  for (const Case& c : {Case{"ends", How::kEnds}, Case{"is killed", How::kIsKilled},
                        Case{"lets go", How::kLetsGo}}) {
    SCOPED_TRACE(c.name);
    const std::string name = UniqueName("goes");
    LockingChild holder(name);
    ASSERT_EQ(holder.Take(), InstanceLock::kTaken);
    LockingChild late(name);
    EXPECT_EQ(late.Take(), InstanceLock::kHeldElsewhere);
    switch (c.how) {
      case How::kEnds: holder.End(); break;
      case How::kIsKilled: holder.Kill(); break;
      case How::kLetsGo:
        holder.Go(Step::kRelease);
        ASSERT_TRUE(holder.Result().has_value());
        break;
    }
    EXPECT_EQ(late.Take(), InstanceLock::kTaken);
    if (c.how == How::kLetsGo) {
      EXPECT_EQ(holder.Take(), InstanceLock::kHeldElsewhere);
    }
  }
}

TEST(InstanceLockTest, TheHolderAsksAgainAndNamesThatCannotBeOneAreUnavailable) {
  const std::string name = UniqueName("self");
  EXPECT_EQ(TakeInstanceLock(name), InstanceLock::kTaken);
  EXPECT_EQ(TakeInstanceLock(name), InstanceLock::kTaken);
  platform::ReleaseInstanceLock(name);
  platform::ReleaseInstanceLock(name);  // held no longer: nothing happens
  EXPECT_EQ(TakeInstanceLock(""), InstanceLock::kUnavailable);
  EXPECT_EQ(TakeInstanceLock(std::string(120, 'x')), InstanceLock::kUnavailable);
}

// Binds the lock's name as a stranger would: in a child that may first become another user, and
// may listen. The name stays bound until the object goes.
class Squatter {
 public:
  Squatter(const std::string& name, uid_t user, bool listens) {
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The lock's own name: "\0<name>-<uid of the user it locks out>".
      const std::string full = name + "-" + std::to_string(getuid());
      std::memcpy(address.sun_path + 1, full.data(), full.size());
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + full.size());
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const char ok = (user == getuid() || setuid(user) == 0) &&
                      bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                      (!listens || listen(fd, 4) == 0);
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    bound_ = read(ready[0], &ok, 1) == 1 && ok;
    close(ready[0]);
  }
  ~Squatter() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool Bound() const { return bound_; }

 private:
  pid_t pid_ = -1;
  bool bound_ = false;
};

TEST(InstanceLockTest, ANameBoundByAnythingButAHolderOfThisUserIsUnavailable) {
  struct Case {
    const char* name;
    bool anotherUser;
    bool listens;
  };
  for (const Case& c : {Case{"bound, not listening", false, false},
                        Case{"another user's listening socket", true, true}}) {
    SCOPED_TRACE(c.name);
    if (c.anotherUser && getuid() != 0) {
      std::cout << "[  SKIPPED ] " << c.name << ": becoming another user needs root\n";
      continue;
    }
    const std::string name = UniqueName("squatted");
    Squatter squatter(name, c.anotherUser ? getuid() + 1 : getuid(), c.listens);
    ASSERT_TRUE(squatter.Bound());
    EXPECT_EQ(TakeInstanceLock(name), InstanceLock::kUnavailable);
  }
}

}  // namespace
