// The user's own folders, where the program's file dialogs start.
#include "platform/ui/user_folders.h"

#include <wx/filename.h>

namespace platform {

wxString ExistingUserFolder(wxStandardPaths::Dir kind) {
  for (const wxString& folder :
       {wxStandardPaths::Get().GetUserDir(kind), wxFileName::GetHomeDir()}) {
    if (!folder.empty() && wxFileName::DirExists(folder)) return folder;
  }
  return {};
}

}  // namespace platform
