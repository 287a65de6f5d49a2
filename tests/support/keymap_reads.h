#pragma once

#include <atomic>

namespace test_support {

// How many times the key-state layer has read the X server's key map. A test binary that uses
// this stands in for Xlib's XQueryKeymap, which that layer reaches through the dynamic linker,
// counts each read and passes it on.
extern std::atomic<int> keymapReads;

}  // namespace test_support
