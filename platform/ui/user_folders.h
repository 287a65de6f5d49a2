// The user's own folders, where the program's file dialogs start.
#pragma once

#include <wx/stdpaths.h>
#include <wx/string.h>

namespace platform {

// The folder of that kind that the user's XDG folders name (pictures, documents), else the home
// folder; never a folder that is not there (one named may have been removed since): empty when
// neither exists, and a dialog then starts where it likes.
wxString ExistingUserFolder(wxStandardPaths::Dir kind);

}  // namespace platform
