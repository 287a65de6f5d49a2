// Page controls shared by the pedal pages.
#include "pages/page_controls.h"

#include <memory>
#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/window.h>

#include "chart/chart_container.h"
#include "pages/curve_menu.h"
#include "pages/font_static.h"
#include "pages/live_bar.h"
#include "pages/pedal_chart.h"

namespace pages {

namespace {

// A row's parts around its value label, in dialog units.
constexpr int kValueWidth = 26;
constexpr int kValueHeight = 12;
constexpr int kButtonWidth = 12;
constexpr int kButtonHeight = 15;
constexpr int kLiveBarRange = 100;

}  // namespace

// The units come from the parent because the page has no widget before Create, and a null handle
// would fall back to the default screen's resolution.
void CreatePagePanel(wxPanel& page, wxWindow* parent, int widthDlu, int heightDlu) {
  page.Hide();  // created without the visible style
  const DialogUnits units = DialogUnits::For(parent);
  page.Create(parent, wxID_ANY, wxDefaultPosition, units.Size(widthDlu, heightDlu),
              wxTAB_TRAVERSAL);
  page.SetBackgroundColour(PageBackgroundColour());
  // The template's own font, whatever the window around the page or the theme uses.
  page.SetFont(wxFontInfo(kDialogFontPoints).FaceName(kDialogFace));
}

// units_ is read once, here, for the screen the page is on; every rectangle this factory converts
// uses that scale, so the page must already be created.
PageControlFactory::PageControlFactory(wxWindow& page)
    : page_(page), units_(DialogUnits::For(&page)) {}

// text is the caption, which the label paints until SetText gives it its own text.
CFontStatic* PageControlFactory::Label(int id, const DluRect& r, const wxString& text) const {
  const wxRect px = Pixels(r);
  return new CFontStatic(&page_, id, text, px.GetPosition(), px.GetSize());
}

// wxBU_EXACTFIT lets the button take the template's small size instead of the toolkit's standard
// button width.
wxButton* PageControlFactory::Button(int id, const DluRect& r, const wxString& text) const {
  const wxRect px = Pixels(r);
  return new wxButton(&page_, id, text, px.GetPosition(), px.GetSize(), wxBU_EXACTFIT);
}

// The value label sits at (valueX, valueY), with "-" before it and "+" after it, both one unit
// higher and 15 tall. For example, with valueX 100 and valueY 40: minus spans x 88..99 and y
// 39..53, value spans x 100..125 and y 40..51, plus starts at x 126.
PageValueRow PageControlFactory::ValueRow(const PageValueRowIds& ids, const DluRect& caption,
                                          int valueX, int valueY) const {
  const wxString placeholder = wxString::FromUTF8(kTemplateLabelText);
  PageValueRow row;
  row.caption = Label(ids.caption, caption, placeholder);
  row.minus =
      Button(ids.minus, {valueX - kButtonWidth, valueY - 1, kButtonWidth, kButtonHeight}, "-");
  row.value = Label(ids.value, {valueX, valueY, kValueWidth, kValueHeight}, placeholder);
  row.plus = Button(ids.plus, {valueX + kValueWidth, valueY - 1, kButtonWidth, kButtonHeight}, "+");
  StyleCaptionLabel(*row.caption);
  StyleValueLabel(*row.value);
  // Text hinted at a larger size is a little wider than in proportion; a caption or a value
  // must never be cut for it.
  row.caption->KeepTextWhole(Pixels(caption), TextAlign::kRight);
  // The value label is anchored on the rectangle it was just given, so a wider value grows equally
  // both ways. With 5 more pixels, x moves left by 3. The caption keeps its right edge beside the
  // minus button.
  row.value->KeepTextWhole(row.value->GetRect(), TextAlign::kCentre);
  return row;
}

PageCommonControls PageControlFactory::CommonControls(const PageCommonLayout& layout) const {
  PageCommonControls c;
  const wxRect chartRect = Pixels(layout.chart);
  c.chart = new chart::CChartContainer(&page_, kPageChartId, chartRect.GetPosition(),
                                       chartRect.GetSize(), L"");
  // The bar's range of 100 matches PedalLiveDisplay::bar, which Feed limits to 0..100, so the
  // bar's value is the percent itself.
  const wxRect barRect = Pixels(layout.liveBar);
  c.liveBar =
      new CLiveBar(&page_, kPageLiveBarId, kLiveBarRange, barRect.GetPosition(), barRect.GetSize());
  c.percentLabel = Label(kPagePercentLabelId, layout.percentLabel, "0%");
  StylePercentLabel(*c.percentLabel);

  const wxString placeholder = wxString::FromUTF8(kTemplateLabelText);
  const auto checkBox = [this](int id, const DluRect& r) {
    const wxRect px = Pixels(r);
    auto* box = new wxCheckBox(&page_, id, "", px.GetPosition(), px.GetSize());
    // The toolkit's box is taller than the template's 10 units; cut short it draws wrongly.
    box->SetSize(GrowToFit(px, box->GetBestSize(), false));
    return box;
  };
  c.enabled = checkBox(kPageEnabledId, kEnabledBoxRect);
  c.enabledCaption = Label(kPageEnabledCaptionId, kEnabledCaptionRect, placeholder);
  StyleCaptionLabel(*c.enabledCaption);
  c.enabledCaption->KeepTextWhole(Pixels(kEnabledCaptionRect), TextAlign::kRight);
  c.loadCell = checkBox(kPageLoadCellId, kLoadCellBoxRect);
  c.loadCellCaption = Label(kPageLoadCellCaptionId, kLoadCellCaptionRect, placeholder);
  StyleCaptionLabel(*c.loadCellCaption);
  // The load-cell box and its caption are created but hidden; ShowPageFlags and the event binding
  // still use the box.
  c.loadCell->Hide();
  c.loadCellCaption->Hide();

  // "-" stands until ApplyCommonTexts sets the language's caption, and PopupCurveMenu reads that
  // caption to choose the menu's language.
  c.curvesButton = Button(kPageCurvesButtonId, kCurvesButtonRect, "-");
  return c;
}

void ApplyCommonTexts(const PageCommonControls& controls, PageLanguage language) {
  const PedalPageTexts& texts = PedalPageTextsFor(language);
  // SetText refits the enabled caption to its right-anchored place. The load-cell caption has no
  // KeepTextWhole place, so it keeps its size.
  controls.enabledCaption->SetText(wxString::FromUTF8(texts.enabled));
  controls.loadCellCaption->SetText(wxString::FromUTF8(texts.loadCell));
  controls.curvesButton->SetLabel(wxString::FromUTF8(texts.curves));
}

void ShowPageFlags(const PageCommonControls& controls, int axis_cnf, int axis_mode) {
  // Only bit 0 of axis_cnf is shown, and any nonzero axis_mode ticks the load-cell box.
  controls.enabled->SetValue((axis_cnf & 1) != 0);
  controls.loadCell->SetValue(axis_mode != 0);
}

void ShowLiveDisplay(const PageCommonControls& controls, const PedalLiveDisplay& display,
                     PedalChart& pedalChart) {
  controls.liveBar->SetValue(display.bar);  // repaints only a changed value
  // SetText returns early on an unchanged text, so a steady percentage causes no repaint.
  controls.percentLabel->SetText(display.label);
  // A disabled curve leaves the cross-hair where the last enabled input put it.
  if (display.enabled) {
    pedalChart.UpdateCrossHair(controls.chart->Core(), display.inputPercent, display.outputPercent);
  }
}

// The menu opens at the centre of the curves button. It is freed when PopupMenu returns, after its
// command has been sent.
void PopupCurveMenu(wxWindow& page, const PageCommonControls& controls) {
  const wxButton& button = *controls.curvesButton;
  std::unique_ptr<wxMenu> menu = CreateCurveMenu(CurvesCaptionIsSpanish(button.GetLabel()));
  const wxRect r = button.GetRect();
  page.PopupMenu(menu.get(), r.x + r.width / 2, r.y + r.height / 2);
}

void KeepEnterAndEscapeInPage(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_ESCAPE) {
    // The focused control still gets its key event (the chart uses Esc); the dialog around
    // the page never sees it.
    event.DoAllowNextEvent();
    return;
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // A focused button, check box or radio button presses itself and consumes the key, so no
    // default button above the page fires; anywhere else Enter stops here.
    wxWindow* focus = wxWindow::FindFocus();
    if (dynamic_cast<wxButton*>(focus) || dynamic_cast<wxCheckBox*>(focus) ||
        dynamic_cast<wxRadioButton*>(focus)) {
      event.Skip();
    }
    return;
  }
  event.Skip();
}

