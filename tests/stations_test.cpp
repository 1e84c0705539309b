// Stations: their labels, the first station after a start chainage, the extra
// stations on a path, and the station table's bytes and failures.
#include "stations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "run_state.h"
#include "support/files.h"
#include "support/written.h"
#include "veldran.h"

namespace {

namespace fs = std::filesystem;

const double kPi = 3.141592653589793;

std::string Label(double c, double I) {
  char text[kLabelBytes];
  int n = StationLabel(text, sizeof text, c, I);
  return n < 0 ? "<does not fit>" : std::string(text, static_cast<size_t>(n));
}

// k = floor(c / I) on c rounded to hundredths; "No.k" where the rest prints as 0.00, the next
// station where it would print as I, else "No.k+r".
TEST(StationLabel, NamesTheStationAndTheRest) {
  const struct {
    double c, I;
    const char* want;
  } rows[] = {
      {0, 20, "No.0"},
      {65, 20, "No.3+5.00"},
      {112.34, 20, "No.5+12.34"},
      {7.5, 20, "No.0+7.50"},
      {100, 20, "No.5"},
      {99.995, 20, "No.5"},  // never No.4+20.00
      {60 + 19.995, 20, "No.4"},
      {19.995, 20, "No.1"},
      {1039.995, 20, "No.52"},  // 103999.49999999999 hundredths: still the half
      {1.005, 20, "No.0+1.01"},
      {99.994, 20, "No.4+19.99"},
      {99.99499, 20, "No.4+19.99"},
      {80.004, 20, "No.4"},
      {80.005, 20, "No.4+0.01"},
      {1e-9, 20, "No.0"},
      {-0.001, 20, "No.0"},
      {-5, 20, "No.-1+15.00"},
      {-40, 20, "No.-2"},
      {1234567.89, 20, "No.61728+7.89"},
      // -p150 -k1000: an interval of 0.15, which no double holds exactly.
      {0.3, 0.15, "No.2"},
      {0.15 * 7, 0.15, "No.7"},
      {0.1, 0.15, "No.0+0.10"},
      {0.145, 0.15, "No.1"},
      {0.449, 0.15, "No.3"},
      {0.44, 0.15, "No.2+0.14"},
      // An interval of 150 / 7: "prints as I" is 21.43.
      {2 * (150.0 / 7), 150.0 / 7, "No.2"},
      {21.426, 150.0 / 7, "No.1"},
      {21.42, 150.0 / 7, "No.0+21.42"},
      // No interval that divides: the chainage from station 0.
      {12.345, 0, "No.0+12.35"},
      {50, HUGE_VAL, "No.0+50.00"},
      {-5, 0, "No.0-5.00"},
      {0, 0, "No.0"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.want, Label(row.c, row.I)) << row.c << " at " << row.I;
}

TEST(StationLabel, AnyChainageFitsItsRoom) {
  for (double c : {1e300, -1e300, DBL_MAX, -DBL_MAX, 1e-300, HUGE_VAL, double(NAN)})
    for (double I : {20.0, 1e-300, DBL_MAX, 0.0}) {
      std::string label = Label(c, I);
      EXPECT_EQ("No.", label.substr(0, 3)) << c << " at " << I;
    }
  char small[8];
  EXPECT_EQ(-1, StationLabel(small, sizeof small, 112.34, 20));
}

TEST(CurveLabel, PutsTheKindBeforeTheStation) {
  char text[kLabelBytes];
  const struct {
    int kind;
    const char* station;
    const char* want;
  } rows[] = {
      {kCurveBegins, "No.5", "BC No.5"},
      {kCurveEnds, "No.5+12.34", "EC No.5+12.34"},
      {kCurvesMeet, "No.0+7.50", "EC/BC No.0+7.50"},
      {kCurveBegins, "", "BC"},
  };
  for (const auto& row : rows) {
    ASSERT_LT(0, CurveLabel(text, sizeof text, row.kind, row.station));
    EXPECT_STREQ(row.want, text);
  }
}

// The labels of distances along a path, from the start chainage, in drawing units of -k.
TEST(LabelAt, CountsFromTheStartChainage) {
  run = RunState{};
  run.StaUnit = 1000, run.StaStart = 65, run.StaPitch = 20;
  char text[kLabelBytes];
  const struct {
    double d;
    const char* want;
  } rows[] = {{0, "No.3+5.00"}, {15000, "No.4"}, {47340, "No.5+12.34"}, {34995, "No.5"}};
  for (const auto& row : rows) {
    ASSERT_LT(0, LabelAt(text, sizeof text, row.d));
    EXPECT_STREQ(row.want, text) << row.d;
  }
  run.StaUnit = 0, run.StaStart = 0, run.StaPitch = 150;  // no labels: drawing units
  EXPECT_EQ(320.5, ChainageAt(320.5));
}

// Mode 1 with a start chainage divides first at the next whole station more than 0 past it.
TEST(FirstStation, IsTheNextWholeStationPastTheStart) {
  const struct {
    double S, pitch, unit, want;
  } rows[] = {
      {65, 20, 1000, 15000},
      {60, 20, 1000, 20000},
      {0, 20, 1000, 20000},
      {-5, 20, 1000, 5000},
      {60 - 1e-10, 20, 1000, 20000},  // on the station: the next one
      {59.99, 20, 1000, 10},
      {0.3, 0.15, 1000, 150},
      {7, 5, 0, 3},  // no labels: drawing units
  };
  for (const auto& row : rows) {
    run = RunState{};
    run.StaStart = row.S, run.StaPitch = row.pitch, run.StaUnit = row.unit;
    EXPECT_NEAR(row.want, FirstStationDistance(), 1e-6) << row.S;
  }
  run = RunState{};
  run.StaPitch = 0;
  EXPECT_EQ(HUGE_VAL, FirstStationDistance());
}

TEST(SummaryText, CountsTheDistanceToTheFirstStation) {
  EXPECT_EQ(
      "ch 1.000000 2.000000 3 0 \"\x90\xFC\x92\xB7(100.000000) = (15.000000) + (4 x 20.000000) + "
      "(5.000000)\n",
      Written([] { MojiOutSummaryFrom(1, 2, 100, 15, 4, 20, 5); }));
}

// A listed chainage lies on a path from the start chainage over its length, an end within
// 1e-9 of the length included; one on no path is reported once.
TEST(ExtraStations, LieOnThePathsThatReachThem) {
  run = RunState{};
  run.StaUnit = 1000, run.StaStart = 65;
  const double extras[] = {12.5, 65, 80, 110, 110 + 1e-11, 200};
  run.iExtraCnt = 6;
  std::copy(std::begin(extras), std::end(extras), run.StaExtra);
  StationsBeginPath(1, 45000);
  const double onFirst[] = {-1, 0, 15000, 45000, 45000, -1};
  for (int q = 0; q < 6; q++) {
    double d = -1;
    EXPECT_EQ(onFirst[q] >= 0, ExtraOnPath(q, &d)) << q;
    if (onFirst[q] >= 0) {
      EXPECT_NEAR(onFirst[q], d, 1e-6) << q;
    }
  }
  double d;
  StationsBeginPath(2, 200000);
  EXPECT_EQ(1, ExtraOnPath(5, &d));
  EXPECT_NEAR(135000, d, 1e-6);
  EXPECT_EQ(0, ExtraOnPath(0, &d));
  testing::internal::CaptureStderr();
  NoteExtrasOffPaths();
  EXPECT_EQ("Extra station skipped: chainage 12.5 lies on no path \n",
            testing::internal::GetCapturedStderr());
}

// ---------------------------------------------------------------- the table

// Runs the test in a scratch folder of its own: the table's names are the working folder's.
class Table : public testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    folder_ = ScratchFolder();
    fs::current_path(folder_);
    run = RunState{};
    run.isPath = 1, run.isStaTable = 1;
    run.StaUnit = 1000, run.StaStart = 65, run.StaPitch = 20;
  }
  void TearDown() override { fs::current_path(before_); }
  // Returns the names in the folder, in order, folders marked with a "/".
  std::string Names() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_))
      names.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    std::string all;
    for (const auto& n : names) all += n + " ";
    return all;
  }
  fs::path before_, folder_;
};

