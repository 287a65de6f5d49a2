// The program's message boxes: the toolkit's native message dialog, with the Windows box's rule
// for a Yes/No question.
#pragma once

#include <wx/msgdlg.h>

namespace platform {

// True for a box with Yes and No and no Cancel: a question that only Yes or No may end.
bool MustBeAnswered(long style);

// A message box whose question without Cancel cannot be dismissed: Escape and the window
// manager's close leave it open, so that a person who merely wants it gone does not choose the
// answer that discards work. Every other box is the toolkit's own: there Escape and the close
// answer Cancel, or OK.
class MessageBox : public wxMessageDialog {
 public:
  using wxMessageDialog::wxMessageDialog;
  // wxID_YES, wxID_NO, wxID_OK or wxID_CANCEL.
  int ShowModal() override;
};

// As wxMessageBox, through a MessageBox: wxYES, wxNO, wxOK or wxCANCEL.
int ShowMessageBox(const wxString& text, const wxString& caption, long style,
                   wxWindow* owner = nullptr);

}  // namespace platform
