// Opens the main window and every dialog of the program under the desktop settings it was started
// with (GDK_SCALE, GDK_DPI_SCALE, the theme's font are read once, when GTK starts, hence a process
// of its own), in Spanish and in English, and writes one line per shown control to the file named
// by its first argument (the second names the windows' pictures, kept when ORVO_SCREENSHOT_DIR
// is set):
//
//   <window> <index> <kind> <device x> <y> <w> <h> <text w> <text h> <fits> <text>
//
// The rectangle is where the control lies on the screen in device pixels (for a chart's back
// buffer, kind "buffer", its size is the buffer's pixels); the text size is the
// caption's own size as the toolkit draws it, in logical pixels; fits is 1 when the caption has
// all the room it needs inside the control. layout_window_test.cpp runs it and judges the lines.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "app/hot_keys/assign_button_dlg.h"
#include "app/hot_keys/press_wait_dlg.h"
#include "app/main_dialog.h"
#include "app/monitor/monitor_window.h"
#include "chart/chart_container.h"
#include "pages/brake_clutch_page.h"
#include "pages/font_static.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_test.h"

// X comes last: its macros clash with wx.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

struct Caption {
  wxSize text;  // logical pixels
  bool fits = true;
  std::string label;
};

// The label a GTK button, check box or radio button draws its caption in; a static text is one.
GtkWidget* CaptionLabel(wxWindow& window) {
  GtkWidget* widget = window.GetHandle();
  if (widget == nullptr) return nullptr;
  if (GTK_IS_LABEL(widget)) return widget;
  if (GTK_IS_BIN(widget)) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    if (child != nullptr && GTK_IS_LABEL(child)) return child;
  }
  return nullptr;
}

bool Inside(const GtkAllocation& inner, const GtkAllocation& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

Caption CaptionOf(wxWindow& window) {
  Caption c;
  if (auto* label = dynamic_cast<pages::CFontStatic*>(&window)) {
    c.label = label->ShownText().utf8_string();
    c.text = label->TextExtent();
    const wxSize have = label->GetClientSize();
    c.fits = c.text.x <= have.x && c.text.y <= have.y;
    return c;
  }
  GtkWidget* label = CaptionLabel(window);
  if (label == nullptr) return c;
  c.label = gtk_label_get_text(GTK_LABEL(label));
  if (c.label.empty()) return c;
  // The label's natural size is its whole text on the lines it was given. GTK draws it at the
  // label's alignment in the label's allocation, also where that is too small; what falls
  // outside the control's border is cut off.
  GtkRequisition minimum, natural;
  gtk_widget_get_preferred_size(label, &minimum, &natural);
  GtkAllocation labelAt, controlAt;
  gtk_widget_get_allocation(label, &labelAt);
  gtk_widget_get_allocation(window.GetHandle(), &controlAt);
  GtkStyleContext* style = gtk_widget_get_style_context(window.GetHandle());
  GtkBorder border{};
  gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
  const GtkAllocation inner{controlAt.x + border.left, controlAt.y + border.top,
                            controlAt.width - border.left - border.right,
                            controlAt.height - border.top - border.bottom};
  const float xalign = gtk_label_get_xalign(GTK_LABEL(label));
  const float yalign = gtk_label_get_yalign(GTK_LABEL(label));
  const GtkAllocation textAt{
      labelAt.x + static_cast<int>(std::lround((labelAt.width - natural.width) * xalign)),
      labelAt.y + static_cast<int>(std::lround((labelAt.height - natural.height) * yalign)),
      natural.width, natural.height};
  c.text = {natural.width, natural.height};
  c.fits = Inside(textAt, inner);
  return c;
}

const char* KindOf(wxWindow& window) {
  if (dynamic_cast<pages::CFontStatic*>(&window)) return "label";
  if (dynamic_cast<wxButton*>(&window)) return "button";
  if (dynamic_cast<wxCheckBox*>(&window)) return "checkbox";
  if (dynamic_cast<wxRadioButton*>(&window)) return "radio";
  if (dynamic_cast<wxStaticText*>(&window)) return "text";
  return "other";
}

// The top-level window's corner on the screen, in device pixels, as the X server has it.
wxPoint DeviceOrigin(wxWindow& top) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, XWindowIdOf(&top), DefaultRootWindow(display), 0, 0, &x, &y,
                        &child);
  return {x, y};
}

class Report {
 public:
  // Pictures of the windows are named after shots, when ORVO_SCREENSHOT_DIR is set.
  Report(const std::string& path, std::string shots) : out_(path), shots_(std::move(shots)) {}

