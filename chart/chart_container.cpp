// The chart window: paint through a 32-bit back buffer, live lines, notifications, and the
// mouse, wheel, keys, timers and context menu.
#include "chart/chart_container.h"

#include <climits>
#include <exception>
#include <memory>
#include <optional>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "chart/chart_draw.h"
#include "chart/chart_image.h"
#include "chart/chart_menu.h"
#include "chart/chart_print.h"
#include "chart/chart_xml_writer.h"
#include "platform/ui/message_box.h"

namespace chart {

namespace {

// Runs one event handler's work; nothing it throws may leave the handler, or the program ends.
template <class Work>
void Guarded(const char* what, Work&& work) {
  // Both std::exception and any other thrown value are caught. The first logs its message; the
  // second logs only the name given in what.
  try {
    work();
  } catch (const std::exception& e) {
    wxLogDebug("chart %s stopped: %s", what, e.what());
  } catch (...) {
    wxLogDebug("chart %s stopped", what);
  }
}

// Maps a toolkit key code to the chart's key. The main-block and numeric-pad forms of a key give
// the same ChartKey: WXK_LEFT and WXK_NUMPAD_LEFT both give kLeft. Any other code gives nullopt,
// which OnChartKeyDown passes on with Skip.
std::optional<ChartKey> ChartKeyFromCode(int code) {
  switch (code) {
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: return ChartKey::kPageUp;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: return ChartKey::kPageDown;
    case WXK_UP:
    case WXK_NUMPAD_UP: return ChartKey::kUp;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: return ChartKey::kDown;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: return ChartKey::kLeft;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: return ChartKey::kRight;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE: return ChartKey::kDelete;
    default: return std::nullopt;
  }
}

// The caption of every chart message box: the application's display name, or an empty string when
// no wxApp object exists.
wxString MessageCaption() { return wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(); }

}  // namespace

// ---- Host ----

bool CChartContainer::Host::HasWindow() const { return owner_.GetHandle() != nullptr; }

// A window counts as visible only once its native window exists; IsShownOnScreen also takes hidden
// parents into account.
bool CChartContainer::Host::IsWindowVisible() const {
  return HasWindow() && owner_.IsShownOnScreen();
}

// Zero size before the native window exists. Otherwise it is the client size, converted to float
// for the core's geometry.
SizeF CChartContainer::Host::ClientSize() const {
  if (!HasWindow()) return {};
  const wxSize size = owner_.GetClientSize();
  return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

// Called by the core. It clears the live lines and queues a paint but does not call
// DropPendingClicks; RedrawExceptPopups adds that for callers outside the core.
void CChartContainer::Host::Redraw() { owner_.ClearLiveLinesAndRepaint(); }

// Only wxYES counts as consent, so closing the box refuses the replacement. The box is parented to
// the chart only when the chart's native window exists.
bool CChartContainer::Host::ConfirmReplaceData() {
  return platform::ShowMessageBox("You will replace all old chart data. Replace anyway?",
                                  MessageCaption(), wxYES_NO | wxICON_QUESTION,
                                  HasWindow() ? &owner_ : nullptr) == wxYES;
}

// The core chooses the coordinates; the line lands in the window's live-line list.
void CChartContainer::Host::ShowVerticalTrackLine(int x, int y) {
  owner_.DrawVerticalTrackLine(x, y);
}

void CChartContainer::Host::ShowHorizontalTrackLine(int x, int y) {
  owner_.DrawHorizontalTrackLine(x, y);
}

// ---- Construction ----

CChartContainer::CChartContainer(std::wstring name)
    : host_(*this),
      core_(std::move(name)),
      rescaleTimer_(this, kRescaleTimerId),
      resizeTimer_(this, kResizeTimerId),
      dataWindows_(*this),
      dataView_(*this) {
  // host_ is already constructed here because it is declared before core_. The destructor clears
  // this pointer again.
  core_.SetHost(&host_);
}

// Two-step construction in one call: the delegated constructor sets up the core and the timers,
// then Create makes the native window and binds the events.
CChartContainer::CChartContainer(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, std::wstring name)
    : CChartContainer(std::move(name)) {
  Create(parent, id, pos, size);
}

// Both timers are stopped first, so no tick reaches OnChartTimer once teardown has begun.
CChartContainer::~CChartContainer() {
  rescaleTimer_.Stop();
  resizeTimer_.Stop();
  // The core must not reach back into a window that is going away.
  core_.SetHost(nullptr);
}

// Returns false when the native window could not be made. Events are bound only on success, so a
// failed Create leaves no handlers.
bool CChartContainer::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size) {
  // The whole client area is painted from the back buffer: no background erase.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // wxFULL_REPAINT_ON_RESIZE repaints the whole client area on any size change, which the
  // full-area layout in RenderBackBuffer relies on. wxWANTS_CHARS lets the navigation keys reach
  // OnChartKeyDown.
  if (!wxWindow::Create(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS)) {
    return false;
  }
  BindEvents();
  return true;
}

// Set-focus and kill-focus share one handler, since either one only changes the focus rectangle.
void CChartContainer::BindEvents() {
  Bind(wxEVT_PAINT, &CChartContainer::OnChartPaint, this);
  Bind(wxEVT_SIZE, &CChartContainer::OnChartSize, this);
  Bind(wxEVT_SET_FOCUS, &CChartContainer::OnFocusChange, this);
  Bind(wxEVT_KILL_FOCUS, &CChartContainer::OnFocusChange, this);
  Bind(wxEVT_LEFT_DOWN, &CChartContainer::OnChartLButtonDown, this);
  Bind(wxEVT_LEFT_DCLICK, &CChartContainer::OnChartLButtonDblClk, this);
  Bind(wxEVT_LEFT_UP, &CChartContainer::OnChartLButtonUp, this);
  Bind(wxEVT_SET_CURSOR, &CChartContainer::OnChartSetCursor, this);
  Bind(wxEVT_MIDDLE_DOWN, &CChartContainer::OnChartMButtonDown, this);
  Bind(wxEVT_MOUSEWHEEL, &CChartContainer::OnChartMouseWheel, this);
  Bind(wxEVT_CONTEXT_MENU, &CChartContainer::OnChartContextMenu, this);
  // Menu ids from kCmdShowLegend to kCmdTogglePointMarkers reach OnChartCommand; an id in that
  // range it does not know is skipped onward.
  Bind(wxEVT_MENU, &CChartContainer::OnChartCommand, this, kCmdShowLegend, kCmdTogglePointMarkers);
  // Every series listed in the menu has its command, however high its index.
  Bind(wxEVT_MENU, &CChartContainer::OnSeriesCommand, this, kCmdShowSeriesFirst, INT_MAX);
  Bind(wxEVT_KEY_DOWN, &CChartContainer::OnChartKeyDown, this);
  // Both timers post to this one handler, which tells them apart by id.
  Bind(wxEVT_TIMER, &CChartContainer::OnChartTimer, this);
}

// ---- Page operations ----

int CChartContainer::AddChart(const ChartAddRecord& record, bool redraw) {
  // The page operations forward to the core unchanged; their rules live there.
  return core_.AddChart(record, redraw);
}

bool CChartContainer::ReplaceChartData(int index, const ChartPoints* points, bool clipToX,
                                       bool fitExtents, bool confirm, bool redraw) {
  return core_.ReplaceChartData(index, points, clipToX, fitExtents, confirm, redraw);
}

bool CChartContainer::SetExtentX(double min, double max, bool redraw) {
  return core_.SetExtentX(min, max, redraw);
}

bool CChartContainer::SetExtentY(double min, double max, bool keepMargins, bool redraw) {
  return core_.SetExtentY(min, max, keepMargins, redraw);
}

// ---- Redraw and live lines ----

void CChartContainer::RequestPaint() {
  // Refresh(false) invalidates without erasing. Before the native window exists there is nothing
  // to invalidate, so the call is skipped.
  if (GetHandle()) Refresh(false);
}

void CChartContainer::RedrawExceptPopups() {
  // As the core's redraw does; a host may call this from its own Redraw.
  core_.DropPendingClicks();
  ClearLiveLinesAndRepaint();
}

// Reached through Host::Redraw and RedrawExceptPopups. Every live line goes, since each was placed
// for the chart as it was.
void CChartContainer::ClearLiveLinesAndRepaint() {
  liveLines_.clear();
  RequestPaint();
}

// Live lines accumulate until the next clear. Each addition queues a paint, and additions made
// between two frames share one paint.
void CChartContainer::AddLiveLine(LiveLine line) {
  liveLines_.push_back(line);
  RequestPaint();
}

// A vertical line needs only x. The first field is true for vertical lines and the second holds
// the coordinate, so a vertical line at (120, 40) is stored as {true, 120}.
void CChartContainer::DrawVerticalTrackLine(int x, int y) {
  (void)y;
  AddLiveLine({true, x});
}

// The horizontal counterpart keeps only y: a horizontal line at (120, 40) becomes {false, 40}.
void CChartContainer::DrawHorizontalTrackLine(int x, int y) {
  (void)x;
  AddLiveLine({false, y});
}

// Wraps notify in an EVT_CHART_NOTIFY event carrying this window's id and object. ProcessEvent
// hands it straight to the parent's handler chain without queueing, so the parent has acted by the
// time this returns.
bool CChartContainer::SendChartNotify(const ChartNotify& notify) {
  wxWindow* parent = GetParent();
  if (!parent) return false;
  ChartNotifyEvent event(EVT_CHART_NOTIFY, GetId(), notify);
  event.SetEventObject(this);
  // The caller is one of our event handlers: a parent's exception must stop here.
  try {
    return parent->GetEventHandler()->ProcessEvent(event);
  } catch (const std::exception& e) {
    wxLogDebug("chart notification handler failed: %s", e.what());
  } catch (...) {
    wxLogDebug("chart notification handler failed");
  }
  // False on a thrown exception, just as on an event the parent left unhandled.
  return false;
}

// ---- Painting ----

void CChartContainer::RenderBackBuffer(const wxSize& client) {
  // The back buffer is rebuilt only when it no longer fits the client area; otherwise it is reused
  // across paints.
  if (!FitsDeviceBackBuffer(backBuffer_, *this, client)) {
    backBuffer_ = DeviceBackBuffer(*this, client);
  }
  ChartPaintOptions options;
  // Focus is drawn in the frame and is part of the background key, so a focus change redraws the
  // cached layer.
  options.focused = HasFocus();
  options.trackingWindowExists = dataWindows_.HasTrackingWindow();
  options.trackingWindowVisible = dataWindows_.IsTrackingWindowVisible();
  // The geometry is the whole client area: a partial repaint still lays out the full chart.
  const RectF bounds{0.0f, 0.0f, static_cast<float>(client.x), static_cast<float>(client.y)};
  const ChartPaintFrame paint = LayoutChartPaint(core_, bounds, options);

  // Box, axes, grid and the series that are not live change only with the size, focus,
  // colours, axes and their own data; a tick of live data reuses them and strokes only the
  // live series over them.
  const ChartBackgroundKey key = BackgroundKey(core_, paint, options.focused);
  // The layer is redrawn when this signature differs from cachedSeries_, when the key differs, or
  // on the first paint, while background_ is not yet valid.
  std::vector<double> signature = CachedSeriesSignature(core_, paint);
  if (!background_.IsOk() || !(key == backgroundKey_) || signature != cachedSeries_) {
    if (!FitsDeviceBackBuffer(background_, *this, client)) {
      background_ = DeviceBackBuffer(*this, client);
    }
    wxMemoryDC layer(background_);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(layer));
    // Without a graphics context the paint is abandoned and the key and signature stay as they
    // were, so the next paint tries the layer again.
    if (!gc) return;
    PrepareChartGraphics(*gc);
    DrawChartBackground(*gc, core_, paint, options.focused);
    DrawChartSeriesLayer(*gc, core_, paint, SeriesLayer::kCached);
    // Key and signature are stored only after the layer is drawn. layerDrawCount_ counts these
    // redraws for LayerDrawCount.
    backgroundKey_ = key;
    cachedSeries_ = std::move(signature);
    ++layerDrawCount_;
  }

