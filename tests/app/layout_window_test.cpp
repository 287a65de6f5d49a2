// The main window and the dialogs on a 3840 x 2160 screen under the desktop settings people use:
// the default, a 14-point theme font, larger text (GDK_DPI_SCALE=1.5) and a doubled desktop
// (GDK_SCALE=2). GTK reads these once when it starts, so each runs layout_probe in a process of
// its own, on an X server of the test's own of that size, and the test judges what it reports.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/window_test.h"

namespace {

constexpr int kScreenWidth = 3840;
constexpr int kScreenHeight = 2160;

// A private Xvfb of the screen's size, ended with the object: no TCP, a cookie of its own.
class ChildXServer {
 public:
  ChildXServer() {
    auth_ = (folder_.Path() / "Xauthority").string();
    const std::string cookie = Shell("od -An -N16 -tx1 /dev/urandom | tr -d ' \\n'");
    Shell("xauth -q -f '" + auth_ + "' add :0 . " + cookie + " 2>/dev/null");
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 3);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string screen =
          std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-auth", auth_.c_str(), "-screen", "0",
             screen.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    Shell("xauth -q -f '" + auth_ + "' add " + display_ + " . " + cookie);
  }
  ~ChildXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ChildXServer(const ChildXServer&) = delete;
  ChildXServer& operator=(const ChildXServer&) = delete;

  // Empty when the server could not start.
  const std::string& Display() const { return display_; }
  const std::string& Authority() const { return auth_; }

 private:
  TempFolder folder_{"layout-xserver"};
  std::string auth_;
  std::string display_;
  pid_t pid_ = -1;
};

// One line of the probe's report: one shown control, or its window (kind "window").
struct Control {
  std::string window;
  int index = 0;
  std::string kind;
  int x = 0, y = 0, w = 0, h = 0;  // device pixels on the screen
  int textW = 0, textH = 0;        // the caption's own size, logical pixels
  bool fits = true;
  std::string text;
};

std::string Describe(const Control& c) {
  std::ostringstream s;
  s << c.window << " #" << c.index << " " << c.kind << " \"" << c.text << "\" at " << c.x << ","
    << c.y << " " << c.w << "x" << c.h << ", text " << c.textW << "x" << c.textH;
  return s.str();
}

struct Setting {
  const char* name;
  const char* environment;  // assignments for env(1)
  bool largeFont;           // a theme font of 14 points in a settings.ini of the run's own
};

constexpr Setting kDefault{"default", "", false};
constexpr Setting kFont14{"font14", "", true};
constexpr Setting kTextScale{"text_scale_1_5", "GDK_DPI_SCALE=1.5", false};
constexpr Setting kDoubled{"scale_2", "GDK_SCALE=2", false};

class LayoutUnderDesktopSettings : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new ChildXServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    reports_.clear();
  }

  // What the probe reported under a setting; run once per setting.
  static const std::vector<Control>& Report(const Setting& setting) {
    auto found = reports_.find(setting.name);
    if (found != reports_.end()) return found->second;
    std::vector<Control>& lines = reports_[setting.name];
    if (server_ == nullptr || server_->Display().empty()) return lines;
    const TempFolder folder("layout-probe-run");
    std::string config = (folder.Path() / "config").string();
    std::filesystem::create_directories(folder.Path() / "config" / "gtk-3.0");
    if (setting.largeFont) {
      std::ofstream(folder.Path() / "config" / "gtk-3.0" / "settings.ini")
          << "[Settings]\ngtk-font-name = DejaVu Sans 14\n";
    }
    const std::string report = (folder.Path() / "report.txt").string();
    const std::string command =
        "env -u GDK_SCALE -u GDK_DPI_SCALE -u GTK_THEME DISPLAY=" + server_->Display() +
        " XAUTHORITY='" + server_->Authority() + "' XDG_CONFIG_HOME='" + config + "' " +
        setting.environment + " '" ORVO_LAYOUT_PROBE "' '" + report + "' " + setting.name +
        " 2>&1; echo status=$?";
    const std::string out = Shell(command);
    EXPECT_NE(out.find("status=0"), std::string::npos) << setting.name << ": " << out;
    std::ifstream in(report);
    Control c;
    int fits = 0;
    while (in >> c.window >> c.index >> c.kind >> c.x >> c.y >> c.w >> c.h >> c.textW >> c.textH >>
           fits >> c.text) {
      c.fits = fits != 0;
      lines.push_back(c);
    }
    return lines;
  }

  // The report's lines by window, each with its window's line first.
  static std::map<std::string, std::vector<Control>> ByWindow(const std::vector<Control>& lines) {
    std::map<std::string, std::vector<Control>> windows;
    for (const Control& c : lines) windows[c.window].push_back(c);
    return windows;
  }

  static ChildXServer* server_;
  static std::map<std::string, std::vector<Control>> reports_;
};

