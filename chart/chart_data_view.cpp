// The chart data view window: table painting in document units, clicks, paging, closing, and
// the container's slot that opens, refreshes and destroys the view.
#include "chart/chart_data_view.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/msgdlg.h>

#include "chart/chart_container.h"
#include "chart/chart_draw.h"
#include "chart/chart_paint.h"
#include "platform/ui/message_box.h"

namespace chart {
namespace {

// Document units per screen pixel.
constexpr float kScale = kDocumentUnitsPerInch / static_cast<float>(kScreenPixelsPerInch);
constexpr double kTablePoints = 8.0;
constexpr double kTitlePoints = 10.0;
constexpr double kNoticePoints = 16.0;
constexpr std::uint32_t kBackgroundColour = 0xFFFFFFFF;
constexpr std::uint32_t kSelectionColour = 0x40FFFF00;
constexpr std::uint32_t kInkColour = 0xFF000000;
constexpr std::uint32_t kNoticeColour = 0xFFFF0000;
// A series this long shows "Calculating Layout" while its table is laid out.
constexpr std::size_t kLongSeries = 10001;
// Page buttons: a row 32 px high, 52 px above the client's bottom, centred.
constexpr int kButtonRowBottom = 20;
constexpr int kButtonHeight = 32;
constexpr int kButtonRowHalfWidth = 288;

// Both fonts are sized for kDocumentUnitsPerInch. Text that GcMeasure measures, and that is drawn
// under the paint handler's user scale of 1/kScale, therefore comes out at its point size on
// screen.
wxFont TableFont() { return ChartFont(kTablePoints, kDocumentUnitsPerInch, true); }
wxFont TitleFont() { return ChartFont(kTitlePoints, kDocumentUnitsPerInch, true); }

// Text sizes in document units, measured on a graphics context with the view's fonts.
class GcMeasure : public DataViewMeasure {
 public:
  // Each height is measured just after its font is set. The table font is set last, so
  // TableTextWidth measures with it. If no measuring context can be made, every measure stays 0.
  GcMeasure() : gc_(wxGraphicsRenderer::GetDefaultRenderer()->CreateMeasuringContext()) {
    if (!gc_) return;
    gc_->SetFont(TitleFont(), *wxBLACK);
    titleHeight_ = LineHeight();
    gc_->SetFont(TableFont(), *wxBLACK);
    tableHeight_ = LineHeight();
  }
  float TableTextWidth(const std::wstring& text) const override {
    if (!gc_ || text.empty()) return 0.0f;
    double w = 0, h = 0;
    gc_->GetTextExtent(text, &w, &h);
    return static_cast<float>(w);
  }
  float TableFontHeight() const override { return tableHeight_; }
  float TitleFontHeight() const override { return titleHeight_; }

 private:
  // "Xg" holds a capital and a descender, so its extent covers a full line's height. Only the
  // height is used, and gc_ must be non-null, which the constructor checks.
  float LineHeight() const {
    double w = 0, h = 0;
    gc_->GetTextExtent(L"Xg", &w, &h);
    return static_cast<float>(h);
  }
  std::unique_ptr<wxGraphicsContext> gc_;
  float titleHeight_ = 0.0f;
  float tableHeight_ = 0.0f;
};

// lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(float v) { return static_cast<int>(std::lround(v)); }

// A rectangle on dc with its edges rounded to whole units, so neighbours share edges.
void DrawRect(wxDC& dc, const RectF& r) {
  // Width and height come from the rounded far edges, not from rounding the size. A cell at x 0.4
  // with width 1.2 spans 0 to 2, and a neighbour starting at 1.6 also starts at 2, so there is no
  // gap or overlap.
  const int x0 = Round(r.x), y0 = Round(r.y);
  dc.DrawRectangle(x0, y0, Round(r.x + r.width) - x0, Round(r.y + r.height) - y0);
}

// Splits text at each '\n'. An empty text gives one empty line, and "a\n" gives "a" and an empty
// line.
std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(L'\n', start);
    // With no further '\n', substr takes the rest of the text. In the trim below, an all-blank
    // line has npos as its last non-blank, npos + 1 wraps to 0, and the whole line is erased.
    std::wstring line = text.substr(start, end == std::wstring::npos ? end : end - start);
    // Trailing blanks take no room in a right-aligned line.
    line.erase(line.find_last_not_of(L' ') + 1);
    lines.push_back(std::move(line));
    if (end == std::wstring::npos) return lines;
    start = end + 1;
  }
}