  // Each paint starts the back buffer from a copy of the cached layer, so the live series and live
  // lines of earlier paints do not linger.
  wxMemoryDC memory(backBuffer_);
  {
    // This scope releases background_ from its DC right after the copy.
    wxMemoryDC layer(background_);
    memory.Blit(0, 0, client.x, client.y, &layer, 0, 0);
  }
  std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(memory));
  if (!gc) return;
  PrepareChartGraphics(*gc);
  // Only live series are stroked here, over the copy; the cached series came with the layer.
  DrawChartForeground(*gc, core_, paint, options, SeriesLayer::kLive);
  const std::vector<wxRect> windows = dataWindows_.VisibleWindowRects();
  // Live lines go last, on top, and the visible data windows' rectangles are passed along with
  // them.
  DrawLiveLines(*gc, client, liveLines_, windows, core_.Colour(ChartColourRole::kLiveLines));
}

void CChartContainer::OnChartPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // Every paint event is counted, including those that draw nothing or fail; PaintCount reports
  // this.
  ++paintCount_;
  try {
    const wxSize client = GetClientSize();
    // A window with zero width or height paints nothing.
    if (client.x > 0 && client.y > 0) {
      RenderBackBuffer(client);
      // The paint DC is clipped to the damaged region; only that part is copied.
      if (backBuffer_.IsOk()) dc.DrawBitmap(backBuffer_, 0, 0);
    }
  } catch (const std::exception& e) {
    wxLogDebug("chart paint skipped: %s", e.what());
  } catch (...) {
    wxLogDebug("chart paint skipped");
  }
}

