// Path mode's texts: the room a text takes, and, on the shipped examples run
// with the shipped batch files and on random roads, fences and pipes, that
// no text's box meets another's, a tick, a leader or a line of the drawing,
// except for the clashes the run counts in its note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "arcs.h"
#include "drawing.h"
#include "driver.h"
#include "label_boxes.h"
#include "options.h"
#include "paths.h"
#include "record_text.h"
#include "stations.h"
#include "support/files.h"
#include "support/pieces.h"
#include "support/written.h"

namespace {

namespace fs = std::filesystem;

const double kPi = 3.141592653589793;

// ---------------------------------------------------------------- boxes

TEST(TextBox, WidthCountsHalfWidthAndFullWidthCharacters) {
  const TextSize size{2, 3, 0.5};
  const struct {
    const char* text;
    double want;
  } rows[] = {
      {"", 0},
      {"7", 1},
      {"No.12", 5 * 1 + 4 * 0.5},
      {"\x90\xFC\x92\xB7", 2 * 2 + 0.5},     // two kanji
      {"\x90\xFC(1)", 2 + 3 * 1 + 3 * 0.5},  // a kanji and three single bytes
      {"\xB1\xB2", 2 * 1 + 0.5},             // half-width katakana: single bytes
      {"a\x90", 2 * 1 + 0.5},                // a lead byte with no trail byte
  };
  for (const auto& r : rows) EXPECT_DOUBLE_EQ(r.want, TextWidth(r.text, strlen(r.text), size));
  LabelBox b = TextBoxAt(10, 20, "No.1", 4, size);
  EXPECT_EQ(10, b.x0);
  EXPECT_EQ(20, b.y0);
  EXPECT_DOUBLE_EQ(10 + 4 + 1.5, b.x1);
  EXPECT_EQ(23, b.y1);
}

TEST(TextBox, SizeFallsBackWhereTheDrawingGivesNone) {
  TextSize s = TextSizeOf(3, 4, 0.5, 500);
  EXPECT_EQ(1500, s.w);
  EXPECT_EQ(2000, s.h);
  EXPECT_EQ(250, s.d);
  for (double none : {0.0, -1.0, double{NAN}, HUGE_VAL}) {
    TextSize f = TextSizeOf(none, none, none, none);
    EXPECT_EQ(kFallbackTextWidth, f.w);
    EXPECT_EQ(kFallbackTextHeight, f.h);
    EXPECT_EQ(0, f.d);
  }
}

TEST(TextBox, MeetsBoxesSegmentsAndArcsEdgesIncluded) {
  const LabelBox b{0, 0, 10, 5};
  EXPECT_TRUE(BoxesMeet(b, {10, 5, 12, 6}));  // a corner
  EXPECT_FALSE(BoxesMeet(b, {10.001, 0, 12, 6}));
  EXPECT_TRUE(BoxMeetsSegment(b, -5, 2, 20, 2));    // across
  EXPECT_TRUE(BoxMeetsSegment(b, 1, 1, 2, 2));      // inside
  EXPECT_TRUE(BoxMeetsSegment(b, -1, 6, 1, 4));     // across a corner
  EXPECT_FALSE(BoxMeetsSegment(b, -1, 7, 3, 5.5));  // above
  EXPECT_FALSE(BoxMeetsSegment(b, 11, -3, 11, 9));
  EXPECT_TRUE(BoxMeetsArc(b, 5, 2.5, 1, 0, 360));     // a circle inside
  EXPECT_FALSE(BoxMeetsArc(b, 5, 2.5, 20, 0, 360));   // the box inside the circle
  EXPECT_TRUE(BoxMeetsArc(b, 5, -3, 4, 0, 180));      // bulging into it from below
  EXPECT_FALSE(BoxMeetsArc(b, 5, -3, 4, 180, 180));   // the lower half only
  EXPECT_TRUE(BoxMeetsArc(b, 20, 2.5, 11, 170, 20));  // its left end past the right edge
  EXPECT_FALSE(BoxMeetsArc(b, 20, 2.5, 11, 200, 20));
}

// ---------------------------------------------------------------- scenes

// What a drawing and its result hold for the check: the drawing's lines and
// arcs, the texts' size, and the result's texts, segments and circles.
struct Scene {
  std::vector<std::vector<double>> pieces;  // x1 y1 x2 y2, or a "ci" record's values
  TextSize size{};
  std::vector<LabelBox> boxes;
  std::vector<std::vector<double>> segments, circles;
};

// Reads the result's marks into s: text boxes, segments (ticks and leaders)
// and circles.
void ReadResult(const std::string& bytes, Scene* s) {
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    double v[4];
    if (line.rfind("ch ", 0) == 0 && ScanReals(line.c_str() + 2, v, 2) == 2) {
      size_t quote = line.find('"');
      std::string text = line.substr(quote + 1);
      s->boxes.push_back(TextBoxAt(v[0], v[1], text.data(), text.size(), s->size));
    } else if (line[0] == ' ' && ScanReals(line.c_str(), v, 4) == 4) {
      s->segments.push_back({v[0], v[1], v[2], v[3]});
    } else if (line.rfind("ci ", 0) == 0 && ScanReals(line.c_str() + 2, v, 3) == 3) {
      s->circles.push_back({v[0], v[1], v[2]});
    }
  }
}

