// Path mode called in process on generated paths of lines and circular arcs:
// the marks are checked against the path's own geometry, worked out here.
#include "paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver.h"
#include "options.h"
#include "stations.h"
#include "support/pieces.h"
#include "support/written.h"
#include "usage.h"
#include "writers.h"

namespace {

const double kPi = 3.141592653589793;

// One piece of a generated path, in walking order.
struct Part {
  bool arc;
  double ax, ay, bx, by;  // where the walk enters and leaves it
  double cx, cy, r;       // arc: centre, radius
  double th0, dth;        // arc: entry angle and signed turn, radians (> 0 counterclockwise)
  double len;
};

struct Path {
  std::vector<Part> parts;
  bool closed = false;
  double Length() const {
    double L = 0;
    for (const Part& p : parts) L += p.len;
    return L;
  }
  double Size() const {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Part& p : parts)
      for (double x : {p.ax, p.bx}) x0 = std::min(x0, x), x1 = std::max(x1, x);
    for (const Part& p : parts)
      for (double y : {p.ay, p.by}) y0 = std::min(y0, y), y1 = std::max(y1, y);
    return std::hypot(x1 - x0, y1 - y0);
  }
};

Part Line(double ax, double ay, double bx, double by) {
  return Part{false, ax, ay, bx, by, 0, 0, 0, 0, 0, std::hypot(bx - ax, by - ay)};
}

// An arc entered at (ax, ay) heading h (radians), turning dth.
Part Arc(double ax, double ay, double h, double r, double dth) {
  double side = dth > 0 ? 1 : -1;
  double cx = ax + side * r * cos(h + kPi / 2), cy = ay + side * r * sin(h + kPi / 2);
  double th0 = atan2(ay - cy, ax - cx);
  return Part{true, ax,  ay,  cx + r * cos(th0 + dth), cy + r * sin(th0 + dth), cx, cy,
              r,    th0, dth, r * std::fabs(dth)};
}

// A random open path of lines and arcs, some joined at a kink, drawn large
// enough that the texts' six decimals lie well inside 1e-9 of its size.
Path OpenPath(std::mt19937& rng, int pieces) {
  std::uniform_real_distribution<double> unit(0, 1);
  Path path;
  double x = 1000 * unit(rng), y = 1000 * unit(rng), h = 2 * kPi * unit(rng);
  for (int i = 0; i < pieces; i++) {
    Part p;
    if (unit(rng) < 0.5) {
      double r = 200 + 2000 * unit(rng);
      double turn = (unit(rng) < 0.5 ? -1 : 1) * (0.2 + 2.5 * unit(rng));
      p = Arc(x, y, h, r, turn);
      h += turn;
    } else {
      if (unit(rng) < 0.3) h += unit(rng) - 0.5;  // a kink
      double len = 200 + 2000 * unit(rng);
      p = Line(x, y, x + len * cos(h), y + len * sin(h));
    }
    x = p.bx, y = p.by;
    path.parts.push_back(p);
  }
  return path;
}

// A closed path: a polygon with rounded corners, walked counterclockwise.
Path RoundedPolygon(int sides, double side, double r) {
  Path path;
  path.closed = true;
  double x = 0, y = 0, h = 0, turn = 2 * kPi / sides;
  for (int i = 0; i < sides; i++) {
    path.parts.push_back(Line(x, y, x + side * cos(h), y + side * sin(h)));
    x = path.parts.back().bx, y = path.parts.back().by;
    path.parts.push_back(Arc(x, y, h, r, turn));
    x = path.parts.back().bx, y = path.parts.back().by;
    h += turn;
  }
  path.parts.back().bx = 0, path.parts.back().by = 0;
  return path;
}

// Point and tangent at distance d along the path.
void PointAt(const Path& path, double d, double* x, double* y, double* tx, double* ty) {
  for (const Part& p : path.parts) {
    if (d <= p.len || &p == &path.parts.back()) {
      double t = p.len > 0 ? d / p.len : 0;
      if (!p.arc) {
        *x = p.ax + t * (p.bx - p.ax), *y = p.ay + t * (p.by - p.ay);
        *tx = (p.bx - p.ax) / p.len, *ty = (p.by - p.ay) / p.len;
      } else {
        double th = p.th0 + t * p.dth, side = p.dth > 0 ? 1 : -1;
        *x = p.cx + p.r * cos(th), *y = p.cy + p.r * sin(th);
        *tx = -side * sin(th), *ty = side * cos(th);
      }
      return;
    }
    d -= p.len;
  }
}