void CChartContainer::OnChartSize(wxSizeEvent& event) {
  // A live line no longer stands where its click was made.
  RedrawExceptPopups();
  // The data windows keep their old places until the size has settled.
  Guarded("resize", [&] {
    // HidePopups(false) hides without a redraw, since one was just queued. Only when something was
    // hidden does the 50 ms one-shot timer start to place the data windows again. Each resize
    // restarts it, so during a drag they are re-placed once the size stops changing.
    if (HidePopups(false)) resizeTimer_.StartOnce(kResizeTimerMs);
  });
  // Skip lets the toolkit's own size handling run as well.
  event.Skip();
}

void CChartContainer::OnFocusChange(wxFocusEvent& event) {
  // Only the focus rectangle changes: a pending first click (the click that gave the focus may
  // be one) and its line stay.
  RequestPaint();
  event.Skip();
}

void CChartContainer::DrawChartsTo(int x, int y, int w, int h, wxImage& image) {
  // Nothing is drawn for an invalid image or a width or height of 1 or less, since the chart
  // rectangle is w - 1 by h - 1.
  if (!image.IsOk() || w <= 1 || h <= 1) return;
  if (!image.HasAlpha()) image.InitAlpha();
  try {
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (!gc) return;
    ChartPaintOptions options;
    // These two options are what leave the container's layout untouched and keep the data view's
    // selection out of the image.
    options.storeLayout = false;
    options.drawSelectedPoints = false;
    // For w = 200 and h = 100 at (0, 0), the chart is laid out in a 199 by 99 rectangle.
    const RectF bounds{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w - 1),
                       static_cast<float>(h - 1)};
    options.trackingWindowExists = dataWindows_.HasTrackingWindow();
    options.trackingWindowVisible = dataWindows_.IsTrackingWindowVisible();
    PaintChartContents(*gc, core_, bounds, options);
    // The data windows are drawn after the chart, over it, as on screen.
    dataWindows_.DrawDataWindowsTo(*gc);
  } catch (const std::exception& e) {
    wxLogDebug("chart image skipped: %s", e.what());
  }
}

}  // namespace chart

