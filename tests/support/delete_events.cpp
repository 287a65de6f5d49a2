// Counts GTK's delete events through an emission hook, which sees each before any handler.
#include "tests/support/delete_events.h"

#include <gtk/gtk.h>

namespace {

gboolean Count(GSignalInvocationHint*, guint, const GValue*, gpointer data) {
  ++*static_cast<int*>(data);
  return TRUE;  // stays until removed
}

}  // namespace

DeleteEventCount::DeleteEventCount()
    : signal_(g_signal_lookup("delete-event", GTK_TYPE_WIDGET)),
      hook_(g_signal_add_emission_hook(signal_, 0, Count, &count_, nullptr)) {}

DeleteEventCount::~DeleteEventCount() { g_signal_remove_emission_hook(signal_, hook_); }
