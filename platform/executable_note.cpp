// Reading ELF notes from an executable's program headers.
#include "platform/executable_note.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
// Note segments are a few hundred bytes; a larger one is not read.
constexpr std::size_t kLargestNoteSegment = 64 * 1024;

std::size_t Padded(std::size_t size, std::size_t alignment) {
  return (size + alignment - 1) / alignment * alignment;
}

bool ReadAt(int fd, void* into, std::size_t size, off_t offset) {
  return pread(fd, into, size, offset) == static_cast<ssize_t>(size);
}

// Whether the notes of one segment hold the one asked for. Names and descriptions are padded to
// the segment's alignment: 4 bytes, or 8 for the 8-aligned notes of 64-bit files.
bool SegmentHoldsNote(const std::vector<char>& notes, std::size_t alignment, std::string_view owner,
                      std::uint32_t type) {
  std::size_t at = 0;
  while (at + sizeof(ElfW(Nhdr)) <= notes.size()) {
    ElfW(Nhdr) header;
    std::memcpy(&header, notes.data() + at, sizeof header);
    const std::size_t name = at + sizeof header;
    const std::size_t description = name + Padded(header.n_namesz, alignment);
    const std::size_t next = description + Padded(header.n_descsz, alignment);
    if (description > notes.size() || next > notes.size() || next <= at) return false;
    if (header.n_type == type && header.n_namesz == owner.size() + 1 &&
        std::memcmp(notes.data() + name, owner.data(), owner.size()) == 0 &&
        notes[name + owner.size()] == '\0')
      return true;
    at = next;
  }
  return false;
}

bool CarriesNote(int fd, std::string_view owner, std::uint32_t type) {
  ElfW(Ehdr) file;
  if (!ReadAt(fd, &file, sizeof file, 0) || std::memcmp(file.e_ident, ELFMAG, SELFMAG) != 0 ||
      file.e_ident[EI_CLASS] != kNativeClass || file.e_phentsize != sizeof(ElfW(Phdr)))
    return false;
  for (unsigned i = 0; i < file.e_phnum; ++i) {
    ElfW(Phdr) segment;
    if (!ReadAt(fd, &segment, sizeof segment,
                static_cast<off_t>(file.e_phoff + i * sizeof(ElfW(Phdr)))))
      return false;
    if (segment.p_type != PT_NOTE || segment.p_filesz > kLargestNoteSegment) continue;
    std::vector<char> notes(segment.p_filesz);
    if (!ReadAt(fd, notes.data(), notes.size(), static_cast<off_t>(segment.p_offset))) continue;
    if (SegmentHoldsNote(notes, segment.p_align == 8 ? 8 : 4, owner, type)) return true;
  }
  return false;
}

}  // namespace

bool ExecutableCarriesNote(const std::string& path, std::string_view owner, std::uint32_t type) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool carries = CarriesNote(fd, owner, type);
  close(fd);
  return carries;
}

}  // namespace platform