// text right-aligned in rect less inset on the right, centred vertically.
void DrawRightAligned(wxDC& dc, const std::wstring& text, const RectF& rect, float inset) {
  // Empty text draws nothing, which the index column's empty header cells rely on.
  if (text.empty()) return;
  const wxSize size = dc.GetTextExtent(text);
  dc.DrawText(text, Round(rect.x + rect.width - inset - static_cast<float>(size.x)),
              Round(rect.y + (rect.height - static_cast<float>(size.y)) / 2));
}

void DrawCell(wxDC& dc, const RectF& cell, const std::wstring& text) {
  DrawRect(dc, cell);
  // The 6-pixel inset is converted to document units, so the gap stays 6 pixels on screen.
  DrawRightAligned(dc, text, cell, 6.0f * kScale);
}

RectF Moved(const RectF& r, float dx, float dy) { return {r.x + dx, r.y + dy, r.width, r.height}; }

// Gives the message-box caption, which is empty when there is no application object.
wxString Caption() { return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(); }

// IntRect holds edges, with right and bottom one past the last pixel. For example, x 10, y 20,
// width 100, height 50 becomes right 110 and bottom 70.
IntRect ToIntRect(const wxRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

}  // namespace

// ---- The view ----

CChartDataView::CChartDataView(CChartContainer& container)
    : container_(container), model_(static_cast<float>(kScreenPixelsPerInch)) {}

CChartDataView::~CChartDataView() = default;

bool CChartDataView::CreateDataView(const wxRect& rect) {
  // The paint handler fills every pixel from a back buffer, so wxBG_STYLE_PAINT avoids a separate
  // background erase.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // This makes a parentless frame with no resize border or maximise box. The page layout and the
  // button row are both worked out from the client size.
  if (!wxFrame::Create(nullptr, wxID_ANY, "Chart Data View", rect.GetPosition(), rect.GetSize(),
                       wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX)) {
    return false;
  }
  // The page buttons' corners show this.
  SetBackgroundColour(ArgbToColour(kBackgroundColour));
  Bind(wxEVT_PAINT, &CChartDataView::OnDataViewPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CChartDataView::OnDataViewLButtonDown, this);
  Bind(wxEVT_RIGHT_DOWN, &CChartDataView::OnDataViewRButtonDown, this);
  Bind(wxEVT_CLOSE_WINDOW, &CChartDataView::OnDataViewClosing, this);
  // The frame is shown at once, so the slot's first LoadDataView already finds IsShown() true and
  // repaints.
  Show();
  return true;
}

// A click in OnDataViewLButtonDown is turned into document units with the same kScale factor.
SizeF CChartDataView::AreaInDocumentUnits() const {
  const wxSize size = GetClientSize();
  return {static_cast<float>(size.x) * kScale, static_cast<float>(size.y) * kScale};
}

void CChartDataView::ShowLayoutNotice(const ChartSeries& series) {
  // The notice shows only when a different series with at least kLongSeries points arrives.
  // Refresh plus Update paints it now, before the layout in LoadDataView blocks.
  if (series.Index() == model_.SeriesIndex() || series.Points().size() < kLongSeries) return;
  notice_ = true;
  Refresh(false);
  Update();
}

void CChartDataView::LoadDataView(const ChartSeries& series, bool clearSelection) {
  ChartContainerCore& core = container_.Core();
  // Order matters here. The model loads, the pages are laid out for the current client area with a
  // fresh measure, and then the title is built and the notice cleared for the next paint.
  const bool dropped = model_.LoadDataView(core, series, clearSelection);
  model_.LayoutDataViewPages(AreaInDocumentUnits(), GcMeasure());
  model_.BuildDataViewTitle(FormatPageDate());
  notice_ = false;
  // When loading dropped selected cells, the container is told the remaining selection so its
  // marks match.
  if (dropped) core.SyncDataViewSelection(model_.SeriesIndex(), model_.SelectedCells());
  // The buttons are made on the first load only; SetButtonStates then reads the model's page
  // position.
  CreateDataViewButtons();
  SetButtonStates();
  if (IsShown()) RefreshAll();
}