// Returns the distance along the path of the point (x, y) nearest to
// `expected`, among the places where the point lies within `eps` of it;
// -1 when it lies nowhere on the path.
double Along(const Path& path, double x, double y, double expected, double eps) {
  double best = -1, at = 0;
  for (const Part& p : path.parts) {
    double u = -1, off;
    if (!p.arc) {
      double vx = p.bx - p.ax, vy = p.by - p.ay;
      u = ((x - p.ax) * vx + (y - p.ay) * vy) / (p.len * p.len);
      off = std::fabs((x - p.ax) * vy - (y - p.ay) * vx) / p.len;
    } else {
      double th = atan2(y - p.cy, x - p.cx) - p.th0;
      th = std::remainder(th, 2 * kPi);
      if (p.dth < 0) th = -th;
      if (th < -1e-9) th += 2 * kPi;
      u = th / std::fabs(p.dth);
      off = std::fabs(std::hypot(x - p.cx, y - p.cy) - p.r);
    }
    double slack = eps / p.len;
    if (off <= eps && u >= -slack && u <= 1 + slack) {
      double s = at + std::clamp(u, 0.0, 1.0) * p.len;
      if (best < 0 || std::fabs(s - expected) < std::fabs(best - expected)) best = s;
    }
    at += p.len;
  }
  return best;
}

// ---------------------------------------------------------------- running

struct Record {
  std::string kind;  // "pt", "tick", "ci", "ch", "cn"
  std::vector<double> v;
  std::string text;  // a text record's text
};

// Returns the options that the count words give, read as the command line is.
Options OptionsOf(const char* const* options, int count) {
  std::vector<char*> argv = {const_cast<char*>("veldran")};
  for (int i = 0; i < count; i++) argv.push_back(const_cast<char*>(options[i]));
  return ReadOptions(static_cast<int>(argv.size()), argv.data());
}

// Feeds the pieces to path mode as the second pass would, in record order
// (record number = index), and returns what it wrote.
// With picked, the point an "hp1" record gave; with outcome, what path mode
// found and marked is kept there.
std::vector<Record> MarkedPieces(const std::vector<std::vector<double>>& records,
                                 const char* const* options, int count,
                                 const double* picked = nullptr, PathOutcome* outcome = nullptr) {
  std::string bytes = Written([&](Output* out) {
    Options o = OptionsOf(options, count);
    o.pathMode = 1;
    Drawing d;
    if (picked != nullptr) d.pickX[1] = picked[0], d.pickY[1] = picked[1], d.picked[1] = true;
    Pieces collected = CollectedPieces(records, d);
    BesideFiles none;
    PathOutcome found = JoinAndMark(o, d, &collected, &none, out);
    if (outcome != nullptr) *outcome = found;
  });
  std::vector<Record> out;
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);) {
    Record rec;
    size_t quote = line.find('"');
    if (quote != std::string::npos) rec.text = line.substr(quote + 1), line.resize(quote);
    rec.kind = line[0] == ' ' ? "tick" : line.substr(0, 2);
    std::istringstream nums(line[0] == ' ' ? line : line.substr(2));
    for (double v; nums >> v;) rec.v.push_back(v);
    out.push_back(rec);
  }
  return out;
}

// Records of the path: lines as "x1 y1 x2 y2", arcs as counterclockwise
// "ci" records with a tilt, the line at `reversed` positions end first.
std::vector<double> RecordOf(const Part& p, bool reversed, double tilt) {
  if (!p.arc)
    return reversed ? std::vector<double>{p.bx, p.by, p.ax, p.ay}
                    : std::vector<double>{p.ax, p.ay, p.bx, p.by};
  double a = p.th0 * 180 / kPi, b = (p.th0 + p.dth) * 180 / kPi;
  if (p.dth < 0) std::swap(a, b);
  return {p.cx, p.cy, p.r, a - tilt, b - tilt, 1, tilt};
}

// Returns the path drawn the other way round.
Path Reversed(const Path& path) {
  Path back = path;
  std::reverse(back.parts.begin(), back.parts.end());
  for (Part& p : back.parts) {
    std::swap(p.ax, p.bx), std::swap(p.ay, p.by);
    if (p.arc) p.th0 += p.dth, p.dth = -p.dth;
  }
  return back;
}

