// The throttle curve: evaluation, the moving average, the edit rows and the curve shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <set>
#include <utility>

#include "case_tables.h"
#include "pages/curve_menu.h"
#include "pages/moving_average.h"
#include "pages/throttle_curve.h"

using namespace pages;

namespace {

// A curve whose points all differ from their inputs, so a wrong segment shows.
ThrottleCurveSettings DistinctCurve() {
  // band[k] = 2k + 1 gives 1, 3, ..., 39, so band_0 is 1, band_90 (element 9) is 19 and band_100
  // (element 19) is 39.
  ThrottleCurveSettings s = DefaultThrottleSettings();
  for (std::size_t k = 0; k < kThrottlePointCount; ++k) s.band[k] = 2.0f * k + 1.0f;
  return s;
}

using page_test::EvaluateCase;

class EvaluateCurveTest : public ::testing::TestWithParam<EvaluateCase> {};

TEST_P(EvaluateCurveTest, MapsInputThroughDeadZonesAndCurve) {
  const EvaluateCase& c = GetParam();
  // shaped: DistinctCurve.
  page_test::ExpectEvaluates(c.shaped ? DistinctCurve() : DefaultThrottleSettings(), c, 1e-6);
}

// Fields are name, dz_0, dz_1, shaped, input, input percent after dead zones, output: 10.9 with
// dead zones 10 and 100 gives (10.9 - 10) / 90 * 100 = 1.0; 45 on the distinct curve lies midway
// between band_40 (9) and band_50 (11), giving 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvaluateCurveTest,
    ::testing::Values(
        EvaluateCase{"identity_37_6", 0, 100, false, 37.6, 37.6, 37.6},
        EvaluateCase{"input_at_lower_dead_zone_gives_band_0", 10, 100, true, 10.0, 0.0, 1.0},
        EvaluateCase{"just_above_lower_dead_zone", 10, 100, false, 10.9, 1.0, 1.0},
        // Distinct curve: band_90 is element 9 (19), band_100 element 19 (39).
        EvaluateCase{"exactly_90_gives_band_90", 0, 100, true, 90.0, 90.0, 19.0},
        EvaluateCase{"exactly_100_gives_band_100", 0, 100, true, 100.0, 100.0, 39.0},
        EvaluateCase{"coarse_segment_midpoint", 0, 100, true, 45.0, 45.0, 10.0},
        // band_95 is element 14 (29), band_96 element 15 (31).
        EvaluateCase{"95_5_is_mean_of_95_and_96", 0, 100, true, 95.5, 95.5, 30.0},
        EvaluateCase{"dead_zones_20_80_input_50", 20, 80, false, 50.0, 50.0, 50.0},
        EvaluateCase{"input_past_upper_end_is_full", 20, 80, false, 95.0, 100.0, 100.0},
        EvaluateCase{"equal_dead_zones_below", 40, 40, false, 40.0, 0.0, 0.0},
        EvaluateCase{"equal_dead_zones_above", 40, 40, false, 40.01, 100.0, 100.0},
        // dz_1 below dz_0, which the rows allow: the pedal stays at the start of its travel
        // (band_0 of the distinct curve is 1), never below it.
        EvaluateCase{"crossed_dead_zones_stay_at_0", 60, 40, false, 70.0, 0.0, 0.0},
        EvaluateCase{"crossed_dead_zones_give_band_0", 60, 40, true, 70.0, 0.0, 1.0},
        EvaluateCase{"crossed_at_lower_dead_zone", 60, 40, true, 60.0, 0.0, 1.0},
        EvaluateCase{"crossed_by_one_at_full_input", 51, 50, false, 100.0, 0.0, 0.0},
        EvaluateCase{"crossed_wide_just_above_lower", 99, 1, true, 99.5, 0.0, 1.0}),
    page_test::CaseName());

