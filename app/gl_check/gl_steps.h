// The monitor's GL start-up itself: GLFW, a hidden 1 x 1 window with an OpenGL context made
// current, then GLEW. It runs in the helper program orvo-pedals-gl-check, so that the GL driver
// it loads (Mesa and its LLVM, some 45 MB) never enters the program.
#pragma once

#include "app/monitor/gl_startup.h"

namespace app {

// Whether the X server of $DISPLAY names on its root, in _NET_SUPPORTING_WM_CHECK, a window
// manager's check window that is gone or does not carry the property itself. GLFW cannot start
// on such a display without aborting.
bool IsWindowManagerCheckStale();

// Runs the steps in order and stops at the first failure. A display with a stale window manager
// check counts as GLFW failing to start. Whatever the outcome, the window and its context are
// destroyed and GLFW ended before it returns.
GlStartup::Status RunGlSteps();

}  // namespace app
