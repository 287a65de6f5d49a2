// The five assignments: [JOY] keys, button captions and the one-slot-per-pair rule.
#include "app/hot_keys/button_assignment.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace app;

namespace {

using testing::ElementsAre;

// Each test gets its own presets.ini path; folder_ is declared before file_ so that it exists when
// file_'s initializer asks it for the path.
class JoyKeysTest : public testing::Test {
 protected:
  // Reads the whole file into one string, so the tests can compare exact bytes, carriage returns
  // included.
  std::string FileText() const {
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  test_support::TempFolder folder_{"orvo-hotkeys"};
  std::string file_ = folder_.File("presets.ini");
};

// With no file at all, every one of the five slots comes back as a default, unassigned pair.
TEST_F(JoyKeysTest, MissingFileReadsAsNothingAssigned) {
  EXPECT_THAT(ReadButtonAssignments(file_),
              ElementsAre(ButtonAssignment{}, ButtonAssignment{}, ButtonAssignment{},
                          ButtonAssignment{}, ButtonAssignment{}));
}

TEST_F(JoyKeysTest, WritesTheTenKeysInOrderAndReadsThemBack) {
  // The written pairs in slot order are brake increase, brake decrease, throttle A, B and C; the
  // cast makes 0x80010002 the negative int -2147418110.
  const ButtonAssignments written{{{kKeyboardDevice, 'U'},
                                   {0x0444B1A5, 31},
                                   {kKeyboardDevice, 0x70},
                                   {static_cast<int>(0x80010002u), 0},
                                   {kUnassignedDevice, 0}}};
  WriteButtonAssignments(written, file_);
  // Each slot gives a _joy line then a _but line, ended by CR LF; the keyboard device is written
  // as -1 and the unassigned one as 0.
  EXPECT_EQ(FileText(),
            "[JOY]\r\nbrake_inc_joy=-1\r\nbrake_inc_but=85\r\nbrake_dec_joy=71610789\r\n"
            "brake_dec_but=31\r\nthrottle_A_joy=-1\r\nthrottle_A_but=112\r\n"
            "throttle_B_joy=-2147418110\r\nthrottle_B_but=0\r\nthrottle_C_joy=0\r\n"
            "throttle_C_but=0\r\n");
  EXPECT_EQ(ReadButtonAssignments(file_), written);
}

// A hand-edited [JOY] pair that no capture could make reads as unassigned, so that the
// assignment dialog never shows it and the poll never looks for it.
TEST_F(JoyKeysTest, PairsNoCaptureCouldMakeReadAsUnassigned) {
  struct Case {
    const char* device;
    const char* button;
    ButtonAssignment read;
  };
  // By these cases, a keyboard button counts only from 1 to 254, a joystick button only from 0 to
  // 31, and device 0 is never assigned.
  const Case cases[] = {
      {"-1", "1", {kKeyboardDevice, 1}},
      {"-1", "254", {kKeyboardDevice, 254}},
      {"-1", "0", {}},
      {"-1", "255", {}},
      {"-1", "5000", {}},
      {"-1", "-65", {}},
      {"71610789", "0", {0x0444B1A5, 0}},
      {"71610789", "31", {0x0444B1A5, 31}},
      {"71610789", "32", {}},
      {"71610789", "-1", {}},
      {"-2147418110", "99999999999", {}},  // read modulo 2^32: 1215752191
      {"0", "7", {}},
      {"0", "0", {}},
  };
  for (const Case& c : cases) {
    // Plain LF lines here show the reader takes them as well as CR LF; the valid C pair that
    // follows must survive a bad B pair.
    std::ofstream(file_) << "[JOY]\nthrottle_B_joy=" << c.device << "\nthrottle_B_but=" << c.button
                         << "\nthrottle_C_joy=-1\nthrottle_C_but=65\n";
    const std::string before = FileText();
    const ButtonAssignments read = ReadButtonAssignments(file_);
    EXPECT_EQ(read[kThrottleBSlot], c.read) << c.device << " " << c.button;
    EXPECT_EQ(read[kThrottleCSlot], (ButtonAssignment{kKeyboardDevice, 65}));
    // Reading never rewrites the file, even when it discards a pair.
    EXPECT_EQ(FileText(), before);
  }
}

TEST(AssignmentCaptionTest, ShowsDeviceAndButton) {
  struct Case {
    ButtonAssignment assignment;
    const char* caption;
  };
  // The device shows as eight upper-case hex digits, the keyboard as KEYB, and an unassigned
  // device hides its button.
  const Case cases[] = {
      {{kUnassignedDevice, 0}, "J(----) BT(--)"},
      {{kUnassignedDevice, 7}, "J(----) BT(--)"},
      {{kKeyboardDevice, 65}, "KEYB BT(65)"},
      {{0x0444B1A5, 3}, "J(0444B1A5) BT(3)"},
      {{0x00010002, 31}, "J(00010002) BT(31)"},
      {{static_cast<int>(0xFFFE0001u), 0}, "J(FFFE0001) BT(0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(AssignmentCaption(c.assignment), c.caption);
}

TEST(ClearDuplicateAssignmentTest, UnassignsOnlyTheFirstSlotHoldingThePair) {
  const ButtonAssignment pair{0x0444B1A5, 3};
  // Slot 0 has the same button on another device, and slot 2 the same device with another button;
  // neither matches the pair.
  ButtonAssignments assignments{{{kKeyboardDevice, 3}, pair, {0x0444B1A5, 4}, pair, {}}};
  ClearDuplicateAssignment(assignments, pair);
  EXPECT_THAT(assignments, ElementsAre(ButtonAssignment{kKeyboardDevice, 3}, ButtonAssignment{},
                                       ButtonAssignment{0x0444B1A5, 4}, pair, ButtonAssignment{}));
  // A pair that no slot holds leaves every slot as it was.
  ClearDuplicateAssignment(assignments, {0x12345678, 0});
  EXPECT_EQ(assignments[3], pair);
}

}  // namespace
