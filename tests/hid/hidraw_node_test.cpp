// The hidapi backend's view of hidraw nodes: which paths it opens, strings, report lengths.
#include "hid/hidraw_node.h"
#include "hid/mchid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace orvo::hid {
namespace {

TEST(HidrawNodeTest, OnlyHidrawNodesAreOpened) {
  const std::pair<const char*, bool> cases[] = {
      {"/dev/hidraw0", true},         {"/dev/hidraw17", true},
      {"/dev/hidraw", false},         {"/dev/hidraw1a", false},
      {"/dev/input/event3", false},   {"1-1.4:1.0", false},
      {"/dev/hidraw0/../sda", false}, {"", false},
  };
  for (const auto& [path, accepted] : cases) EXPECT_EQ(IsHidrawPath(path), accepted) << path;
  EXPECT_FALSE(IsHidrawPath(nullptr));
}

TEST(HidrawNodeTest, WideStringsBecomeUtf8) {
  EXPECT_EQ(WideToUtf8(nullptr), "");
  EXPECT_EQ(WideToUtf8(L"Orvo"), "Orvo");
  EXPECT_EQ(WideToUtf8(L"Peda\u00f1a \u20ac \U0001F3CE"),
            "Peda\xc3\xb1"
            "a \xe2\x82\xac \xf0\x9f\x8f\x8e");
  const wchar_t broken[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000),
                            L'\0'};
  EXPECT_EQ(WideToUtf8(broken), "a\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(HidrawNodeTest, LayoutComesFromTheNodesDescriptor) {
  namespace fs = std::filesystem;
  const test_support::TempFolder folder("hidraw-node-test");
  const fs::path root = folder.Path() / "sys";
  fs::create_directories(root / "hidraw4" / "device");
  // 64 bytes in, 200 bytes out: the output length is capped at the buffer size.
  const unsigned char descriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08,
                                      0x95, 0x40, 0x81, 0x02, 0x95, 0xC8, 0x91, 0x02, 0xC0};
  std::ofstream(root / "hidraw4" / "device" / "report_descriptor", std::ios::binary)
      .write(reinterpret_cast<const char*>(descriptor), sizeof descriptor);

  const ReportLayout layout = ReadNodeLayout("/dev/hidraw4", root.string());
  EXPECT_FALSE(layout.numbered);
  EXPECT_EQ(layout.inputLength, 65);
  EXPECT_EQ(layout.outputLength, MCHID_BUFFER_SIZE);

  const ReportLayout missing = ReadNodeLayout("/dev/hidraw9", root.string());
  EXPECT_EQ(missing.inputLength, 0);
  EXPECT_EQ(missing.outputLength, 0);
}

// hidapi lists a node as soon as the kernel makes it; until udev has applied its rules the node
// may refuse a user whom the rules let in a moment later.
TEST(HidrawNodeTest, NodeCountsAsSetUpOnceUdevHasItsDatabaseEntry) {
  namespace fs = std::filesystem;
  const test_support::TempFolder folder("hidraw-node-udev-test");
  const fs::path udev = folder.Path() / "udev";
  fs::create_directories(udev / "data");
  // Any character device stands for the node: /dev/null is 1:3.
  const auto done = [&](const char* node) { return UdevDoneWithNode(node, udev.string()); };

  // No udev running (a container): nobody will change the node, so it is as it stays.
  EXPECT_TRUE(done("/dev/null"));

  std::ofstream(udev / "control").put('\0');
  EXPECT_FALSE(done("/dev/null")) << "udev runs and has not finished with the node";
  std::ofstream(udev / "data" / "c1:5") << "I:1\n";  // another device's
  EXPECT_FALSE(done("/dev/null"));
  std::ofstream(udev / "data" / "c1:3") << "I:1\n";
  EXPECT_TRUE(done("/dev/null"));
  // A node that has gone: opening it tells so.
  EXPECT_TRUE(done("/dev/hidraw-gone"));
}

// The attachment is the hid device that sysfs links the node to, as the kernel lays it out.
TEST(HidrawNodeTest, AttachmentIsTheHidDeviceBehindTheNode) {
  namespace fs = std::filesystem;
  const test_support::TempFolder folder("hidraw-node-test");
  const fs::path devices = folder.Path() / "devices" / "usb1" / "1-1" / "1-1:1.0";
  const fs::path node = devices / "0003:0444:22A5.000A" / "hidraw" / "hidraw3";
  fs::create_directories(node);
  fs::create_directories(folder.Path() / "class");
  fs::create_symlink(node, folder.Path() / "class" / "hidraw3");
  fs::create_directory_symlink("../../../0003:0444:22A5.000A", node / "device");

  const std::string root = (folder.Path() / "class").string();
  EXPECT_EQ(ReadNodeAttachment("/dev/hidraw3", root), "0003:0444:22A5.000A");
  EXPECT_EQ(ReadNodeAttachment("/dev/hidraw4", root), "");
}

}  // namespace
}  // namespace orvo::hid