std::vector<std::vector<double>> InOrder(const Path& path) {
  std::vector<std::vector<double>> records;
  for (const Part& p : path.parts) records.push_back(RecordOf(p, false, 0));
  return records;
}

// Summary text: length, count, pitch, remainder.
bool Summary(const std::vector<Record>& out, double* L, int* n, double* P, double* R) {
  for (const Record& r : out)
    if (r.kind == "ch" && r.text.rfind("\x90\xFC\x92\xB7(", 0) == 0)
      return sscanf(r.text.c_str() + 5, "%lf) = (%d x %lf) + (%lf)", L, n, P, R) == 4;
  return false;
}

// ---------------------------------------------------------------- tests

struct ModeCase {
  const char* mode;
  const char* option;  // pitch or parts
};

class PathGeometry : public ::testing::TestWithParam<ModeCase> {};

// Every division point lies on the path, the pitch (or part) apart along it
// from where the mode starts, as many as the summary text says, each with a
// tick square to the path at it, its left end first.
TEST_P(PathGeometry, DivisionsLieOnThePathAPitchApart) {
  std::mt19937 rng(7);
  std::vector<Path> paths;
  for (int i = 0; i < 12; i++) paths.push_back(OpenPath(rng, 2 + i * 3));
  paths.push_back(RoundedPolygon(5, 3000, 700));
  for (const Path& path : paths) {
    const char* options[] = {GetParam().mode, GetParam().option, "-a2", "-n1"};
    std::vector<Record> out = MarkedPieces(InOrder(path), options, 4);
    double size = path.Size(), eps = 1e-9 * size, L, P, R;
    int n;
    ASSERT_TRUE(Summary(out, &L, &n, &P, &R));
    EXPECT_NEAR(path.Length(), L, 1e-6);
    std::string mode = GetParam().mode;
    // The summary's pitch and remainder carry six decimals: take the exact ones.
    P = mode == "-m3" ? path.Length() / n : P;
    R = path.Length() - n * P;
    double first = mode == "-m2" ? R : P;
    int points = 0;
    for (size_t i = 0; i < out.size(); i++) {
      if (out[i].kind != "pt") continue;
      double x = out[i].v[0], y = out[i].v[1], expected = first + points * P;
      double s = Along(path, x, y, expected, eps);
      ASSERT_GE(s, 0) << "off the path: " << x << " " << y;
      EXPECT_NEAR(expected, s, eps) << "division " << points;
      double px = 0, py = 0, tx = 0, ty = 0;
      PointAt(path, s, &px, &py, &tx, &ty);
      ASSERT_LT(i + 1, out.size());
      const Record& tick = out[i + 1];
      ASSERT_EQ("tick", tick.kind);
      double lx = tick.v[0] - x, ly = tick.v[1] - y, rx = tick.v[2] - x, ry = tick.v[3] - y;
      EXPECT_NEAR(0, lx + rx, eps);
      EXPECT_NEAR(0, ly + ry, eps);
      EXPECT_NEAR(2, std::hypot(lx, ly), 1e-9);
      EXPECT_NEAR(0, lx * tx + ly * ty, 1e-6);
      EXPECT_GT(tx * ly - ty * lx, 0) << "left end first";
      points++;
    }
    EXPECT_EQ(mode == "-m2" ? n + 1 : n, points);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PathGeometry,
                         ::testing::Values(ModeCase{"-m1", "-p700"}, ModeCase{"-m2", "-p700"},
                                           ModeCase{"-m3", "-d7"}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return std::string("mode") + (info.param.mode + 2);
                         });

// Expects the same records, numbers within 1e-9 of the path's size.
void ExpectSameMarks(const std::vector<Record>& want, const std::vector<Record>& got, double size) {
  ASSERT_EQ(want.size(), got.size());
  ASSERT_GT(want.size(), 5u);
  for (size_t i = 0; i < want.size(); i++) {
    ASSERT_EQ(want[i].kind, got[i].kind) << "record " << i;
    EXPECT_EQ(want[i].text, got[i].text) << "record " << i;
    ASSERT_EQ(want[i].v.size(), got[i].v.size());
    for (size_t k = 0; k < want[i].v.size(); k++)
      EXPECT_NEAR(want[i].v[k], got[i].v[k], 1e-9 * size) << "record " << i;
  }
}

// The same path recorded in order, and with its first record kept and the
// others shuffled, lines recorded end first at random and the arcs' angles
// tilted: the same marks, within 1e-9 of the drawing's size.
TEST(PathOrder, ShuffledAndReversedPiecesGiveTheSameMarks) {
  std::mt19937 rng(11);
  std::vector<Path> paths;
  for (int i = 0; i < 8; i++) paths.push_back(OpenPath(rng, 3 + i * 4));
  paths.push_back(RoundedPolygon(6, 2500, 900));
  for (const char* mode : {"-m1", "-m2", "-m3"}) {
    for (const Path& path : paths) {
      const char* options[] = {mode, "-p450", "-d9", "-n1"};
      std::vector<Record> want = MarkedPieces(InOrder(path), options, 4);
      std::vector<size_t> rest;
      for (size_t i = 1; i < path.parts.size(); i++) rest.push_back(i);
      std::shuffle(rest.begin(), rest.end(), rng);
      std::vector<std::vector<double>> records{
          RecordOf(path.parts[0], !path.closed && rng() % 2, 30)};
      for (size_t i : rest) records.push_back(RecordOf(path.parts[i], rng() % 2, rng() % 720));
      std::vector<Record> got = MarkedPieces(records, options, 4);
      ExpectSameMarks(want, got, path.Size());
      if (HasFatalFailure()) return;
    }
  }
}

// A point picked near an open path's far end, or -v1, walks it from there: the marks of the
// path drawn the other way round. A point near the start, or both, change nothing.
TEST(PathStart, PickedPointOrReverseWalksFromTheOtherEnd) {
  std::mt19937 rng(13);
  for (int i = 0; i < 6; i++) {
    Path path = OpenPath(rng, 3 + 3 * i);
    const Part &first = path.parts.front(), &last = path.parts.back();
    const double nearEnd[] = {last.bx + 7, last.by - 3}, nearStart[] = {first.ax - 2, first.ay};
    for (const char* mode : {"-m1", "-m2", "-m3"}) {
      const char* options[] = {mode, "-p450", "-d9", "-n1"};
      const char* reverse[] = {mode, "-p450", "-d9", "-n1", "-v1"};
      std::vector<Record> ahead = MarkedPieces(InOrder(path), options, 4);
      std::vector<Record> back = MarkedPieces(InOrder(Reversed(path)), options, 4);
      ExpectSameMarks(back, MarkedPieces(InOrder(path), options, 4, nearEnd), path.Size());
      ExpectSameMarks(back, MarkedPieces(InOrder(path), reverse, 5), path.Size());
      ExpectSameMarks(ahead, MarkedPieces(InOrder(path), options, 4, nearStart), path.Size());
      ExpectSameMarks(ahead, MarkedPieces(InOrder(path), reverse, 5, nearEnd), path.Size());
    }
  }
}

// A closed path picked beside the middle of a piece starts there: the marks of the outline
// drawn from that point, the piece recorded as two; with -v1 it runs the other way from there.
TEST(PathStart, ClosedPathStartsInsideThePieceNearestThePickedPoint) {
  Path outline = RoundedPolygon(5, 3000, 700);
  Part line = outline.parts[2];  // from (ax, ay) to (bx, by)
  double mx = line.ax + 0.3 * (line.bx - line.ax), my = line.ay + 0.3 * (line.by - line.ay);
  double tx = (line.bx - line.ax) / line.len, ty = (line.by - line.ay) / line.len;
  const double picked[] = {mx + 50 * ty, my - 50 * tx};  // beside the line, to its right
  Path fromThere;
  fromThere.closed = true;
  fromThere.parts.push_back(Line(mx, my, line.bx, line.by));
  for (size_t i = 3; i < outline.parts.size(); i++) fromThere.parts.push_back(outline.parts[i]);
  for (size_t i = 0; i < 2; i++) fromThere.parts.push_back(outline.parts[i]);
  fromThere.parts.push_back(Line(line.ax, line.ay, mx, my));
  for (const char* mode : {"-m1", "-m2", "-m3"}) {
    const char* options[] = {mode, "-p450", "-d9", "-n1", "-v1"};
    PathOutcome found;
    ExpectSameMarks(MarkedPieces(InOrder(fromThere), options, 4),
                    MarkedPieces(InOrder(outline), options, 4, picked, &found), outline.Size());
    EXPECT_EQ(1, found.paths);
    ExpectSameMarks(MarkedPieces(InOrder(Reversed(fromThere)), options, 4),
                    MarkedPieces(InOrder(outline), options, 5, picked), outline.Size());
  }
}

// Ends touch within 1e-6 of the drawing's diagonal whatever the direction
// between them and wherever they lie: pairs of lines whose ends are just
// inside that distance join into one path each, just outside they do not.
TEST(PathTouching, HoldsInEveryDirection) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(0, 1);
  const double diagonal = std::hypot(10000, 10000), tol = 1e-6 * diagonal;
  for (double gap : {0.98 * tol, 1.02 * tol}) {
    std::vector<std::vector<double>> records{{-5000, -5000, 5000, 5000}};  // sets the box
    const int pairs = 300;
    for (int i = 0; i < pairs; i++) {
      double x = -4000 + 8000 * unit(rng), y = -4000 + 8000 * unit(rng);
      double a = 2 * kPi * unit(rng), b = 2 * kPi * unit(rng), c = 2 * kPi * unit(rng);
      double qx = x + gap * cos(a), qy = y + gap * sin(a);
      records.push_back({x + 500 * cos(b), y + 500 * sin(b), x, y});
      records.push_back({qx, qy, qx + 500 * cos(c), qy + 500 * sin(c)});
    }
    const char* options[] = {"-p150"};
    PathOutcome found;
    MarkedPieces(records, options, 1, nullptr, &found);
    EXPECT_EQ(1 + (gap < tol ? pairs : 2 * pairs), found.paths) << "gap " << gap;
  }
}