void CChartDataView::UpdateDataView(const ChartSeries& series, int kind) {
  // With no native window there is nothing to update.
  if (!GetHandle()) return;
  ChartContainerCore& core = container_.Core();
  const DataViewUpdate update =
      model_.UpdateDataView(core, series, kind, AreaInDocumentUnits(), GcMeasure());
  if (!update.handled) return;
  // Closing may destroy this view, so nothing after DataViewClosed touches members.
  if (update.close) {
    DataViewClosed();
    return;
  }
  // A change to the shown series brings a minimised view back into sight.
  if (IsIconized()) Iconize(false);
  model_.BuildDataViewTitle(FormatPageDate());
  if (update.syncSelection)
    core.SyncDataViewSelection(model_.SeriesIndex(), model_.SelectedCells());
  SetButtonStates();
  // New texts show at once, whatever the kind of change.
  if (IsShown()) RefreshAll();
}

void CChartDataView::CreateDataViewButtons() {
  // first_ doubles as the created flag, since all six buttons are made together here.
  if (first_) return;
  const wxSize client = GetClientSize();
  // The row spans 576 px: Print at 0-96, the arrows at 160, 224, 320 and 384, and Close at
  // 480-576. With an 800 px client, left is 112 and the row ends at 688.
  const int left = client.x / 2 - kButtonRowHalfWidth;
  const int top = client.y - kButtonRowBottom - kButtonHeight;
  const wxSize arrow(32, kButtonHeight), wide(96, kButtonHeight);
  // Window ids stop below the command numbers: the buttons take free ids, bound one by one.
  print_ = new wxButton(this, wxID_ANY, "Print", wxPoint(left, top), wide);
  first_ = new CPageCtrl(this, wxID_ANY, kPageFirst, wxPoint(left + 160, top), arrow);
  previous_ = new CPageCtrl(this, wxID_ANY, kPagePrevious, wxPoint(left + 224, top), arrow);
  next_ = new CPageCtrl(this, wxID_ANY, kPageNext, wxPoint(left + 320, top), arrow);
  last_ = new CPageCtrl(this, wxID_ANY, kPageLast, wxPoint(left + 384, top), arrow);
  close_ = new wxButton(this, wxID_ANY, "Close", wxPoint(left + 480, top), wide);
  close_->SetDefault();
  Bind(wxEVT_BUTTON, &CChartDataView::OnFirstPage, this, first_->GetId());
  Bind(wxEVT_BUTTON, &CChartDataView::OnPrevPage, this, previous_->GetId());
  Bind(wxEVT_BUTTON, &CChartDataView::OnNextPage, this, next_->GetId());
  Bind(wxEVT_BUTTON, &CChartDataView::OnLastPage, this, last_->GetId());
  Bind(wxEVT_BUTTON, &CChartDataView::OnDataViewClose, this, close_->GetId());
  Bind(wxEVT_BUTTON, &CChartDataView::OnDataViewPrint, this, print_->GetId());
}

// Maps a page command to its button. Other commands, and any command before the buttons exist,
// give nullptr.
CPageCtrl* CChartDataView::PageButton(DataViewCommand id) const {
  switch (id) {
    case kDataViewFirstPage: return first_;
    case kDataViewPrevPage: return previous_;
    case kDataViewNextPage: return next_;
    case kDataViewLastPage: return last_;
    default: return nullptr;
  }
}

void CChartDataView::SetButtonStates() {
  // Checking first_ covers all four page buttons, since they are created together.
  if (!first_) return;
  const PageButtonStates states = model_.ButtonStates();
  first_->Enable(states.first);
  previous_->Enable(states.previous);
  next_->Enable(states.next);
  last_->Enable(states.last);
}