void BindPageEvents(wxWindow& page, const PageCommonControls& controls,
                    std::span<const PageValueRow> rows, PageEventHandlers handlers) {
  // Every plus and minus button shares this handler and passes its own id, so the step handler
  // must tell the row and the direction from the id alone.
  const auto step = [step = std::move(handlers.step)](wxCommandEvent& event) {
    step(event.GetId());
  };
  for (const PageValueRow& row : rows) {
    page.Bind(wxEVT_BUTTON, step, row.plus->GetId());
    page.Bind(wxEVT_BUTTON, step, row.minus->GetId());
  }
  wxCheckBox* enabledBox = controls.enabled;
  page.Bind(
      wxEVT_CHECKBOX,
      [enabledBox, enabled = std::move(handlers.enabled)](wxCommandEvent&) {
        enabled(enabledBox->GetValue());
      },
      kPageEnabledId);
  wxCheckBox* loadCellBox = controls.loadCell;
  page.Bind(
      wxEVT_CHECKBOX,
      [loadCellBox, loadCell = std::move(handlers.loadCell)](wxCommandEvent&) {
        loadCell(loadCellBox->GetValue() ? 1 : 0);
      },
      kPageLoadCellId);
  // controls is captured by value, but page by reference; the binding lives on page itself, so the
  // reference cannot outlive it.
  page.Bind(
      wxEVT_BUTTON, [&page, controls](wxCommandEvent&) { PopupCurveMenu(page, controls); },
      kPageCurvesButtonId);
  page.Bind(
      wxEVT_MENU,
      [shape = std::move(handlers.shape)](wxCommandEvent& event) {
        // Ids inside the bound range that map to no shape are ignored.
        if (const auto chosen = CurveShapeForMenuId(event.GetId())) shape(*chosen);
      },
      kCurveMenuFirstId, kCurveMenuLastId);
  // The hook applies to the whole page, so Enter and Escape from any control in it pass through
  // KeepEnterAndEscapeInPage first.
  page.Bind(wxEVT_CHAR_HOOK, &KeepEnterAndEscapeInPage);
}

}  // namespace pages
