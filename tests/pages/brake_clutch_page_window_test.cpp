// The clutch and brake pages as a user meets them: real windows under X, driven by real mouse
// and key events, checked against the template layout and through screenshots.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>

#include "chart/chart_container.h"
#include "page_window_test_support.h"
#include "pages/brake_clutch_page.h"
#include "pages/font_static.h"
#include "pages/live_bar.h"
#include "platform/ini_file.h"

using namespace pages;

namespace {

using page_test::ClickOn;
using page_test::Placement;
using page_test::TemplatePixels;

// Fixture for the brake and clutch pages: PageWindowTest gives each test its own settings file
// named with this prefix and destroys owner_, with every page built on it, in TearDown.
class BrakeClutchPageWindowTest : public page_test::PageWindowTest {
 protected:
  BrakeClutchPageWindowTest() : PageWindowTest("brake_clutch_window") {}

  // Both pages side by side in one owner, as the main dialog holds them.
  void CreatePages() {
    owner_ = new page_test::RecordingOwner("brake and clutch pages");
    // Both pages read and write the same settings file, so a brake force stored through one is
    // visible to the other and to later loads.
    brake_ = new CPedalsConfigDlg(owner_, PedalKind::kBrake, file_);
    clutch_ = new CPedalsConfigDlg(owner_, PedalKind::kClutch, file_);
    // The clutch page stands right of the brake page with an 8-pixel gap, so both show in one
    // screenshot.
    clutch_->SetPosition({brake_->GetSize().x + 8, 0});
    // GetRight is the last pixel column, hence the +1: with the 278 x 452 page size the first test
    // checks, the clutch starts at x 286, its right edge is 563, and the client area is 564 wide
    // and 452 high.
    owner_->SetClientSize(clutch_->GetRect().GetRight() + 1, brake_->GetSize().y);
    brake_->Show();
    clutch_->Show();
    owner_->Show();
    // Waits until the owner is mapped on screen, since clicks, key presses and screen reads need
    // real pixels; DrainEvents then handles the paints and sizes queued by showing.
    PumpUntil([this] { return owner_->IsShownOnScreen(); });
    DrainEvents();
  }

  template <typename T>
  T* Control(CPedalsConfigDlg* page, int id) {
    return page_test::Control<T>(*page, id);
  }
  // Converts through UTF-8 so that accented Spanish labels compare equal to the UTF-8 literals in
  // the tests.
  std::string LabelText(CFontStatic* label) const { return label->GetText().utf8_string(); }
  std::string Label(CPedalsConfigDlg* page, int id) {
    return LabelText(Control<CFontStatic>(page, id));
  }
  // Reads BRAKE/max_force from the shared file; "<missing>" comes back only when no value was ever
  // written, which tells "nothing stored" apart from any stored number.
  std::string StoredMaxForce() const {
    return platform::GetPrivateProfileString("BRAKE", "max_force", "<missing>", 64, file_);
  }
  // What the controller holds: dz_1 45, below the force the buttons allow.
  static BrakeClutchSettings FromController(int dz1) {
    // Every field other than the two dead zones keeps its default, so only dz_1 varies between
    // tests.
    BrakeClutchSettings s = DefaultBrakeClutchSettings();
    s.dz_0 = 2;
    s.dz_1 = dz1;
    return s;
  }

