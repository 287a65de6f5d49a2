// Marks in executable files: an ELF note that a program lays into its own executable, and the
// reading of one from another process's executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// An ELF note without a description, laid out as it lies in the file: its header, then the
// owner's name padded to 4 bytes. A program marks its executable with a constant of this type in
// a section whose name begins with ".note", which the linker puts into a note segment, aligned to
// 4 bytes as notes are (the compiler would align a large constant further):
//   [[gnu::used, gnu::section(".note.example"), gnu::aligned(4)]]
//   constexpr ElfNote kMark("example", 1);
template <std::size_t OwnerSize>
struct ElfNote {
  constexpr ElfNote(const char (&owner)[OwnerSize], std::uint32_t noteType) : type(noteType) {
    for (std::size_t i = 0; i < OwnerSize; ++i) name[i] = owner[i];
  }
  std::uint32_t nameSize = OwnerSize;  // with its terminating NUL
  std::uint32_t descriptionSize = 0;
  std::uint32_t type;
  char name[(OwnerSize + 3) / 4 * 4] = {};
};

// Whether the executable at path carries a note of this owner and type in one of its note
// segments; false when it cannot be read or is not an executable of this machine's word size.
// Given <pid>/exe it reads the file the process runs, even one removed or replaced since.
bool ExecutableCarriesNote(const std::string& path, std::string_view owner, std::uint32_t type);

}  // namespace platform