ChildXServer* LayoutUnderDesktopSettings::server_ = nullptr;
std::map<std::string, std::vector<Control>> LayoutUnderDesktopSettings::reports_;

// Every window the program shows, in both languages.
const std::vector<std::string> kWindows{"main-es",    "main-en",   "pages-es", "pages-en",
                                        "assign-es",  "assign-en", "wait-es",  "wait-en",
                                        "monitor-es", "monitor-en"};

TEST_F(LayoutUnderDesktopSettings, EveryCaptionFitsAndEveryControlLiesOnTheScreen) {
  for (const Setting& setting : {kDefault, kFont14, kTextScale, kDoubled}) {
    SCOPED_TRACE(setting.name);
    const std::vector<Control>& lines = Report(setting);
    const auto windows = ByWindow(lines);
    for (const std::string& name : kWindows) EXPECT_TRUE(windows.count(name)) << name;
    int captions = 0;
    for (const Control& c : lines) {
      EXPECT_TRUE(c.fits) << "cut: " << Describe(c);
      EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.w <= kScreenWidth && c.y + c.h <= kScreenHeight)
          << "off the screen: " << Describe(c);
      if (c.text != "-") ++captions;
    }
    // The judgement covers the captions: the walk found them.
    EXPECT_GT(captions, 100);
  }
}

// Each control's place and size inside its window, in device pixels, at twice those of the
// default, and its text at the same logical size: GTK doubles all of it once.
TEST_F(LayoutUnderDesktopSettings, DoubledDesktopDrawsEveryWindowAtTwiceItsSizeWithOneTextSize) {
  const auto normal = ByWindow(Report(kDefault));
  const auto doubled = ByWindow(Report(kDoubled));
  ASSERT_FALSE(normal.empty());
  for (const std::string& name : kWindows) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(normal.count(name) && doubled.count(name));
    const std::vector<Control>& a = normal.at(name);
    const std::vector<Control>& b = doubled.at(name);
    ASSERT_EQ(a.size(), b.size());
    constexpr int kSlack = 2;  // one logical pixel of rounding
    for (std::size_t i = 0; i < a.size(); ++i) {
      const Control& one = a[i];
      const Control& two = b[i];
      const auto near = [](int doubledValue, int value) {
        return std::abs(doubledValue - 2 * value) <= kSlack;
      };
      EXPECT_TRUE(near(two.x - b[0].x, one.x - a[0].x) && near(two.y - b[0].y, one.y - a[0].y) &&
                  near(two.w, one.w) && near(two.h, one.h))
          << Describe(two) << " against " << Describe(one);
      EXPECT_TRUE(std::abs(two.textW - one.textW) <= 1 && std::abs(two.textH - one.textH) <= 1)
          << "text size: " << Describe(two) << " against " << Describe(one);
    }
  }
}

// Larger text makes the windows larger in the same proportion, and every text grows alike, the
// pages' labels with the buttons' captions.
TEST_F(LayoutUnderDesktopSettings, LargerTextGrowsWindowsAndEveryTextInProportion) {
  constexpr double kFactor = 1.5;
  const auto normal = ByWindow(Report(kDefault));
  const auto larger = ByWindow(Report(kTextScale));
  ASSERT_FALSE(normal.empty());
  for (const std::string& name : kWindows) {
    if (name.rfind("monitor", 0) == 0) continue;  // a picture of fixed pixels
    SCOPED_TRACE(name);
    ASSERT_TRUE(normal.count(name) && larger.count(name));
    const std::vector<Control>& a = normal.at(name);
    const std::vector<Control>& b = larger.at(name);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NEAR(b[0].w, a[0].w * kFactor, 3) << Describe(b[0]);
    EXPECT_NEAR(b[0].h, a[0].h * kFactor, 3) << Describe(b[0]);
    for (std::size_t i = 1; i < a.size(); ++i) {
      if (a[i].textH == 0) continue;
      // Glyphs are hinted to whole pixels: a line's height comes within a pixel or two.
      EXPECT_NEAR(b[i].textH, a[i].textH * kFactor, 2.5)
          << Describe(b[i]) << " against " << Describe(a[i]);
    }
  }
}

}  // namespace
