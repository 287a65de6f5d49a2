// The main dialog's texts in Spanish and English, and how the language button's caption tells
// which language is showing.
#pragma once

#include <string>

#include "pages/page_texts.h"
#include "platform/whole_file.h"

namespace app {

// UTF-8 texts of one language. Line breaks are those of the two-line push buttons.
struct MainDialogTexts {
  const char* caption;        // without the edition
  const char* getConfig;      // 1001
  const char* sendConfig;     // 1000
  const char* statusLabel;    // 1009
  const char* throttleGroup;  // 1057
  const char* brakeGroup;     // 1056
  const char* clutchGroup;    // 1055
  const char* unsavedQuestion;
  const char* backup;          // 1003
  const char* restore;         // 1004
  const char* languageButton;  // 1002: names the other language
  const char* assignButtons;   // 1005
  const char* trayOpen;
  const char* trayExit;
  const char* exit;     // 1006
  const char* notSent;  // a Send Config that the controller did not get
};

inline constexpr const char* kEditionText = "Kavo Edition 1.1.10";

const MainDialogTexts& MainDialogTextsFor(pages::PageLanguage language);

// The dialog caption: the language's caption followed by the edition.
std::string DialogCaption(pages::PageLanguage language);

// The language button offers the other language, so its exact caption "English" means that
// Spanish is showing; any other caption means English.
pages::PageLanguage LanguageShowing(const std::string& languageButtonCaption);

// The language a click on the language button switches to.
pages::PageLanguage ToggledLanguage(const std::string& languageButtonCaption);

// What the window says while the pedal controller or the display unit is plugged in but this
// user may not open it: which device, that the udev rule is missing, and that the commands
// (kUdevRuleCommands, the same in both languages) mend it.
struct NoAccessMessage {
  std::string heading;  // which device
  std::string remedy;   // the commands follow it
};
NoAccessMessage NoAccessMessageFor(pages::PageLanguage language, bool controller, bool displayUnit);
// The commands that install the udev rule, as README gives them, one a line.
inline constexpr const char* kUdevRuleCommands =
    "sudo install -m 0644 res/udev/70-orvo-pedals.rules /etc/udev/rules.d/\n"
    "sudo udevadm control --reload-rules\n"
    "sudo udevadm trigger --subsystem-match=hidraw";

// The message that the settings cannot be saved: the file at path, why not, and that changes
// are lost until that is put right. The path may hold any bytes.
std::string SettingsNotSavedMessage(pages::PageLanguage language, const std::string& path,
                                    const platform::WriteError& error);

// The message that the settings file at path is too large to be used: it was not read, the
// program runs with the defaults, and the file is left as it is.
std::string SettingsTooLargeMessage(pages::PageLanguage language, const std::string& path);

}  // namespace app