// ---- Mouse, wheel and keys ----

namespace chart {

void CChartContainer::OnChartLButtonDown(wxMouseEvent& event) {
  // Shift zooms; Control selects a series and refreshes the data windows; a plain click acts only
  // while tracking. Shift wins when both modifiers are held. Focus is taken first so that later
  // keys reach the chart.
  Guarded("click", [&] {
    if (!ChartAcceptsInput(core_)) return;
    SetFocus();
    const wxPoint at = event.GetPosition();
    if (event.ShiftDown()) {
      core_.ShiftClickZoom(at.x, at.y);
    } else if (event.ControlDown()) {
      SelectChartAtPoint(core_, at.x, at.y);
      core_.RefreshDataWindows(-1, false, 0);
    } else if (core_.IsTracking()) {
      TrackingClick(at.x, at.y);
    }
  });
  // Skipped even when the click was used, so the toolkit's default handling still runs.
  event.Skip();
}

void CChartContainer::OnChartLButtonDblClk(wxMouseEvent& event) {
  Guarded("double click", [&] {
    // Only a Shift double click acts; the event is passed on either way.
    if (ChartAcceptsInput(core_) && event.ShiftDown()) {
      core_.ShiftDoubleClickZoom(event.GetX(), event.GetY());
    }
  });
  event.Skip();
}

void CChartContainer::OnChartLButtonUp(wxMouseEvent& event) {
  Guarded("button up", [&] {
    // Any button-up ends a mouse zoom in progress, whatever modifiers are held.
    if (ChartAcceptsInput(core_)) core_.FinishMouseZoom();
  });
  event.Skip();
}

const wxCursor& CChartContainer::TrackingCursor() const {
  return core_.IsTracking() ? *wxCROSS_CURSOR : *wxSTANDARD_CURSOR;
}

void CChartContainer::UpdateCursor() {
  // Set on the window too: the data windows over the chart show the chart's cursor.
  const wxCursor& wanted = TrackingCursor();
  // The cursors are compared first, so the cursor is set only when it changes, not on every
  // set-cursor event.
  if (!GetCursor().IsSameAs(wanted)) SetCursor(wanted);
}

void CChartContainer::OnChartSetCursor(wxSetCursorEvent& event) {
  UpdateCursor();
  // Answers the set-cursor query with the same cursor the window now carries.
  event.SetCursor(TrackingCursor());
}

void CChartContainer::OnChartMButtonDown(wxMouseEvent& event) {
  Guarded("middle button", [&] {
    // Checks core_.IsInteractive, where the other mouse handlers check ChartAcceptsInput.
    if (!core_.IsInteractive()) return;
    SetFocus();
    ToggleTrackingByButton(core_);
    UpdateCursor();
  });
  event.Skip();
}

void CChartContainer::OnChartMouseWheel(wxMouseEvent& event) {
  // acted stays false on a horizontal wheel, on input the chart refuses, on a plain turn without
  // Shift or Control, or when the work threw before setting it. In each of these cases the event
  // is skipped onward.
  bool acted = false;
  Guarded("wheel", [&] {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || !ChartAcceptsInput(core_)) return;
    FinishInput(
        ChartMouseWheel(core_, event.ShiftDown(), event.ControlDown(), event.GetWheelRotation()));
    // A plain turn still goes through ChartMouseWheel but is also passed on.
    acted = event.ShiftDown() || event.ControlDown();
  });
  // A turn the chart used must not also scroll what holds it.
  if (!acted) event.Skip();
}

