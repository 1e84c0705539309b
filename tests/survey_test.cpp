// The survey deliverables of roads worked by hand from their intersection points (one of two
// IPs, and the manual's road): every value of the station table, the SIMA file and the curve
// table against the hand calculation, with and without reversing, a start chainage, an origin
// and width stakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

const double kPi = 3.141592653589793;
const double kDeg = kPi / 180;

// ---------------------------------------------------------------- the road by hand

// A road by its intersection points: from BP at (0,0) heading east, leg i to IP i, where the
// road turns turn[i] degrees (left above 0) on a curve of radius[i]; the last leg to EP. Metres;
// the drawing is in millimetres.
struct Alignment {
  std::vector<double> turn, radius, legs;
};

// IP1 200 m on, 40 degrees left on R 150 m; IP2 250 m on, 55 degrees right on R 100 m; EP 180 m
// past IP2.
const Alignment kTwoIps = {{40, -55}, {150, 100}, {200, 250, 180}};
// The manual's road: 30 m of straight, R 40 m turning 45 degrees left, 20 m of straight.
const double kManualTl = 40 * 0.41421356237309503;  // tan 22.5 degrees
const Alignment kManual = {{45}, {40}, {30 + kManualTl, kManualTl + 20}};

// One element of the alignment: a straight, or a curve of radius r turning side (1 left, -1
// right), from (x, y) heading h (radians counterclockwise from east) for length len.
struct Element {
  double x, y, h, len, r;
  int side;
};

// A curve as the curve table gives it: its IP, turn, radius, tangent length, curve length,
// external secant, and the chainages of BC, SP and EC from BP.
struct Bend {
  double ipX, ipY, turn, r, tl, cl, sl, bc, sp, ec;
};

struct Road {
  std::vector<Element> elements;
  std::vector<Bend> bends;
  double length;
};

Road HandRoad(const Alignment& plan) {
  Road road{};
  double x = 0, y = 0, h = 0, c = 0, ipx = 0, ipy = 0;
  for (size_t i = 0; i < plan.turn.size(); i++) {
    ipx += plan.legs[i] * std::cos(h), ipy += plan.legs[i] * std::sin(h);
    double I = std::fabs(plan.turn[i]) * kDeg, R = plan.radius[i];
    Bend b{ipx,
           ipy,
           std::fabs(plan.turn[i]),
           R,
           R * std::tan(I / 2),
           R * I,
           R * (1 / std::cos(I / 2) - 1),
           0,
           0,
           0};
    double bx = ipx - b.tl * std::cos(h), by = ipy - b.tl * std::sin(h);
    double straight = std::hypot(bx - x, by - y);
    road.elements.push_back({x, y, h, straight, 0, 0});
    b.bc = c += straight;
    b.sp = c + b.cl / 2;
    road.elements.push_back({bx, by, h, b.cl, R, plan.turn[i] > 0 ? 1 : -1});
    b.ec = c += b.cl;
    h += plan.turn[i] * kDeg;
    x = ipx + b.tl * std::cos(h), y = ipy + b.tl * std::sin(h);
    road.bends.push_back(b);
  }
  double last = plan.legs.back() - road.bends.back().tl;
  road.elements.push_back({x, y, h, last, 0, 0});
  road.length = c + last;
  return road;
}

// A place on the road: its point and heading.
struct Place {
  double x, y, h;
};

// Returns the place at chainage c from BP.
Place PlaceAt(const Road& road, double c) {
  for (size_t i = 0; i < road.elements.size(); i++) {
    const Element& e = road.elements[i];
    if (c > e.len && i + 1 < road.elements.size()) {
      c -= e.len;
      continue;
    }
    if (e.side == 0) return {e.x + c * std::cos(e.h), e.y + c * std::sin(e.h), e.h};
    double cx = e.x - e.side * e.r * std::sin(e.h), cy = e.y + e.side * e.r * std::cos(e.h);
    double h = e.h + e.side * c / e.r;
    return {cx + e.side * e.r * std::sin(h), cy - e.side * e.r * std::cos(h), h};
  }
  return {0, 0, 0};
}

