// Message boxes over the toolkit's GTK message dialog.
#include "platform/ui/message_box.h"

#include <gtk/gtk.h>

namespace platform {
namespace {

// GTK turns Escape and the window manager's close into a delete event, which the dialog answers
// with its delete response; the toolkit reads that response as Cancel, and a question without
// Cancel would take it for No.
void RefuseDeleteResponse(GtkDialog* dialog, gint response, gpointer) {
  if (response == GTK_RESPONSE_DELETE_EVENT) g_signal_stop_emission_by_name(dialog, "response");
}

// The dialog's run ends on a delete event as well, with no answer, unless the event stops here.
gboolean RefuseDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

// The toolkit makes the GTK dialog inside ShowModal and runs it at once; the dialog is shown
// first, and the refusals go on then, ahead of the run's own handlers, so that they act first.
gboolean AttachRefusals(GSignalInvocationHint*, guint, const GValue* params, gpointer data) {
  GObject* shown = static_cast<GObject*>(g_value_get_object(&params[0]));
  // The box's widget is known only from inside ShowModal, so it is asked for as each one shows.
  if (shown != nullptr && shown == G_OBJECT(static_cast<MessageBox*>(data)->GetHandle())) {
    g_signal_connect(shown, "response", G_CALLBACK(RefuseDeleteResponse), nullptr);
    g_signal_connect(shown, "delete-event", G_CALLBACK(RefuseDelete), nullptr);
  }
  return TRUE;  // the hook stays until ShowModal removes it
}

}  // namespace

bool MustBeAnswered(long style) { return (style & wxYES_NO) == wxYES_NO && !(style & wxCANCEL); }

int MessageBox::ShowModal() {
  if (!MustBeAnswered(GetMessageDialogStyle())) return wxMessageDialog::ShowModal();
  const guint show = g_signal_lookup("show", GTK_TYPE_WIDGET);
  const gulong hook = g_signal_add_emission_hook(show, 0, AttachRefusals, this, nullptr);
  const int answer = wxMessageDialog::ShowModal();
  g_signal_remove_emission_hook(show, hook);
  return answer;
}

int ShowMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* owner) {
  MessageBox box(owner, text, caption, style);
  switch (box.ShowModal()) {
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_OK: return wxOK;
    default: return wxCANCEL;
  }
}

}  // namespace platform
