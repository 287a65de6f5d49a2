// The lock that lets one copy of the program run per user: an abstract Unix socket named with the
// user's id. No environment, folder or file system moves it, and the kernel lets go of it when its
// holder ends, however it ends. Abstract names belong to a network namespace: a process in
// another one takes a lock of its own.
#pragma once

#include <string>

namespace platform {

enum class InstanceLock {
  kTaken,          // this process holds it now, until it ends or lets go of it
  kHeldElsewhere,  // a process of this user holds it: a copy runs, or is starting and has won
  kUnavailable,    // neither: no socket could be made, or the name is bound by something that is
                   // not a holder of this user (abstract names have no owner): nothing is known
};

// Takes the lock "<name>-<uid>" without waiting. Its socket is not passed to programs this one
// starts. Taking a lock this process holds gives Taken again.
InstanceLock TakeInstanceLock(const std::string& name);

// Lets go of the lock if this process holds it, so that the next start can take it.
void ReleaseInstanceLock(const std::string& name);

}  // namespace platform
