// Where the chart's save dialogs start: the pictures folder that the user's XDG folders name,
// else the home folder, and never a folder that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/init.h>

#include "chart/chart_output_ui.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace chart {
namespace {

using test_support::ScopedEnv;
using test_support::TempFolder;

// text with every "ROOT" replaced by root.
std::string Rooted(std::string text, const std::string& root) {
  // The search resumes just past the inserted root, so a root that itself contains "ROOT" is not
  // replaced again. For example, "ROOT/home" with root "/tmp/a" becomes "/tmp/a/home".
  for (std::size_t at = text.find("ROOT"); at != std::string::npos; at = text.find("ROOT", at)) {
    // Four is the length of "ROOT".
    text.replace(at, 4, root);
    at += root.size();
  }
  return text;
}

// Each case builds its own folder tree and user folders file, points HOME and XDG_CONFIG_HOME into
// it, and compares the folder ChartOutputFolder returns.
TEST(ChartOutputFolder, PicturesFolderWhenNamedAndPresentElseHomeElseNone) {
  // The standard paths need the library started.
  static wxInitializer library;
  // Every path in a case is written with "ROOT", which is swapped for the case's own temporary
  // folder.
  struct Case {
    const char* what;
    const char* userDirs;  // user-dirs.dirs; nullptr: there is none
    std::vector<const char*> folders;
    std::vector<const char*> files;
    const char* configHome;  // XDG_CONFIG_HOME
    // Rooted leaves an empty string empty, so the comparison is against "" when no folder should
    // be given.
    const char* expected;    // empty: no folder at all
  };
  // Only the first two cases end in the pictures folder. The named folder is missing, is a plain
  // file, or is not named at all in four cases, which fall back to home. A missing home gives
  // nothing.
  const Case cases[] = {
      {"pictures folder named",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {"ROOT/home/Bilder"},
       {},
       "ROOT/home/.config",
       "ROOT/home/Bilder"},
      {"named outside home, config elsewhere",
       "XDG_PICTURES_DIR=\"ROOT/shots\"\n",
       {"ROOT/home", "ROOT/shots"},
       {},
       "ROOT/config",
       "ROOT/shots"},
      {"named folder removed",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {"ROOT/home"},
       {},
       "ROOT/home/.config",
       "ROOT/home"},
      {"named folder is a file",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {"ROOT/home"},
       {"ROOT/home/Bilder"},
       "ROOT/home/.config",
       "ROOT/home"},
      {"no pictures entry",
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n",
       {"ROOT/home/Desktop"},
       {},
       "ROOT/home/.config",
       "ROOT/home"},
      {"no user folders file", nullptr, {"ROOT/home"}, {}, "ROOT/home/.config", "ROOT/home"},
      {"home missing", nullptr, {}, {}, "ROOT/home/.config", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh temporary folder for each case, so no case sees folders or files left by an earlier
    // one.
    const TempFolder temp("chart-output-folder");
    const std::string root = temp.Path().string();
    for (const char* folder : c.folders) std::filesystem::create_directories(Rooted(folder, root));
    // Puts a plain file where the user folders file names the pictures folder.
    for (const char* file : c.files) std::ofstream(Rooted(file, root)) << "not a folder";
    const std::string config = Rooted(c.configHome, root);
    // The config folder is made only when there is a user folders file to put in it.
    if (c.userDirs != nullptr) {
      std::filesystem::create_directories(config);
      // The hand-written comment line comes before the entry, and the expected results need it
      // passed over.
      std::ofstream(config + "/user-dirs.dirs") << "# written by hand\n"
                                                << Rooted(c.userDirs, root);
    }
    // Set after the tree is built and before the call, so "$HOME" in the user folders file means
    // this case's ROOT/home.
    const ScopedEnv home("HOME", (root + "/home").c_str());
    const ScopedEnv configHome("XDG_CONFIG_HOME", config.c_str());
    // ChartOutputFolder gives a wxString; it is compared as UTF-8 with the rooted expectation.
    EXPECT_EQ(ChartOutputFolder().utf8_string(), Rooted(c.expected, root));
  }
}

}  // namespace
}  // namespace chart
