// A focus ring that can be seen: the theme's own is a faint dotted line of one pixel, hard to
// find on the light buttons when the keyboard moves the focus.
#pragma once

#include <memory>

namespace app {

// While it lives, buttons, check boxes and radio buttons of the program's windows draw their
// keyboard focus as a solid blue ring two pixels wide. Needs GTK running.
class VisibleFocusRing {
 public:
  VisibleFocusRing();
  ~VisibleFocusRing();

  VisibleFocusRing(const VisibleFocusRing&) = delete;
  VisibleFocusRing& operator=(const VisibleFocusRing&) = delete;

  // The width, in logical pixels, of the ring this draws.
  static constexpr int kWidth = 2;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace app