// What path mode tells about a run that wrote no mark.
TEST(PathOutcome, SaysWhyNothingWasMarked) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> records;
    const char* option;
    const char* reason;  // the note's reason when nothing is marked
    int marked;
  } cases[] = {
      {"no piece",
       {{0, 0, 10, 1, 1, 0.5, 0}},
       "-p150",
       "no line or circular arc to make a path of",
       0},
      {"every path short",
       {{0, 0, 100, 0}, {0, 50, 100, 50}},
       "-p150",
       "every path is shorter than the pitch: the longest 100 drawing units, the pitch 150",
       0},
      {"every path short, the longest named",
       {{0, 0, 15000, 0}, {0, 50, 12000, 50}},
       "-p20000",
       "every path is shorter than the pitch: the longest 15000 drawing units, the pitch 20000",
       0},
      {"one short, one marked", {{0, 0, 100, 0}, {0, 50, 200, 50}}, "-p150", "", 1},
      {"pitch 0", {{0, 0, 100, 0}}, "-p0", "the pitch is 0", 0},
      {"mode 4", {{0, 0, 1000, 0}}, "-m4", "mode 4 marks nothing (the modes are 1 to 3)", 0},
      {"one part", {{0, 0, 1000, 0}}, "-m3 -d1", "1 part makes no division", 0},
      {"infinite length",
       {{-1e308, 0, 1e308, 0}, {1e308, 0, 1e308, 5e307}},
       "-p150",
       "no path has a length that can be divided",
       0},
  };
  for (const Case& c : cases) {
    std::string words = c.option;
    std::vector<std::string> split;
    std::istringstream in(words);
    for (std::string w; in >> w;) split.push_back(w);
    std::vector<const char*> options;
    for (const std::string& w : split) options.push_back(w.c_str());
    PathOutcome found;
    MarkedPieces(c.records, options.data(), static_cast<int>(options.size()), nullptr, &found);
    EXPECT_EQ(c.marked, found.marked) << c.what;
    if (c.marked == 0) {
      char text[kReasonBytes];
      EXPECT_STREQ(c.reason,
                   NoMarkReason(OptionsOf(options.data(), static_cast<int>(options.size())),
                                found.why, text, sizeof text))
          << c.what;
    }
  }
}

