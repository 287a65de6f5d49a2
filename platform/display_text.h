// Text from the system, made fit for a message: a path is bytes, and an error text from the C
// library is in the locale's encoding, while the toolkit shows only UTF-8 and shows nothing at
// all of a text that is not.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The bytes as UTF-8, decoded in the character set of the process locale (as UTF-8 when that is
// plain ASCII, as in the "C" locale: file names are UTF-8 by convention). A byte that cannot be
// decoded is written "\xNN", so nothing is lost and the rest still shows.
std::string DisplayText(std::string_view bytes);

// The system's words for an errno value, as UTF-8.
std::string SystemErrorText(int error);

}  // namespace platform
