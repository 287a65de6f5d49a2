// Drawing and clicks of the data view's page buttons.
#include "chart/data_view_page_buttons.h"

#include <memory>
#include <numbers>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "chart/chart_draw.h"
#include "chart/chart_paint.h"
#include "chart/data_window.h"

namespace chart {
namespace {

constexpr std::uint32_t kOuterColour = 0xFF000000;
constexpr std::uint32_t kHoverColour = 0xFF00AC00;
constexpr std::uint32_t kEnabledColour = 0xFF008000;
constexpr std::uint32_t kDisabledColour = 0xFFD3D3D3;
constexpr float kCornerRadius = 2.0f;
// The inner box sits this far inside the button; the arrow as far inside the inner box.
constexpr float kInset = 4.0f;
constexpr float kInnerPenWidth = 2.0f;
constexpr float kArrowPenWidth = 3.0f;

}  // namespace

// The arrow is drawn pointing left; mirrored turns it half a turn about the centre of the inner
// box.
void DrawPageArrow(wxGraphicsContext& gc, const RectF& inner, bool bar, bool mirrored) {
  const double x = inner.x, y = inner.y, w = inner.width, h = inner.height;
  // The transform is restored after drawing, so the rotation does not affect what is drawn
  // afterwards.
  const wxGraphicsMatrix saved = gc.GetTransform();
  if (mirrored) {
    gc.Translate(x + w / 2, y + h / 2);
    gc.Rotate(std::numbers::pi);
    gc.Translate(-(x + w / 2), -(y + h / 2));
  }
  gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(*wxWHITE, kArrowPenWidth).Cap(wxCAP_BUTT)));
  // For an inner box at (4,4) of 16×16: the tip is at (8,12), the shaft runs to x 16, and the
  // barbs run back to x 14.4 at y 7 and y 17.
  const double tipX = x + kInset, midY = y + h / 2, endX = x + kInset + 0.4 * h;
  const double upperY = y + 3, lowerY = y + h - 3;
  wxGraphicsPath arrow = gc.CreatePath();
  arrow.MoveToPoint(tipX, midY);
  arrow.AddLineToPoint(x + w - kInset, midY);
  arrow.MoveToPoint(tipX, midY);
  arrow.AddLineToPoint(endX, upperY);
  arrow.MoveToPoint(tipX, midY);
  arrow.AddLineToPoint(endX, lowerY);
  if (bar) {
    // The bar crosses the tip, reaching one pixel above the upper barb and two below the lower
    // one: from y 6 to 19 in the 16×16 example.
    arrow.MoveToPoint(tipX, upperY - 1);
    arrow.AddLineToPoint(tipX, lowerY + 2);
  }
  gc.StrokePath(arrow);
  gc.SetTransform(saved);
}

CPageCtrl::CPageCtrl(wxWindow* parent, wxWindowID id, std::uint16_t kind, const wxPoint& pos,
                     const wxSize& size)
    : kind_(kind) {
  // With the paint background style the control draws every pixel in its paint handler, and no
  // erase happens first.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxControl::Create(parent, id, pos, size, wxBORDER_NONE);
  Bind(wxEVT_PAINT, &CPageCtrl::OnPageCtrlPaint, this);
  Bind(wxEVT_MOTION, &CPageCtrl::OnMouseMove, this);
  Bind(wxEVT_LEAVE_WINDOW, &CPageCtrl::OnMouseLeave, this);
  Bind(wxEVT_LEFT_DOWN, &CPageCtrl::OnLeftDown, this);
  // A double click is handled as a press, so the second of two quick clicks also gives a click on
  // release.
  Bind(wxEVT_LEFT_DCLICK, &CPageCtrl::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CPageCtrl::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CPageCtrl::OnCaptureLost, this);
}

CPageCtrl::~CPageCtrl() {
  // The capture is released here so that a control destroyed mid-press does not keep the mouse.
  if (HasCapture()) ReleaseMouse();
}

