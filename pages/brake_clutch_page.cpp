// The clutch and brake page window: controls at their template positions, events into the
// model.
#include "pages/brake_clutch_page.h"

#include <utility>

#include "chart/chart_container.h"
#include "pages/curve_menu.h"
#include "pages/font_static.h"
#include "pages/page_owner.h"
#include "pages/value_row_sizes.h"

namespace pages {

namespace {

// These are the rectangles of the chart, the live bar and the percentage label, which
// CommonControls builds for both pages.
constexpr PageCommonLayout kCommonLayout{
    {0, 41, 153, 117},  // chart
    {159, 20, 9, 252},  // live bar
    {134, 2, 39, 12},   // percentage
};

}  // namespace

// The model's constructor only stores the view reference and calls nothing on it, so the panel
// need not exist yet.
CPedalsConfigDlg::CPedalsConfigDlg(wxWindow* parent, PedalKind kind, std::string settingsFile,
                                   Controls controls)
    : model_(kind, *this, std::move(settingsFile)), pedalChart_({L"Pedal Curve"}) {
  CreatePagePanel(*this, parent, kWidthDlu, kHeightDlu);
  if (controls == Controls::kNow) MakeControls();
}

// ready_ must be set first, because RefreshValueLabels and ApplyTexts return early without it. The
// pending live display is shown last, once the chart build has made the series it draws on.
void CPedalsConfigDlg::MakeControls() {
  CreateControls();
  BindEvents();
  ready_ = true;

  RefreshValueLabels();  // the first chart build adds the three series
  ApplyTexts(language_);
  if (pendingLive_) {
    ShowLiveDisplay(controls_, *pendingLive_, pedalChart_);
    pendingLive_.reset();
  }
}

bool CPedalsConfigDlg::Show(bool show) {
  // The controls are made before the panel is shown, so they appear together with the page.
  if (show && !ready_) MakeControls();
  return wxPanel::Show(show);
}

CPedalsConfigDlg::~CPedalsConfigDlg() = default;

void CPedalsConfigDlg::CreateControls() {
  const PageControlFactory make(*this);
  // Both the brake and the clutch page hide the load-cell switch.
  controls_ = make.CommonControls(kCommonLayout);
  for (std::size_t i = 0; i < kBrakeClutchRowCount; ++i) {
    const BrakeClutchRow& r = kBrakeClutchRows[i];
    // rows_[i] matches kBrakeClutchRows[i], so the model's row indices address the matching
    // controls.
    rows_[i] =
        make.ValueRow({r.captionId, r.minusId, r.valueId, r.plusId},
                      {r.captionX, r.captionY, r.captionWidth, kCaptionHeight}, r.valueX, r.valueY);
  }
}

bool CPedalsConfigDlg::SendIdleEvents(wxIdleEvent& event) {
  // When Due says no, the && skips the base call, and with it every idle event to the page's
  // children.
  return idleVisits_.Due(IsShown()) && wxPanel::SendIdleEvents(event);
}

void CPedalsConfigDlg::BindEvents() {
  BindPageEvents(*this, controls_, rows_,
                 {[this](int buttonId) { model_.StepButton(buttonId); },
                  [this](bool checked) {
                    // When the box is cleared, the model returns the display of a final 0 input.
                    // Showing it leaves the bar and chart at that value instead of the last live
                    // one.
                    if (const auto last = model_.SetEnabled(checked)) {
                      ShowLiveDisplay(controls_, *last, pedalChart_);
                    }
                  },
                  [this](int checkState) { model_.SetLoadCell(checkState); },
                  [this](CurveShape shape) { model_.ApplyCurveShape(shape); }});
}

void CPedalsConfigDlg::LoadPedalSettings(const BrakeClutchSettings& values) {
  // The model ends by calling ShowSettings, which refreshes every label and the chart.
  model_.LoadPedalSettings(values);
}

void CPedalsConfigDlg::OnPedalInput(double inputPercent) {
  const PedalLiveDisplay display = model_.OnPedalInput(inputPercent);
  if (ready_) {
    ShowLiveDisplay(controls_, display, pedalChart_);
  } else {
    // Only the latest display is kept; MakeControls shows it once.
    pendingLive_ = display;
  }
}

void CPedalsConfigDlg::BrakeForceUp() { model_.BrakeForceUp(); }

void CPedalsConfigDlg::BrakeForceDown() { model_.BrakeForceDown(); }

void CPedalsConfigDlg::SetSpanishTexts() { ApplyTexts(PageLanguage::kSpanish); }

void CPedalsConfigDlg::SetEnglishTexts() { ApplyTexts(PageLanguage::kEnglish); }

void CPedalsConfigDlg::ApplyTexts(PageLanguage language) {
  // The language is stored even without controls, so MakeControls applies it later.
  language_ = language;
  if (!ready_) return;
  const PedalPageTexts& texts = PedalPageTextsFor(language);
  rows_[kLowerDeadZoneRow].caption->SetText(wxString::FromUTF8(texts.lowerDeadZone));
  rows_[kUpperValueRow].caption->SetText(
      wxString::FromUTF8(UpperValueCaption(model_.Kind(), language)));
  for (std::size_t k = 0; k < kBrakeClutchPointCount; ++k) {
    rows_[kFirstPointRow + k].caption->SetText(BrakeClutchPointCaption(k));
  }
  ApplyCommonTexts(controls_, language);
}

void CPedalsConfigDlg::RefreshValueLabels() {
  if (!ready_) return;
  const BrakeClutchSettings& s = model_.Settings();
  ShowPageFlags(controls_, s.axis_cnf, s.axis_mode);
  for (std::size_t i = 0; i < kBrakeClutchRowCount; ++i) {
    rows_[i].value->SetText(FormatBrakeClutchRowValue(s, model_.Kind(), i));
  }
  BuildCurveChart();
}

void CPedalsConfigDlg::BuildCurveChart() {
  pedalChart_.Build(controls_.chart->Core(), BrakeClutchChartCurves(model_.Settings()),
                    model_.InputPercent(), model_.OutputPercent());
}

void CPedalsConfigDlg::ShowSettings() { RefreshValueLabels(); }

void CPedalsConfigDlg::ShowRow(std::size_t row, bool chartChanged) {
  if (!ready_) return;
  // at() throws for a row outside the 13.
  rows_.at(row).value->SetText(FormatBrakeClutchRowValue(model_.Settings(), model_.Kind(), row));
  if (chartChanged) BuildCurveChart();
}

void CPedalsConfigDlg::ApplyConfigLive() { ApplyConfigLiveInOwner(this); }

}  // namespace pages