// The drawing in millimetres, out of order and partly end first, the point picked near BP.
std::string Drawing(const Road& road) {
  std::vector<std::string> records;
  char line[256];
  for (const Element& e : road.elements) {
    if (e.side == 0) {
      // The straights end first.
      snprintf(line, sizeof line, " %.12f %.12f %.12f %.12f\n",
               1000 * (e.x + e.len * std::cos(e.h)), 1000 * (e.y + e.len * std::sin(e.h)),
               1000 * e.x, 1000 * e.y);
    } else {
      double cx = e.x - e.side * e.r * std::sin(e.h), cy = e.y + e.side * e.r * std::cos(e.h);
      double from = e.h / kDeg - e.side * 90, to = from + e.side * e.len / e.r / kDeg;
      snprintf(line, sizeof line, "ci %.12f %.12f %.12f %.12f %.12f 1 0\n", 1000 * cx, 1000 * cy,
               1000 * e.r, e.side > 0 ? from : to, e.side > 0 ? to : from);
    }
    records.push_back(line);
  }
  std::string text = "hq\nhp1 -500 300\n";
  for (size_t i = records.size(); i-- > 0;) text += records[i];  // the far end first
  return text;
}

// ---------------------------------------------------------------- what a surveyor expects

// The label of chainage c at a 20 m interval: No.k, or No.k+r to the hundredth.
std::string Label(double c) {
  double h = std::round(c * 100) / 100;
  int k = static_cast<int>(std::floor(h / 20 + 1e-9));
  double r = h - 20 * k;
  if (r >= 19.995) k++, r = 0;
  char text[64];
  if (r < 0.005)
    snprintf(text, sizeof text, "No.%d", k);
  else
    snprintf(text, sizeof text, "No.%d+%.2f", k, r);
  return text;
}

// The direction angle of heading h, clockwise from north, to 0.1", in CP932.
std::string Angle(double h) {
  double az = std::fmod(90 - h / kDeg, 360.0);
  if (az < 0) az += 360;
  long long t = std::llround(az * 36000) % (360LL * 36000);
  char text[64];
  snprintf(text, sizeof text, "%lld\x81\x8B%02lld\x81\x8C%02lld.%lld\x81\x8D", t / 36000,
           t % 36000 / 600, t % 600 / 10, t % 10);
  return text;
}

// One run: its options, and what they change.
struct Setting {
  std::vector<std::string> words;
  bool reversed;
  double start;        // -y
  double north, east;  // --origin
  double left, right;  // -l
};

// A row of the station table as the hand calculation gives it.
struct Want {
  std::string name;
  double chainage, span;  // span < 0: empty
  double x, y, h;         // metres, the drawing's axes
};

// Returns the rows the station table must hold for setting s, in order.
std::vector<Want> Rows(const Road& road, const Setting& s) {
  struct Key {
    double along;  // from the walk's start
    std::string prefix;
  };
  std::vector<Key> keys = {{0, "BP "}, {road.length, "EP "}};
  const char* kinds[2][3] = {{"BC ", "SP ", "EC "}, {"EC ", "SP ", "BC "}};
  for (const Bend& b : road.bends) {
    double at[3] = {b.bc, b.sp, b.ec};
    for (int j = 0; j < 3; j++)
      keys.push_back({s.reversed ? road.length - at[j] : at[j], kinds[s.reversed][j]});
  }
  // Mode 1 from a start chainage: every whole station past the start, up to the end.
  for (double c = (std::floor(s.start / 20) + 1) * 20; c < s.start + road.length; c += 20)
    keys.push_back({c - s.start, ""});
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.along < b.along; });
  // A key point on a station is one point, named by the key point ("BC No.1").
  std::vector<Key> merged;
  for (const Key& k : keys) {
    if (merged.empty() || k.along - merged.back().along > 1e-6)
      merged.push_back(k);
    else if (merged.back().prefix.empty())
      merged.back().prefix = k.prefix;
  }
  std::vector<Want> rows;
  double before = -1;
  for (const Key& k : merged) {
    Place p = PlaceAt(road, s.reversed ? road.length - k.along : k.along);
    if (s.reversed) p.h += kPi;
    std::string name = k.prefix + Label(s.start + k.along);
    rows.push_back({name, s.start + k.along, before < 0 ? -1 : k.along - before, p.x, p.y, p.h});
    before = k.along;
    const double widths[2] = {s.left, -s.right};
    const char* sides[2] = {" \x8D\xB6", " \x89\x45"};  // left, right
    for (int side = 0; side < 2; side++) {
      if (widths[side] == 0) continue;
      double w = widths[side];
      rows.push_back({name + sides[side], s.start + k.along, -1, p.x - w * std::sin(p.h),
                      p.y + w * std::cos(p.h), p.h});
    }
  }
  return rows;
}

