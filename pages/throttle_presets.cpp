// Loading and saving the throttle presets.
#include "pages/throttle_presets.h"

#include "platform/ini_file.h"
#include "platform/profile_settings.h"

namespace pages {

namespace {

constexpr const char* kSelectedSection = "CNF";
constexpr const char* kSelectedKey = "preset";

// Keys are named after the point's input percent, not its index: point 10 uses the key
// CurvePointKey gives for 91.
std::string BandKey(std::size_t point) { return CurvePointKey(kThrottlePointInputs[point]); }

bool IsPresetIndex(int index) { return index >= 0 && index < kThrottlePresetCount; }

}  // namespace

// There is no range check here. Callers pass 0..2, but any other int still yields a section name
// such as "PRESET_5".
std::string ThrottlePresetSection(int index) { return "PRESET_" + std::to_string(index); }

const char* ThrottlePresetLetter(int index) {
  static constexpr const char* kLetters[kThrottlePresetCount] = {"A", "B", "C"};
  // An index outside 0..2 falls back to element 0, so -1 and 3 both give "A".
  return kLetters[IsPresetIndex(index) ? index : 0];
}

void LoadThrottlePreset(ThrottleCurveSettings& settings, int index, const std::string& file) {
  const std::string section = ThrottlePresetSection(index);
  const ThrottleCurveSettings defaults = DefaultThrottleSettings();
  // Both dead-zone keys go through this lambda, which fixes the section, the file and the 0..100
  // bounds.
  const auto percent = [&](const char* key, int defaultValue) {
    return platform::ReadProfileIntWithin(section, key, defaultValue, kMinPercent, kMaxPercent,
                                          file);
  };
  settings.dz_0 = percent(kLowerDeadZoneKey, defaults.dz_0);
  settings.dz_1 = percent(kUpperDeadZoneKey, defaults.dz_1);
  for (std::size_t k = 0; k < kThrottlePointCount; ++k) {
    settings.band[k] = platform::ReadProfileFloatWithin(section, BandKey(k), defaults.band[k],
                                                        kMinPercent, kMaxPercent, file);
  }
  settings.axis_cnf = platform::ReadProfileFlag(section, kCurveEnabledKey, defaults.axis_cnf, file);
  settings.axis_mode = platform::ReadProfileFlag(section, kLoadCellKey, defaults.axis_mode, file);
  // Cleared last, so freshly loaded settings count as having no unsent changes.
  settings.dirty = false;
}

// Uses the same section and key names as LoadThrottlePreset, so a preset saved at one index is
// read back from that index.
void SaveThrottlePreset(const ThrottleCurveSettings& settings, int index, const std::string& file) {
  const std::string section = ThrottlePresetSection(index);
  platform::WriteProfileInt(section, kLowerDeadZoneKey, settings.dz_0, file);
  platform::WriteProfileInt(section, kUpperDeadZoneKey, settings.dz_1, file);
  for (std::size_t k = 0; k < kThrottlePointCount; ++k) {
    platform::WriteProfileFloat(section, BandKey(k), settings.band[k], file);
  }
  platform::WriteProfileInt(section, kCurveEnabledKey, settings.axis_cnf, file);
  platform::WriteProfileInt(section, kLoadCellKey, settings.axis_mode, file);
}

int ReadSelectedThrottlePreset(const std::string& file) {
  // A missing key gives 0 directly; a stored 7 or -1 also becomes 0 through IsPresetIndex.
  const int index = platform::GetPrivateProfileInt(kSelectedSection, kSelectedKey, 0, file);
  return IsPresetIndex(index) ? index : 0;
}

void WriteSelectedThrottlePreset(int index, const std::string& file) {
  platform::WriteProfileInt(kSelectedSection, kSelectedKey, index, file);
}

const char* ThrottleSaveQuestion(PageLanguage language) {
  // Any language other than kSpanish gets the English text.
  return language == PageLanguage::kSpanish ? "¿Desea guardar los cambios realizados en el preset "
                                            : "Do you want to save changes in preset ";
}

}  // namespace pages
