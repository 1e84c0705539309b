// Stations: their labels, the first station after a start chainage, the extra
// stations on a path, and the station table's bytes and failures.
#include "stations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "options.h"
#include "run_state.h"
#include "support/files.h"
#include "support/written.h"
#include "writers.h"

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
  Options o;
  o.labelUnit = 1000, o.startChainage = 65, o.stationPitch = 20;
  char text[kLabelBytes];
  const struct {
    double d;
    const char* want;
  } rows[] = {{0, "No.3+5.00"}, {15000, "No.4"}, {47340, "No.5+12.34"}, {34995, "No.5"}};
  for (const auto& row : rows) {
    ASSERT_LT(0, LabelAt(o, text, sizeof text, row.d));
    EXPECT_STREQ(row.want, text) << row.d;
  }
  o.labelUnit = 0, o.startChainage = 0, o.stationPitch = 150;  // no labels: drawing units
  EXPECT_EQ(320.5, ChainageAt(o, 320.5));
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
    Options o;
    o.startChainage = row.S, o.stationPitch = row.pitch, o.labelUnit = row.unit;
    EXPECT_NEAR(row.want, FirstStationDistance(o), 1e-6) << row.S;
  }
  Options o;
  o.stationPitch = 0;
  EXPECT_EQ(HUGE_VAL, FirstStationDistance(o));
}

TEST(SummaryText, CountsTheDistanceToTheFirstStation) {
  EXPECT_EQ(
      "ch 1.000000 2.000000 3 0 \"\x90\xFC\x92\xB7(100.000000) = (15.000000) + (4 x 20.000000) + "
      "(5.000000)\n",
      Written([](Output* out) {
        SummaryText(out, 1, 2, Summary{100, 15, 4, 20, 5});
      }));
}