// ---------------------------------------------------------------- reading the files

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  if (!text.empty() && text.back() == at) parts.push_back("");
  return parts;
}

// Returns the lines of a file whose every line ends in CR LF.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(text.substr(from, end - from));
  EXPECT_EQ(text.size(), from) << "a line that does not end in CR LF";
  return lines;
}

// Expects text, a number with 3 decimals, to be want within half a unit of the last decimal.
void ExpectMetres(double want, const std::string& text, const std::string& at) {
  ASSERT_FALSE(text.empty()) << at;
  EXPECT_EQ(text.size() - 4, text.find('.')) << at << ": " << text;
  EXPECT_NEAR(want, std::stod(text), 0.0005 + 1e-9) << at;
}

class Survey : public testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    fs::current_path(ScratchFolder());
  }
  void TearDown() override { fs::current_path(before_); }
  // Runs the command on the road with words. Returns its exit status.
  int RunOn(const Road& road, const std::vector<std::string>& words) {
    if (!WriteFile("jwc_temp.txt", Drawing(road))) return -1;
    std::vector<std::string> args = {"veldran"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    return VeldranMain(static_cast<int>(argv.size()), argv.data());
  }
  fs::path before_;
};

const std::vector<std::string> kBase = {"-r1", "-m1", "-p20000", "-k", "-i1", "-f2"};

const Setting kSettings[] = {
    {{}, false, 0, 0, 0, 0, 0},
    {{"-v1"}, true, 0, 0, 0, 0, 0},
    {{"-y1005.5"}, false, 1005.5, 0, 0, 0, 0},
    {{"--origin=-12345.678,98765.432"}, false, 0, -12345.678, 98765.432, 0, 0},
    {{"-l3.5,2"}, false, 0, 0, 0, 3.5, 2},
    {{"-v1", "-y65", "--origin=500,-250", "-l3.5"}, true, 65, 500, -250, 3.5, 3.5},
};

// The two roads worked by hand, with a name for the messages.
const struct {
  const char* name;
  const Alignment* plan;
} kRoads[] = {{"two IPs", &kTwoIps}, {"the manual's road", &kManual}};

// Returns what a failure message names: the road and the options added.
std::string Shown(const char* road, const Setting& s) {
  std::string shown = std::string(road) + ":";
  for (const std::string& w : s.words) shown += " " + w;
  return shown;
}

// Every row of the station table is the hand calculation's: its name, chainage and span, X
// north and Y east from the origin to 1 mm, the direction angle to 0.1", the drawing's point.
TEST_F(Survey, StationTableIsTheHandCalculations) {
  for (const auto& r : kRoads) {
    Road road = HandRoad(*r.plan);
    for (const Setting& s : kSettings) {
      std::vector<std::string> words = kBase;
      words.insert(words.end(), s.words.begin(), s.words.end());
      std::string shown = Shown(r.name, s);
      ASSERT_EQ(0, RunOn(road, words)) << shown;
      std::vector<std::string> lines = CrLfLines(ReadFile("veldran_stations.csv"));
      std::vector<Want> rows = Rows(road, s);
      ASSERT_EQ(rows.size() + 1, lines.size()) << shown;
      for (size_t i = 0; i < rows.size(); i++) {
        const Want& w = rows[i];
        std::vector<std::string> f = Split(lines[i + 1], ',');
        std::string at = shown + ": " + lines[i + 1];
        ASSERT_EQ(9u, f.size()) << at;
        EXPECT_EQ("1", f[0]) << at;
        EXPECT_EQ(w.name, f[1]) << at;
        ExpectMetres(w.chainage, f[2], at);
        if (w.span < 0)
          EXPECT_EQ("", f[3]) << at;
        else
          ExpectMetres(w.span, f[3], at);
        ExpectMetres(w.y + s.north, f[4], at);
        ExpectMetres(w.x + s.east, f[5], at);
        EXPECT_EQ(Angle(w.h), f[6]) << at;
        EXPECT_NEAR(1000 * w.x, std::stod(f[7]), 1e-6) << at;
        EXPECT_NEAR(1000 * w.y, std::stod(f[8]), 1e-6) << at;
      }
    }
  }
}

