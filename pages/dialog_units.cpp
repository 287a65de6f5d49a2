// Dialog-unit conversion at the screen's text scale.
#include "pages/dialog_units.h"

#include <cmath>

#include <wx/window.h>

#include <gtk/gtk.h>

namespace pages {

namespace {
constexpr double kBaseUnitX = 6.0;   // pixels per 4 horizontal dialog units at 96 DPI
constexpr double kBaseUnitY = 13.0;  // pixels per 8 vertical dialog units at 96 DPI
constexpr double kReferenceDpi = 96.0;
}  // namespace

double DialogUnits::TextResolution(const wxWindow* window) {
  // Not the window's DPI: on GTK that is the desktop scale times 96, which the toolkit has
  // applied already. The screen's resolution is what Pango turns points into pixels with.
  GtkWidget* widget = window ? window->GetHandle() : nullptr;
  GdkScreen* screen = widget ? gtk_widget_get_screen(widget) : gdk_screen_get_default();
  const double resolution = screen ? gdk_screen_get_resolution(screen) : -1.0;
  return resolution > 0 ? resolution : kReferenceDpi;
}

DialogUnits DialogUnits::For(const wxWindow* window) {
  return DialogUnits(TextResolution(window) / kReferenceDpi);
}

int DialogUnits::X(int dlu) const {
  return static_cast<int>(std::lround(dlu * kBaseUnitX * scale_ / 4.0));
}

int DialogUnits::Y(int dlu) const {
  return static_cast<int>(std::lround(dlu * kBaseUnitY * scale_ / 8.0));
}

int DialogUnits::Pixels(int pixelsAt96) const {
  return static_cast<int>(std::lround(pixelsAt96 * scale_));
}

wxRect GrowToFit(const wxRect& r, const wxSize& minimum, bool keepRight) {
  wxRect grown = r;
  if (minimum.x > r.width) {
    grown.width = minimum.x;
    if (keepRight) grown.x = r.GetRight() + 1 - minimum.x;
  }
  if (minimum.y > r.height) {
    grown.height = minimum.y;
    grown.y = r.y - (minimum.y - r.height) / 2;
  }
  return grown;
}

}  // namespace pages