void CChartDataView::RefreshAll() {
  // Refresh(false) invalidates without erasing, and Update paints at once, so the new state shows
  // before the handler returns.
  Refresh(false);
  Update();
}

// ---- Drawing ----

void CChartDataView::DrawPageHeader(wxDC& dc, float xOffset, int pageNumber) const {
  dc.SetFont(TitleFont());
  dc.SetTextForeground(ArgbToColour(kInkColour));
  const RectF header = Moved(model_.Layout().header, xOffset, 0.0f);
  const std::vector<std::wstring> lines = Lines(model_.Title());
  std::vector<wxSize> sizes;
  int total = 0;
  for (const std::wstring& line : lines) {
    // An empty line is measured as a blank so that it still takes a line's height.
    sizes.push_back(dc.GetTextExtent(line.empty() ? std::wstring(L" ") : line));
    total += sizes.back().y;
  }
  // The title lines are centred as one block: two 14-unit lines in a 40-unit header start 6 units
  // down. Each line is right-aligned to the header's right edge, and the page label is
  // left-aligned and centred on its own.
  float y = header.y + (header.height - static_cast<float>(total)) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    dc.DrawText(lines[i], Round(header.Right() - static_cast<float>(sizes[i].x)), Round(y));
    y += static_cast<float>(sizes[i].y);
  }
  const std::wstring page =
      L"Page " + std::to_wstring(pageNumber) + L" of " + std::to_wstring(model_.PageCount());
  const wxSize size = dc.GetTextExtent(page);
  dc.DrawText(page, Round(header.x),
              Round(header.y + (header.height - static_cast<float>(size.y)) / 2));
}

