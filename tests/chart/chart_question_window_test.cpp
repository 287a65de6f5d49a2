// The chart's replace question as a person meets it: Escape and the window manager's close
// leave it asking with the series as it was; only Yes replaces, and No keeps.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "chart/chart_container.h"
#include "tests/chart/throttle_series.h"
#include "tests/support/delete_events.h"
#include "tests/support/ui_script.h"
#include "tests/support/window_test.h"

namespace chart {
namespace {

// The series' points as (x, y) pairs, to compare whole.
std::vector<std::pair<double, double>> Pairs(const ChartPoints& points) {
  // Plain pairs compare as a whole with EXPECT_EQ and print their values when they differ.
  std::vector<std::pair<double, double>> out;
  for (const ChartPoint& p : points) out.emplace_back(p.x, p.y);
  return out;
}

// One answer to the question: the keys typed into the box, and whether the series should then hold
// the replacement.
struct AnswerCase {
  const char* name;
  const char* keys;
  bool replaced;
};
// gtest prints a case by its name alone.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ChartReplaceQuestionTest : public testing::TestWithParam<AnswerCase> {
 protected:
  // The chart must be shown before the series is added; the ASSERT stops the test here if it never
  // shows.
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "chart", wxPoint(40, 40), wxSize(420, 340));
    chart_ = new CChartContainer(frame_, 1100, wxPoint(20, 20),
                                 wxSize(test::kThrottleChartWidth, test::kThrottleChartHeight));
    frame_->Show();
    ASSERT_TRUE(PumpUntil([&] { return chart_->IsShownOnScreen(); }));
    series_ = test::AddThrottleSeries(*chart_, 37).curve;
  }
  // Destroy only queues the frame's deletion; draining events carries it out before the next case.
  void TearDown() override {
    frame_->Destroy();
    DrainEvents();
  }
  std::vector<std::pair<double, double>> Points() const {
    // at() throws if the series is no longer in the map.
    return Pairs(chart_->Core().SeriesMap().at(series_)->Points());
  }

  wxFrame* frame_ = nullptr;
  CChartContainer* chart_ = nullptr;
  int series_ = -1;
};

TEST_P(ChartReplaceQuestionTest, OnlyYesOrNoAnswers) {
  // The question box is found by the program's display name, which is its title.
  const wxString caption = wxTheApp->GetAppDisplayName();
  const std::string title(caption.utf8_str());
  const auto before = Points();
  const ChartPoints replacement{{60, 70}, {120, 130}};
  DeleteEventCount deletes;
  std::string box;
  // Checks that the same box is still open and the points are unchanged, and returns true so the
  // step never waits.
  const auto stillAsking = [&] {
    EXPECT_EQ(FindVisibleWindow(title), box);
    EXPECT_EQ(Points(), before);
    return true;
  };
  // Returns false until a window with the program's name shows, then focuses it and types alt+n.
  UiScript script([&] {
    const std::string open = FindVisibleWindow(title);
    if (open.empty()) return false;
    Shell("xdotool windowfocus --sync " + open + " 2>/dev/null; xdotool key alt+n");
    return true;
  });
  // Remembers the box's window so later steps can check it is the same one and can focus it.
  script.Then("asked", [&] {
    box = FindVisibleWindow(title);
    if (box.empty()) return false;
    SaveScreenshot("chart_replace_question");
    Shell("xdotool windowfocus --sync " + box + " 2>/dev/null");
    Keys("Escape");
    return true;
  });
  // Waits for the first delete event, so the checks that follow come after Escape has been
  // handled.
  script.Then("Escape handled", [&] { return deletes.Seen() == 1; });
  script.Then("still asking after Escape", [&] {
    stillAsking();
    // A box already gone fails above; a close sent to it would end the run.
    if (FindVisibleWindow(title) == box) SendWindowManagerClose(box);
    return true;
  });
  // The box disappearing also ends the wait, so the run goes on to the check that reports it,
  // instead of hanging.
  script.Then("close handled",
              [&] { return deletes.Seen() == 2 || FindVisibleWindow(title) != box; });
  script.Then("still asking after the close", stillAsking);
  // Only now is the question answered, with the keys of this case.
  script.Then("answered", [&] {
    Shell("xdotool windowfocus --sync " + box + " 2>/dev/null");
    Keys(GetParam().keys);
    return true;
  });
  // The script must start before the call, because ReplaceChartData asks its question and waits
  // for the answer, and the steps run while it waits.
  script.Start();
  const bool replaced = chart_->ReplaceChartData(series_, &replacement, false, false, true, true);
  // StuckAt names the step the script did not get past.
  EXPECT_TRUE(PumpUntil([&] { return script.Finished(); })) << "stuck at: " << script.StuckAt();
  EXPECT_EQ(replaced, GetParam().replaced);
  // Yes leaves exactly the two replacement points; No leaves the points as they were before the
  // call.
  EXPECT_EQ(Points(), GetParam().replaced ? Pairs(replacement) : before);
}

// Each instance is named after its answer, "Yes" or "No".
INSTANTIATE_TEST_SUITE_P(Answers, ChartReplaceQuestionTest,
                         testing::Values(AnswerCase{"Yes", "alt+y", true},
                                         AnswerCase{"No", "alt+n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace chart
