// Devices that go and come back between two looks at the device list. The kernel keeps a
// node's number while a file holds it, and gives a new attachment the lowest free number, so a
// device may come back at a node that another device had: the library must tell attachments
// apart by more than their paths.
#include <gtest/gtest.h>

#include <algorithm>

#include "hidraw_standin.h"
#include "standin_fixture.h"

namespace orvo::hid {
namespace {

using standin::Bytes;

enum class Kind { kController, kDisplay, kKeyboard, kControllerDenied, kDisplayDenied };

standin::DeviceSpec Spec(Kind kind) {
  switch (kind) {
    case Kind::kController: return standin::PedalController();
    case Kind::kDisplay: return standin::DisplayUnit();
    case Kind::kKeyboard: return standin::Keyboard();
    case Kind::kControllerDenied: {
      auto spec = standin::PedalController();
      spec.accessible = false;
      return spec;
    }
    case Kind::kDisplayDenied: {
      auto spec = standin::DisplayUnit();
      spec.accessible = false;
      return spec;
    }
  }
  return {};
}

struct ReplugCase {
  const char* name;
  std::vector<Kind> before;  // plugged in this order before Connect
  std::vector<int> unplug;   // indexes into before, unplugged within one poll...
  std::vector<Kind> after;   // ...with these plugged after them, in this order
};

class ReplugTest : public StandinTest, public ::testing::WithParamInterface<ReplugCase> {};

TEST_P(ReplugTest, ControllerAndDisplayWorkAfterwards) {
  const ReplugCase& c = GetParam();
  std::vector<std::string> nodes;
  for (Kind kind : c.before) nodes.push_back(standin::Plug(Spec(kind)));
  ConnectLibrary();
  const McHidHandle oldController = api.GetHandle(kVendor, kController);
  const McHidHandle oldDisplay = api.GetHandle(kVendor, kDisplay);

  // A device that stays keeps its node and handle; one plugged again gets a new handle.
  std::string controller, display;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (std::find(c.unplug.begin(), c.unplug.end(), static_cast<int>(i)) != c.unplug.end())
      continue;
    if (c.before[i] == Kind::kController) controller = nodes[i];
    if (c.before[i] == Kind::kDisplay) display = nodes[i];
  }
  const bool controllerBack = controller.empty();
  const bool displayBack = display.empty();
  standin::AtOnce([&] {
    for (int index : c.unplug) standin::Unplug(nodes[static_cast<std::size_t>(index)]);
    for (Kind kind : c.after) {
      const std::string node = standin::Plug(Spec(kind));
      if (kind == Kind::kController) controller = node;
      if (kind == Kind::kDisplay) display = node;
    }
  });

  ASSERT_TRUE(window.WaitFor(
      [&](const auto&, const auto&) {
        const McHidHandle c = api.GetHandle(kVendor, kController);
        const McHidHandle d = api.GetHandle(kVendor, kDisplay);
        return c != 0 && (c != oldController) == controllerBack && d != 0 &&
               (d != oldDisplay) == displayBack;
      },
      kPatience))
      << "controller " << api.GetHandle(kVendor, kController) << " display "
      << api.GetHandle(kVendor, kDisplay);

  const McHidHandle handle = api.GetHandle(kVendor, kController);
  ASSERT_EQ(api.SetReadNotify(handle, 1), 1);
  standin::Input(controller, Bytes(64, 0x33));
  EXPECT_TRUE(window.WaitFor(
      [](const auto&, const auto& reports) {
        return !reports.empty() && reports.back()[1] == 0x33;
      },
      kPatience));

  Bytes out(MCHID_BUFFER_SIZE, 0);
  out[1] = 0x04;
  ASSERT_EQ(api.WriteEx(kVendor, kDisplay, out.data()), 1);
  EXPECT_TRUE(standin::WaitForWritten(display, 1, kPatience));
  EXPECT_EQ(standin::Written(display).front()[0], 0x04);
}

const ReplugCase kReplugCases[] = {
    // The keyboard's number is free at once (nobody holds it), and the controller takes it.
    {"ControllerTakesAKeyboardsNumber",
     {Kind::kKeyboard, Kind::kController, Kind::kDisplay},
     {0, 1},
     {Kind::kController}},
    // As after a resume: everything goes, the display unit comes back first and takes the
    // keyboard's number, the controller a new one.
    {"DisplayFirstAfterResume",
     {Kind::kKeyboard, Kind::kController, Kind::kDisplay},
     {0, 1, 2},
     {Kind::kDisplay, Kind::kController, Kind::kKeyboard}},
    {"ControllerFirstAfterResume",
     {Kind::kKeyboard, Kind::kDisplay, Kind::kController},
     {0, 1, 2},
     {Kind::kController, Kind::kDisplay, Kind::kKeyboard}},
    // The display unit, which no reader watches, unplugged and plugged again.
    {"DisplayAlone", {Kind::kController, Kind::kDisplay}, {1}, {Kind::kDisplay}},
    {"BothInPlace",
     {Kind::kController, Kind::kDisplay},
     {0, 1},
     {Kind::kController, Kind::kDisplay}},
    // Plugged without access, then again with the rule installed, numbers swapped.
    {"AccessGrantedSwapped",
     {Kind::kControllerDenied, Kind::kDisplayDenied},
     {0, 1},
     {Kind::kDisplay, Kind::kController}},
};

INSTANTIATE_TEST_SUITE_P(Orders, ReplugTest, ::testing::ValuesIn(kReplugCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandinTest, DisplayThatWentIsLetGoWithoutAReader) {
  standin::Plug(standin::PedalController());
  const std::string display = standin::Plug(standin::DisplayUnit());
  ConnectLibrary();
  const McHidHandle handle = api.GetHandle(kVendor, kDisplay);
  ASSERT_NE(handle, 0u);
  standin::Unplug(display);
  EXPECT_TRUE(WaitForEvent(MCHID_UNPLUGGED, handle));
  EXPECT_TRUE(standin::WaitForOpenFiles(display, 0, kPatience));
  Bytes out(MCHID_BUFFER_SIZE, 0);
  EXPECT_EQ(api.WriteEx(kVendor, kDisplay, out.data()), 0);
}

}  // namespace
}  // namespace orvo::hid
