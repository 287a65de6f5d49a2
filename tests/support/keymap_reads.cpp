/*
 * Counts each XQueryKeymap call in keymapReads, then passes it to the next definition the dynamic
 * linker finds.
 */
#include "tests/support/keymap_reads.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace test_support {
std::atomic<int> keymapReads{0};
}  // namespace test_support

extern "C" int XQueryKeymap(Display* display, char keys[32]) {
  using Real = int (*)(Display*, char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XQueryKeymap"));
  ++test_support::keymapReads;
  return real(display, keys);
}