// Above 90 % every 1 % segment has a slope of its own (1, 2, ..., 10), so that a point
// evaluated on a neighbouring segment's line shows.
TEST(EvaluateCurveTest, EachFineSegmentRunsBetweenItsOwnTwoPoints) {
  ThrottleCurveSettings s = DefaultThrottleSettings();
  const float fine[] = {40, 41, 43, 46, 50, 55, 61, 68, 76, 85, 95};  // band_90 .. band_100
  // Overwrites band_90 .. band_100, elements 9 to 19, and keeps the default coarse points.
  std::copy(std::begin(fine), std::end(fine), s.band.begin() + 9);
  // 92.5 lies midway between band_92 (43) and band_93 (46), giving 44.5; 98.25 is a quarter of the
  // way from band_98 (76) to band_99 (85), giving 78.25.
  const std::pair<double, double> cases[] = {
      {90.0, 40.0}, {90.5, 40.5},   {91.5, 42.0}, {92.5, 44.5}, {93.5, 48.0},  {94.5, 52.5},
      {95.5, 58.0}, {96.5, 64.5},   {97.0, 68.0}, {97.5, 72.0}, {98.0, 76.0},  {98.25, 78.25},
      {98.5, 80.5}, {98.75, 82.75}, {99.0, 85.0}, {99.5, 90.0}, {100.0, 95.0},
  };
  for (const auto& [input, output] : cases) {
    EXPECT_NEAR(EvaluateCurve(s, input).output, output, 1e-6) << "input " << input;
  }
}

TEST(EvaluateCurveTest, PointAbove100StillGivesAtMost100) {
  ThrottleCurveSettings s = DefaultThrottleSettings();
  // Only the result is limited, not the point: 50 gives 100 rather than 150, while 45, midway
  // between band_40 (40) and 150, gives 95.
  s.band[5] = 150.0f;  // only a settings file can hold this
  EXPECT_DOUBLE_EQ(EvaluateCurve(s, 50.0).output, 100.0);
  EXPECT_DOUBLE_EQ(EvaluateCurve(s, 45.0).output, 95.0);
}

TEST(MovingAverageTest, AveragesOverHeldSamplesUntilWindowFills) {
  MovingAverage average(8);
  EXPECT_DOUBLE_EQ(average.AddSampleAndAverage(10.0), 10.0);
  EXPECT_DOUBLE_EQ(average.AddSampleAndAverage(20.0), 15.0);
  // Before the window fills, the mean covers only the samples held: (10 + 20 + 60) / 3 = 30.
  EXPECT_DOUBLE_EQ(average.AddSampleAndAverage(60.0), 30.0);
  EXPECT_EQ(average.Samples().size(), 3u);
}

TEST(MovingAverageTest, DropsOldestBeyondWindow) {
  MovingAverage average(8);
  for (int i = 1; i <= 8; ++i) average.AddSample(i);        // 1..8, mean 4.5
  // A ninth sample pushes out the oldest, 1, leaving 2..9 with mean 5.5.
  EXPECT_DOUBLE_EQ(average.AddSampleAndAverage(9.0), 5.5);  // 2..9
  ASSERT_EQ(average.Samples().size(), 8u);
  EXPECT_DOUBLE_EQ(average.Samples().front(), 2.0);
  EXPECT_DOUBLE_EQ(average.Samples().back(), 9.0);
}

TEST(ThrottleRowsTest, FortyFourButtonsEachStepOneRow) {
  // The step buttons that the page binds, "+" and "-" of every row.
  const std::set<int> expected{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010,
                               1012, 1014, 1028, 1031, 1032, 1035, 1036, 1039, 1040, 1043, 1044,
                               1047, 1048, 1051, 1052, 1065, 1066, 1069, 1070, 1075, 1076, 1079,
                               1080, 1083, 1084, 1087, 1088, 1091, 1092, 1095, 1096, 1099, 1100};
  std::set<int> seen;
  // Collects both button ids of every row; they must match the expected set exactly, neither more
  // nor fewer.
  for (const ThrottleRow& row : kThrottleRows) {
    seen.insert(row.plusId);
    seen.insert(row.minusId);
  }
  EXPECT_EQ(seen, expected);
  for (int id : expected) {
    const auto step = ThrottleStepForButton(id);
    ASSERT_TRUE(step) << id;
    const ThrottleRow& row = kThrottleRows[step->row];
    // direction 1 stands for "+" and maps back to the row's plusId; any other value maps to its
    // minusId.
    EXPECT_EQ(step->direction == 1 ? row.plusId : row.minusId, id);
  }
  EXPECT_FALSE(ThrottleStepForButton(1013));
  EXPECT_FALSE(ThrottleStepForButton(1016));
}

// Row index of a curve point: the two dead-zone rows come first.
constexpr std::size_t PointRowIndex(std::size_t point) { return point + 2; }
constexpr std::size_t kLowerRow = 0;
constexpr std::size_t kUpperRow = 1;

// One click on one row: start is the field before the click, after the field and label afterwards.
struct StepCase {
  const char* name;
  std::size_t row;
  int direction;
  float start;  // the field before the click (dz_1 itself for the upper row)
  float after;
  const char* label;
};

// Lets gtest print a failing case as a sentence instead of raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << "row " << c.row << (c.direction > 0 ? " plus" : " minus") << " from " << c.start
      << " gives " << c.after << ", label " << c.label;
}