void CChartContainer::OnChartKeyDown(wxKeyEvent& event) {
  const std::optional<ChartKey> key = ChartKeyFromCode(event.GetKeyCode());
  // A key the chart does not map, or any key while the chart refuses input, goes on to the
  // toolkit.
  if (!key || !ChartAcceptsInput(core_)) {
    event.Skip();
    return;
  }
  // A key the chart uses is not passed on: the toolkit would move the focus with the arrows.
  Guarded("key", [&] { FinishInput(ChartKeyDown(core_, *key)); });
}

void CChartContainer::FinishInput(const ChartInputResult& result) {
  // Each Y-scale change restarts the 500 ms one-shot, so the tracking window returns 500 ms after
  // the last change, refreshed by OnChartTimer in the new scale.
  if (result.yScaleChanged && core_.Host().HasTrackingWindow()) {
    HideTrackingWindow();
    rescaleTimer_.StartOnce(kRescaleTimerMs);
  }
  if (result.notify) SendChartNotify(*result.notify);
}

void CChartContainer::OnChartTimer(wxTimerEvent& event) {
  Guarded("timer", [&] {
    // The timer id picks the work; any other id is ignored.
    if (event.GetId() == kRescaleTimerId) {
      rescaleTimer_.Stop();
      core_.RefreshTrackingWindow(true);
    } else if (event.GetId() == kResizeTimerId) {
      resizeTimer_.Stop();
      core_.RefreshDataWindows(-1, false, 0);
    }
  });
}

