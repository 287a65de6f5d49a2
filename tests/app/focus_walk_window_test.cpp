// Tab through the main window: every stop holds a control that shows it has the keyboard focus,
// clearly enough to be found at a glance.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/image.h>

#include "app/main_dialog.h"
#include "tests/support/window_test.h"

using app::Vezazivedov_sys_testDlg;

namespace {

// The part of the screen a control covers, with a little room around it.
wxImage Around(const wxWindow& control) {
  wxRect r = control.GetScreenRect();
  r.Inflate(2);
  const wxImage screen = ScreenImage();
  return screen.GetSubImage(r.Intersect(wxRect(screen.GetSize())));
}

// Waits until the control's part of the screen stays the same from one look to the next: the
// repaint that the focus change asked for has come.
wxImage SettledAround(const wxWindow& control) {
  wxImage last = Around(control);
  wxImage now;
  PumpUntil([&] {
    DrainEvents();
    now = Around(control);
    const bool same =
        now.GetSize() == last.GetSize() &&
        std::equal(now.GetData(), now.GetData() + now.GetWidth() * now.GetHeight() * 3,
                   last.GetData());
    last = now;
    return same;
  });
  return now;
}

// Pixels that change strongly between the two pictures: a faint dotted line of the theme's
// does not count, a ring in a colour of its own does.
int StrongChanges(const wxImage& a, const wxImage& b) {
  if (a.GetSize() != b.GetSize()) return 0;
  constexpr int kStrong = 250;  // summed over red, green and blue
  int count = 0;
  const unsigned char* p = a.GetData();
  const unsigned char* q = b.GetData();
  for (int i = 0; i < a.GetWidth() * a.GetHeight(); ++i, p += 3, q += 3) {
    const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
    if (d >= kStrong) ++count;
  }
  return count;
}

TEST(MainWindowTabWalk, EveryStopShowsClearlyWhereTheFocusIs) {
  ScopedWorkingDirectory workingDirectory;
  int enableWindow = 0, enableVr = 0, minimized = 0;
  auto* dialog = new Vezazivedov_sys_testDlg(nullptr, {enableWindow, enableVr, minimized});
  dialog->Start();
  ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
  DrainEvents();

  wxWindow* first = dialog->FindWindow(Vezazivedov_sys_testDlg::kBackupId);
  ASSERT_NE(first, nullptr);
  first->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return first->HasFocus(); }));

  // One round of the Tab key: each stop is judged against itself once the focus has gone on.
  std::vector<wxWindow*> stops;
  std::set<wxWindow*> seen;
  wxWindow* focus = first;
  Keys("Tab");  // the keyboard, not the program, has moved the focus from now on
  Keys("shift+Tab");
  ASSERT_TRUE(PumpUntil([&] { return first->HasFocus(); }));
  wxImage focused = SettledAround(*first);
  for (int i = 0; i < 200; ++i) {
    Keys("Tab");
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != focus; }))
        << "Tab left the focus on " << focus->GetClassInfo()->GetClassName();
    const wxImage unfocused = SettledAround(*focus);
    const wxSize size = focus->GetSize();
    // A solid ring two pixels wide changes some four times the sides' length, the chart's
    // dashed rectangle about the sides' length; half of that is asked for.
    const int changes = StrongChanges(focused, unfocused);
    EXPECT_GE(changes, (size.x + size.y) / 2)
        << "stop " << stops.size() << ": a " << focus->GetClassInfo()->GetClassName() << " \""
        << focus->GetLabel() << "\" at " << focus->GetScreenRect().GetPosition().x << ","
        << focus->GetScreenRect().GetPosition().y << " shows little or no focus (" << changes
        << " pixels change clearly)";
    stops.push_back(focus);
    seen.insert(focus);
    focus = wxWindow::FindFocus();
    ASSERT_NE(focus, nullptr);
    if (focus == first) break;
    focused = SettledAround(*focus);
  }
  EXPECT_EQ(focus, first) << "the Tab key never came round";
  EXPECT_EQ(seen.size(), stops.size()) << "a stop came twice in one round";
  // Every button, the chart, the Enabled box, a preset and the 44 step buttons.
  EXPECT_GE(stops.size(), 50u);
  if (!ScreenshotPath("focus_walk").empty()) SaveScreenshot("focus_walk");

  dialog->Destroy();
  DrainEvents();
}

}  // namespace