// A 2 km route in millimetres: 1 km east, a curve of 20 m drawn as 20000
// segments of 1 mm, each shorter than the joining distance (1.43 mm), then 1
// km north. Marked with its true length of 2 020 000, every division a pitch
// along the route from the one before, across the curve too.
TEST(PathShortPieces, CurveOfMillimetreSegmentsKeepsItsLength) {
  Path route;
  const int kSegments = 20000;
  const double r = 20000 / (kPi / 2);  // a quarter turn of chords of 1 mm
  double step = 2 * std::asin(0.5 / r), cx = 1e6, cy = r;
  route.parts.push_back(Line(0, 0, 1e6, 0));
  for (int i = 0; i < kSegments; i++) {
    double a = -kPi / 2 + i * step, b = a + step;
    route.parts.push_back(Line(cx + r * cos(a), cy + r * sin(a), cx + r * cos(b), cy + r * sin(b)));
    route.parts.back().len = 1;
  }
  double ex = route.parts.back().bx, ey = route.parts.back().by;
  route.parts.push_back(Line(ex, ey, ex, ey + 1e6));
  const char* options[] = {"-p10000"};
  PathOutcome found;
  std::vector<Record> out = MarkedPieces(InOrder(route), options, 1, nullptr, &found);
  double L, P, R;
  int n;
  ASSERT_TRUE(Summary(out, &L, &n, &P, &R));
  EXPECT_NEAR(2020000, L, 1e-3);
  EXPECT_EQ(202, n);
  int points = 0;
  for (const Record& rec : out) {
    if (rec.kind != "pt") continue;
    double expected = 10000.0 * ++points;
    EXPECT_NEAR(expected, Along(route, rec.v[0], rec.v[1], expected, 1e-3), 1e-3)
        << "division " << points;
  }
  EXPECT_EQ(202, points);
  EXPECT_EQ(1, found.paths);
}