// Returns 1 when box b meets one of the drawing's pieces.
bool MeetsPiece(const LabelBox& b, const std::vector<double>& p) {
  if (p.size() == 4) return BoxMeetsSegment(b, p[0], p[1], p[2], p[3]);
  Curve c;
  CurveKind kind = CurveOf(p.data(), static_cast<int>(p.size()), &c);
  if (kind != kOpenArc && kind != kFullCircle) return false;
  return BoxMeetsArc(b, c.cx, c.cy, c.r, c.start, c.sweep);
}

// Returns the clashes among the result's texts, one against all: each pair
// of boxes that meet, each box that a segment, a circle or a piece meets.
// Each box is taken a little smaller than it is, so that the six decimals
// of a text's place and a leader's touch at its own corner do not count.
int Clashes(const Scene& s, std::string* what) {
  int clashes = 0;
  double tol = 1e-4 * s.size.h;
  std::vector<LabelBox> in;
  for (const LabelBox& b : s.boxes) in.push_back({b.x0 + tol, b.y0 + tol, b.x1 - tol, b.y1 - tol});
  for (size_t i = 0; i < in.size(); i++) {
    const LabelBox& b = in[i];
    for (size_t j = i + 1; j < in.size(); j++) clashes += BoxesMeet(b, in[j]);
    bool met = false;
    for (const auto& l : s.segments) met = met || BoxMeetsSegment(b, l[0], l[1], l[2], l[3]);
    for (const auto& c : s.circles) met = met || BoxMeetsArc(b, c[0], c[1], c[2], 0, 360);
    for (const auto& p : s.pieces) met = met || MeetsPiece(b, p);
    clashes += met;
    if (met && what->empty())
      *what = "a box at " + std::to_string(b.x0) + " " + std::to_string(b.y0);
  }
  return clashes;
}

// ---------------------------------------------------------------- random drawings

// Returns the distance between segments a and b.
double Apart(const double* a, const double* b) {
  auto to = [](const double* s, double x, double y) {
    double vx = s[2] - s[0], vy = s[3] - s[1], l = vx * vx + vy * vy;
    double t = l > 0 ? std::clamp(((x - s[0]) * vx + (y - s[1]) * vy) / l, 0.0, 1.0) : 0.0;
    return std::hypot(s[0] + t * vx - x, s[1] + t * vy - y);
  };
  double d = std::min({to(a, b[0], b[1]), to(a, b[2], b[3]), to(b, a[0], a[1]), to(b, a[2], a[3])});
  double d1 = (a[2] - a[0]) * (b[1] - a[1]) - (a[3] - a[1]) * (b[0] - a[0]);
  double d2 = (a[2] - a[0]) * (b[3] - a[1]) - (a[3] - a[1]) * (b[2] - a[0]);
  double d3 = (b[2] - b[0]) * (a[1] - b[1]) - (b[3] - b[1]) * (a[0] - b[0]);
  double d4 = (b[2] - b[0]) * (a[3] - b[1]) - (b[3] - b[1]) * (a[2] - b[0]);
  return (d1 * d2 < 0 && d3 * d4 < 0) ? 0.0 : d;
}