const char kHeader[] =
    "\x8C\x6F\x98\x48,\x91\xAA\x93\x5F,\x92\xC7\x89\xC1\x8B\x97\x97\xA3,X,Y,"
    "\x95\xFB\x8C\xFC\x8A\x70\r\n";

// Returns the bytes of the pt record's coordinates of (x, y): "X Y".
std::string PointText(double x, double y) {
  std::string line = Written([&] { Ten(x, y); });
  return line.substr(3, line.size() - 3 - 2);
}

TEST_F(Table, HoldsAHeaderAndARowPerPointWithCrLf) {
  ASSERT_EQ(0, StationTableOpen());
  StationsBeginPath(1, 45000);
  StationRow("No.3+5.00", 0, 0, 0, 0);
  StationRow("No.4", 15000, 15000, -1e-12, -1e-12);  // just below 360 degrees: 0
  StationRow("BC No.4+10.00", 25000, 1234.5, 7.25, kPi / 2 + 2 * kPi);
  StationsBeginPath(2, 3000);
  StationRow("1", 3000, -2.5e7, 1e-13, -kPi / 2);
  run.marks = 1;
  ASSERT_EQ(0, StationTableCommit());
  StationTableDrop();
  std::string table = ReadFile("veldran_stations.csv");
  EXPECT_EQ(std::string(kHeader) +
                "1,No.3+5.00,65.000000,0.000000000000,0.000000000000,0.000000\r\n"
                "1,No.4,80.000000,15000.000000000000,-0.000000000001,0.000000\r\n"
                "1,BC No.4+10.00,90.000000,1234.500000000000,7.250000000000,90.000000\r\n"
                "2,1,68.000000,-25000000.000000000000,0.000000000000,270.000000\r\n",
            table);
  EXPECT_EQ("veldran_stations.csv ", Names());
  // The coordinates are the pt record's, byte for byte (Written makes the scratch folder anew).
  fs::current_path(before_);
  std::string point = PointText(1234.5, 7.25);
  point[point.find(' ')] = ',';
  EXPECT_NE(std::string::npos, table.find("," + point + ","));
}

