// The message boxes under a window manager: a Yes/No question without Cancel stays until Yes or
// No is chosen, whatever Escape, Alt+F4 or the title bar's close button try; the other boxes
// close as the toolkit closes them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <wx/frame.h>

#include "platform/ui/message_box.h"
#include "tests/support/delete_events.h"
#include "tests/support/ui_script.h"
#include "tests/support/window_test.h"

namespace {

constexpr char kCaption[] = "Orvo Pedals";

// The box's frame as openbox draws it: the client's place on the root and the frame's extents.
struct Frame {
  int x = 0, y = 0, width = 0;  // the client
  long left = 0, right = 0, top = 0, bottom = 0;
};

std::optional<Frame> FrameOf(const std::string& id) {
  Frame frame;
  // The client's absolute place, which xwininfo reads through the frame that holds it.
  const std::string geometry = Shell("xwininfo -id " + id +
                                     " 2>/dev/null | sed -n 's/.*Absolute upper-left [XY]: *//p;"
                                     "s/.*Width: *//p' | tr '\\n' ' '");
  if (std::sscanf(geometry.c_str(), "%d %d %d", &frame.x, &frame.y, &frame.width) != 3) {
    return std::nullopt;
  }
  const std::string extents =
      Shell("xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null | sed 's/.*= //'");
  if (std::sscanf(extents.c_str(), "%ld, %ld, %ld, %ld", &frame.left, &frame.right, &frame.top,
                  &frame.bottom) != 4 ||
      frame.top <= 0) {
    return std::nullopt;
  }
  return frame;
}

// Clicks the close button at the right end of openbox's title bar, as a person would.
bool ClickCloseButton(const std::string& id) {
  const std::optional<Frame> frame = FrameOf(id);
  if (!frame) return false;
  // The buttons are square, as tall as the title bar, with the close button rightmost.
  const long half = frame->top / 2;
  const long x = frame->x + frame->width + frame->right - half - 1;
  const long y = frame->y - half;
  Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  return true;
}

enum class Away { kEscape, kAltF4, kCloseButton };

struct BoxCase {
  const char* name;
  long style;
  const char* answerKeys;  // after every way away was tried; empty: nothing is left to answer
  int expected;            // what ShowModal returns
  bool mustBeAnswered;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxWindowTest : public testing::TestWithParam<BoxCase> {
 protected:
  // One window manager for every case.
  static void SetUpTestSuite() {
    state_ = new TempFolder("openbox-state");
    manager_ = new ScopedWindowManager(state_->Path());
  }
  static void TearDownTestSuite() {
    delete manager_;
    delete state_;
  }
  void SetUp() override {
    ASSERT_TRUE(manager_->Running()) << "openbox did not start";
    owner_ = new wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(100, 100), wxSize(500, 400));
    owner_->Show();
    // Managed: openbox has framed the window.
    ASSERT_TRUE(PumpUntil([&] { return FrameOf(std::to_string(XWindowIdOf(owner_))).has_value(); }))
        << "openbox does not manage the windows";
    DrainEvents();
  }
  void TearDown() override {
    owner_->Destroy();
    DrainEvents();
  }

  static inline TempFolder* state_ = nullptr;
  static inline ScopedWindowManager* manager_ = nullptr;
  wxFrame* owner_ = nullptr;
};

// Each way away, tried on a box that must be answered, leaves it open; a box with a Cancel or an
// OK button goes at the first.
TEST_P(MessageBoxWindowTest, OnlyYesOrNoEndsAQuestionWithoutCancel) {
  const BoxCase& c = GetParam();
  ASSERT_EQ(platform::MustBeAnswered(c.style), c.mustBeAnswered);
  DeleteEventCount deletes;
  std::string box;
  int tried = 0;
  platform::MessageBox dialog(owner_, "Do you want to save the changes?", kCaption, c.style);
  // The way out of a failing run answers the box from inside, shown or not.
  UiScript script([&] {
    auto* widget = GTK_DIALOG(dialog.GetHandle());
    if (widget == nullptr) return false;
    gtk_dialog_response(widget, GTK_RESPONSE_NO);
    return true;
  });
  script.Then("the box shows", [&] {
    box = FindVisibleWindow(kCaption);
    return !box.empty() && FrameOf(box);
  });
  for (const Away away : {Away::kEscape, Away::kAltF4, Away::kCloseButton}) {
    script.Then("tried to send it away", [&, away] {
      Shell("xdotool windowactivate --sync " + box + " 2>/dev/null");
      // The last look before it goes: after every refusal, or before the one way that works.
      if (away == Away::kCloseButton || !c.mustBeAnswered) {
        SaveScreenshot(std::string("message_box_") + c.name);
      }
      switch (away) {
        case Away::kEscape: Keys("Escape"); break;
        case Away::kAltF4: Keys("alt+F4"); break;
        case Away::kCloseButton:
          if (!ClickCloseButton(box)) return false;
          break;
      }
      ++tried;
      return true;
    });
    if (!c.mustBeAnswered) break;
    // Once GTK has handled the delete, the box is still there to be asked again.
    script.Then("the delete handled", [&] { return deletes.Seen() == tried; });
    script.Then("still asking", [&] { return FindVisibleWindow(kCaption) == box; });
  }
  if (*c.answerKeys != '\0') {
    script.Then("answered", [&] {
      Shell("xdotool windowactivate --sync " + box + " 2>/dev/null");
      Keys(c.answerKeys);
      return true;
    });
  }
  script.Start();
  const int answer = dialog.ShowModal();
  EXPECT_TRUE(PumpUntil([&] { return script.Finished(); })) << "stuck at: " << script.StuckAt();
  EXPECT_EQ(answer, c.expected);
  EXPECT_EQ(deletes.Seen(), tried);
  EXPECT_TRUE(PumpUntil([&] { return FindVisibleWindow(kCaption).empty(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxWindowTest,
    testing::Values(
        BoxCase{"YesNoAnsweredYes", wxYES_NO | wxICON_QUESTION, "alt+y", wxID_YES, true},
        BoxCase{"YesNoAnsweredNo", wxYES_NO | wxICON_EXCLAMATION, "alt+n", wxID_NO, true},
        // Enter takes the default button, No here.
        BoxCase{"YesNoNoDefault", wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, "Return", wxID_NO,
                true},
        BoxCase{"YesNoCancel", wxYES_NO | wxCANCEL | wxICON_QUESTION, "", wxID_CANCEL, false},
        BoxCase{"Ok", wxOK | wxICON_WARNING, "", wxID_CANCEL, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The function form answers as wxMessageBox does.
TEST(ShowMessageBox, AnswersAsTheToolkitsMessageBox) {
  ModalDriver driver(kCaption, "", {[] { Keys("alt+y"); }});
  EXPECT_EQ(platform::ShowMessageBox("Replace anyway?", kCaption, wxYES_NO | wxICON_QUESTION),
            wxYES);
  EXPECT_TRUE(PumpUntil([&] { return driver.Done(); }));
}

}  // namespace