class StepThrottleRowTest : public ::testing::TestWithParam<StepCase> {};

// Reads the dead zones as floats, so one float comparison serves every row; point rows map to
// band[row - 2].
float FieldOf(const ThrottleCurveSettings& s, std::size_t row) {
  if (row == kLowerRow) return static_cast<float>(s.dz_0);
  if (row == kUpperRow) return static_cast<float>(s.dz_1);
  return s.band[row - 2];
}

void SetField(ThrottleCurveSettings& s, std::size_t row, float value) {
  // Dead zones are ints, so the float case value is truncated into them.
  if (row == kLowerRow)
    s.dz_0 = static_cast<int>(value);
  else if (row == kUpperRow)
    s.dz_1 = static_cast<int>(value);
  else
    s.band[row - 2] = value;
}

TEST_P(StepThrottleRowTest, StepsWithinLimitsAndFormatsLabel) {
  const StepCase& c = GetParam();
  ThrottleCurveSettings s = DefaultThrottleSettings();
  SetField(s, c.row, c.start);
  const ThrottleCurveSettings before = s;
  // The return value says whether the chart needs rebuilding, which holds for point rows (row 2
  // and above) only.
  const bool chart = StepThrottleRow(s, {c.row, c.direction});
  EXPECT_FLOAT_EQ(FieldOf(s, c.row), c.after);
  EXPECT_EQ(FormatThrottleRowValue(s, c.row), c.label);
  EXPECT_TRUE(s.dirty);
  EXPECT_EQ(chart, c.row >= 2);
  // Only the named field moves.
  for (std::size_t r = 0; r < kThrottleRowCount; ++r) {
    if (r != c.row) {
      EXPECT_FLOAT_EQ(FieldOf(s, r), FieldOf(before, r)) << r;
    }
  }
}

// Coarse rows step by 1 and show whole percents; fine rows, from band_92 (element 11) on, step by
// 0.5 and show one decimal; every row stays within 0 to 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepThrottleRowTest,
    ::testing::Values(
        StepCase{"band_95_99_5_plus_reaches_100", PointRowIndex(14), +1, 99.5f, 100.0f, "100.0"},
        StepCase{"band_95_100_plus_stays", PointRowIndex(14), +1, 100.0f, 100.0f, "100.0"},
        StepCase{"band_0_0_minus_stays", PointRowIndex(0), -1, 0.0f, 0.0f, "0 %"},
        StepCase{"coarse_37_3_plus", PointRowIndex(5), +1, 37.3f, 38.3f, "38 %"},
        StepCase{"band_91_is_coarse", PointRowIndex(10), +1, 37.3f, 38.3f, "38 %"},
        StepCase{"band_92_is_fine", PointRowIndex(11), +1, 37.3f, 37.8f, "37.8"},
        StepCase{"fine_minus", PointRowIndex(19), -1, 82.5f, 82.0f, "82.0"},
        StepCase{"fine_minus_at_0_stays", PointRowIndex(19), -1, 0.0f, 0.0f, "0.0"},
        StepCase{"coarse_half_value_shows_whole", PointRowIndex(3), -1, 83.5f, 82.5f, "82 %"},
        StepCase{"lower_plus", kLowerRow, +1, 5, 6, "6 %"},
        StepCase{"lower_plus_at_100_stays", kLowerRow, +1, 100, 100, "100 %"},
        StepCase{"lower_minus_at_0_stays", kLowerRow, -1, 0, 0, "0 %"},
        // The upper row shows 100 - dz_1: "+" widens it by lowering dz_1.
        StepCase{"upper_minus_at_0_percent_stays", kUpperRow, -1, 100, 100, "0 %"},
        StepCase{"upper_plus_widens", kUpperRow, +1, 100, 99, "1 %"},
        StepCase{"upper_plus_at_100_percent_stays", kUpperRow, +1, 0, 0, "100 %"}),
    page_test::CaseName());

TEST(StepThrottleRowTest, OutOfRangeValueIsLimitedOnlyOnTheSideMoved) {
  ThrottleCurveSettings s = DefaultThrottleSettings();
  s.dz_0 = 150;  // from a settings file
  // A value above 100 loaded from a file is only stepped down by "-" (150 to 149); "+" brings it
  // back to 100.
  StepThrottleRow(s, {kLowerRow, -1});
  EXPECT_EQ(s.dz_0, 149);
  StepThrottleRow(s, {kLowerRow, +1});
  EXPECT_EQ(s.dz_0, 100);
}

