// The main dialog's texts.
#include "app/main_dialog_texts.h"

#include <cerrno>

#include "platform/display_text.h"
#include "platform/ini_file.h"

namespace app {

namespace {

// The entries follow MainDialogTexts in order. The language button's entry names the other
// language, and LanguageShowing relies on this.
constexpr MainDialogTexts kSpanish{
    "Orvo Zantor Pedals - Utilidad de Calibración ",
    "Obtener Configuración\nde los Pedales",
    "Enviar Configuración\na los Pedales",
    "Estado Conexión Pedales",
    "Acelerador",
    "Freno",
    "Embrague",
    "Los cambios realizados no han sido guardados y se perderán. ¿Desea continuar?",
    "Guardar Preset",
    "Cargar Preset",
    "English",
    "Configuración",
    "Abrir",
    "Salir",
    "Salir",
    "La configuración no se ha enviado a los pedales: compruebe que están conectados y que "
    "todos los valores están entre 0 y 100. Los cambios siguen sin enviar.",
};

constexpr MainDialogTexts kEnglish{
    "Orvo Zantor Pedals - Calibration Utility ",
    "Get settings\nfrom Pedals",
    "Send settins\nto Pedals",
    "Pedals Connection Status",
    "Throttle",
    "Brake",
    "Clutch",
    "Modifications has not been saved and will be lost. Do you want to continue?",
    "Save Preset",
    "Load Preset",
    "Español",
    "Configuration",
    "Open",
    "Exit",
    "Exit",
    "The configuration has not been sent to the pedals: check that they are connected and "
    "that every value lies between 0 and 100. The changes are still unsent.",
};

// The reasons follow platform::WriteFailure. Any other failure is told in the system's own words
// for its errno.
struct SettingsNotSavedTexts {
  const char* before;  // the file follows on a line of its own, then the reason
  const char* after;
  const char* readOnly;
  const char* notOwner;
  const char* folderNotWritable;
  const char* diskFull;
  const char* notRegularFile;
  const char* tooLarge;
  // A settings file too large to be read at start: the same file and reason between these.
  const char* notUsedBefore;
  const char* notUsedAfter;
};

// The tooLarge texts name 1 MiB outright, so this check fails the build if the profile limit
// changes without them.
static_assert(platform::kProfileFileMaxBytes == 1 << 20, "the texts name the limit");

constexpr SettingsNotSavedTexts kSpanishNotSaved{
    "No se pueden guardar los ajustes en el archivo\n",
    ".\n\nLos cambios no se conservarán hasta que esto se corrija.",
    "Es de solo lectura",
    "Pertenece a otro usuario",
    "No se puede escribir en su carpeta",
    "El disco está lleno",
    "No es un archivo normal",
    "Ocupa más de 1 MiB",
    "No se puede usar el archivo de ajustes\n",
    ", así que no se ha leído y no se cambiará.\n\nEl programa empieza con los ajustes por "
    "defecto y los cambios no se conservarán hasta que esto se corrija.",
};

constexpr SettingsNotSavedTexts kEnglishNotSaved{
    "The settings cannot be saved to the file\n",
    ".\n\nChanges will not be kept until this is put right.",
    "It is read-only",
    "It belongs to another user",
    "Its folder cannot be written to",
    "The disk is full",
    "It is not a regular file",
    "It is larger than 1 MiB",
    "The settings file cannot be used\n",
    ", so it was not read and will not be changed.\n\nThe program starts with the default "
    "settings, and changes will not be kept until this is put right.",
};

const SettingsNotSavedTexts& NotSavedTextsFor(pages::PageLanguage language) {
  // Any language other than Spanish gets the English texts.
  return language == pages::PageLanguage::kSpanish ? kSpanishNotSaved : kEnglishNotSaved;
}

std::string WriteFailureReason(const SettingsNotSavedTexts& texts,
                               const platform::WriteError& error) {
  switch (error.failure) {
    case platform::WriteFailure::kReadOnly: return texts.readOnly;
    case platform::WriteFailure::kNotOwner: return texts.notOwner;
    case platform::WriteFailure::kFolderNotWritable: return texts.folderNotWritable;
    case platform::WriteFailure::kDiskFull: return texts.diskFull;
    case platform::WriteFailure::kNotRegularFile: return texts.notRegularFile;
    case platform::WriteFailure::kTooLarge: return texts.tooLarge;
    case platform::WriteFailure::kNone:
    case platform::WriteFailure::kOther: break;
  }
  // kNone, kOther and any failure without its own text fall back to the system's text for the
  // stored errno. When the errno is 0, EIO stands in, so the reason is never empty.
  return platform::SystemErrorText(error.error != 0 ? error.error : EIO);
}

struct NoAccessTexts {
  const char* controller;
  const char* displayUnit;
  const char* both;
  const char* remedy;  // the commands follow
};

constexpr NoAccessTexts kSpanishNoAccess{
    "Los pedales están conectados, pero este usuario no tiene permiso para usarlos.",
    "La unidad de display está conectada, pero este usuario no tiene permiso para usarla.",
    "Los pedales y la unidad de display están conectados, pero este usuario no tiene permiso "
    "para usarlos.",
    "Falta la regla de udev que da acceso a ellos. Instálela una vez con estas órdenes, desde la "
    "carpeta del código del programa (o desenchufe y vuelva a enchufar los pedales después de "
    "las dos primeras):",
};

constexpr NoAccessTexts kEnglishNoAccess{
    "The pedals are plugged in, but this user has no permission to use them.",
    "The display unit is plugged in, but this user has no permission to use it.",
    "The pedals and the display unit are plugged in, but this user has no permission to use "
    "them.",
    "The udev rule that gives access to them is missing. Install it once with these commands, "
    "from the program's source folder (or unplug and plug the pedals again after the first "
    "two):",
};

}  // namespace

NoAccessMessage NoAccessMessageFor(pages::PageLanguage language, bool controller,
                                   bool displayUnit) {
  const NoAccessTexts& texts =
      language == pages::PageLanguage::kSpanish ? kSpanishNoAccess : kEnglishNoAccess;
  // Both flags pick the combined sentence, and the controller flag alone picks the controller's.
  // In every other case, including both flags false, the display unit's sentence is used.
  const char* which = controller && displayUnit ? texts.both
                      : controller              ? texts.controller
                                                : texts.displayUnit;
  // The remedy is the same for all three cases. The window adds the commands after it.
  return {which, texts.remedy};
}

const MainDialogTexts& MainDialogTextsFor(pages::PageLanguage language) {
  return language == pages::PageLanguage::kSpanish ? kSpanish : kEnglish;
}

std::string DialogCaption(pages::PageLanguage language) {
  // Both captions end in a space, so the edition text follows after a gap.
  return std::string(MainDialogTextsFor(language).caption) + kEditionText;
}

pages::PageLanguage LanguageShowing(const std::string& languageButtonCaption) {
  // Only a caption equal to the Spanish texts' button label "English" means Spanish is showing.
  // Any other caption, including an empty one, reads as English.
  return languageButtonCaption == kSpanish.languageButton ? pages::PageLanguage::kSpanish
                                                          : pages::PageLanguage::kEnglish;
}

pages::PageLanguage ToggledLanguage(const std::string& languageButtonCaption) {
  // The result is always the language that is not showing, so two calls in a row come back to the
  // start.
  return LanguageShowing(languageButtonCaption) == pages::PageLanguage::kSpanish
             ? pages::PageLanguage::kEnglish
             : pages::PageLanguage::kSpanish;
}

std::string SettingsNotSavedMessage(pages::PageLanguage language, const std::string& path,
                                    const platform::WriteError& error) {
  const SettingsNotSavedTexts& texts = NotSavedTextsFor(language);
  // The message has the lead-in with the file on its own line, then the reason, then the closing
  // sentence. For example, for a read-only file in English: "...to the file\n" + path + "\nIt is
  // read-only" + ".\n\nChanges will not be kept...".
  return texts.before + platform::DisplayText(path) + "\n" + WriteFailureReason(texts, error) +
         texts.after;
}

std::string SettingsTooLargeMessage(pages::PageLanguage language, const std::string& path) {
  const SettingsNotSavedTexts& texts = NotSavedTextsFor(language);
  // The startup message reuses the tooLarge reason between its own opening and closing, because it
  // is only used for a file that is too large.
  return texts.notUsedBefore + platform::DisplayText(path) + "\n" + texts.tooLarge +
         texts.notUsedAfter;
}

}  // namespace app