// The curve table: each IP in walking order, its coordinates to 1 mm, I, R, TL, CL, SL, and the
// stations of BC, SP and EC to the hundredth; reversed, BC and EC swap and the IPs count from
// the other end.
TEST_F(Survey, CurveTableIsTheHandCalculations) {
  for (const auto& r : kRoads) {
    Road road = HandRoad(*r.plan);
    size_t count = road.bends.size();
    for (const Setting& s : kSettings) {
      std::vector<std::string> words = kBase;
      words.insert(words.end(), s.words.begin(), s.words.end());
      std::string shown = Shown(r.name, s);
      ASSERT_EQ(0, RunOn(road, words)) << shown;
      std::vector<std::string> lines = CrLfLines(ReadFile("veldran_curves.csv"));
      ASSERT_EQ(count + 1, lines.size()) << shown;
      EXPECT_EQ("\x98\x48\x90\xFC,IP,X,Y,I,R,TL,CL,SL,BC,SP,EC", lines[0]);
      for (size_t n = 0; n < count; n++) {
        const Bend& b = road.bends[s.reversed ? count - 1 - n : n];
        std::vector<std::string> f = Split(lines[n + 1], ',');
        std::string at = shown + ": " + lines[n + 1];
        ASSERT_EQ(12u, f.size()) << at;
        EXPECT_EQ("1", f[0]) << at;
        EXPECT_EQ("IP." + std::to_string(n + 1), f[1]) << at;
        ExpectMetres(b.ipY + s.north, f[2], at);
        ExpectMetres(b.ipX + s.east, f[3], at);
        EXPECT_EQ(
            std::to_string(static_cast<int>(b.turn)) + "\x81\x8B" + "00\x81\x8C" + "00.0\x81\x8D",
            f[4])
            << at;
        ExpectMetres(b.r, f[5], at);
        ExpectMetres(b.tl, f[6], at);
        ExpectMetres(b.cl, f[7], at);
        ExpectMetres(b.sl, f[8], at);
        double bc = s.reversed ? road.length - b.ec : b.bc;
        double ec = s.reversed ? road.length - b.bc : b.ec;
        double sp = s.reversed ? road.length - b.sp : b.sp;
        EXPECT_EQ(Label(s.start + bc), f[9]) << at;
        EXPECT_EQ(Label(s.start + sp), f[10]) << at;
        EXPECT_EQ(Label(s.start + ec), f[11]) << at;
      }
    }
  }
}

// veldran_stations.sim read back as a survey program reads it: the header, then one A01 line a
// table row, numbered from 1, with its name, X north and Y east and no height, and A99 last.
TEST_F(Survey, SimaFileReadsBackAsTheTable) {
  Road road = HandRoad(kTwoIps);
  for (const Setting& s : {kSettings[0], kSettings[5]}) {
    std::vector<std::string> words = kBase;
    words.insert(words.end(), s.words.begin(), s.words.end());
    ASSERT_EQ(0, RunOn(road, words));
    std::vector<std::string> table = CrLfLines(ReadFile("veldran_stations.csv"));
    std::vector<std::string> sima = CrLfLines(ReadFile("veldran_stations.sim"));
    ASSERT_EQ(table.size() - 1 + 4, sima.size());
    EXPECT_EQ("G00,01,veldran,", sima[0]);
    EXPECT_EQ("Z00,\x8D\xC0\x95\x57\xC3\xDE\xB0\xC0,,", sima[1]);
    EXPECT_EQ("A00,", sima[2]);
    EXPECT_EQ("A99,", sima.back());
    for (size_t i = 1; i < table.size(); i++) {
      std::vector<std::string> row = Split(table[i], ',');
      std::vector<std::string> point = Split(sima[i + 2], ',');
      ASSERT_EQ(7u, point.size()) << sima[i + 2];
      EXPECT_EQ("A01", point[0]);
      EXPECT_EQ(std::to_string(i), point[1]);
      EXPECT_EQ(row[1], point[2]);  // the name
      EXPECT_EQ(row[4], point[3]);  // X north
      EXPECT_EQ(row[5], point[4]);  // Y east
      EXPECT_EQ("", point[5]);      // no height
      EXPECT_EQ("", point[6]);
    }
  }
}

}  // namespace
