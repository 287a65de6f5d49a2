// Switches the whole process to a locale of a kind a test needs, and back when it goes: one that
// is installed, else one built with localedef from the system's locale sources into a scratch
// folder of the test's own, found through LOCPATH.
#pragma once

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

class ScopedLocale {
 public:
  // The first of names that is installed and fits, else source (as "es_ES") in charmap (as
  // "ISO-8859-1") built into scratch. fits tells whether the locale in force is of the kind
  // wanted; active() says whether one was found.
  ScopedLocale(const std::string& scratch, const std::vector<std::string>& names,
               const std::string& source, const std::string& charmap, std::function<bool()> fits)
      : saved_(std::setlocale(LC_ALL, nullptr)), fits_(std::move(fits)) {
    if (const char* locPath = std::getenv("LOCPATH")) savedLocPath_ = locPath;
    for (const std::string& name : names) {
      if (TrySet(name)) return;
    }
    const std::string name = source + "." + charmap;
    const std::string command = "localedef -i " + source + " -f " + charmap + " '" + scratch + "/" +
                                name + "' >/dev/null 2>&1";
    // localedef may warn (non-zero status) and still have built the locale.
    [[maybe_unused]] const int status = std::system(command.c_str());
    setenv("LOCPATH", scratch.c_str(), 1);
    TrySet(name);
  }
  ~ScopedLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    if (savedLocPath_) {
      setenv("LOCPATH", savedLocPath_->c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  bool active() const { return active_; }

 private:
  bool TrySet(const std::string& name) {
    active_ = std::setlocale(LC_ALL, name.c_str()) != nullptr && fits_();
    return active_;
  }

  std::string saved_;
  std::optional<std::string> savedLocPath_;
  std::function<bool()> fits_;
  bool active_ = false;
};

// A Spanish locale in ISO-8859-1 (Latin-1): file names and the system's error texts are
// Latin-1 bytes there.
class Latin1Locale : public ScopedLocale {
 public:
  explicit Latin1Locale(const std::string& scratch)
      : ScopedLocale(scratch, {"es_ES.ISO-8859-1", "es_ES.iso88591", "es_ES"}, "es_ES",
                     "ISO-8859-1",
                     [] { return std::string_view(::nl_langinfo(CODESET)) == "ISO-8859-1"; }) {}
};

}  // namespace test_support
