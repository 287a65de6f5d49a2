// The visible focus ring, as a style sheet over the theme's.
#include "app/focus_ring.h"

#include <string>

#include <gtk/gtk.h>

namespace app {

namespace {

// Drawn only while the keyboard moves the focus (the toolkit's focus-visible state), inside the
// widget so that neighbours never cover it. The selection blue stands out on the light buttons
// and on the pages' orange alike.
std::string FocusRingCss() {
  const std::string width = std::to_string(VisibleFocusRing::kWidth) + "px";
  return "button:focus, checkbutton:focus, radiobutton:focus {"
         " outline-style: solid; outline-width: " +
         width + "; outline-color: #1a5fb4; outline-offset: -" + width + "; }";
}

}  // namespace

struct VisibleFocusRing::State {
  GdkScreen* screen = nullptr;  // no ownership: GDK's
  GtkCssProvider* provider = nullptr;
};

VisibleFocusRing::VisibleFocusRing() {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  const std::string css = FocusRingCss();
  if (!gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr)) {
    g_object_unref(provider);
    return;
  }
  // Above the theme; the user's own style sheet still has the last word.
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  state_ = std::make_unique<State>(State{screen, provider});
}

VisibleFocusRing::~VisibleFocusRing() {
  if (!state_) return;
  gtk_style_context_remove_provider_for_screen(state_->screen,
                                               GTK_STYLE_PROVIDER(state_->provider));
  g_object_unref(state_->provider);
}

}  // namespace app