TEST(StepThrottleRowTest, DeadZonesDoNotCheckEachOther) {
  ThrottleCurveSettings s = DefaultThrottleSettings();
  // dz_0 is allowed above dz_1: stepping it from 59 to 60 is not held back by dz_1 50, whose row
  // still shows 100 - 50 = 50 %.
  s.dz_0 = 59;
  s.dz_1 = 50;
  StepThrottleRow(s, {kLowerRow, +1});
  EXPECT_EQ(s.dz_0, 60);
  EXPECT_EQ(FormatThrottleRowValue(s, kUpperRow), "50 %");
}

TEST(ThrottleRowsTest, PointCaptionsNameTheirInputs) {
  // Points 0..9 stand for 0..90 % in tens, and points 10..19 stand for 91..100 % in ones.
  EXPECT_EQ(ThrottlePointCaption(0), "0 %");
  EXPECT_EQ(ThrottlePointCaption(9), "90 %");
  EXPECT_EQ(ThrottlePointCaption(10), "91 %");
  EXPECT_EQ(ThrottlePointCaption(19), "100 %");
}

TEST(CurveShapeTest, EveryMenuIdOfBothLanguagesNamesItsShape) {
  std::set<int> ids;
  for (const CurveMenuItem& item : kCurveMenuItems) {
    EXPECT_EQ(CurveShapeForMenuId(item.spanishId), item.shape);
    EXPECT_EQ(CurveShapeForMenuId(item.englishId), item.shape);
    ids.insert(item.spanishId);
    ids.insert(item.englishId);
  }
  // Each of the seven items has a Spanish and an English id, and all fourteen differ; the first
  // and last of them bound the menu's id range.
  EXPECT_EQ(ids.size(), 14u);
  EXPECT_EQ(*ids.begin(), kCurveMenuFirstId);
  EXPECT_EQ(*ids.rbegin(), kCurveMenuLastId);
  EXPECT_FALSE(CurveShapeForMenuId(32770));
  EXPECT_EQ(CurveShapeForMenuId(32777), CurveShape::kFast);  // "Fast Curve"
  EXPECT_EQ(CurveShapeForMenuId(32773), CurveShape::kFast);  // "Curva rápida"
}

TEST(CurveShapeTest, ShapesRunFromZeroToFullWithoutFalling) {
  for (const CurveMenuItem& item : kCurveMenuItems) {
    const auto& points = ThrottleShapePoints(item.shape);
    EXPECT_FLOAT_EQ(points.front(), 0.0f) << item.englishText;
    EXPECT_FLOAT_EQ(points.back(), 100.0f) << item.englishText;
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end())) << item.englishText;
    // The fine points hold half percents only.
    for (float p : points) {
      // Doubling a half percent gives a whole number, so a point that is not a multiple of 0.5
      // fails here.
      EXPECT_FLOAT_EQ(p * 2.0f, static_cast<float>(static_cast<int>(p * 2.0f)));
    }
  }
}

TEST(CurveShapeTest, ApplyingAShapeSetsAllPointsAndKeepsDeadZones) {
  ThrottleCurveSettings s = DefaultThrottleSettings();
  s.dz_0 = 7;
  s.dz_1 = 93;
  s.axis_cnf = 0;
  // A shape replaces every curve point but keeps the dead zones and axis_cnf, and marks the
  // settings dirty.
  ApplyThrottleShape(s, CurveShape::kFast);
  const std::array<float, kThrottlePointCount> fast{
      0, 21, 37, 50, 61, 70, 78, 84, 90, 95, 96, 96.5f, 97, 97.5f, 98, 98.5f, 99, 99.5f, 100, 100};
  EXPECT_EQ(s.band, fast);
  EXPECT_EQ(s.dz_0, 7);
  EXPECT_EQ(s.dz_1, 93);
  EXPECT_EQ(s.axis_cnf, 0);
  EXPECT_TRUE(s.dirty);
  // The linear shape gives back the default points.
  ApplyThrottleShape(s, CurveShape::kLinear);
  EXPECT_EQ(s.band, DefaultThrottleSettings().band);
}

TEST(CurveShapeTest, DistinctShapesAreDistinct) {
  std::set<std::array<float, kThrottlePointCount>> tables;
  for (const CurveMenuItem& item : kCurveMenuItems) tables.insert(ThrottleShapePoints(item.shape));
  // Shapes that share a point table would merge in the set and leave it short of kCurveShapeCount.
  EXPECT_EQ(tables.size(), kCurveShapeCount);
}

}  // namespace
