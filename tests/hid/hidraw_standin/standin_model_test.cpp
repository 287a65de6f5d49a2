// The stand-in itself, through the C library calls it takes over, against what Linux 6.1's
// hidraw and usbhid do: the tests above rely on it.
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "hidraw_standin.h"

namespace orvo::hid::standin {
namespace {

class StandinModelTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so Reset runs before every test body and no test
  // sees devices plugged by another.
  StandinModelTest() { Reset(); }
};

TEST_F(StandinModelTest, EachFileKeepsSixtyThreeReportsAndDropsNewerOnes) {
  const std::string node = Plug(PedalController());
  const int first = open(node.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(first, 0);
  // Report i is 64 bytes all set to i, so the reads below can tell which reports were kept: 0 to
  // 62 are, and 63 to 69 are dropped.
  for (int i = 0; i < 70; ++i) Input(node, Bytes(64, static_cast<std::uint8_t>(i)));
  const int second = open(node.c_str(), O_RDWR | O_NONBLOCK);  // opened after: sees none
  std::uint8_t buffer[128];
  for (int i = 0; i < 63; ++i) {
    ASSERT_EQ(read(first, buffer, sizeof buffer), 64);  // unnumbered: no id byte
    EXPECT_EQ(buffer[0], i);
  }
  // After the 63 kept reports the file has nothing left, and O_NONBLOCK turns the wait into
  // EAGAIN.
  EXPECT_EQ(read(first, buffer, sizeof buffer), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(read(second, buffer, sizeof buffer), -1);
  close(first);
  close(second);
}

TEST_F(StandinModelTest, DeviceThatGoes) {
  const std::string node = Plug(PedalController());
  const std::string name = HidName(node);
  const int fd = open(node.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  Input(node, Bytes(64, 7));
  Unplug(node);

  pollfd wait{fd, POLLIN, 0};
  // A zero timeout makes poll answer at once; 1 is the number of ready descriptors.
  ASSERT_EQ(poll(&wait, 1, 0), 1);
  // The unplug sets hang-up and error together with the report still waiting, so all three bits
  // are expected at once.
  EXPECT_EQ(wait.revents & (POLLIN | POLLHUP | POLLERR), POLLIN | POLLHUP | POLLERR);
  std::uint8_t buffer[128];
  EXPECT_EQ(read(fd, buffer, sizeof buffer), 64);  // what waited is still read
  // Once the waiting report is taken, reads of the gone device fail with EIO, while writes fail
  // with ENODEV.
  EXPECT_EQ(read(fd, buffer, sizeof buffer), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(write(fd, buffer, 65), -1);
  EXPECT_EQ(errno, ENODEV);
  // The number stays taken while a file holds it.
  EXPECT_EQ(open(node.c_str(), O_RDWR), -1);
  EXPECT_EQ(errno, ENODEV);
  // The open file still holds the old number, so a new attachment must get another node.
  EXPECT_NE(Plug(DisplayUnit()), node);
  close(fd);
  // After the last file closes the node no longer exists, so the error changes from ENODEV to
  // ENOENT.
  EXPECT_EQ(open(node.c_str(), O_RDWR), -1);
  EXPECT_EQ(errno, ENOENT);
  // Freed, the lowest number is given again, with a new hid device name.
  EXPECT_EQ(Plug(PedalController()), node);
  EXPECT_NE(HidName(node), name);
  // Past its first 15 characters, the name of the newer attachment compares greater than the old
  // one.
  EXPECT_GT(HidName(node).substr(15), name.substr(15));
}

TEST_F(StandinModelTest, StalledWriteTimesOut) {
  const std::string node = Plug(DisplayUnit());
  const int fd = open(node.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  constexpr std::chrono::milliseconds kStall{100};
  SetStall(node, kStall);
  // Report id 0 followed by the byte 0x04, 9 bytes in all.
  std::uint8_t report[9] = {0, 4};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(write(fd, report, sizeof report), -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, kStall);
  // The timed-out write is counted as failed and does not appear in Written.
  EXPECT_EQ(FailedWrites(node), 1u);
  SetStall(node, std::chrono::milliseconds(0));
  EXPECT_EQ(write(fd, report, sizeof report), 9);
  ASSERT_EQ(Written(node).size(), 1u);
  // Written keeps each report without its leading id byte, here bytes 1 to 8.
  EXPECT_EQ(Written(node).front(), Bytes(report + 1, report + 9));
  close(fd);
}

TEST_F(StandinModelTest, NodeWithoutPermission) {
  auto spec = PedalController();
  spec.accessible = false;
  const std::string node = Plug(spec);
  // The node exists (F_OK) even though read and write access are refused.
  EXPECT_EQ(access(node.c_str(), F_OK), 0);
  EXPECT_EQ(access(node.c_str(), R_OK | W_OK), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(open(node.c_str(), O_RDWR), -1);
  EXPECT_EQ(errno, EACCES);
  SetAccessible(node, true);
  const int fd = open(node.c_str(), O_RDWR);
  EXPECT_GE(fd, 0);
  close(fd);
}

TEST_F(StandinModelTest, IoctlsAnswerAsHidrawDoes) {
  const std::string node = Plug(PedalController());
  const int fd = open(node.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  int size = 0;
  // The descriptor size is fetched first because HIDIOCGRDESC copies only descriptor.size bytes.
  ASSERT_EQ(ioctl(fd, HIDIOCGRDESCSIZE, &size), 0);
  EXPECT_EQ(static_cast<std::size_t>(size), PedalController().descriptor.size());
  hidraw_report_descriptor descriptor{};
  descriptor.size = static_cast<__u32>(size);
  ASSERT_EQ(ioctl(fd, HIDIOCGRDESC, &descriptor), 0);
  EXPECT_EQ(Bytes(descriptor.value, descriptor.value + size), PedalController().descriptor);
  hidraw_devinfo info{};
  ASSERT_EQ(ioctl(fd, HIDIOCGRAWINFO, &info), 0);
  EXPECT_EQ(static_cast<std::uint16_t>(info.vendor), 0x0444);
  EXPECT_EQ(static_cast<std::uint16_t>(info.product), 0x22A5);
  char name[64] = {};
  // The answer counts the terminating NUL: "Orvo Pedals" has 11 characters, plus one gives 12.
  EXPECT_EQ(ioctl(fd, HIDIOCGRAWNAME(sizeof name), name), 12);
  EXPECT_STREQ(name, "Orvo Pedals");
  close(fd);
}

}  // namespace
}  // namespace orvo::hid::standin