// Returns the lengths in the summary texts of every path, in path order.
std::vector<double> PathLengths(const std::vector<Record>& out) {
  std::vector<double> lengths;
  for (const Record& r : out)
    if (r.kind == "ch" && r.text.rfind("\x90\xFC\x92\xB7(", 0) == 0)
      lengths.push_back(std::stod(r.text.substr(5)));
  return lengths;
}

// Large drawings whose paths once came out cut or doubled where a bound on
// the work was reached: every path whole, whatever crowd of ends lies
// within the joining distance.
TEST(PathWhole, RowBesideAFarLineIsOnePath) {
  std::vector<std::vector<double>> records;
  for (int i = 0; i < 5000; i++) records.push_back({double(i), 0, double(i + 1), 0});
  records.push_back({3e9, 3e9, 3e9 + 1, 3e9});  // the joining distance becomes 4243
  const char* options[] = {"-m3", "-d2"};
  std::vector<double> lengths = PathLengths(MarkedPieces(records, options, 2));
  ASSERT_EQ(2u, lengths.size());
  EXPECT_DOUBLE_EQ(5000, lengths[0]);
}

TEST(PathWhole, ExplodedCurveIsOnePath) {
  const int kSegments = 49999;
  const double r = 1000, step = 2 * std::asin(0.05 / r);  // chords of 0.1
  std::vector<std::vector<double>> records;
  for (int i = 0; i < kSegments; i++)
    records.push_back(
        {r * cos(i * step), r * sin(i * step), r * cos((i + 1) * step), r * sin((i + 1) * step)});
  const char* options[] = {"-m3", "-d2", "-j1"};
  std::vector<double> lengths = PathLengths(MarkedPieces(records, options, 3));
  ASSERT_EQ(1u, lengths.size());
  EXPECT_NEAR(kSegments * 0.1, lengths[0], 1e-6);
}

// A thousand lines scattered over a square of 1000, each drawn again with
// its ends moved up to `moved` joining distances in random directions, or
// with a part of it drawn `aside` joining distances to its side: every
// second drawing counts once, and each line is one path of its length.
void ExpectDrawnOnce(double moved, double aside, unsigned seed) {
  const double d = 0.01;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::vector<double>> records;
  std::vector<double> want;
  for (int i = 0; i < 1000; i++) {
    double x = 1000 * unit(rng), y = 1000 * unit(rng), h = 2 * kPi * unit(rng);
    double len = 5 + 20 * unit(rng), ux = cos(h), uy = sin(h);
    records.push_back({x, y, x + len * ux, y + len * uy});
    want.push_back(std::hypot(len * ux, len * uy));
    auto moveBy = [&](double v) { return v * d * unit(rng); };
    double a1 = 2 * kPi * unit(rng), a2 = 2 * kPi * unit(rng), m1 = moveBy(moved),
           m2 = moveBy(moved);
    double from = aside > 0 ? 0.2 * len : 0, to = aside > 0 ? 0.7 * len : len;
    double ox = -uy * aside * d, oy = ux * aside * d;
    std::vector<double> again = {x + from * ux + ox + m1 * cos(a1),
                                 y + from * uy + oy + m1 * sin(a1), x + to * ux + ox + m2 * cos(a2),
                                 y + to * uy + oy + m2 * sin(a2)};
    if (unit(rng) < 0.5) std::swap(again[0], again[2]), std::swap(again[1], again[3]);
    records.push_back(again);
  }
  const char* options[] = {"-m3", "-d2", "-j0.01"};
  std::vector<double> lengths = PathLengths(MarkedPieces(records, options, 3));
  ASSERT_EQ(1000u, lengths.size());
  for (int i = 0; i < 1000; i++) EXPECT_NEAR(want[i], lengths[i], 1e-6) << "line " << i;
}

