// hidraw node checks and descriptor reading for the hidapi backend.
#include "hid/hidraw_node.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "hid/mchid.h"

namespace orvo::hid {
namespace {

// Fixes the buffer size for ReadNodeLayout; a longer descriptor would be cut at this many bytes.
constexpr std::size_t kMaxDescriptorSize = 4096;  // the kernel's limit

}  // namespace

bool IsHidrawPath(const char* path) {
  constexpr std::string_view kPrefix = "/dev/hidraw";
  if (path == nullptr) return false;
  const std::string_view text = path;
  // Needs at least one digit after the prefix, and only digits: "/dev/hidraw" and "/dev/hidraw1a"
  // both give false.
  if (!text.starts_with(kPrefix) || text.size() == kPrefix.size()) return false;
  return std::all_of(text.begin() + kPrefix.size(), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::string WideToUtf8(const wchar_t* text) {
  std::string utf8;
  if (text == nullptr) return utf8;
  for (; *text != L'\0'; ++text) {
    auto code = static_cast<std::uint32_t>(*text);
    // Values beyond Unicode, lone surrogates, and negative wchar_t values turned huge by the cast
    // all become U+FFFD.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (code >> 12));
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (code >> 18));
      utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return utf8;
}

bool UdevDoneWithNode(const std::string& devicePath, const std::string& udevRoot) {
  if (access((udevRoot + "/control").c_str(), F_OK) != 0) return true;
  struct stat node {};
  if (stat(devicePath.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return true;
  // For example, a node with device number 240:3 is looked up as udevRoot/data/c240:3.
  const std::string entry = udevRoot + "/data/c" + std::to_string(major(node.st_rdev)) + ":" +
                            std::to_string(minor(node.st_rdev));
  return access(entry.c_str(), F_OK) == 0;
}

std::string ReadNodeAttachment(const std::string& devicePath, const std::string& sysfsRoot) {
  const std::string node = devicePath.substr(devicePath.rfind('/') + 1);
  const std::string link = sysfsRoot + "/" + node + "/device";
  char target[512];
  // readlink adds no NUL, so the view below takes its length. A result that fills the buffer may
  // be cut, so it is treated as unreadable.
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return "";
  const std::string_view text(target, static_cast<std::size_t>(length));
  // Keeps what follows the last '/'. With no '/', rfind's npos plus one wraps to 0 and the whole
  // target is kept.
  return std::string(text.substr(text.rfind('/') + 1));
}

ReportLayout ReadNodeLayout(const std::string& devicePath, const std::string& sysfsRoot) {
  const std::string node = devicePath.substr(devicePath.rfind('/') + 1);
  // Plain open and read, as hidapi reads it: sysfs gives the whole descriptor in one read.
  std::vector<std::uint8_t> descriptor(kMaxDescriptorSize);
  std::size_t size = 0;
  const std::string path = sysfsRoot + "/" + node + "/device/report_descriptor";
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file >= 0) {
    // Reads until end of file or until the buffer is full, retrying reads that a signal
    // interrupts.
    while (size < descriptor.size()) {
      const ssize_t got = read(file, descriptor.data() + size, descriptor.size() - size);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      size += static_cast<std::size_t>(got);
    }
    close(file);
  }
  // An unopenable or unreadable file leaves size 0, which parses to a layout without reports.
  ReportLayout layout = ParseReportDescriptor(descriptor.data(), size);
  layout.inputLength = std::min(layout.inputLength, MCHID_BUFFER_SIZE);
  layout.outputLength = std::min(layout.outputLength, MCHID_BUFFER_SIZE);
  return layout;
}

}  // namespace orvo::hid