// ---- Context menu and commands ----

void CChartContainer::OnChartContextMenu(wxContextMenuEvent& event) {
  Guarded("context menu", [&] {
    ChartMenuContext context;
    context.legendVisible = core_.Host().IsLegendWindowVisible();
    context.mouseButtons = MouseButtonCount();
    const ChartMenuEntries entries = BuildChartMenu(core_, context);
    // An empty entry list shows no menu at all.
    if (entries.empty()) return;
    const std::unique_ptr<wxMenu> menu = CreateChartMenu(entries);
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard arrives with wxDefaultPosition, which is kept so the toolkit
    // picks the place; a mouse position arrives in screen coordinates and is converted.
    if (at != wxDefaultPosition) at = ScreenToClient(at);
    // The menu is gone before the chosen command runs, as it arrives after the tracking.
    const int id = GetPopupMenuSelectionFromUser(*menu, at);
    // wxID_NONE means the menu was dismissed without a choice.
    if (id == wxID_NONE) return;
    // The chosen id is sent again as a menu event through this window, reaching OnChartCommand or
    // OnSeriesCommand by its id.
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
  });
}

void CChartContainer::OnChartCommand(wxCommandEvent& event) {
  Guarded("command", [&] {
    const int id = event.GetId();
    // Extent commands are recognised by their numeric range in ChartExtentCommand, ahead of the
    // named ids. A notification is sent only when the core returns one.
    if (id >= static_cast<int>(ChartExtentCommand::kZoomInX) &&
        id <= static_cast<int>(ChartExtentCommand::kRestoreExtents)) {
      if (const auto notify = core_.RunExtentCommand(static_cast<ChartExtentCommand>(id))) {
        SendChartNotify(*notify);
      }
      return;
    }
    switch (id) {
      case kCmdShowLegend: ToggleLegend(); break;
      case kCmdShowXBoundaries: ToggleAxisXBoundaries(core_); break;
      case kCmdViewChartData: ViewChartData(); break;
      case kCmdSaveCharts: SaveCharts(); break;
      case kCmdSaveChartsAsImage: SaveImage(); break;
      case kCmdPrintCharts: Print(); break;
      case kCmdEnableTracking:
        SendChartNotify(ToggleTracking(core_));
        UpdateCursor();
        break;
      case kCmdTogglePointMarkers:
        if (const auto notify = TogglePointMarkers(core_)) {
          SendChartNotify(*notify);
        } else {
          ShowMessage(kNoMarkerSeriesMessage, wxICON_ERROR);
        }
        break;
      // An id in the bound range that is not known here is skipped for other handlers.
      default: event.Skip(); break;
    }
  });
}

void CChartContainer::OnSeriesCommand(wxCommandEvent& event) {
  Guarded("series command", [&] {
    // Ids count series from kCmdShowSeriesFirst: kCmdShowSeriesFirst + 3 toggles series index 3.
    // Nothing is sent when the toggle returns no notification.
    const int index = event.GetId() - kCmdShowSeriesFirst;
    if (const auto notify = ToggleSeriesVisible(core_, index)) SendChartNotify(*notify);
  });
}