TEST(PathWhole, NearCopiesAreRepeats) {
  ExpectDrawnOnce(0.01, 0, 11);
  ExpectDrawnOnce(0.1, 0, 12);
  ExpectDrawnOnce(0.5, 0, 13);
}

TEST(PathWhole, NearOverlapsAreMerged) {
  ExpectDrawnOnce(0, 0.1, 14);
  ExpectDrawnOnce(0, 0.9, 15);
}

// The sine and cosine of an angle in degrees, worked out alike on every
// system: exact on the axes, whatever turn they are given in, and within
// the last digits of the library's elsewhere.
TEST(PathAngles, SineAndCosineOfDegrees) {
  for (double deg : {-720.0, -450.0, -360.0, -270.0, -180.0, -90.0, 0.0, 90.0, 180.0, 270.0, 360.0,
                     450.0, 1e6 * 90}) {
    double c, s;
    CosSinDeg(deg, &c, &s);
    const double kCos[] = {1, 0, -1, 0}, kSin[] = {0, 1, 0, -1};
    int quarter = static_cast<int>(std::fmod(deg / 90, 4) + 4) % 4;
    EXPECT_EQ(kCos[quarter], c) << deg;
    EXPECT_EQ(kSin[quarter], s) << deg;
  }
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> angle(-720, 720);
  for (int i = 0; i < 100000; i++) {
    double deg = angle(rng), c, s;
    CosSinDeg(deg, &c, &s);
    long double rad = deg * (3.14159265358979323846264338327950288L / 180);
    ASSERT_NEAR(std::cos(rad), c, 3e-16) << deg;
    ASSERT_NEAR(std::sin(rad), s, 3e-16) << deg;
  }
}

// The -j value a near miss suggests: the gap rounded up to two significant
// digits, in plain decimals as a drafter types it, never below the gap.
TEST(PathNearMiss, JoiningValueIsPlainAndJoins) {
  struct Case {
    double gap;
    const char* joins;
  } cases[] = {
      {150, "150"},
      {149.1, "150"},
      {0.0105, "0.011"},
      {5, "5"},
      {0.002, "0.002"},
      {0.00305, "0.0031"},
      {99.95, "100"},
      {12345, "13000"},
      {1e20, "100000000000000000000"},
      {3e-9, "0.000000003"},
  };
  for (const Case& c : cases) {
    char text[kJoinsBytes];
    JoinsAt(c.gap, text, sizeof text);
    EXPECT_STREQ(c.joins, text) << c.gap;
  }
  // At the ends of the range of reals the value still has no exponent and
  // still joins.
  for (double gap : {1.5e300, 4.9e-324, 2.2250738585072014e-308}) {
    char text[kJoinsBytes];
    JoinsAt(gap, text, sizeof text);
    EXPECT_EQ(nullptr, strpbrk(text, "eE")) << text;
    EXPECT_GE(strtod(text, nullptr), gap) << text;
  }
}

// The radix sort orders keys as std::sort does, on the bits it is given.
TEST(PathSort, RadixSortAgreesWithStdSort) {
  std::mt19937_64 rng(3);
  static Key keys[5000], spare[5000];
  for (int low : {0, 17}) {
    for (int high : {40, 59, 64}) {
      std::vector<Key> want;
      for (Key& k : keys) want.push_back(k = rng() >> (rng() % 3 * 20));
      RadixSort(keys, 5000, low, high, spare);
      auto bits = [&](Key k) {
        return high - low == 64 ? k : k >> low & ((Key{1} << (high - low)) - 1);
      };
      std::stable_sort(want.begin(), want.end(), [&](Key a, Key b) { return bits(a) < bits(b); });
      EXPECT_TRUE(std::equal(want.begin(), want.end(), keys)) << low << " " << high;
    }
  }
}

}  // namespace