  void Window(const std::string& name, wxWindow& top) {
    const double scale = top.GetContentScaleFactor();
    const wxPoint origin = DeviceOrigin(top);
    const wxPoint topAt = top.GetScreenPosition();
    int index = 0;
    const auto line = [&](wxWindow& w) {
      const wxRect r(w.GetScreenPosition() - topAt, w.GetSize());
      const Caption c = &w == &top ? Caption{} : CaptionOf(w);
      std::string text = c.label;
      for (char& ch : text)
        if (ch == '\n' || ch == ' ') ch = '_';
      out_ << name << ' ' << index++ << ' ' << (&w == &top ? "window" : KindOf(w)) << ' '
           << origin.x + static_cast<int>(r.x * scale) << ' '
           << origin.y + static_cast<int>(r.y * scale) << ' ' << static_cast<int>(r.width * scale)
           << ' ' << static_cast<int>(r.height * scale) << ' ' << c.text.x << ' ' << c.text.y << ' '
           << (c.fits ? 1 : 0) << ' ' << (text.empty() ? "-" : text) << '\n';
    };
    if (!shots_.empty() && !ScreenshotPath(shots_).empty()) {
      const wxImage screen = ScreenImage();
      const wxRect shown =
          wxRect(origin, top.GetSize() * scale).Intersect(wxRect(screen.GetSize()));
      SaveImage(screen.GetSubImage(shown), shots_ + "-" + name);
    }
    line(top);
    Walk(top, [&](wxWindow& w) {
      line(w);
      // The chart's back buffer, as drawn into: its pixels against the screen's.
      if (auto* chart = dynamic_cast<chart::CChartContainer*>(&w)) {
        const wxRect r(w.GetScreenPosition() - topAt, w.GetSize());
        const wxSize pixels = chart->BackBufferPixels();
        out_ << name << ' ' << index++ << " buffer " << origin.x + static_cast<int>(r.x * scale)
             << ' ' << origin.y + static_cast<int>(r.y * scale) << ' ' << pixels.x << ' '
             << pixels.y << " 0 0 1 -\n";
      }
    });
    out_.flush();
  }

 private:
  template <typename F>
  static void Walk(wxWindow& parent, const F& line) {
    for (wxWindow* child : parent.GetChildren()) {
      if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
      line(*child);
      Walk(*child, line);
    }
  }

  std::ofstream out_;
  std::string shots_;
};

// Every shown widget under parent has the allocation of its window's size.
bool Allocated(wxWindow& parent) {
  for (wxWindow* child : parent.GetChildren()) {
    if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
    GtkAllocation at;
    gtk_widget_get_allocation(child->GetHandle(), &at);
    if (at.width != child->GetSize().x || at.height != child->GetSize().y) return false;
    const auto* chart = dynamic_cast<chart::CChartContainer*>(child);
    if (chart != nullptr && chart->BackBufferPixels() == wxSize()) return false;  // not painted
    if (!Allocated(*child)) return false;
  }
  return true;
}

// Shown and laid out: the toolkit has allocated every widget its place, and charts are drawn.
void Settle(wxWindow& top) {
  PumpUntil([&] { return top.IsShownOnScreen(); });
  DrainEvents();
  PumpUntil([&] { return Allocated(top); });
}

void ClickLanguage(wxWindow& dialog) {
  wxWindow* button = dialog.FindWindow(app::Vezazivedov_sys_testDlg::kLanguageId);
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
  DrainEvents();
}

void Probe(Report& report) {
  const test_support::TempFolder work("layout-probe");
  std::filesystem::current_path(work.Path());
  int enableWindow = 1, enableVr = 0, minimized = 0;
  const app::AppOptionRefs options{enableWindow, enableVr, minimized};
  app::CVirtualDisplayDlg monitor([&] { return enableWindow != 0; });
  auto* dialog = new app::Vezazivedov_sys_testDlg(&monitor, options);
  dialog->Start();
  app::JoystickButtonMasks masks;

  for (const char* language : {"es", "en"}) {
    const std::string tag = language;
    Settle(*dialog);
    report.Window("main-" + tag, *dialog);

    // The brake and clutch pages stand hidden in the main window; shown here side by side.
    auto* pagesFrame = new wxFrame(nullptr, wxID_ANY, "pages");
    auto* brake = new pages::CPedalsConfigDlg(pagesFrame, pages::PedalKind::kBrake);
    auto* clutch = new pages::CPedalsConfigDlg(pagesFrame, pages::PedalKind::kClutch);
    if (tag == "en") {
      brake->SetEnglishTexts();
      clutch->SetEnglishTexts();
    }
    clutch->Move(brake->GetSize().x, 0);
    brake->Show();
    clutch->Show();
    pagesFrame->SetClientSize(brake->GetSize().x * 2, brake->GetSize().y);
    pagesFrame->Move(0, 0);
    pagesFrame->Show();
    Settle(*pagesFrame);
    report.Window("pages-" + tag, *pagesFrame);
    pagesFrame->Destroy();

    auto* assign = new app::CAssignButtonDlg(masks, tag == "es", options, dialog);
    assign->TransferDataToWindow();
    assign->Show();
    Settle(*assign);
    report.Window("assign-" + tag, *assign);

    auto* wait = new app::CPressWaitDlg(assign, masks);
    wait->Show();
    Settle(*wait);
    report.Window("wait-" + tag, *wait);
    wait->Destroy();
    assign->Destroy();
    DrainEvents();

    monitor.ShowMonitorPopup(100, 1);
    PumpUntil([&] { return monitor.GetWindow() && monitor.GetWindow()->IsShownOnScreen(); });
    Settle(*monitor.GetWindow());
    report.Window("monitor-" + tag, *monitor.GetWindow());

    if (tag == "es") ClickLanguage(*dialog);
  }
  dialog->Destroy();
  DrainEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: layout_probe REPORT [SCREENSHOT-NAME]\n");
    return 2;
  }
  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  if (!wxEntryStart(wxArgc, argv)) {
    std::fprintf(stderr, "layout_probe: wx cannot start; is DISPLAY set?\n");
    return 1;
  }
  wxInitAllImageHandlers();
  {
    wxGUIEventLoop loop;
    wxEventLoopActivator activator(&loop);
    Report report(argv[1], argc == 3 ? argv[2] : "");
    Probe(report);
  }
  wxEntryCleanup();
  return 0;
}
