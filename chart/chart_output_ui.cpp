// Real dialogs of the chart's output commands, and whole-file writes.
#include "chart/chart_output_ui.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "platform/display_text.h"
#include "platform/ui/message_box.h"
#include "platform/ui/user_folders.h"
#include "platform/whole_file.h"

namespace chart {
namespace {

// The chooser keeps the typed name when another file type is picked; a name with an extension
// takes the new type's, so that what Save writes is what the type list shows.
void FollowChosenType(GtkFileChooser* chooser, GParamSpec*, gpointer data) {
  const auto& extensions = *static_cast<const std::vector<wxString>*>(data);
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  const int index = g_slist_index(filters, gtk_file_chooser_get_filter(chooser));
  g_slist_free(filters);
  if (index < 0 || static_cast<std::size_t>(index) >= extensions.size() ||
      extensions[index].empty()) {
    return;
  }
  gchar* current = gtk_file_chooser_get_current_name(chooser);
  if (current == nullptr) return;
  // The name may carry a folder typed before it, which stays.
  wxFileName name(wxString::FromUTF8(current));
  g_free(current);
  if (!name.HasExt() || name.GetExt() == extensions[index]) return;
  name.SetExt(extensions[index]);
  gtk_file_chooser_set_current_name(chooser, name.GetFullPath().utf8_str());
}

}  // namespace

void ChartOutputUi::ShowError(wxWindow* parent, const wxString& text) {
  const wxString caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
  wxMessageBox(text, caption, wxOK | wxICON_ERROR, parent);
}

wxString ChartOutputUi::AskSavePath(wxWindow* parent, const ChartSaveDialogSpec& spec) {
  wxString wildcard = spec.filter;
  while (wildcard.EndsWith("|")) wildcard.RemoveLast();
  wxFileDialog dialog(parent, spec.title, spec.initialFolder, spec.initialName, wildcard,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  // Connected once the dialog has set its first type. The chooser owns the extensions.
  g_signal_connect_data(
      dialog.GetHandle(), "notify::filter", G_CALLBACK(FollowChosenType),
      new std::vector<wxString>(WildcardExtensions(wildcard)),
      [](gpointer data, GClosure*) { delete static_cast<std::vector<wxString>*>(data); },
      GConnectFlags());
  while (dialog.ShowModal() == wxID_OK) {
    wxFileName chosen(dialog.GetPath());
    if (spec.defaultExtension.empty() || chosen.HasExt()) return chosen.GetFullPath();
    // The file chooser adds no default extension and asked about the name without it.
    chosen.SetExt(spec.defaultExtension);
    const wxString caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    if (!chosen.FileExists() ||
        platform::ShowMessageBox(
            PathForMessage(chosen.GetFullName()) + " already exists.\nDo you want to replace it?",
            caption, wxYES_NO | wxICON_EXCLAMATION, &dialog) == wxYES) {
      return chosen.GetFullPath();
    }
    dialog.SetFilename(chosen.GetFullName());
  }
  return {};
}

ChartPrintResult RunPrinter(wxPrinterBase& printer, wxPrintout& printout, bool prompt) {
  bool printed = false;
  {
    // A failure is reported once, by the command, not by the printer's own log as well.
    wxLogNull quiet;
    printed = printer.Print(nullptr, &printout, prompt);
  }
  if (printed) return ChartPrintResult::kPrinted;
  return wxPrinterBase::GetLastError() == wxPRINTER_CANCELLED ? ChartPrintResult::kCancelled
                                                              : ChartPrintResult::kFailed;
}

ChartPrintResult ChartOutputUi::Print(wxPrintDialogData& data, wxPrintout& printout) {
  wxPrinter printer(&data);
  return RunPrinter(printer, printout, true);
}

ChartOutputUi& DefaultChartOutputUi() {
  static ChartOutputUi ui;
  return ui;
}

std::vector<wxString> WildcardExtensions(const wxString& wildcard) {
  std::vector<wxString> extensions;
  const wxArrayString parts = wxSplit(wildcard, '|', '\0');
  for (std::size_t i = 1; i < parts.size(); i += 2) {
    const wxString& pattern = parts[i];
    const bool single =
        pattern.StartsWith("*.") && pattern.find_first_of("*?[;", 2) == wxString::npos;
    extensions.push_back(single ? pattern.Mid(2) : wxString());
  }
  return extensions;
}

wxString ChartOutputFolder() { return platform::ExistingUserFolder(wxStandardPaths::Dir_Pictures); }

bool WriteFileWhole(const wxString& path, const void* data, std::size_t size) {
  return platform::ReplaceFileContents(std::string(path.fn_str()),
                                       std::string_view(static_cast<const char*>(data), size));
}

wxString PathForMessage(const wxString& path) {
  return wxString::FromUTF8(platform::DisplayText(std::string(path.fn_str())));
}

}  // namespace chart
