// Clutch and brake curve evaluation, edit rows and stored shapes.
#include "pages/brake_clutch_curve.h"

#include <algorithm>
#include <cmath>

#include "pages/step_within.h"
#include "pages/value_row_sizes.h"

namespace pages {

namespace {

// With the 11 points that kBrakeClutchRows lists, this is 9: the segment from point 9 to point 10.
// It is the highest segment index e for which band[e + 1] still exists.
constexpr std::size_t kLastSegment = kBrakeClutchPointCount - 2;

// Element k is k * 10, so the points run 0, 10, ..., 100 and the output equals the scaled input.
// For example, a scaled input of 47 gives an output of 47.
constexpr BrakeClutchPoints IdentityPoints() {
  BrakeClutchPoints points{};
  for (std::size_t k = 0; k < kBrakeClutchPointCount; ++k) {
    points[k] = static_cast<int>(k) * kBrakeClutchPointSpacing;
  }
  return points;
}

// The last point gets its own caption width, kLastPointCaptionWidth; every other point uses
// kPointCaptionWidth. The point index is stored as the element of band that the row edits.
constexpr BrakeClutchRow PointRow(int point, int captionId, int minusId, int valueId, int plusId,
                                  int captionX, int captionY, int valueX, int valueY) {
  const int width = point == static_cast<int>(kBrakeClutchPointCount) - 1 ? kLastPointCaptionWidth
                                                                          : kPointCaptionWidth;
  return {BrakeClutchField::kPoint,
          point,
          captionId,
          minusId,
          valueId,
          plusId,
          captionX,
          captionY,
          width,
          valueX,
          valueY};
}

using ShapeTable = std::array<BrakeClutchPoints, kCurveShapeCount>;

// Stored tables of this page, indexed by CurveShape; not the throttle's values.
constexpr ShapeTable kShapes{{
    {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
    {0, 4, 9, 14, 21, 29, 39, 50, 63, 79, 100},
    {0, 2, 4, 7, 11, 17, 25, 35, 48, 66, 100},
    {0, 21, 37, 50, 61, 71, 79, 86, 91, 96, 100},
    {0, 33, 52, 65, 75, 83, 89, 93, 96, 98, 100},
    {0, 19, 31, 40, 46, 50, 54, 60, 69, 81, 100},
    {0, 4, 10, 19, 31, 50, 69, 81, 90, 96, 100},
}};

}  // namespace

BrakeClutchSettings DefaultBrakeClutchSettings() { return BrakeClutchSettings(IdentityPoints()); }

PageCurveValue EvaluateCurve(const BrakeClutchSettings& settings, double x) {
  double p = ScaleThroughDeadZones(settings.dz_0, settings.dz_1, x);
  // Mapping NaN to 0 keeps the conversion of p to a segment index defined; it lands in segment 0.
  if (std::isnan(p)) p = 0.0;

  // p = 100 falls in the last segment, 90..100.
  const std::size_t e =
      p <= 0.0 ? 0 : std::min(static_cast<std::size_t>(p) / kBrakeClutchPointSpacing, kLastSegment);
  // The cast truncates p. For example, p = 47 gives e = 4, base 40, low = band[4] and high =
  // band[5]. The output is then 7 * (band[5] - band[4]) / 10 + band[4], which is 47 on the
  // identity curve. For p = 100, e would be 10 but is held to 9, so the output is band[10].
  const double base = static_cast<double>(e) * kBrakeClutchPointSpacing;
  const double low = settings.band[e];
  const double high = settings.band[e + 1];
  const double out = (p - base) * (high - low) / kBrakeClutchPointSpacing + low;
  // Only the top is capped. The first value returned is the scaled input, for the live display.
  return {p, std::min(out, 100.0)};
}

// Row 0 is the lower dead zone, row 1 the upper value, and rows 2 to 12 are points 0 to 10. Points
// 0 to 4 sit in the left column at caption x 0, and points 5 to 10 in the right column. The ids
// are the page's control ids.
const std::array<BrakeClutchRow, kBrakeClutchRowCount> kBrakeClutchRows{{
    {BrakeClutchField::kLowerDeadZone, -1, 1018, 1003, 1016, 1002, 3, 259, kDeadZoneCaptionWidth,
     115, 258},
    {BrakeClutchField::kUpperValue, -1, 1017, 1001, 1015, 1000, 3, 22, kDeadZoneCaptionWidth, 115,
     21},
    PointRow(0, 1020, 1005, 1019, 1004, 0, 178, 37, 177),
    PointRow(1, 1022, 1007, 1021, 1006, 0, 193, 37, 192),
    PointRow(2, 1024, 1009, 1023, 1008, 0, 208, 37, 207),
    PointRow(3, 1026, 1012, 1025, 1010, 0, 223, 37, 222),
    PointRow(4, 1029, 1028, 1027, 1014, 0, 238, 37, 237),
    PointRow(5, 1033, 1032, 1030, 1031, 78, 163, 115, 162),
    PointRow(6, 1037, 1036, 1034, 1035, 78, 178, 115, 177),
    PointRow(7, 1041, 1040, 1038, 1039, 78, 193, 115, 192),
    PointRow(8, 1045, 1044, 1042, 1043, 78, 208, 115, 207),
    PointRow(9, 1049, 1048, 1046, 1047, 78, 223, 115, 222),
    PointRow(10, 1053, 1052, 1050, 1051, 75, 238, 115, 237),
}};

// The at() call throws std::out_of_range for a row of 13 or more. Only the upper value row depends
// on the kind. Example for the clutch: with dz_1 = 95 the label shows 5; "+" steps with sign -1,
// so dz_1 becomes 94 and the label shows 6.
BrakeClutchStepRule StepRuleFor(PedalKind kind, std::size_t row) {
  if (kBrakeClutchRows.at(row).field != BrakeClutchField::kUpperValue) {
    return {+1, kMinPercent, kMaxPercent};
  }
  if (kind == PedalKind::kBrake) return {+1, kMinBrakeForce, kMaxPercent};
  // Any other kind shows the upper dead zone, so "+" lowers the end point.
  return {-1, kMinPercent, kMaxPercent};
}

// This is a linear search over the 13 rows. The "+" id of a row is checked before its "-" id, and
// the first match wins.
std::optional<BrakeClutchStep> BrakeClutchStepForButton(int buttonId) {
  for (std::size_t row = 0; row < kBrakeClutchRows.size(); ++row) {
    if (kBrakeClutchRows[row].plusId == buttonId) return BrakeClutchStep{row, +1};
    if (kBrakeClutchRows[row].minusId == buttonId) return BrakeClutchStep{row, -1};
  }
  return std::nullopt;
}

namespace {

// The field a row edits, const or not as the settings are.
template <typename Settings>
auto& RowField(Settings& settings, const BrakeClutchRow& row) {
  // The dead-zone rows name their own fields. Point rows fall through to the band element the row
  // names, bounds-checked by at().
  switch (row.field) {
    case BrakeClutchField::kLowerDeadZone: return settings.dz_0;
    case BrakeClutchField::kUpperValue: return settings.dz_1;
    case BrakeClutchField::kPoint: break;
  }
  return settings.band.at(static_cast<std::size_t>(row.point));
}

}  // namespace

bool StepBrakeClutchRow(BrakeClutchSettings& settings, PedalKind kind,
                        const BrakeClutchStep& step) {
  const BrakeClutchRow& row = kBrakeClutchRows.at(step.row);
  const BrakeClutchStepRule rule = StepRuleFor(kind, step.row);
  int& field = RowField(settings, row);
  // The rule's sign turns the button's direction around where the label shows 100 - dz_1.
  field = StepWithin(field, rule.sign * step.direction, rule.low, rule.high);
  settings.dirty = true;
  // Only point rows change the chart, which plots band alone; dead-zone steps need just the label.
  return row.field == BrakeClutchField::kPoint;
}

std::string FormatBrakeClutchRowValue(const BrakeClutchSettings& settings, PedalKind kind,
                                      std::size_t row) {
  const BrakeClutchRow& r = kBrakeClutchRows.at(row);
  int shown = RowField(settings, r);
  if (r.field == BrakeClutchField::kUpperValue && kind != PedalKind::kBrake) {
    // On the clutch page, dz_1 = 95 shows as "5 %".
    shown = kMaxPercent - shown;
  }
  return std::to_string(shown) + " %";
}

std::string BrakeClutchPointCaption(std::size_t point) {
  // For example, point 3 gives "30 %".
  return std::to_string(static_cast<int>(point) * kBrakeClutchPointSpacing) + " %";
}

const BrakeClutchPoints& BrakeClutchShapePoints(CurveShape shape) {
  // at() throws for a shape value outside the seven stored tables.
  return kShapes.at(static_cast<std::size_t>(shape));
}

void ApplyBrakeClutchShape(BrakeClutchSettings& settings, CurveShape shape) {
  settings.band = BrakeClutchShapePoints(shape);
  settings.dirty = true;
}

}  // namespace pages