// How a random path is drawn: its legs' lengths, the arcs between them (a
// share of the joints, of radius r0 to r1) or the bends at the others, each
// turning from `least` to `bend` degrees either way (with `corner` > 0 that
// share of them a corner of 60 to 120 degrees), and how far it keeps from
// itself.
struct Walker {
  double lo, hi, arcs, r0, r1, least, bend, corner, clear;
};

// Adds to *pieces a path from (0, 0) in a random direction, of up to legs
// legs as w draws them, each keeping w.clear from the path drawn before it
// (one drawn too near is drawn anew with another turn, or the path ends).
// Returns the chainages of the joints, drawing units.
std::vector<double> RandomPath(std::mt19937& rng, int legs, const Walker& w,
                               std::vector<std::vector<double>>* pieces) {
  std::uniform_real_distribution<double> u(0, 1);
  double x = 0, y = 0, h = 360 * u(rng), along = 0;
  std::vector<double> joints;
  std::vector<std::vector<double>> chords;  // the path so far, arcs as chords
  for (int i = 0; i < legs; i++) {
    std::vector<std::vector<double>> leg, drawn;
    double nx = 0, ny = 0, nh = 0, len = 0;
    for (int tries = 0; tries < 20 && leg.empty(); tries++) {
      double turn = (u(rng) < 0.5 ? -1 : 1) * (w.corner > 0 && u(rng) < w.corner
                                                   ? 60 + 60 * u(rng)
                                                   : w.least + (w.bend - w.least) * u(rng));
      double hx = i == 0 ? h : h + turn, px = x, py = y;
      if (i > 0 && w.arcs > 0 && u(rng) < w.arcs) {
        double r = w.r0 + (w.r1 - w.r0) * u(rng), side = turn > 0 ? 1 : -1;
        double c = std::cos(h * kPi / 180), s = std::sin(h * kPi / 180);
        double cx = x - side * r * s, cy = y + side * r * c;
        double a = std::atan2(y - cy, x - cx) * 180 / kPi, b = a + turn;
        leg.push_back({cx, cy, r, std::min(a, b), std::max(a, b), 1, 0});
        for (int k = 0; k < 8; k++) {
          double t0 = (a + turn * k / 8) * kPi / 180, t1 = (a + turn * (k + 1) / 8) * kPi / 180;
          drawn.push_back({cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1),
                           cy + r * std::sin(t1)});
        }
        px = cx + r * std::cos(b * kPi / 180), py = cy + r * std::sin(b * kPi / 180);
        len += r * std::fabs(turn) * kPi / 180;
      }
      double l = w.lo + (w.hi - w.lo) * u(rng);
      double c = std::cos(hx * kPi / 180), s = std::sin(hx * kPi / 180);
      leg.push_back({px, py, px + l * c, py + l * s});
      drawn.push_back(leg.back());
      nx = px + l * c, ny = py + l * s, nh = hx, len += l;
      bool near = false;
      for (size_t k = 0; k + 2 < chords.size() && !near; k++)
        for (const auto& d : drawn) near = near || Apart(chords[k].data(), d.data()) < w.clear;
      if (near) leg.clear(), drawn.clear(), len = 0;
    }
    if (leg.empty()) break;
    for (auto& p : leg) {
      if (p.size() == 4 && u(rng) < 0.5) p = {p[2], p[3], p[0], p[1]};
      pieces->push_back(p);
    }
    chords.insert(chords.end(), drawn.begin(), drawn.end());
    if (i > 0) joints.push_back(along);
    along += len;
    x = nx, y = ny, h = nh;
  }
  return joints;
}

