// Paths and error texts made fit for a message: UTF-8 whatever bytes they hold, decoded in the
// locale's character set, with each byte that cannot be decoded written as "\xNN".
#include "platform/display_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scoped_locale.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::DisplayText;
using platform::SystemErrorText;

// Whether glibc's own decoder takes the text as UTF-8, all of it.
bool IsUtf8(std::string text) {
  const iconv_t conversion = iconv_open("UTF-32LE", "UTF-8");
  char* in = text.data();
  std::size_t inLeft = text.size();
  std::string out(text.size() * 4, '\0');
  char* next = out.data();
  std::size_t room = out.size();
  const std::size_t result = iconv(conversion, &in, &inLeft, &next, &room);
  iconv_close(conversion);
  return result != static_cast<std::size_t>(-1) && inLeft == 0;
}

bool IsAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct Shown {
  const char* name;
  std::string bytes;
  std::string text;
};

// The tests run in the "C" locale, whose character set is ASCII: file names are taken as UTF-8.
TEST(DisplayText, InTheCLocaleUtf8ShowsAndEveryOtherByteIsEscaped) {
  const test_support::TempFolder scratch("display-text");
  const std::string folder = scratch.Path().string();
  const Shown cases[] = {
      {"ascii", folder + "/presets.ini", folder + "/presets.ini"},
      {"utf-8", folder + "/café/€ 😀.ini", folder + "/café/€ 😀.ini"},
      {"latin-1 folder", folder + "/caf\xE9/presets.ini", folder + "/caf\\xE9/presets.ini"},
      {"cut off at the end", "caf\xC3", "caf\\xC3"},
      {"cut off before ascii", "\xE2\x82x", "\\xE2\\x82x"},
      {"overlong", "\xC0\xAF", "\\xC0\\xAF"},
      {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"empty", "", ""},
      {"longer than one conversion step", Repeated("é", 300) + "\xFF" + Repeated("ñ", 300),
       Repeated("é", 300) + "\\xFF" + Repeated("ñ", 300)},
  };
  for (const Shown& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = DisplayText(c.bytes);
    EXPECT_EQ(shown, c.text);
    EXPECT_TRUE(IsUtf8(shown));
  }
  EXPECT_EQ(SystemErrorText(ELOOP), std::strerror(ELOOP));
}

// Where the locale is Latin-1, so are the names the user gives files and the system's words.
TEST(DisplayText, InALatin1LocaleBytesAreLatin1Characters) {
  const test_support::TempFolder scratch("display-text");
  const test_support::Latin1Locale locale(scratch.Path().string());
  if (!locale.active()) GTEST_SKIP() << "no Latin-1 locale can be had here";

  const std::string folder = scratch.Path().string();
  EXPECT_EQ(DisplayText(folder + "/caf\xE9/presets.ini"), folder + "/café/presets.ini");
  // UTF-8 bytes are Latin-1 characters too: the name as the locale reads it.
  EXPECT_EQ(DisplayText("caf\xC3\xA9"), "caf\xC3\x83\xC2\xA9");

  const std::string raw = std::strerror(ELOOP);
  if (IsAscii(raw)) GTEST_SKIP() << "the system's error texts are not translated here";
  EXPECT_FALSE(IsUtf8(raw));
  EXPECT_EQ(SystemErrorText(ELOOP), "Demasiados niveles de enlaces simbólicos");
}

}  // namespace