bool CPageCtrl::Enable(bool enable) {
  // The base returns false when the state is already the one asked for, and then nothing is
  // redrawn.
  if (!wxControl::Enable(enable)) return false;
  // Clearing hover and press on disable keeps a re-enabled button from showing a stale hover fill.
  if (!enable) hovering_ = pressed_ = false;
  Refresh(false);
  return true;
}

void CPageCtrl::OnPageCtrlPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  if (size.x <= 0 || size.y <= 0) return;
  wxBitmap buffer = DeviceBackBuffer(*this, size);
  {
    wxMemoryDC memory(buffer);
    // The parent's colour fills the corners left outside the rounded outer box.
    memory.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE));
    memory.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(memory));
    if (gc) {
      const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
      wxGraphicsPath outer = gc->CreatePath();
      AddRoundedRectPath(outer, {0.0f, 0.0f, w, h}, kCornerRadius);
      gc->SetBrush(gc->CreateBrush(wxBrush(ArgbToColour(kOuterColour))));
      gc->FillPath(outer);

      // A 24×24 control gets an inner box at (4,4) of 16×16; its outline path then runs at (5,5)
      // of 14×14, so the 2-pixel pen stays inside.
      const RectF inner{kInset, kInset, w - 2 * kInset, h - 2 * kInset};
      const std::uint32_t fill = !IsEnabled() ? kDisabledColour
                                 : hovering_  ? kHoverColour
                                              : kEnabledColour;
      wxGraphicsPath box = gc->CreatePath();
      AddRoundedRectPath(box, inner, kCornerRadius);
      gc->SetBrush(gc->CreateBrush(wxBrush(ArgbToColour(fill))));
      gc->FillPath(box);
      // The outline lies wholly inside the inner box.
      const float half = kInnerPenWidth / 2;
      wxGraphicsPath outline = gc->CreatePath();
      AddRoundedRectPath(outline,
                         {inner.x + half, inner.y + half, inner.width - kInnerPenWidth,
                          inner.height - kInnerPenWidth},
                         kCornerRadius);
      gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(*wxWHITE, kInnerPenWidth)));
      gc->StrokePath(outline);

      // The low byte of kind selects the bar and the high byte selects mirroring.
      DrawPageArrow(*gc, inner, (kind_ & 0x00FF) != 0, (kind_ & 0xFF00) != 0);
    }
  }
  dc.DrawBitmap(buffer, 0, 0);
}

void CPageCtrl::OnMouseMove(wxMouseEvent& event) {
  if (!hovering_ && IsEnabled()) {
    hovering_ = true;
    Refresh(false);
    // Update repaints at once rather than waiting, so the hover fill follows the pointer.
    Update();
  }
  event.Skip();
}

void CPageCtrl::OnMouseLeave(wxMouseEvent& event) {
  if (hovering_) {
    hovering_ = false;
    Refresh(false);
    Update();
  }
  event.Skip();
}

void CPageCtrl::OnLeftDown(wxMouseEvent& event) {
  pressed_ = true;
  // Capturing the mouse makes the left-up arrive here even when it happens outside the control.
  if (!HasCapture()) CaptureMouse();
  event.Skip();
}

void CPageCtrl::OnLeftUp(wxMouseEvent& event) {
  // A click needs the press to have started here and the release to be inside the client area;
  // moving out before releasing cancels it.
  const bool click = pressed_ && wxRect(GetClientSize()).Contains(event.GetPosition());
  pressed_ = false;
  if (HasCapture()) ReleaseMouse();
  if (click && IsEnabled()) {
    // The click is raised as a button event with this control's id, so handlers bound for buttons
    // receive it as the command propagates up.
    wxCommandEvent command(wxEVT_BUTTON, GetId());
    command.SetEventObject(this);
    ProcessWindowEvent(command);
  }
  event.Skip();
}

// A press cut short by lost capture is forgotten, so a later release is not taken as a click.
void CPageCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) { pressed_ = false; }

}  // namespace chart
