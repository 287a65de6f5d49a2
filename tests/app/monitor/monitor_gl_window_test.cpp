// The monitor's GL start-up under Xvfb, with GL working and with GL made unavailable. It runs in
// the helper program, which the test build puts beside this test binary.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <xcb/xcb.h>

#include "app/gl_check/gl_steps.h"
#include "app/monitor/monitor_window.h"
#include "monitor_test_support.h"
#include "tests/support/private_x_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/window_test.h"

using namespace app;

namespace {

using test_support::ScopedEnv;

// Number of X windows titled like the monitor's hidden GL window, mapped or not.
int CountGlWindows() {
  const std::string ids =
      Shell(std::string("xdotool search --name '^") + kGlWindowTitle + "$' 2>/dev/null");
  return ids.empty() ? 0 : 1 + static_cast<int>(std::count(ids.begin(), ids.end(), '\n'));
}

// Waits for the helper's outcome through the event loop, as the program does.
GlStartup::Status Outcome(const CVirtualDisplayDlg& monitor) {
  PumpUntil([&] { return monitor.Gl()->GetStatus() != GlStartup::Status::kRunning; });
  return monitor.Gl()->GetStatus();
}

TEST(MonitorGl, StartsInTheHelperWithoutAMessage) {
  MessageBoxRecorder boxes;
  CVirtualDisplayDlg monitor([] { return true; });
  ASSERT_NE(monitor.Gl(), nullptr);
  // The helper's exit status says that GLEW found the context current.
  EXPECT_EQ(Outcome(monitor), GlStartup::Status::kReady);
  EXPECT_TRUE(boxes.messages.empty());
  // The helper's GL window went with it.
  EXPECT_EQ(CountGlWindows(), 0);
}

struct UnavailableCase {
  const char* name;
  const char* variable;
  const char* value;  // null: unset
  const char* message;
  GlStartup::Status status;
};

class MonitorGlUnavailableTest : public testing::TestWithParam<UnavailableCase> {};

TEST_P(MonitorGlUnavailableTest, ShowsOneMessageAndMonitorCarriesOn) {
  const UnavailableCase param = GetParam();
  ScopedWorkingDirectory directory;
  MessageBoxRecorder boxes;
  std::optional<CVirtualDisplayDlg> monitor;
  {
    // The helper takes its environment at the start; wx keeps its own connection.
    ScopedEnv broken(param.variable, param.value);
    monitor.emplace([] { return true; });
  }
  ASSERT_NE(monitor->Gl(), nullptr);
  EXPECT_EQ(Outcome(*monitor), param.status);
  ASSERT_EQ(boxes.messages.size(), 1u);
  EXPECT_EQ(boxes.messages[0], param.message);
  EXPECT_EQ(CountGlWindows(), 0);

  // Without GL the pop-up still draws and shows.
  ASSERT_TRUE(monitor->Create());
  monitor->ShowMonitorPopup(77, 2);
  EXPECT_TRUE(PumpUntil([&] { return monitor->GetWindow()->IsShown(); }));
  EXPECT_EQ(monitor->Image().Bitmap().ConvertToImage().GetRed(120, 80), 255);
  monitor.reset();
  EXPECT_EQ(boxes.messages.size(), 1u);
}

// No display for GLFW; no OpenGL driver for the context.
INSTANTIATE_TEST_SUITE_P(
    Ways, MonitorGlUnavailableTest,
    testing::Values(UnavailableCase{"NoDisplay", "DISPLAY", nullptr, kGlfwInitFailedMessage,
                                    GlStartup::Status::kGlfwFailed},
                    UnavailableCase{"NoDriver", "LIBGL_DRIVERS_PATH", "/nonexistent",
                                    kGlWindowFailedMessage, GlStartup::Status::kWindowFailed}),
    [](const testing::TestParamInfo<UnavailableCase>& info) { return info.param.name; });

// A monitor that goes while its helper still runs ends the helper and says nothing.
TEST(MonitorGl, GoingBeforeTheHelperEndsLeavesNoMessage) {
  MessageBoxRecorder boxes;
  std::optional<CVirtualDisplayDlg> monitor;
  {
    ScopedEnv broken("DISPLAY", nullptr);
    monitor.emplace([] { return true; });
  }
  monitor.reset();
  // Time for a late outcome to arrive, were it still heard.
  CVirtualDisplayDlg other([] { return true; });
  EXPECT_EQ(Outcome(other), GlStartup::Status::kReady);
  EXPECT_TRUE(boxes.messages.empty());
}

// An X server of the test's own, so that what the test leaves on its root window cannot reach
// the windows of tests running beside it. The connection it holds keeps the server from
// resetting, which would clear the root's properties.
class HeldXServer {
 public:
  HeldXServer() {
    if (server_.Name().empty()) return;
    connection_ = xcb_connect(server_.Name().c_str(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
      xcb_disconnect(connection_);
      connection_ = nullptr;
    }
  }
  ~HeldXServer() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }
  HeldXServer(const HeldXServer&) = delete;
  HeldXServer& operator=(const HeldXServer&) = delete;

