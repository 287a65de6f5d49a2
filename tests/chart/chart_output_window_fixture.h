// A chart window in a frame whose panel records the chart's notifications, and whether the
// output file existed when each arrived: the base of the output command window tests. Also a
// home folder of the test's own, and Save pressed in the file chooser as it opens.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "chart/chart_container.h"
#include "tests/support/scoped_env.h"
#include "tests/support/window_test.h"

namespace chart::test {

// HOME and XDG_CONFIG_HOME in a fresh folder for the object's lifetime. With a pictures folder,
// the user folders name "Bilder" in it, as a German desktop does.
class ScopedHome {
 public:
  explicit ScopedHome(bool pictures) {
    if (!pictures) return;
    std::filesystem::create_directories(Path() / ".config");
    std::filesystem::create_directory(Pictures());
    std::ofstream(Path() / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  }

  const std::filesystem::path& Path() const { return folder_.Path(); }
  std::filesystem::path Pictures() const { return Path() / "Bilder"; }

  // Every file under the home folder, relative to it, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Path())) {
      if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(Path()).string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

 private:
  TempFolder folder_{"chart-home"};
  test_support::ScopedEnv home_{"HOME", folder_.Path().c_str()};
  test_support::ScopedEnv config_{"XDG_CONFIG_HOME", (folder_.Path() / ".config").c_str()};
};

// The folder the shown file chooser is in; empty when none shows.
inline std::filesystem::path ShownChooserFolder() {
  std::filesystem::path folder;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (!GTK_IS_FILE_CHOOSER(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
    if (gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(w->data))) {
      folder = current;
      g_free(current);
    }
  }
  g_list_free(windows);
  return folder;
}

// Saves from the shown file chooser with keys (Return: Save pressed at once), when the chooser
// is in home or below it. A chooser anywhere else is cancelled, so that a test of where it
// starts writes nothing outside its own folders.
inline ModalDriver::Step SaveInside(const std::filesystem::path& home, std::string keys) {
  return [home, keys] {
    const std::string folder = ShownChooserFolder().string();
    const bool inside = folder == home.string() || folder.rfind(home.string() + "/", 0) == 0;
    Keys(inside ? keys : "Escape");
  };
}

class ChartOutputWindowTest : public testing::Test {
 protected:
  ChartOutputWindowTest(const wxSize& chartSize, const std::wstring& name) {
    frame_ = new wxFrame(nullptr, wxID_ANY, "output", wxPoint(30, 30), chartSize + wxSize(60, 60));
    panel_ = new wxPanel(frame_);
    chart_ = new CChartContainer(panel_, 1300, wxPoint(10, 10), chartSize, name);
    panel_->Bind(EVT_CHART_NOTIFY, [this](ChartNotifyEvent& event) {
      codes_.push_back(static_cast<int>(event.Code()));
      existedAtNotify_.push_back(!watched_.empty() && std::filesystem::exists(watched_));
    });
    frame_->Show();
    PumpUntil([this] { return frame_->IsShownOnScreen(); });
  }
  ~ChartOutputWindowTest() override {
    frame_->Destroy();
    DrainEvents();
  }

  wxFrame* frame_ = nullptr;
  wxPanel* panel_ = nullptr;
  CChartContainer* chart_ = nullptr;
  std::vector<int> codes_;
  std::vector<bool> existedAtNotify_;
  std::string watched_;  // the file whose existence each notification records
};

}  // namespace chart::test