  // Both pages are children of owner_, which destroys them; the fixture never deletes them itself.
  CPedalsConfigDlg* brake_ = nullptr;
  CPedalsConfigDlg* clutch_ = nullptr;
};

TEST_F(BrakeClutchPageWindowTest, LaidOutFromTheTemplateInThePageLook) {
  CreatePages();
  // Each entry is {id, x, y, w, h} in dialog units; the chart {1013, 0, 41, 153, 117} works out to
  // left 0, top 41*13/8 + 0.5 = 67, width 153*6/4 + 0.5 = 230 and height 257 - 67 = 190 pixels.
  const std::vector<Placement> placements{
      {1013, 0, 41, 153, 117},                            // chart
      {1011, 159, 20, 9, 252},                            // live bar
      {1059, 134, 2, 39, 12},                             // percentage
      {1055, 0, 4, 42, 12},     {1058, 25, 161, 50, 15},  // Curves
      {1017, 3, 22, 96, 15},                              // upper value row
      {1001, 103, 20, 12, 15},  {1015, 115, 21, 26, 12},  {1000, 141, 20, 12, 15},
      {1018, 3, 259, 96, 15},  // lower dead zone row
      {1003, 103, 257, 12, 15}, {1016, 115, 258, 26, 12}, {1002, 141, 257, 12, 15},
      {1020, 0, 178, 24, 15},  // band_0
      {1005, 25, 176, 12, 15},  {1019, 37, 177, 26, 12},  {1004, 63, 176, 12, 15},
      {1029, 0, 238, 24, 15},                                                       // band_40
      {1028, 25, 236, 12, 15},  {1014, 63, 236, 12, 15},  {1033, 78, 163, 24, 15},  // band_50
      {1030, 115, 162, 26, 12}, {1053, 75, 238, 27, 15},                            // band_100
      {1052, 103, 236, 12, 15}, {1050, 115, 237, 26, 12}, {1051, 141, 236, 12, 15},
  };
  // One template serves both pages, so the same list and the same checks apply to each of them.
  for (CPedalsConfigDlg* page : {brake_, clutch_}) {
    page_test::ExpectPlacements(*page, placements);
    // 185 x 278 dialog units are 278 x 452 pixels by TemplatePixels.
    EXPECT_EQ(page->GetSize(), TemplatePixels(0, 0, 185, 278).GetSize());
    // The Enabled box is checked apart from the list because its size follows what the toolkit
    // needs, not the template.
    page_test::ExpectEnabledBoxAtTemplatePlace(*page);
    EXPECT_EQ(page->GetBackgroundColour(), wxColour(236, 110, 25));
    // Both pages hide the load-cell switch.
    EXPECT_FALSE(Control<wxCheckBox>(page, 1056)->IsShown());
    EXPECT_FALSE(Control<CFontStatic>(page, 1057)->IsShown());
    EXPECT_EQ(page->Chart().GetChartCount(), 3u);
  }
  const FontStaticStyle& value = Control<CFontStatic>(brake_, 1015)->Style();
  EXPECT_EQ(value.face, "Arial");
  EXPECT_EQ(value.height, 16);
  EXPECT_EQ(value.align, TextAlign::kCentre);
  EXPECT_TRUE(value.fillBackground);
  EXPECT_EQ(value.background, wxColour(225, 225, 225));
  const FontStaticStyle& caption = Control<CFontStatic>(brake_, 1053)->Style();
  EXPECT_EQ(caption.textColour, *wxWHITE);
  EXPECT_EQ(caption.align, TextAlign::kRight);
  EXPECT_FALSE(caption.fillBackground);
  const FontStaticStyle& percent = brake_->PercentLabel().Style();
  EXPECT_EQ(percent.align, TextAlign::kRight);
  EXPECT_TRUE(percent.fillBackground);

  // Spanish at start, with the defaults.
  EXPECT_EQ(Label(brake_, 1017), "Fuerza Máxima Frenado");
  EXPECT_EQ(Label(clutch_, 1017), "Zona Muerta Superior");
  EXPECT_EQ(Label(brake_, 1018), "Zona Muerta Inferior");
  EXPECT_EQ(Label(brake_, 1053), "100 %");
  EXPECT_EQ(Label(brake_, 1055), "Habilitar");
  EXPECT_EQ(Control<wxButton>(brake_, 1058)->GetLabel(), "Curvas");
  // The brake's upper row shows dz_1 itself (100 %), while the clutch's shows 100 - dz_1, so the
  // same default dz_1 of 100 reads "0 %" there.
  EXPECT_EQ(Label(brake_, 1015), "100 %");
  EXPECT_EQ(Label(clutch_, 1015), "0 %");
  EXPECT_EQ(Label(brake_, 1050), "100 %");
  // Enabled starts checked, so the pedal is evaluated from the start; clearing it sets axis_cnf to
  // 0, as a later test shows.
  EXPECT_TRUE(Control<wxCheckBox>(brake_, 1054)->GetValue());
  EXPECT_FALSE(brake_->Settings().dirty);

  // Ten samples fill the pages' moving average, so the screenshot shows settled values of 37 and
  // 64 rather than a partial mean.
  for (int i = 0; i < 10; ++i) {
    brake_->OnPedalInput(37.0);
    clutch_->OnPedalInput(64.0);
  }
  DrainEvents();
  SaveScreenshot("brake_clutch_pages");

  // Switching the language relabels the existing controls in place; the same labels are then read
  // back in English.
  brake_->SetEnglishTexts();
  clutch_->SetEnglishTexts();
  EXPECT_EQ(Label(brake_, 1017), "Max Braking Force");
  EXPECT_EQ(Label(clutch_, 1017), "End DeadZone");
  EXPECT_EQ(Label(clutch_, 1018), "Begin DeadZone");
  EXPECT_EQ(Label(clutch_, 1055), "Enabled");
  EXPECT_EQ(Label(clutch_, 1057), "LoadCell");
  EXPECT_EQ(Label(clutch_, 1033), "50 %");
  EXPECT_EQ(Control<wxButton>(clutch_, 1058)->GetLabel(), "Curves");
  DrainEvents();
  SaveScreenshot("brake_clutch_pages_english");
}

TEST_F(BrakeClutchPageWindowTest, BrakePlusAndMinusClicksStepTheMaximumForce) {
  CreatePages();
  // With no max_force stored yet, the controller's dz_1 of 45 shows as it is.
  brake_->LoadPedalSettings(FromController(45));  // no max_force stored
  CFontStatic* force = Control<CFontStatic>(brake_, 1015);
  ASSERT_EQ(LabelText(force), "45 %");
  ASSERT_FALSE(brake_->Settings().dirty);

  // Clicks go through real mouse events to the button handlers, unlike the direct BrakeForceUp and
  // BrakeForceDown calls of a later test.
  ClickOn(brake_->FindWindow(1000));  // "+": one step, even below 60
  EXPECT_EQ(LabelText(force), "46 %");
  EXPECT_EQ(brake_->Settings().dz_1, 46);
  EXPECT_TRUE(brake_->Settings().dirty);

  // "-" below 60 jumps to 60, and a further "-" stays there, so 60 is the lowest force "-" leaves;
  // "+" then counts on by one.
  ClickOn(brake_->FindWindow(1001));  // "-": straight to 60
  EXPECT_EQ(LabelText(force), "60 %");
  ClickOn(brake_->FindWindow(1001));
  EXPECT_EQ(LabelText(force), "60 %");
  ClickOn(brake_->FindWindow(1000));
  EXPECT_EQ(LabelText(force), "61 %");
  EXPECT_EQ(brake_->Settings().dz_1, 61);

  // The buttons change the page only: nothing is applied or stored.
  EXPECT_EQ(owner_->applied, 0);
  // Unlike the BrakeForceUp and BrakeForceDown calls of a later test, which apply and store each
  // step, the clicks leave the owner's apply count at 0 and the file without max_force.
  EXPECT_EQ(StoredMaxForce(), "<missing>");
  // The clutch page keeps its own settings, untouched by clicks on the brake page.
  EXPECT_EQ(clutch_->Settings().dz_1, 100);
  SaveScreenshot("brake_page_after_clicks");
}

TEST_F(BrakeClutchPageWindowTest, ClutchUpperDeadZoneIsInvertedAndPointsRebuildTheChart) {
  CreatePages();
  CFontStatic* deadZone = Control<CFontStatic>(clutch_, 1015);
  // The clutch shows 100 - dz_1, so at dz_1 100 it reads "0 %", and "-" cannot narrow the dead
  // zone further.
  ClickOn(clutch_->FindWindow(1001));  // "-" at 100 stays
  EXPECT_EQ(LabelText(deadZone), "0 %");
  EXPECT_EQ(clutch_->Settings().dz_1, 100);
  // Each "+" lowers dz_1 by one: two presses give dz_1 98, shown as 2 %.
  ClickOn(clutch_->FindWindow(1000));  // "+" widens the dead zone
  ClickOn(clutch_->FindWindow(1000));
  EXPECT_EQ(LabelText(deadZone), "2 %");
  EXPECT_EQ(clutch_->Settings().dz_1, 98);

  ClickOn(clutch_->FindWindow(1031));  // band_50 "+"
  EXPECT_EQ(Label(clutch_, 1030), "51 %");
  const auto* curve =
      clutch_->Chart().Core().GetChart(clutch_->ChartSeries().CurveSeries(0), false);
  ASSERT_NE(curve, nullptr);
  EXPECT_DOUBLE_EQ(curve->Points().at(5).x, 100.0);
  EXPECT_DOUBLE_EQ(curve->Points().at(5).y, 101.0);
  EXPECT_TRUE(clutch_->Settings().dirty);
  // Only the edited page is marked dirty.
  EXPECT_FALSE(brake_->Settings().dirty);
}

TEST_F(BrakeClutchPageWindowTest, LiveInputMovesBarLabelAndCrossHair) {
  CreatePages();
  for (int i = 0; i < 10; ++i) brake_->OnPedalInput(37.0);
  DrainEvents();
  // The bar shows the averaged input as a whole percent; the percent label has no space before
  // "%", unlike the row values.
  EXPECT_EQ(brake_->LiveBar().GetValue(), 37);
  EXPECT_EQ(LabelText(&brake_->PercentLabel()), "37%");
  const chart::ChartPoint brakeCross = page_test::CrossHairOnChart(*brake_);
  // The default curve is the identity, so input and output are both 37 %, which the chart places
  // at 37 + 50 = 87 on both axes.
  EXPECT_DOUBLE_EQ(brakeCross.x, 87.0);
  EXPECT_DOUBLE_EQ(brakeCross.y, 87.0);

  // Crossed dead zones from the controller: the pedal shows at the start of its travel, with
  // the cross-hair on the chart's lower left corner.
  BrakeClutchSettings crossed = DefaultBrakeClutchSettings();
  crossed.dz_0 = 90;
  crossed.dz_1 = 20;
  clutch_->LoadPedalSettings(crossed);
  // With dz_0 90 above dz_1 20, even full input evaluates to 0 %.
  for (int i = 0; i < 10; ++i) clutch_->OnPedalInput(100.0);
  DrainEvents();
  EXPECT_EQ(clutch_->LiveBar().GetValue(), 0);
  EXPECT_EQ(LabelText(&clutch_->PercentLabel()), "0%");
  const chart::ChartPoint clutchCross = page_test::CrossHairOnChart(*clutch_);
  // 50 is 0 % plus the chart's offset of 50: input and output percent are both 0.
  EXPECT_DOUBLE_EQ(clutchCross.x, 50.0);
  EXPECT_DOUBLE_EQ(clutchCross.y, 50.0);
}

// A page whose controls wait until it shows keeps its settings, its brake force and the live
// input meanwhile; once shown, it shows exactly what a page made with its controls would.
TEST_F(BrakeClutchPageWindowTest, ControlsMadeWhenShownShowWhatHappenedBefore) {
  CreatePages();
  // kWhenShown builds no child controls at construction, as the next two checks confirm.
  auto* late = new CPedalsConfigDlg(owner_, PedalKind::kBrake, file_,
                                    CPedalsConfigDlg::Controls::kWhenShown);
  // Put at the brake page's place, so that once brake_ is hidden the late page stands where it
  // stood.
  late->SetPosition(brake_->GetPosition());
  EXPECT_FALSE(late->HasControls());
  EXPECT_TRUE(late->GetChildren().empty());

  // The same steps on both brake pages, each on both before the next (they share the stored
  // force).
  BrakeClutchSettings fromController = FromController(70);
  // band[5] is the 50 % point; 64 there shows later as a curve y of 64 + 50 = 114.
  fromController.band[5] = 64;
  for (CPedalsConfigDlg* page : {brake_, late}) page->LoadPedalSettings(fromController);
  // From 70 one step gives 71 on each page, and each call applies once, which makes the two
  // applies counted below.
  for (CPedalsConfigDlg* page : {brake_, late}) page->BrakeForceUp();
  for (CPedalsConfigDlg* page : {brake_, late}) {
    for (int i = 0; i < 10; ++i) page->OnPedalInput(37.0);
    page->SetEnglishTexts();
  }
  // Loading settings, stepping the force, live input and a language switch do not build the
  // controls.
  EXPECT_FALSE(late->HasControls());
  EXPECT_EQ(late->Settings().dz_1, brake_->Settings().dz_1);
  EXPECT_EQ(late->Settings().band, brake_->Settings().band);
  EXPECT_EQ(late->InputPercent(), brake_->InputPercent());
  EXPECT_EQ(late->OutputPercent(), brake_->OutputPercent());
  EXPECT_EQ(owner_->applied, 2);  // each force step applied live

  brake_->Hide();
  // Showing builds the controls during Show itself, which the ASSERT checks before any events are
  // drained.
  late->Show();
  ASSERT_TRUE(late->HasControls());
  DrainEvents();
  for (int id : {1015, 1016, 1017, 1018, 1019, 1030, 1033, 1050, 1053, 1055}) {
    EXPECT_EQ(Label(late, id), Label(brake_, id)) << id;
  }
  EXPECT_EQ(Label(late, 1015), "71 %");
  EXPECT_EQ(Label(late, 1017), "Max Braking Force");
  EXPECT_EQ(LabelText(&late->PercentLabel()), LabelText(&brake_->PercentLabel()));
  // The live input given while hidden carries over, so the label does not start at 0%.
  EXPECT_NE(LabelText(&late->PercentLabel()), "0%");
  EXPECT_EQ(late->LiveBar().GetValue(), brake_->LiveBar().GetValue());
  EXPECT_EQ(Control<wxButton>(late, 1058)->GetLabel(), "Curves");
  EXPECT_TRUE(Control<wxCheckBox>(late, 1054)->GetValue());
  EXPECT_EQ(page_test::CrossHairOnChart(*late).x, page_test::CrossHairOnChart(*brake_).x);
  EXPECT_EQ(page_test::CrossHairOnChart(*late).y, page_test::CrossHairOnChart(*brake_).y);
  const auto* curve = late->Chart().Core().GetChart(late->ChartSeries().CurveSeries(0), false);
  ASSERT_NE(curve, nullptr);
  EXPECT_DOUBLE_EQ(curve->Points().at(5).y, 114.0);

  // From now on it follows like any page.
  for (int i = 0; i < 10; ++i) late->OnPedalInput(80.0);
  DrainEvents();
  EXPECT_EQ(LabelText(&late->PercentLabel()), "100%");
}

TEST_F(BrakeClutchPageWindowTest, LiveBarFillsItsTemplateRectangleInsideABorder) {
  CreatePages();
  // The template rectangle (159, 20, 9, 252) is 239, 33, 13, 409 in pixels.
  EXPECT_EQ(brake_->LiveBar().GetRect(), page_test::TemplatePixels(159, 20, 9, 252));
  // 0, 64 and 100 cover an empty, a part-filled and a full bar; for 64 the check expects (409 - 2)
  // * 64 / 100, about 260 filled rows, give or take one.
  for (int value : {0, 64, 100}) {
    // Ten samples fill the moving average, so the bar settles on exactly this value.
    for (int i = 0; i < 10; ++i) brake_->OnPedalInput(value);
    ASSERT_EQ(brake_->LiveBar().GetValue(), value);
    SCOPED_TRACE(value);
    page_test::ExpectLiveBarOnScreen(brake_->LiveBar());
  }
}

TEST_F(BrakeClutchPageWindowTest, HiddenPageLeavesItsControlsOutOfIdleWork) {
  CreatePages();
  int hiddenIdles = 0, shownIdles = 0;
  // Builds an idle handler that counts into the given counter; Skip lets the event go on to other
  // handlers as well.
  const auto count = [](int& counter) {
    return [&counter](wxIdleEvent& event) {
      ++counter;
      event.Skip();
    };
  };
  brake_->PercentLabel().Bind(wxEVT_IDLE, count(hiddenIdles));
  clutch_->PercentLabel().Bind(wxEVT_IDLE, count(shownIdles));
  brake_->Hide();
  // Counts restart after Hide, so only idle passes made while the brake page is hidden are
  // counted.
  hiddenIdles = shownIdles = 0;
  // Idle passes have visited the shown page a few times meanwhile.
  ASSERT_TRUE(PumpUntil(
      [&] {
        // Each poll asks for another idle pass, since idle events otherwise stop once the queue is
        // empty.
        wxWakeUpIdle();
        return shownIdles >= 3;
      },
      2000));
  // No idle event reached the hidden page's label while the shown page's got at least three.
  EXPECT_EQ(hiddenIdles, 0);
  brake_->Show();
  EXPECT_TRUE(PumpUntil(
      [&] {
        wxWakeUpIdle();
        return hiddenIdles > 0;
      },
      2000));
}

TEST_F(BrakeClutchPageWindowTest, ShownPageLetsIdleVisitsReachItsControlsSparingly) {
  CreatePages();
  // Only the clutch page stays shown, so the owner's idle passes reach its controls alone.
  brake_->Hide();
  page_test::ExpectIdleVisitsReachControlsSparingly(*owner_, clutch_->PercentLabel());
}

TEST_F(BrakeClutchPageWindowTest, ClearingEnabledShowsOneLastEvaluationThenZero) {
  CreatePages();
  // Ten 50s fill the moving average first.
  for (int i = 0; i < 10; ++i) brake_->OnPedalInput(50.0);
  ClickOn(brake_->FindWindow(1054));
  // Clearing Enabled sets axis_cnf to 0 and marks the settings dirty.
  EXPECT_EQ(brake_->Settings().axis_cnf, 0);
  EXPECT_TRUE(brake_->Settings().dirty);
  EXPECT_EQ(LabelText(&brake_->PercentLabel()), "45%");  // nine 50s and one 0
  EXPECT_EQ(brake_->LiveBar().GetValue(), 45);
  brake_->OnPedalInput(50.0);
  // From the next input on, the label and bar show 0 while Enabled is cleared.
  EXPECT_EQ(LabelText(&brake_->PercentLabel()), "0%");
  EXPECT_EQ(brake_->LiveBar().GetValue(), 0);
  // The input percent is not updated, so the cross-hair stays where the last evaluation left it.
  EXPECT_EQ(brake_->InputPercent(), 45);  // the cross-hair stays

  ClickOn(brake_->FindWindow(1054));
  EXPECT_EQ(brake_->Settings().axis_cnf, 1);
  // Checking Enabled again sets axis_cnf back to 1 but does not redraw the label.
  EXPECT_EQ(LabelText(&brake_->PercentLabel()), "0%");  // until the next input
}

TEST_F(BrakeClutchPageWindowTest, CurvesMenuInEnglishSetsTheSlowShape) {
  CreatePages();
  brake_->SetEnglishTexts();
  // dz_0 2 and dz_1 80 are loaded first, so the checks below show that the shape leaves them
  // unchanged.
  brake_->LoadPedalSettings(FromController(80));
  // The second item: slow.
  const page_test::MenuSeen english = page_test::UseCurvesMenu(*brake_, "Down Down Return");
  ASSERT_EQ(english.texts.size(), 7u);
  EXPECT_EQ(english.texts[0], "Lineal (default)");
  EXPECT_EQ(english.texts[1], "Slow Curve");
  EXPECT_EQ(english.ids[1], 32776);
  // The chosen shape replaces every curve point with that shape's table.
  EXPECT_EQ(brake_->Settings().band, BrakeClutchShapePoints(CurveShape::kSlow));
  EXPECT_EQ(Label(brake_, 1021), "4 %");
  EXPECT_EQ(Label(brake_, 1046), "79 %");
  EXPECT_EQ(brake_->Settings().dz_0, 2);
  EXPECT_EQ(brake_->Settings().dz_1, 80);
  EXPECT_TRUE(brake_->Settings().dirty);

  brake_->SetSpanishTexts();
  // Escape closes the menu without a choice; the menu items now come in Spanish.
  const page_test::MenuSeen spanish = page_test::UseCurvesMenu(*brake_, "Escape");
  ASSERT_EQ(spanish.texts.size(), 7u);
  EXPECT_EQ(spanish.texts[1], "Curva lenta");
}

TEST_F(BrakeClutchPageWindowTest, BrakeForceStepsApplyLiveAndStoreOnlyForTheBrake) {
  CreatePages();
  brake_->LoadPedalSettings(FromController(60));
  // At 60, "down" leaves the force at 60, yet it still applies once and stores "60".
  brake_->BrakeForceDown();
  EXPECT_EQ(brake_->Settings().dz_1, 60);
  EXPECT_EQ(owner_->applied, 1);
  EXPECT_EQ(StoredMaxForce(), "60");
  brake_->BrakeForceUp();
  EXPECT_EQ(Label(brake_, 1015), "61 %");
  EXPECT_EQ(owner_->applied, 2);
  EXPECT_EQ(StoredMaxForce(), "61");

  // On the clutch the same call widens the upper dead zone (dz_1 99, shown as 1 %) and applies,
  // but does not touch the stored max_force.
  clutch_->BrakeForceUp();
  EXPECT_EQ(clutch_->Settings().dz_1, 99);
  EXPECT_EQ(Label(clutch_, 1015), "1 %");
  EXPECT_EQ(owner_->applied, 3);
  EXPECT_EQ(StoredMaxForce(), "61");

  // The next read from the controller keeps the force set here.
  brake_->LoadPedalSettings(FromController(90));
  EXPECT_EQ(Label(brake_, 1015), "61 %");
  EXPECT_FALSE(brake_->Settings().dirty);
}

TEST_F(BrakeClutchPageWindowTest, EnterAndEscapeInsideAPageCloseNothing) {
  // A plain dialog parent instead of the fixture's owner, so this test destroys it itself.
  auto* dialog = new wxDialog(nullptr, wxID_ANY, "page in a dialog");
  auto* page = new CPedalsConfigDlg(dialog, PedalKind::kBrake, file_);
  dialog->SetClientSize(page->GetSize());
  page->Show();
  dialog->Show();
  PumpUntil([&] { return dialog->IsShownOnScreen(); });
  // A focused "+" still takes Enter as its press.
  page_test::ExpectKeysLeaveDialogOpen(*dialog, *page->FindWindow(1000), {WXK_ESCAPE, WXK_RETURN});
  EXPECT_EQ(page->Settings().dz_1, 100);
  // Destroy defers the deletion; draining events carries it out before the next test starts.
  dialog->Destroy();
  DrainEvents();
}

}  // namespace