TEST_F(Table, ReplacesAnEarlierOneOnlyWhenMarksAreWritten) {
  WriteFile("veldran_stations.csv", "earlier\r\n");
  ASSERT_EQ(0, StationTableOpen());
  EXPECT_EQ("veldran_stations.$$$ ", Names());  // the earlier one is gone at once
  StationsBeginPath(1, 100);
  StationRow("No.3+5.00", 0, 0, 0, 0);
  ASSERT_EQ(0, StationTableCommit());  // no marks: no table
  EXPECT_EQ("", Names());
}

// At a diagnostic level the earlier table stays and the new one keeps its working name, as the
// result stays in the work file.
TEST_F(Table, StaysUnderItsWorkingNameAtADiagnosticLevel) {
  WriteFile("veldran_stations.csv", "earlier\r\n");
  run.isTest = 3;
  ASSERT_EQ(0, StationTableOpen());
  run.marks = 1;
  ASSERT_EQ(0, StationTableCommit());
  StationTableDrop();
  EXPECT_EQ("veldran_stations.$$$ veldran_stations.csv ", Names());
  EXPECT_EQ("earlier\r\n", ReadFile("veldran_stations.csv"));
  EXPECT_EQ(kHeader, ReadFile("veldran_stations.$$$"));
}

// Without path mode, or without -f1, the table's names are not touched.
TEST_F(Table, IsOnlyWrittenInPathModeWithF1) {
  WriteFile("veldran_stations.csv", "earlier\r\n");
  for (int path : {0, 1}) {
    run.isPath = path, run.isStaTable = 1 - path;
    ASSERT_EQ(0, StationTableOpen());
    run.marks = 1;
    ASSERT_EQ(0, StationTableCommit());
    EXPECT_EQ("veldran_stations.csv ", Names());
  }
}

TEST_F(Table, ThatIsNotCommittedIsDropped) {
  ASSERT_EQ(0, StationTableOpen());
  StationsBeginPath(1, 100);
  StationRow("No.3+5.00", 0, 0, 0, 0);
  StationTableDrop();
  EXPECT_EQ("", Names());
}

// Each way the table cannot be written says so and leaves no table and no working file.
TEST_F(Table, ThatCannotBeWrittenIsReportedAndLeavesNothing) {
  const char kCannot[] = "Cannot write file: veldran_stations.csv \n";
  for (const char* folder : {"veldran_stations.$$$", "veldran_stations.csv"}) {
    fs::create_directory(folder);
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, StationTableOpen()) << folder;
    StationTableDrop();
    EXPECT_EQ(kCannot, testing::internal::GetCapturedStderr()) << folder;
    EXPECT_EQ(std::string(folder) + "/ ", Names());
    fs::remove(folder);
  }
  // A folder that takes the table's name while the run writes it: the rename fails.
  ASSERT_EQ(0, StationTableOpen());
  fs::create_directories("veldran_stations.csv/inside");
  run.marks = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(1, StationTableCommit());
  StationTableDrop();
  EXPECT_EQ(kCannot, testing::internal::GetCapturedStderr());
  EXPECT_EQ("veldran_stations.csv/ ", Names());
}

}  // namespace