void CChartDataView::DrawColumnHeaders(wxDC& dc, float x, float y) const {
  const DataViewPageLayout& l = model_.Layout();
  dc.SetFont(TableFont());
  dc.SetTextForeground(ArgbToColour(kInkColour));
  dc.SetPen(wxPen(ArgbToColour(kInkColour), Round(l.scale)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  // Every group column on the page repeats the header row, with the index header left empty.
  for (std::uint32_t i = 0; i < l.groupsPerPage; ++i) {
    const float gx = x + static_cast<float>(i) * l.stride;
    DrawCell(dc, Moved(l.indexCell, gx, y), L"");
    DrawCell(dc, Moved(l.xCell, gx, y), model_.HeaderX());
    DrawCell(dc, Moved(l.yCell, gx, y), model_.HeaderY());
  }
}

// Draws points from index first, group by group, using the rows GroupRowCounts gives each group.
// Rows start one rowHeight below y, and the return value is the index after the last one drawn.
// For example, with counts {3, 2} and first 10, the groups show 10-12 and 13-14, and 15 is
// returned.
std::uint32_t CChartDataView::DrawPageCells(wxDC& dc, std::uint32_t first, float x, float y) const {
  const DataViewPageLayout& l = model_.Layout();
  dc.SetFont(TableFont());
  dc.SetTextForeground(ArgbToColour(kInkColour));
  dc.SetPen(wxPen(ArgbToColour(kInkColour), Round(l.scale)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  std::uint32_t index = first;
  const std::vector<std::uint32_t> counts = model_.GroupRowCounts(first);
  for (std::uint32_t i = 0; i < counts.size(); ++i) {
    const float gx = x + static_cast<float>(i) * l.stride;
    for (std::uint32_t j = 0; j < counts[i]; ++j, ++index) {
      const float top = y + static_cast<float>(j + 1) * l.rowHeight;
      DrawCell(dc, Moved(l.indexCell, gx, top), FormatIndexText(index));
      DrawCell(dc, Moved(l.xCell, gx, top), model_.TextX(index));
      DrawCell(dc, Moved(l.yCell, gx, top), model_.TextY(index));
    }
  }
  return index;
}

// These are drawn after the cells, so the fill lies over them. Selected cells that GetCellRect
// gives no rectangle for are skipped.
void CChartDataView::DrawSelectedCells(wxDC& dc) const {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ArgbToColour(kSelectionColour)));
  for (const auto& [index, point] : model_.SelectedCells()) {
    (void)point;
    if (const auto rect = model_.GetCellRect(static_cast<std::uint32_t>(index))) {
      DrawRect(dc, *rect);
    }
  }
}

void CChartDataView::OnDataViewPaint(wxPaintEvent&) {
  // The wxPaintDC is made before any early return, as wxWidgets expects in a paint handler.
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) return;
  wxBitmap buffer = DeviceBackBuffer(*this, size);
  {
    wxMemoryDC memory(buffer);
    memory.SetBackground(wxBrush(ArgbToColour(kBackgroundColour)));
    memory.Clear();
    // The graphics-context DC blends colour alpha. The notice is centred in plain pixels and takes
    // precedence over the table; with no series loaded (SeriesIndex -1), only the background
    // shows.
    wxGCDC page(memory);
    if (notice_) {
      page.SetFont(ChartFont(kNoticePoints, kScreenPixelsPerInch, true));
      page.SetTextForeground(ArgbToColour(kNoticeColour));
      const wxString notice = "Calculating Layout";
      const wxSize text = page.GetTextExtent(notice);
      page.DrawText(notice, (size.x - text.x) / 2, (size.y - text.y) / 2);
    } else if (model_.SeriesIndex() != -1) {
      // The page is laid out and drawn in document units, shrunk onto the screen.
      page.SetUserScale(1.0 / kScale, 1.0 / kScale);
      const SizeF area = AreaInDocumentUnits();
      page.SetPen(wxPen(ArgbToColour(kInkColour), 1));
      page.SetBrush(wxBrush(ArgbToColour(kBackgroundColour)));
      // The border is the area less 2 pixels, so its right and bottom lines stay inside the
      // window.
      page.DrawRectangle(0, 0, Round(area.width - 2 * kScale), Round(area.height - 2 * kScale));
      const DataViewPageLayout& l = model_.Layout();
      // CurrentPage is zero-based, and the header shows it one-based.
      DrawPageHeader(page, 0.0f, model_.CurrentPage() + 1);
      DrawColumnHeaders(page, l.originX, l.originY);
      // A page's first point is the page number times pointsPerPage: page 2 with 40 points a page
      // starts at index 80.
      DrawPageCells(page, static_cast<std::uint32_t>(model_.CurrentPage()) * l.pointsPerPage,
                    l.originX, l.originY);
      DrawSelectedCells(page);
    }
  }
  dc.DrawBitmap(buffer, 0, 0);
}

// ---- Input ----

void CChartDataView::OnDataViewLButtonDown(wxMouseEvent& event) {
  const wxPoint at = event.GetPosition();
  const auto hit =
      model_.HitTestCell({static_cast<float>(at.x) * kScale, static_cast<float>(at.y) * kScale});
  if (hit) {
    const bool selected = model_.ToggleCell(hit->index);
    const ChartPoint& p = model_.Points()[hit->index];
    container_.Core().SyncDataViewCell(model_.SeriesIndex(), static_cast<int>(hit->index), p.x, p.y,
                                       selected);
    // The hit row is turned back into pixels with floor and ceil so that partly covered pixels
    // repaint too. Left and top are clamped at 0.
    const int left = std::max(0, static_cast<int>(std::floor(hit->row.x / kScale)));
    const int top = std::max(0, static_cast<int>(std::floor(hit->row.y / kScale)));
    const int right = static_cast<int>(std::ceil(hit->row.Right() / kScale));
    const int bottom = static_cast<int>(std::ceil(hit->row.Bottom() / kScale));
    RefreshRect(wxRect(left, top, right - left, bottom - top), false);
    Update();
  }
  event.Skip();
}

void CChartDataView::OnDataViewRButtonDown(wxMouseEvent& event) {
  // This asks only when cells are selected. On Yes, the model clears and the container gets series
  // -1 with no cell.
  if (!model_.SelectedCells().empty() &&
      platform::ShowMessageBox("Are you going to deselect all selected cells?(YES/NO", Caption(),
                               wxYES_NO | wxICON_QUESTION, this) == wxYES) {
    model_.ClearSelection();
    container_.Core().SyncDataViewCell(-1, 0, 0.0, 0.0, false);
    RefreshAll();
  }
  event.Skip();
}

void CChartDataView::TurnPage(bool (ChartDataViewModel::*turn)()) {
  // The model returns false when the page does not change, for example Next on the last page, and
  // then nothing repaints.
  if (!(model_.*turn)()) return;
  SetButtonStates();
  RefreshAll();
}

void CChartDataView::OnFirstPage(wxCommandEvent&) { TurnPage(&ChartDataViewModel::OnFirstPage); }
void CChartDataView::OnPrevPage(wxCommandEvent&) { TurnPage(&ChartDataViewModel::OnPrevPage); }
void CChartDataView::OnNextPage(wxCommandEvent&) { TurnPage(&ChartDataViewModel::OnNextPage); }
void CChartDataView::OnLastPage(wxCommandEvent&) { TurnPage(&ChartDataViewModel::OnLastPage); }

void CChartDataView::OnDataViewClose(wxCommandEvent&) {
  // Unlike the close box, the Close button closes the model before the container is told.
  model_.Close();
  DataViewClosed();
}

// The event is neither skipped nor vetoed, so wxWidgets does not destroy the frame here;
// DataViewClosed decides.
void CChartDataView::OnDataViewClosing(wxCloseEvent&) {
  // No default handling: the container destroys the view.
  DataViewClosed();
}

// wxWidgets deletes a destroyed top-level window later, when idle, so callers may still return
// through this object.
void CChartDataView::DataViewClosed() {
  // A container that does not hold this view cannot close it: the view goes by itself, so
  // that no window is left that cannot be closed.
  if (!container_.Core().DataViewClosed()) Destroy();
}

// ---- The container's slot ----

ChartDataViewSlot::ChartDataViewSlot(CChartContainer& container) : container_(container) {}

ChartDataViewSlot::~ChartDataViewSlot() { DestroyDataView(); }

void ChartDataViewSlot::DestroyDataView() {
  // The view is taken out of the slot first and destroyed after; an empty slot does nothing.
  CChartDataView* view = view_.get();
  if (!view) return;
  view_.Release();
  view->Destroy();
}

bool ChartDataViewSlot::ShowChartDataView(const ChartSeries& series, bool reload, bool redraw) {
  if (!view_) {
    // The view is placed by PlaceDataView from the parent's screen rectangle, or the container's
    // own if it has no parent, within the client area of the display showing the container.
    const wxWindow* parent = container_.GetParent() ? container_.GetParent() : &container_;
    const wxDisplay display(&container_);
    const IntRect placed =
        PlaceDataView(ToIntRect(parent->GetScreenRect()), ToIntRect(display.GetClientArea()));
    auto* view = new CChartDataView(container_);
    if (!view->CreateDataView(wxRect(placed.left, placed.top, placed.Width(), placed.Height()))) {
      // A frame whose Create failed is simply deleted, and false is the only failure result.
      delete view;
      return false;
    }
    view_ = view;
  } else if (view_->IsIconized()) {
    view_->Iconize(false);
  }
  view_->ShowLayoutNotice(series);
  view_->LoadDataView(series, reload);

  ChartContainerCore& core = container_.Core();
  // A new series moves the container's data-view index. The same series without reload returns
  // here, leaving the container's points and picture untouched.
  if (series.Index() != core.DataViewIndex()) {
    core.SetDataViewIndex(series.Index());
  } else if (!reload) {
    return true;
  }
  // Otherwise the container's data-view points are cleared and, if asked, the chart is redrawn
  // apart from its popups.
  core.ClearDataViewPoints();
  if (redraw) container_.RedrawExceptPopups();
  return true;
}

void ChartDataViewSlot::RefreshChartDataView(int reloadKind) {
  // Nothing happens without a view, without a data-view series, or when the container no longer
  // has that series.
  if (!view_) return;
  const ChartContainerCore& core = container_.Core();
  if (core.DataViewIndex() == -1) return;
  if (const ChartSeries* series = core.GetChart(core.DataViewIndex(), false)) {
    view_->UpdateDataView(*series, reloadKind);
  }
}

}  // namespace chart
