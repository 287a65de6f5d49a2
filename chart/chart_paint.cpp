// Paint sequence of the chart container.
#include "chart/chart_paint.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/window.h>

#include "chart/chart_draw.h"

namespace chart {
namespace {

constexpr float kScreenScale = 1.0f;

// The stretches of [from, to) left over after cutting out the given intervals.
std::vector<std::pair<int, int>> Uncovered(int from, int to,
                                           std::vector<std::pair<int, int>> cuts) {
  // Sorting by start lets one pass merge overlaps: for [0, 100) with cuts (25,40), (20,30) and
  // (90,120), sorted to (20,30), (25,40), (90,120), it yields (0,20), then at becomes 30 and then
  // 40, yields (40,90), and stops once at reaches 120.
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::pair<int, int>> out;
  int at = from;
  for (const auto& [lo, hi] : cuts) {
    if (lo > at) out.emplace_back(at, std::min(lo, to));
    // A cut that starts before at but reaches further still moves at forward, so overlapping or
    // nested cuts never produce a stretch.
    at = std::max(at, hi);
    if (at >= to) break;
  }
  if (at < to) out.emplace_back(at, to);
  return out;
}

}  // namespace

// The size is in logical units and the content scale factor gives the device pixels, so on a
// desktop scaled by 2 a 100×50 client gets a 200×100 pixel bitmap.
wxBitmap DeviceBackBuffer(const wxWindow& window, const wxSize& client) {
  wxBitmap buffer;
  buffer.CreateWithDIPSize(client, window.GetContentScaleFactor(), 32);
  return buffer;
}

// A buffer sized for another client size or created before the window moved to a screen with
// another scale fails this test and must be rebuilt.
bool FitsDeviceBackBuffer(const wxBitmap& buffer, const wxWindow& window, const wxSize& client) {
  return buffer.IsOk() && buffer.GetScaleFactor() == window.GetContentScaleFactor() &&
         buffer.GetDIPSize() == client;
}

ChartPaintFrame LayoutChartPaint(ChartContainerCore& core, const RectF& bounds,
                                 const ChartPaintOptions& options) {
  ChartPaintFrame paint;
  // One pixel less in width and height keeps the right and bottom border strokes inside bounds:
  // bounds 200×100 at the origin give a frame of 199×99.
  paint.frame = {bounds.x, bounds.y, bounds.width - 1.0f, bounds.height - 1.0f};
  // With storeLayout off, the layout is only computed, so drawing into an image leaves the
  // window's stored transform as it was.
  paint.layout = options.storeLayout ? core.PreparePaint(bounds) : core.ComputePaintLayout(bounds);
  return paint;
}

void DrawChartBackground(wxGraphicsContext& gc, const ChartContainerCore& core,
                         const ChartPaintFrame& paint, bool focused) {
  const RectF& frame = paint.frame;
  DrawFocusBox(gc, frame.x, frame.y, frame.width, frame.height,
               core.Colour(ChartColourRole::kBackground), core.Colour(ChartColourRole::kBorder),
               focused);
  const ChartPaintLayout& layout = paint.layout;
  // With no series, only the box is drawn; with series but no points, the grid is drawn from the
  // origin without axes.
  if (!layout.hasSeries) return;
  const std::uint32_t grid = core.Colour(ChartColourRole::kGrid);
  if (!layout.hasPoints) {
    DrawDashedGrid(gc, layout.plot, 0.0f, 0.0f, grid, 1.0f);
    return;
  }
  const auto [minX, maxX] = core.ExtentX();
  const auto [minY, maxY] = core.ExtentY();
  // The grid is drawn after the axes and aligned to the axes' crossing point, so grid lines pass
  // through that point.
  const AxesLayout axes =
      DrawAxes(gc, layout.plot, minX, maxX, minY, maxY, core.Colour(ChartColourRole::kAxes), 1.0f);
  const PointF crossing = axes.Crossing();
  DrawDashedGrid(gc, layout.plot, crossing.x, crossing.y, grid, 1.0f);
}

void DrawChartSeriesLayer(wxGraphicsContext& gc, const ChartContainerCore& core,
                          const ChartPaintFrame& paint, SeriesLayer which) {
  const ChartPaintLayout& layout = paint.layout;
  if (!layout.hasPoints) return;
  const auto [minX, maxX] = core.ExtentX();
  ChartDrawScratch scratch;
  // One scratch serves every series in the loop. A series is skipped when hidden or empty, and for
  // kLive or kCached also when its live state does not match the layer.
  for (const auto& [index, series] : core.SeriesMap()) {
    if (!series->IsVisible() || !series->HasPoints()) continue;
    if (which != SeriesLayer::kAll && core.IsLiveChart(index) != (which == SeriesLayer::kLive)) {
      continue;
    }
    DrawChartSeries(gc, *series, series->Points(), minX, maxX, layout.transform, scratch,
                    kScreenScale);
  }
}

void DrawChartForeground(wxGraphicsContext& gc, const ChartContainerCore& core,
                         const ChartPaintFrame& paint, const ChartPaintOptions& options,
                         SeriesLayer series) {
  const ChartPaintLayout& layout = paint.layout;
  if (!layout.hasPoints) return;
  DrawChartSeriesLayer(gc, core, paint, series);
  const auto [minX, maxX] = core.ExtentX();
  const ChartTransform& transform = layout.transform;
  const bool tracking = core.IsTracking();
  const std::uint32_t trackingColour = core.Colour(ChartColourRole::kTrackingMarks);
  // Tracked points are marked only while a tracking window exists, but the tracking line is drawn
  // whenever tracking is on.
  if (tracking && options.trackingWindowExists) {
    for (const auto& [index, shown] : core.SeriesMap()) {
      if (!shown->IsVisible() || !shown->HasPoints()) continue;
      DrawTrackedPoints(gc, *shown, core.TrackedValuesFound(), core.TrackedX(), minX, maxX,
                        transform, layout.plot, trackingColour, kScreenScale);
    }
  }

  if (tracking) {
    DrawTrackingLine(gc, paint.frame, core.TrackedX(), core.TrackedValuesFound(), transform,
                     options.trackingWindowVisible, -1, trackingColour, kScreenScale);
  }
  if (options.drawSelectedPoints && !core.SelectedDataViewPoints().empty()) {
    // The selection belongs to the data view's series; when GetChart finds none, the selected
    // points are skipped.
    if (const ChartSeries* shown = core.GetChart(core.DataViewIndex(), false)) {
      DrawSelectedPoints(gc, *shown, core.SelectedDataViewPoints(), minX, maxX, transform,
                         core.Colour(ChartColourRole::kSelectedPoints), kScreenScale);
    }
  }
  if (core.ShowsXBoundaries()) {
    DrawChartText(gc, paint.frame, MakeBoundaryLabels(core, layout.xAxis, layout.yAxis),
                  kScreenScale);
  }
}

void PaintChartContents(wxGraphicsContext& gc, ChartContainerCore& core, const RectF& bounds,
                        const ChartPaintOptions& options) {
  // The order matters: the background fills the box, and everything drawn before it would be
  // covered.
  PrepareChartGraphics(gc);
  const ChartPaintFrame paint = LayoutChartPaint(core, bounds, options);
  DrawChartBackground(gc, core, paint, options.focused);
  DrawChartForeground(gc, core, paint, options);
}

// Every value the background drawing reads is copied here. The crossing is included because the
// grid follows it, so moving the axes without a resize still gives a different key.
ChartBackgroundKey BackgroundKey(const ChartContainerCore& core, const ChartPaintFrame& paint,
                                 bool focused) {
  ChartBackgroundKey key;
  key.width = paint.frame.width;
  key.height = paint.frame.height;
  key.focused = focused;
  key.hasSeries = paint.layout.hasSeries;
  key.hasPoints = paint.layout.hasPoints;
  key.crossingX = paint.layout.crossing.x;
  key.crossingY = paint.layout.crossing.y;
  key.fill = core.Colour(ChartColourRole::kBackground);
  key.border = core.Colour(ChartColourRole::kBorder);
  key.axes = core.Colour(ChartColourRole::kAxes);
  key.grid = core.Colour(ChartColourRole::kGrid);
  return key;
}

std::vector<double> CachedSeriesSignature(const ChartContainerCore& core,
                                          const ChartPaintFrame& paint) {
  const ChartTransform& t = paint.layout.transform;
  const auto [minX, maxX] = core.ExtentX();
  // Six numbers start the signature, then each drawn non-live series adds nine numbers and two per
  // point. A series with 3 points adds 9 + 6 = 15, and the point count keeps one series' points
  // from being read as the next one's look.
  std::vector<double> signature{t.scaleX, t.scaleY, t.offsetX, t.offsetY, minX, maxX};
  for (const auto& [index, series] : core.SeriesMap()) {
    // Live series are left out because they are drawn over the cached image on each paint, so
    // their changes must not invalidate it.
    if (core.IsLiveChart(index) || !series->IsVisible() || !series->HasPoints()) continue;
    signature.insert(
        signature.end(),
        {static_cast<double>(index), static_cast<double>(series->IsSelected()),
         static_cast<double>(series->ShowsPoints()), static_cast<double>(series->Colour()),
         static_cast<double>(series->DashStyle()), series->PenWidth(), series->Tension(),
         series->YScale(), static_cast<double>(series->Points().size())});
    for (const ChartPoint& p : series->Points()) signature.insert(signature.end(), {p.x, p.y});
  }
  return signature;
}

void DrawLiveLines(wxGraphicsContext& gc, const wxSize& client, std::span<const LiveLine> lines,
                   std::span<const wxRect> interrupting, std::uint32_t colour) {
  // Nothing is drawn for an empty client area or with no lines; otherwise every segment goes into
  // one path, stroked once.
  if (lines.empty() || client.x <= 0 || client.y <= 0) return;
  wxGraphicsPath path = gc.CreatePath();
  for (const LiveLine& line : lines) {
    std::vector<std::pair<int, int>> cuts;
    for (const wxRect& w : interrupting) {
      // A window interrupts the line when the line crosses it (tested at its middle).
      if (line.vertical && line.position >= w.GetLeft() && line.position <= w.GetRight()) {
        // GetBottom is the last row inside the window, so the cut ends one past it: a window at
        // top 10 with height 20 cuts [10, 30).
        cuts.emplace_back(w.GetTop(), w.GetBottom() + 1);
      } else if (!line.vertical && line.position >= w.GetTop() && line.position <= w.GetBottom()) {
        cuts.emplace_back(w.GetLeft(), w.GetRight() + 1);
      }
    }
    const int length = line.vertical ? client.y : client.x;
    // The line runs the whole client length, 0 to height for a vertical line or 0 to width for a
    // horizontal one, and only the uncovered stretches are added to the path.
    for (const auto& [from, to] : Uncovered(0, length, std::move(cuts))) {
      if (line.vertical) {
        path.MoveToPoint(line.position, from);
        path.AddLineToPoint(line.position, to);
      } else {
        path.MoveToPoint(from, line.position);
        path.AddLineToPoint(to, line.position);
      }
    }
  }
  wxGraphicsPenInfo info(ArgbToColour(colour), 1.0, wxPENSTYLE_SOLID);
  // Butt caps end each segment exactly at a cut, so the line does not reach into an interrupting
  // window.
  gc.SetPen(gc.CreatePen(info.Cap(wxCAP_BUTT)));
  gc.StrokePath(path);
}

}  // namespace chart