void CChartContainer::ShowMessage(const wchar_t* text, long icon) {
  // A modal OK box with the given icon, parented to the chart.
  wxMessageBox(wxString(text), MessageCaption(), wxOK | icon, this);
}

}  // namespace chart

// ---- Data windows, data view and output ----

namespace chart {

// The Host's data-window and data-view calls forward to the two members unchanged.
bool CChartContainer::Host::HasTrackingWindow() const {
  return owner_.dataWindows_.HasTrackingWindow();
}
bool CChartContainer::Host::IsTrackingWindowVisible() const {
  return owner_.dataWindows_.IsTrackingWindowVisible();
}
void CChartContainer::Host::ShowTrackingRows(const ChartLabelRows& rows, Point anchor) {
  owner_.dataWindows_.ShowTrackingRows(rows, anchor);
}
void CChartContainer::Host::DestroyTrackingWindow() { owner_.dataWindows_.DestroyTrackingWindow(); }
bool CChartContainer::Host::HasLegendWindow() const {
  return owner_.dataWindows_.HasLegendWindow();
}
bool CChartContainer::Host::IsLegendWindowVisible() const {
  return owner_.dataWindows_.IsLegendWindowVisible();
}
bool CChartContainer::Host::ShowLegendRows(const ChartLabelRows& rows) {
  return owner_.dataWindows_.ShowLegendRows(rows);
}
void CChartContainer::Host::DestroyLegendWindow() { owner_.dataWindows_.DestroyLegendWindow(); }
bool CChartContainer::Host::HasDataView() const { return owner_.dataView_.HasDataView(); }
void CChartContainer::Host::RefreshChartDataView(int reloadKind) {
  owner_.dataView_.RefreshChartDataView(reloadKind);
}
void CChartContainer::Host::DestroyDataViewWindow() { owner_.dataView_.DestroyDataViewWindow(); }
void CChartContainer::Host::DestroyDataView() { owner_.dataView_.DestroyDataView(); }

// Only hiding the tracking window can trigger the optional redraw; the legend is hidden without
// one. When only the legend is visible, the result is true and nothing is redrawn.
bool CChartContainer::HidePopups(bool redraw) {
  bool wasVisible = false;
  if (dataWindows_.IsTrackingWindowVisible()) {
    dataWindows_.TrackingWindow()->Hide();
    if (redraw) RedrawExceptPopups();
    wasVisible = true;
  }
  if (dataWindows_.IsLegendWindowVisible()) {
    dataWindows_.LegendWindow()->Hide();
    wasVisible = true;
  }
  return wasVisible;
}

void CChartContainer::HideTrackingWindow() {
  if (dataWindows_.IsTrackingWindowVisible()) dataWindows_.TrackingWindow()->Hide();
}

void CChartContainer::TrackingClick(int x, int y) { dataWindows_.OnTrackingClick(x, y); }

void CChartContainer::ToggleLegend() {
  // The legend is opened and closed through the core, not through the data windows directly.
  if (dataWindows_.IsLegendWindowVisible()) {
    core_.CloseLegendWindow(true);
  } else {
    core_.CreateLegendWindow();
  }
}

void CChartContainer::ViewChartData() {
  const DataViewChoice choice = ChooseDataViewSeries(core_);
  // When no series can be shown, the chooser's message appears instead and no view opens.
  if (choice.message) {
    ShowMessage(choice.message, wxICON_NONE);
    return;
  }
  ShowChartDataView(choice.index, true, true);
}

bool CChartContainer::ShowChartDataView(int index, bool reload, bool redraw) {
  // An index with no series gives null here, and the result is false without touching the data
  // view.
  const ChartSeries* series = core_.GetChart(index, false);
  return series && dataView_.ShowChartDataView(*series, reload, redraw);
}

// The output commands hand the whole container to the save, image and print helpers.
void CChartContainer::SaveCharts() { OnSaveCharts(*this); }
void CChartContainer::SaveImage() { SaveChartsAsImage(*this); }
void CChartContainer::Print() { PrintCharts(*this); }

}  // namespace chart