// Runs path mode in process on the pieces, shuffled, with the options, in a
// drawing at scale whose text type 1 is 2.5 high; fills *s. Returns the
// clashes the run counted.
int RunPieces(std::mt19937& rng, std::vector<std::vector<double>> pieces,
              const std::vector<std::string>& options, double scale, Scene* s) {
  std::shuffle(pieces.begin(), pieces.end(), rng);
  int counted = 0;
  std::string bytes = Written([&](Output* out) {
    std::vector<char*> argv = {const_cast<char*>("veldran")};
    for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
    Options opts = ReadOptions(static_cast<int>(argv.size()), argv.data());
    opts.pathMode = 1;
    Drawing d;
    std::fill(d.scale, d.scale + kGroups, scale);
    d.group = d.first.group = 0;
    d.textWidth[1] = d.textHeight[1] = 2.5;
    Pieces collected = CollectedPieces(pieces, d);
    BesideFiles none;
    counted = JoinAndMark(opts, d, &collected, &none, out).clashes;
  });
  s->pieces = pieces;
  s->size = TextSizeOf(2.5, 2.5, 0, scale);
  ReadResult(bytes, s);
  return counted;
}

// Returns the -q word of the chainages (drawing units; labels in metres).
std::string ExtraWord(const std::vector<double>& at) {
  std::string word = "-q";
  for (size_t i = 0; i < at.size() && i < 100; i++) {
    char n[64];
    snprintf(n, sizeof n, "%s%.3f", i ? "," : "", at[i] / 1000);
    word += n;
  }
  return word;
}

// 1000 drawings in millimetres: roads at 1/500 or 1/1000 with curves both
// ways and stations every 20 m, fences of short pieces at 1/100 numbered
// every metre, pipes at 1/100 or 1/200 with extra stations at their bends
// and a station every 5 m, every one starting in a random direction. No
// box meets another, a tick, a leader, a circle or a line, except where the
// run says so, and at most 1 drawing in 50 needs the note.
TEST(LabelPlacement, KeepsTextsClearOnRandomRoadsFencesAndPipes) {
  std::mt19937 rng(2027);
  int noted = 0, drawings = 1000;
  for (int n = 0; n < drawings; n++) {
    std::vector<std::vector<double>> pieces;
    std::vector<std::string> options;
    double scale;
    const char* kind;
    if (n % 3 == 0) {
      kind = "road";
      scale = n % 2 ? 500 : 1000;
      RandomPath(rng, 4 + n % 4, {20000, 90000, 0.8, 40000, 250000, 20, 90, 0, 20 * scale},
                 &pieces);
      options = {"-r1", "-m1", "-p20000", "-k", "-i1"};
    } else if (n % 3 == 1) {
      kind = "fence";
      scale = 100;
      RandomPath(rng, 6 + n % 20, {1500, 2600, 0, 0, 0, 0, 10, 0.15, 10 * scale}, &pieces);
      options = {"-r1", "-m1", "-p1000", "-n1"};
    } else {
      kind = "pipe";
      scale = n % 2 ? 100 : 200;
      std::vector<double> bends =
          RandomPath(rng, 3 + n % 6, {3000, 15000, 0, 0, 0, 15, 150, 0, 10 * scale}, &pieces);
      options = {"-r1", "-m1", "-p5000", "-k", ExtraWord(bends)};
    }
    Scene s;
    int counted = RunPieces(rng, pieces, options, scale, &s);
    std::string what;
    int found = Clashes(s, &what);
    ASSERT_GT(s.boxes.size(), 2u) << kind << " " << n;
    EXPECT_EQ(counted, found) << kind << " " << n << ": " << what;
    noted += counted > 0;
    if (HasFailure()) return;
  }
  EXPECT_LE(noted * 50, drawings) << noted << " drawings needed the note";
}

// ---------------------------------------------------------------- shipped files

// Returns the option words of a batch file's command line, or none where it
// runs the default mode.
std::vector<std::string> BatchWords(const fs::path& bat) {
  std::istringstream lines(ReadFile(bat));
  for (std::string line; std::getline(lines, line);) {
    size_t at = line.find("veldran.exe\"");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 12));
    std::vector<std::string> out;
    for (std::string w; words >> w;) out.push_back(w);
    for (const std::string& w : out)
      if (w == "-r1" || w == "-r2") return out;
    return {};
  }
  return {};
}

