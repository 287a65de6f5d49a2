// The message that the settings cannot be saved: the first write of the settings file that
// fails in a run of the program says why, once; later ones say nothing until the next start.
// A settings file too large to be read is told instead, as the main window is given, and its
// refused writes then say nothing more.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include <wx/event.h>
#include <wx/weakref.h>

#include "pages/page_texts.h"
#include "platform/whole_file.h"

namespace app {

class Vezazivedov_sys_testDlg;

class SettingsSaveWarning : private wxEvtHandler {
 public:
  // Hears of every failed settings write from now on, until it is destroyed.
  SettingsSaveWarning();
  ~SettingsSaveWarning() override;
  SettingsSaveWarning(const SettingsSaveWarning&) = delete;
  SettingsSaveWarning& operator=(const SettingsSaveWarning&) = delete;

  // The message speaks the language that window shows, and is not shown once the window has
  // begun to end or has gone, nor before a window is given. Not owned.
  void SetMainWindow(Vezazivedov_sys_testDlg* window);

 private:
  void OnWriteFailed(const std::string& file, const platform::WriteError& error);
  // Shows the message in the language showing, unless it was already shown in this run.
  void TellOnce(std::function<std::string(pages::PageLanguage)> message);
  void Show(const std::function<std::string(pages::PageLanguage)>& message);

  std::atomic<bool> told_{false};
  wxWeakRef<Vezazivedov_sys_testDlg> mainWindow_;
};

}  // namespace app
