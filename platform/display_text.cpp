// Paths and error texts as UTF-8 for messages: checked as UTF-8, or converted with iconv from the
// locale's character set.
#include "platform/display_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace platform {
namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

void AppendEscaped(std::string& out, char byte) {
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
  out += escaped;
}

// Bytes of the well-formed UTF-8 sequence at the start of text, 0 when it starts with none:
// no overlong forms, no surrogates, nothing above U+10FFFF, as the toolkit requires.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto at = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the bounds of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::string CheckedUtf8(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const std::size_t length = Utf8SequenceLength(bytes);
    if (length == 0) {
      AppendEscaped(out, bytes.front());
      bytes.remove_prefix(1);
    } else {
      out += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return out;
}

std::string ConvertedToUtf8(std::string_view bytes, iconv_t conversion) {
  std::string out;
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[256];
  while (inLeft > 0) {
    char* next = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t result = ::iconv(conversion, &in, &inLeft, &next, &room);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    // An invalid or cut-off sequence: its first byte is shown as it is, and decoding starts
    // again after it.
    AppendEscaped(out, *in);
    ++in;
    --inLeft;
    ::iconv(conversion, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace

std::string DisplayText(std::string_view bytes) {
  // In the "C" locale the character set is ASCII, where bytes above 127 mean nothing: file
  // names there are taken as UTF-8, as the toolkit takes them.
  const std::string_view codeset = ::nl_langinfo(CODESET);
  if (codeset.empty() || codeset == "UTF-8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" ||
      codeset == "US-ASCII") {
    return CheckedUtf8(bytes);
  }
  const iconv_t conversion = ::iconv_open("UTF-8", std::string(codeset).c_str());
  if (conversion == kNoConversion) return CheckedUtf8(bytes);
  std::string out = ConvertedToUtf8(bytes, conversion);
  ::iconv_close(conversion);
  return out;
}

std::string SystemErrorText(int error) {
  return DisplayText(std::generic_category().message(error));
}

}  // namespace platform