// Reads an exchange file's pieces, scale and text type 1 into *s, as the
// command reads them for a drawing of one layer group.
void ReadDrawing(const std::string& bytes, Scene* s) {
  std::istringstream lines(bytes);
  double scale[kGroups] = {1}, w[11] = {}, h[11] = {}, d[11] = {};
  for (std::string line; std::getline(lines, line);) {
    double v[7];
    const char* p = line.c_str();
    if (line[0] == ' ' && ScanReals(p, v, 4) == 4 && (v[0] != v[2] || v[1] != v[3]))
      s->pieces.push_back({v[0], v[1], v[2], v[3]});
    if (line.rfind("ci", 0) == 0) {
      int n = ScanReals(p + 2, v, 7);
      s->pieces.push_back(std::vector<double>(v, v + n));
    }
    if (line.rfind("hs", 0) == 0) ScanReals(p + 3, scale, kGroups);
    if (line.rfind("hcw", 0) == 0) ScanReals(p + 4, w + 1, 10);
    if (line.rfind("hch", 0) == 0) ScanReals(p + 4, h + 1, 10);
    if (line.rfind("hcd", 0) == 0) ScanReals(p + 4, d + 1, 10);
  }
  s->size = TextSizeOf(w[1], h[1], d[1], scale[0]);
}

// Runs the command in process in folder on drawing with the words. Returns
// the clashes it counted, and fills *s.
int RunCommand(const fs::path& folder, const std::string& drawing,
               const std::vector<std::string>& words, Scene* s) {
  if (!WriteFile(folder / "jwc_temp.txt", drawing)) return -1;
  std::vector<std::string> args{"veldran"};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  fs::path home = fs::current_path();
  fs::current_path(folder);
  testing::internal::CaptureStderr();
  int status = VeldranMain(static_cast<int>(args.size()), argv.data());
  std::string told = testing::internal::GetCapturedStderr();
  fs::current_path(home);
  EXPECT_EQ(0, status);
  ReadDrawing(drawing, s);
  ReadResult(ReadFile(folder / "JWC_TEMP.TXT"), s);
  // The run tells the clashes it counted, when there are any.
  const std::string kLabels = "Labels: ";
  size_t at = told.find(kLabels);
  return at == std::string::npos ? 0 : std::atoi(told.c_str() + at + kLabels.size());
}

// Every shipped example, with its own command line where it runs path mode
// and with every path-mode batch file: no box meets another, a tick, a
// leader or a line, except where the run says so.
TEST(LabelPlacement, KeepsTextsClearOnTheShippedExamplesAndBatchFiles) {
  fs::path root = VELDRAN_SOURCE_DIR;
  std::vector<std::vector<std::string>> runs;
  for (const auto& bat : fs::directory_iterator(root / "windows")) {
    std::vector<std::string> words = BatchWords(bat.path());
    if (!words.empty()) runs.push_back(words);
  }
  ASSERT_GE(runs.size(), 6u);
  int examples = 0;
  for (const auto& example : fs::directory_iterator(root / "examples")) {
    std::string drawing = ReadFile(example.path());
    std::vector<std::vector<std::string>> these = runs;
    std::istringstream first(drawing.substr(0, drawing.find('\n')));
    std::vector<std::string> own;
    for (std::string w; first >> w;)
      if (w[0] == '-') own.push_back(w);
    if (std::find(own.begin(), own.end(), "-r1") != own.end()) these.push_back(own);
    for (const std::vector<std::string>& words : these) {
      fs::path folder = ScratchFolder();
      Scene s;
      int counted = RunCommand(folder, drawing, words, &s);
      std::string what, name = example.path().filename().string();
      EXPECT_EQ(counted, Clashes(s, &what)) << name << " " << words.back() << ": " << what;
      // The drawings of the manual's pictures, on their own command lines: nothing clashes.
      if (&words == &these.back() && !own.empty() && name.rfind("path_", 0) == 0) {
        EXPECT_EQ(0, counted) << name;
      }
    }
    examples++;
  }
  EXPECT_GE(examples, 5);
}

}  // namespace
