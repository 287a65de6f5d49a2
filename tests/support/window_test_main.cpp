// main() of every window test binary: starts wx on the X display without running an
// application's initialisation and keeps one event loop active, so that tests can create windows
// and pump their events. Listing the tests (CTest's discovery) needs no display.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>

#include "tests/support/temp_folder.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // File choosers keep their own settings; without a session bus they stay in memory.
  setenv("GSETTINGS_BACKEND", "memory", 0);
  // They also keep bookmarks and the recent files of every save in the user's folders: the run
  // has folders of its own, set before the toolkit reads where they are.
  const test_support::TempFolder userFolders("window-tests-xdg");
  for (const char* name :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    setenv(name, userFolders.Path().c_str(), 1);
  }
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "window tests: wx cannot start; is DISPLAY set?\n");
    return 1;
  }
  wxInitAllImageHandlers();
  int result = 0;
  {
    wxGUIEventLoop loop;
    wxEventLoopActivator activator(&loop);
    result = RUN_ALL_TESTS();
  }
  wxEntryCleanup();
  return result;
}
