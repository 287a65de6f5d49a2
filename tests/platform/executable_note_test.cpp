// Reading a note from an executable: this test binary marks itself with one, and copies of it,
// whole, cut short or with the note's bytes changed, tell what the reader finds.
#include "platform/executable_note.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The owner name the note is marked with; the lookups below show that only this exact name
// matches, so a name one letter shorter or longer, or an empty one, finds nothing.
constexpr char kOwner[] = "orvo-note-test";
constexpr std::uint32_t kType = 7;
// gnu::used keeps the otherwise unreferenced constant in the object file, and the custom section
// puts its bytes into the executable; they are later searched for in the file image byte for byte.
[[gnu::used, gnu::section(".note.orvo-note-test"),
  gnu::aligned(4)]] constexpr platform::ElfNote kMark(kOwner, kType);

// Reads the whole file in binary mode; a file that cannot be opened yields an empty vector.
std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file and writes the bytes in one call; the stream closes at the end of
// the statement.
void WriteAll(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// On Linux, /proc/self/exe names the running test binary, which carries kMark.
TEST(ExecutableNoteTest, FindsTheNoteOfItsOwnerAndTypeOnly) {
  const std::string self = "/proc/self/exe";
  EXPECT_TRUE(platform::ExecutableCarriesNote(self, kOwner, kType));
  EXPECT_FALSE(platform::ExecutableCarriesNote(self, kOwner, kType + 1));
  EXPECT_FALSE(platform::ExecutableCarriesNote(self, "orvo-note-tes", kType));
  EXPECT_FALSE(platform::ExecutableCarriesNote(self, "orvo-note-test-", kType));
  EXPECT_FALSE(platform::ExecutableCarriesNote(self, "", kType));
}

TEST(ExecutableNoteTest, ReadsTheFileItselfAndRefusesWhatIsNoExecutableWithIt) {
  test_support::TempFolder folder("orvo-note");
  const std::vector<char> bytes = ReadAll("/proc/self/exe");
  // The copy must be longer than any cut taken below (64 and 100 bytes), so that each cut is a
  // true prefix.
  ASSERT_GT(bytes.size(), 4096u);

  const std::string copy = folder.File("copy");
  WriteAll(copy, bytes);
  EXPECT_TRUE(platform::ExecutableCarriesNote(copy, kOwner, kType));

  // The owner's name in the note changed by one letter: the same executable, unmarked.
  std::vector<char> unmarked = bytes;
  const auto* note = reinterpret_cast<const char*>(&kMark);
  // Locates the first place where kMark's exact bytes occur in the file image; the owner name is
  // then changed in place at that spot.
  const auto at = std::search(unmarked.begin(), unmarked.end(), note, note + sizeof kMark);
  ASSERT_NE(at, unmarked.end());
  *(at + offsetof(decltype(kMark), name) + 3) = 'X';
  const std::string changed = folder.File("changed");
  WriteAll(changed, unmarked);
  EXPECT_FALSE(platform::ExecutableCarriesNote(changed, kOwner, kType));

  struct Case {
    const char* name;
    std::vector<char> bytes;
  };
  // The 64 bytes are a 64-bit ELF header with nothing after it, the 100 bytes stop inside the
  // program headers, and the last two cases are not ELF at all.
  for (const Case& c :
       {Case{"the ELF header alone", {bytes.begin(), bytes.begin() + 64}},
        Case{"cut in the program headers", {bytes.begin(), bytes.begin() + 100}},
        Case{"text", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}}, Case{"empty", {}}}) {
    SCOPED_TRACE(c.name);
    // Each case reuses one path; WriteAll truncates it, so no bytes of the previous case remain.
    const std::string path = folder.File("case");
    WriteAll(path, c.bytes);
    EXPECT_FALSE(platform::ExecutableCarriesNote(path, kOwner, kType));
  }
  // A path that was never created: a missing file is a plain no.
  EXPECT_FALSE(platform::ExecutableCarriesNote(folder.File("missing"), kOwner, kType));
}

}  // namespace
