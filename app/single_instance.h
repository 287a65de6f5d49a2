// The start-up's single-instance check: the user's own copies are told apart by a lock that
// neither the environment nor the way a copy was started changes, so that one copy runs however
// and whenever each was started.
#pragma once

#include <string>
#include <vector>

namespace app {

// The Linux names of the release and the debug executable, counted by the single-instance check.
inline const std::vector<std::string> kExecutableNames{"orvo-pedals-calibrationd",
                                                       "orvo-pedals-calibration"};

// True when this copy must not start: another copy of the program runs, also one of another
// user or an older version, or has just won a start made at the same moment. A false answer holds
// the lock until the process ends; a true one holds nothing. Where the lock can be neither taken
// nor seen held by this user it falls back to counting processes alone.
bool AnotherCopyRunning();

}  // namespace app