  // Null when the server could not start.
  xcb_connection_t* Connection() const { return connection_; }
  const std::string& Name() const { return server_.Name(); }

 private:
  test_support::PrivateXServer server_;
  xcb_connection_t* connection_ = nullptr;
};

// What the root's window manager check names.
enum class CheckWindow { kGone, kWithoutProperty, kLivingManager };

void SetWindowManagerCheck(xcb_connection_t* connection, CheckWindow kind) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  constexpr const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, sizeof kCheck - 1, kCheck), nullptr);
  ASSERT_NE(atom, nullptr);
  const xcb_atom_t check = atom->atom;
  std::free(atom);
  const xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  const auto point = [&](xcb_window_t on) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, on, check, XCB_ATOM_WINDOW, 32, 1,
                        &window);
  };
  point(screen->root);
  if (kind == CheckWindow::kLivingManager) point(window);
  // A window manager that ended without clearing the root leaves an id nobody has.
  if (kind == CheckWindow::kGone) xcb_destroy_window(connection, window);
  // A round trip: the server has done all of the above.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

struct WindowManagerCheckCase {
  const char* name;
  CheckWindow check;
  bool stale;
};

class MonitorGlWindowManagerCheckTest : public testing::TestWithParam<WindowManagerCheckCase> {};

// GLFW aborted the whole program at its start on a display whose root still named the check
// window of a window manager that had ended.
TEST_P(MonitorGlWindowManagerCheckTest,
       StaleCheckWindowLeavesTheMonitorWithoutGlInsteadOfAborting) {
  const WindowManagerCheckCase param = GetParam();
  HeldXServer server;
  ASSERT_NE(server.Connection(), nullptr) << "Xvfb could not start";
  SetWindowManagerCheck(server.Connection(), param.check);

  ScopedWorkingDirectory directory;
  MessageBoxRecorder boxes;
  std::optional<CVirtualDisplayDlg> monitor;
  {
    // GLFW takes its display from DISPLAY; wx keeps its own connection.
    ScopedEnv glDisplay("DISPLAY", server.Name().c_str());
    EXPECT_EQ(IsWindowManagerCheckStale(), param.stale);
    monitor.emplace([] { return true; });
  }
  ASSERT_NE(monitor->Gl(), nullptr);
  if (param.stale) {
    EXPECT_EQ(Outcome(*monitor), GlStartup::Status::kGlfwFailed);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], kGlfwInitFailedMessage);
  } else {
    EXPECT_EQ(Outcome(*monitor), GlStartup::Status::kReady);
    EXPECT_TRUE(boxes.messages.empty());
  }

  // Either way the pop-up draws and shows.
  ASSERT_TRUE(monitor->Create());
  monitor->ShowMonitorPopup(77, 2);
  EXPECT_TRUE(PumpUntil([&] { return monitor->GetWindow()->IsShown(); }));
  monitor.reset();
  EXPECT_EQ(boxes.messages.size(), param.stale ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, MonitorGlWindowManagerCheckTest,
    testing::Values(WindowManagerCheckCase{"GoneWindow", CheckWindow::kGone, true},
                    WindowManagerCheckCase{"WindowWithoutProperty", CheckWindow::kWithoutProperty,
                                           true},
                    WindowManagerCheckCase{"LivingManager", CheckWindow::kLivingManager, false}),
    [](const testing::TestParamInfo<WindowManagerCheckCase>& info) { return info.param.name; });

}  // namespace