// A listed chainage lies on a path from the start chainage over its length, an end within
// 1e-9 of the length included; one not placed is reported once: on no path, with the
// chainages the paths span, or only on a path too short to be marked.
TEST(ExtraStations, LieOnThePathsThatReachThem) {
  ExtrasPlaced placed;
  Options o;
  o.labelUnit = 1000, o.startChainage = 65;
  o.extras = {12.5, 65, 80, 110, 110 + 1e-11, 200};
  const double onFirst[] = {-1, 0, 15000, 45000, 45000, -1};
  for (int q = 0; q < 6; q++) {
    double d = -1;
    EXPECT_EQ(onFirst[q] >= 0, ExtraOnPath(o, 45000, q, &d, &placed)) << q;
    if (onFirst[q] >= 0) {
      EXPECT_NEAR(onFirst[q], d, 1e-6) << q;
    }
  }
  double d;
  EXPECT_EQ(1, ExtraOnPath(o, 200000, 5, &d, &placed));
  EXPECT_NEAR(135000, d, 1e-6);
  EXPECT_EQ(0, ExtraOnPath(o, 200000, 0, &d, &placed));
  placed.longest = 200000;
  ExtrasOnShortPath(o, 10000, &placed);  // from 65 to 75: none of them lies there
  testing::internal::CaptureStderr();
  NoteExtrasOffPaths(o, placed);
  EXPECT_EQ(
      "Extra station skipped: chainage 12.5 lies on no path: the paths run from chainage 65 to "
      "265 at most \n",
      testing::internal::GetCapturedStderr());

  ExtrasPlaced onShort;
  o.extras = {70};
  ExtrasOnShortPath(o, 10000, &onShort);
  onShort.longest = 10000;
  testing::internal::CaptureStderr();
  NoteExtrasOffPaths(o, onShort);
  EXPECT_EQ(
      "Extra station skipped: chainage 70 lies only on paths shorter than the pitch, which get no "
      "marks \n",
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
    o_.pathMode = 1, o_.stationTable = 1;
    o_.labelUnit = 1000, o_.startChainage = 65, o_.stationPitch = 20;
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
  Options o_;          // the options the table is written under
  BesideFiles files_;  // the files, as the driver holds them
};

// The station table's header: route, station, chainage, span, X, Y, direction angle, drawing
// x and y, in CP932.
const char kHeader[] =
    "\x98\x48\x90\xFC,\x91\xAA\x93\x5F,\x92\xC7\x89\xC1\x8B\x97\x97\xA3,"
    "\x92\x50\x8B\x97\x97\xA3,X,Y,\x95\xFB\x8C\xFC\x8A\x70,\x90\x7D\x96\xCAx,"
    "\x90\x7D\x96\xCAy\r\n";
const char kSimaHeader[] = "G00,01,veldran,\r\nZ00,\x8D\xC0\x95\x57\xC3\xDE\xB0\xC0,,\r\nA00,\r\n";
// Degrees, minutes and seconds as the tables write them, in CP932.
std::string Dms(int d, int m, double s) {
  char text[64];
  snprintf(text, sizeof text, "%d\x81\x8B%02d\x81\x8C%04.1f\x81\x8D", d, m, s);
  return text;
}
const std::string kLeft = "\x8D\xB6", kRight = "\x89\x45";

// Returns the bytes of the pt record's coordinates of (x, y): "X Y".
std::string PointText(double x, double y) {
  std::string line = Written([&](Output* out) { Point(out, x, y); });
  return line.substr(3, line.size() - 3 - 2);
}

TEST(DegreesMinutesSeconds, RoundAsAWholeToATenthOfASecond) {
  const struct {
    double deg;
    std::string want;
  } rows[] = {
      {60, Dms(60, 0, 0)},
      {5 + 7 / 60.0 + 5.5 / 3600, Dms(5, 7, 5.5)},
      {59 + 59 / 60.0 + 59.96 / 3600, Dms(60, 0, 0)},  // never 59'60.0"
      {0.00001, Dms(0, 0, 0)},
      {40, Dms(40, 0, 0)},
      {359.99999, Dms(360, 0, 0)},  // a turn is not taken round
      {123 + 4 / 60.0 + 9.04 / 3600, Dms(123, 4, 9.0)},
  };
  char text[64];
  for (const auto& row : rows) {
    ASSERT_LT(0, DegreesMinutesSeconds(text, sizeof text, row.deg));
    EXPECT_EQ(row.want, text) << row.deg;
  }
}

// The direction angle is clockwise from north (the drawing's +y), 0 up to 360.
TEST(DirectionAngle, IsClockwiseFromNorth) {
  run = RunState{};
  const struct {
    double direction;
    std::string want;
  } rows[] = {
      {kPi / 6, Dms(60, 0, 0)},  // 30 degrees counterclockwise from +x
      {0, Dms(90, 0, 0)},
      {kPi / 2, Dms(0, 0, 0)},
      {kPi, Dms(270, 0, 0)},
      {-kPi / 2, Dms(180, 0, 0)},
      {kPi / 2 + 1e-12, Dms(0, 0, 0)},  // just west of north rounds to north, not 360
      {kPi / 2 + 2 * kPi, Dms(0, 0, 0)},
      {(90 - (5 + 7 / 60.0 + 5.5 / 3600)) * kPi / 180, Dms(5, 7, 5.5)},
  };
  char text[64];
  for (const auto& row : rows) {
    ASSERT_LT(0, DirectionAngle(text, sizeof text, row.direction));
    EXPECT_EQ(row.want, text) << row.direction;
  }
}

// Rows in survey axes: X north and Y east in label units from the origin, 3 decimals, the span
// from the centre point before; the drawing's coordinates as the pt record writes them; width
// stakes named by their centre and side, without a span; the SIMA file one A01 a row.
TEST_F(Table, HoldsAHeaderAndARowPerPointWithCrLf) {
  o_.stationTable = 2;
  ASSERT_EQ(0, StationTableOpen(o_, &files_));
  PathStations first = StationsBeginPath(&files_, 1);
  StationRow(o_, &first, "No.3+5.00", 0, 0, 0, 0);
  StationRow(o_, &first, "No.4", 15000, 15000, -1e-12, kPi / 2 + 1e-12);  // X just below 0: 0.000
  StakeRow(o_, &first, "No.4", kLeftSide, 15000, 15000, 3500, kPi / 2 + 1e-12);
  StationRow(o_, &first, "BC No.4+10.00", 25000, 1234.25, 7250, kPi / 2 + 2 * kPi);
  StakeRow(o_, &first, "", kRightSide, 25000, 1234.25, 3750, kPi / 2 + 2 * kPi);
  PathStations second = StationsBeginPath(&files_, 2);
  o_.originNorth = 100, o_.originEast = -0.5;
  StationRow(o_, &second, "1", 3000, -2.5e7, 1e-13, -kPi / 2);
  ASSERT_EQ(0, StationTableCommit(o_, &files_, 1));
  StationTableDrop(&files_);
  // On the disk under their working names: the driver renames them after the result.
  std::string table = ReadFile("veldran_stations.$$$");
  std::string north = Dms(0, 0, 0);
  EXPECT_EQ(std::string(kHeader) + "1,No.3+5.00,65.000,,0.000,0.000," + Dms(90, 0, 0) +
                ",0.000000000000,0.000000000000\r\n"
                "1,No.4,80.000,15.000,0.000,15.000," +
                north + ",15000.000000000000,-0.000000000001\r\n" + "1,No.4 " + kLeft +
                ",80.000,,3.500,15.000," + north + ",15000.000000000000,3500.000000000000\r\n" +
                "1,BC No.4+10.00,90.000,10.000,7.250,1.234," + north +
                ",1234.250000000000,7250.000000000000\r\n" + "1," + kRight +
                ",90.000,,3.750,1.234," + north + ",1234.250000000000,3750.000000000000\r\n" +
                "2,1,68.000,,100.000,-25000.500," + Dms(180, 0, 0) +
                ",-25000000.000000000000,0.000000000000\r\n",
            table);
  EXPECT_EQ(std::string(kSimaHeader) +
                "A01,1,No.3+5.00,0.000,0.000,,\r\n"
                "A01,2,No.4,0.000,15.000,,\r\n"
                "A01,3,No.4 " +
                kLeft +
                ",3.500,15.000,,\r\n"
                "A01,4,BC No.4+10.00,7.250,1.234,,\r\n"
                "A01,5," +
                kRight +
                ",3.750,1.234,,\r\n"
                "A01,6,1,100.000,-25000.500,,\r\n"
                "A99,\r\n",
            ReadFile("veldran_sima.$$$"));
  EXPECT_EQ("veldran_sima.$$$ veldran_stations.$$$ ", Names());
  // The drawing's coordinates are the pt record's, byte for byte (Written makes the scratch
  // folder anew).
  fs::current_path(before_);
  std::string point = PointText(1234.25, 7250);
  point[point.find(' ')] = ',';
  EXPECT_NE(std::string::npos, table.find("," + point + "\r\n"));
}

// A curve's row: its intersection point in survey axes, I, R, TL = R tan(I/2), CL = R I, SL =
// R (sec(I/2) - 1) in label units and its three stations; a curve of 180 degrees or more has
// no intersection point, and says so.
TEST_F(Table, CurveRowsCarryTheCurveElements) {
  o_.curvePoints = 1, o_.startChainage = 0;
  ASSERT_EQ(0, StationTableOpen(o_, &files_));
  PathStations path = StationsBeginPath(&files_, 1);
  CurveTableRow(o_, path, CurveRow{1, 150000, 40000, 40, 150000, 30000, 82360, 134720});
  CurveTableRow(o_, path, CurveRow{0, 0, 0, 270, 10000, 200000, 223561.9449, 247123.8898});
  ASSERT_EQ(0, StationTableCommit(o_, &files_, 1));
  EXPECT_EQ(std::string("\x98\x48\x90\xFC,IP,X,Y,I,R,TL,CL,SL,BC,SP,EC\r\n") +
                "1,IP.1,40.000,150.000," + Dms(40, 0, 0) +
                ",150.000,54.596,104.720,9.627,No.1+10.00,No.4+2.36,No.6+14.72\r\n" +
                "1,IP\x82\xC8\x82\xB5,,," + Dms(270, 0, 0) +
                ",10.000,,47.124,,No.10,No.11+3.56,No.12+7.12\r\n",
            ReadFile("veldran_curves.$$$"));
  EXPECT_EQ("veldran_curves.$$$ veldran_stations.$$$ ", Names());
}

TEST_F(Table, IsLeftOnlyWhenMarksAreWritten) {
  ASSERT_EQ(0, StationTableOpen(o_, &files_));
  EXPECT_EQ("veldran_stations.$$$ ", Names());
  PathStations path = StationsBeginPath(&files_, 1);
  StationRow(o_, &path, "No.3+5.00", 0, 0, 0, 0);
  ASSERT_EQ(0, StationTableCommit(o_, &files_, 0));  // no marks: no table
  EXPECT_EQ("", Names());
}

// The files' own steps leave an earlier table to the driver and their new ones under their
// working names, at every level.
TEST_F(Table, StaysUnderItsWorkingNameBesideAnEarlierTable) {
  WriteFile("veldran_stations.csv", "earlier\r\n");
  ASSERT_EQ(0, StationTableOpen(o_, &files_));
  ASSERT_EQ(0, StationTableCommit(o_, &files_, 1));
  StationTableDrop(&files_);
  EXPECT_EQ("veldran_stations.$$$ veldran_stations.csv ", Names());
  EXPECT_EQ("earlier\r\n", ReadFile("veldran_stations.csv"));
  EXPECT_EQ(kHeader, ReadFile("veldran_stations.$$$"));
  o_.stationTable = 2, o_.curvePoints = 1;  // every file beside the result alike
  ASSERT_EQ(0, StationTableOpen(o_, &files_));
  ASSERT_EQ(0, StationTableCommit(o_, &files_, 1));
  StationTableDrop(&files_);
  EXPECT_EQ("veldran_curves.$$$ veldran_sima.$$$ veldran_stations.$$$ veldran_stations.csv ",
            Names());
  EXPECT_EQ(std::string(kSimaHeader) + "A99,\r\n", ReadFile("veldran_sima.$$$"));
}

// Without path mode, or without -f1, the table's names are not touched.
TEST_F(Table, IsOnlyWrittenInPathModeWithF1) {
  WriteFile("veldran_stations.csv", "earlier\r\n");
  for (int path : {0, 1}) {
    o_.pathMode = path, o_.stationTable = 1 - path;
    ASSERT_EQ(0, StationTableOpen(o_, &files_));
    ASSERT_EQ(0, StationTableCommit(o_, &files_, 1));
    EXPECT_EQ("veldran_stations.csv ", Names());
  }
}

TEST_F(Table, ThatIsNotCommittedIsDropped) {
  ASSERT_EQ(0, StationTableOpen(o_, &files_));
  PathStations path = StationsBeginPath(&files_, 1);
  StationRow(o_, &path, "No.3+5.00", 0, 0, 0, 0);
  StationTableDrop(&files_);
  EXPECT_EQ("", Names());
}

// A file beside the result that cannot be made says so, and leaves no working file.
TEST_F(Table, ThatCannotBeMadeIsReportedAndLeavesNothing) {
  fs::create_directory("veldran_stations.$$$");
  testing::internal::CaptureStderr();
  EXPECT_EQ(1, StationTableOpen(o_, &files_));
  StationTableDrop(&files_);
  EXPECT_EQ("Cannot write file: veldran_stations.csv \n", testing::internal::GetCapturedStderr());
  EXPECT_EQ("veldran_stations.$$$/ ", Names());
  // All or none: a SIMA file that cannot be made takes the table with it.
  fs::remove("veldran_stations.$$$");
  o_.stationTable = 2;
  fs::create_directory("veldran_sima.$$$");
  testing::internal::CaptureStderr();
  EXPECT_EQ(1, StationTableOpen(o_, &files_));
  StationTableDrop(&files_);
  EXPECT_EQ("Cannot write file: veldran_stations.sim \n", testing::internal::GetCapturedStderr());
  EXPECT_EQ("veldran_sima.$$$/ ", Names());
}

// ---------------------------------------------------------------- a whole run

// Returns the lines of text, without their line ends ("\n" or "\r\n").
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Returns the fields of a table row.
std::vector<std::string> FieldsOf(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// A road centre line of lines and arcs (its far end first in the file), an outline of lines
// and quarter arcs and a circle, in millimetres; the point picked near the road's start also
// splits the outline and the circle where they come nearest to it.
const char kDrawing[] =
    "hq\n"
    "hs 500 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "hp1 -800 500\n"
    " 139852.813742385712 43431.457505076192 114852.813742385712 43431.457505076192\n"
    "ci 30000 40000 40000 -90 -45 1 0\n"
    " 30000 0 0 0\n"
    "ci 114852.813742385712 -16568.542494923808 60000 90 135 1 0\n"
    " 58284.271247461904 11715.728752538096 72426.406871192856 25857.864376269048\n"
    " 20000 -27000 20000 -13000\n"
    "ci 3000 -13000 3000 90 180 1 0\n"
    " 3000 -30000 17000 -30000\n"
    "ci 17000 -13000 3000 0 90 1 0\n"
    " 0 -13000 0 -27000\n"
    "ci 17000 -27000 3000 270 360 1 0\n"
    " 17000 -10000 3000 -10000\n"
    "ci 3000 -27000 3000 180 270 1 0\n"
    "ci 60000 -20000 5000 0 360 1 0\n";

// Whole runs with the table written: the table lists every point the result holds once, with
// the pt record's coordinates byte for byte, and each path's start; the paths in order, and
// along each path the chainages never decrease from the start's.
TEST_F(Table, ListsEveryPointOfTheResultOnceInChainageOrder) {
  const std::vector<std::vector<std::string>> runs = {
      {"-r1", "-m1", "-p20000", "-k", "-i1", "-f1"},
      {"-r1", "-m2", "-p7000", "-k", "-i1", "-f1", "-q5,33.3,1000"},
      {"-r1", "-m3", "-d7", "-p20000", "-k", "-f1", "-v1", "-y12.5"},
      {"-r1", "-m1", "-p9000", "-k", "-i1", "-f1", "-y65", "-q0,65,81.4159265358979"},
      {"-r1", "-m1", "-p9000", "-n1", "-i1", "-f1", "-v1"},
      {"-r1", "-m2", "-p20000", "-k", "-i1", "-f2", "-l3.5,2", "--origin=5000,-7000"},
  };
  for (const auto& words : runs) {
    std::string shown;
    for (const std::string& w : words) shown += w + " ";
    fs::remove("JWC_TEMP.TXT");
    fs::remove("veldran_stations.csv");
    fs::remove("veldran_curves.csv");
    ASSERT_TRUE(WriteFile("jwc_temp.txt", kDrawing));
    std::vector<std::string> args = {"veldran"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    run = RunState{};
    testing::internal::CaptureStderr();  // extra stations that lie on no path are said
    int status = VeldranMain(static_cast<int>(argv.size()), argv.data());
    double start = ReadOptions(static_cast<int>(argv.size()), argv.data()).startChainage;
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(0, status) << shown;
    std::multiset<std::string> points;  // "X,Y" of every pt record
    for (const std::string& line : LinesOf(ReadFile("JWC_TEMP.TXT"))) {
      if (line.rfind("pt ", 0) != 0) continue;
      std::string xy = line.substr(3, line.size() - 3 - 1);
      xy[xy.find(' ')] = ',';
      points.insert(xy);
    }
    std::vector<std::string> rows = LinesOf(ReadFile("veldran_stations.csv"));
    ASSERT_FALSE(rows.empty()) << shown;
    EXPECT_EQ(std::string(kHeader, sizeof kHeader - 3), rows[0]);
    int path = 0;
    double last = 0;
    std::vector<std::string> starts;  // "X,Y" of each path's start, which may have no point
    for (size_t i = 1; i < rows.size(); i++) {
      std::vector<std::string> f = FieldsOf(rows[i]);
      ASSERT_EQ(9u, f.size()) << rows[i];
      int p = std::stoi(f[0]);
      double chainage = std::stod(f[2]);
      if (p != path) {
        EXPECT_GT(p, path) << shown << rows[i];
        EXPECT_EQ(start, chainage) << shown << rows[i];
        path = p, last = chainage;
        starts.push_back(f[7] + "," + f[8]);
        continue;
      }
      EXPECT_LE(last, chainage) << shown << rows[i];
      last = chainage;
      auto point = points.find(f[7] + "," + f[8]);
      EXPECT_NE(points.end(), point) << shown << "a row of no point: " << rows[i];
      if (point != points.end()) points.erase(point);
    }
    EXPECT_EQ(3u, starts.size()) << shown;
    for (const std::string& start : starts)  // a point at a start is listed by the start's row
      if (points.count(start) > 0) points.erase(points.find(start));
    // The intersection points are the curve table's, not the station table's.
    size_t ips = 0;
    if (fs::exists("veldran_curves.csv"))
      for (const std::string& row : LinesOf(ReadFile("veldran_curves.csv")))
        ips += row.find(",IP.") != std::string::npos;
    EXPECT_EQ(ips, points.size()) << shown << " points not in the table";
  }
}

}  // namespace
