// File dialogs and the error box of backup and restore.
#include "app/backup/backup_dialogs.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "app/backup/backup_file.h"
#include "pages/page_texts.h"
#include "platform/ui/message_box.h"
#include "platform/ui/user_folders.h"

namespace app {

namespace {

std::optional<std::string> ChooseFile(wxWindow* owner, const wxString& initialName, long style) {
  // Where the user keeps documents and finds them again, not the program's hidden working folder.
  wxFileDialog dialog(owner, wxFileSelectorPromptStr,
                      platform::ExistingUserFolder(wxStandardPaths::Dir_Documents), initialName,
                      kBackupWildcard, style);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  // The path in the file system's own encoding, as the file functions take it.
  return std::string(dialog.GetPath().fn_str());
}

}  // namespace

std::optional<std::string> ChooseBackupFileToSave(wxWindow* owner) {
  return ChooseFile(owner, kBackupDefaultFileName, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

std::optional<std::string> ChooseBackupFileToOpen(wxWindow* owner) {
  return ChooseFile(owner, wxEmptyString, wxFD_OPEN);
}

pages::QuestionAnswer AskBackupQuestion(wxWindow* owner, const std::string& message) {
  platform::MessageBox box(owner, wxString::FromUTF8(message), pages::kQuestionCaption,
                           wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);
  switch (box.ShowModal()) {
    case wxID_YES: return pages::QuestionAnswer::kYes;
    case wxID_NO: return pages::QuestionAnswer::kNo;
    default: return pages::QuestionAnswer::kClosed;
  }
}

void ShowBackupError(wxWindow* owner, const std::string& message) {
  wxMessageDialog box(owner, wxString::FromUTF8(message), pages::kQuestionCaption,
                      wxOK | wxICON_ERROR);
  box.ShowModal();
}

}  // namespace app
