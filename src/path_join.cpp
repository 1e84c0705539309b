// Path mode, joining: the lines and circular arcs of the second pass become
// pieces; repeats are dropped and overlaps merged; ends of different pieces
// at most the joining distance apart are joined, nearest first, into points;
// and at each point the ends through which a path goes on are linked. Every
// search goes by hashed cells sized by the distance it looks within, so
// that what it costs follows what it finds, not the drawing's extent.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "arcs.h"
#include "chains.h"
#include "geometry.h"
#include "paths.h"
#include "point_grid.h"
#include "record_text.h"
#include "report.h"
#include "run_state.h"

// ---------------------------------------------------------------- tables

// The scales of the pieces, an entry where the scale changes: a piece has
// the scale of the last entry at or before it.
struct ScaleFrom {
  int piece;  // first piece with the scale
  double s;   // scale of the layer group in force at its record
};

// Two ends of different pieces and the value they are taken by, least
// first: their gap when joining, the turn between them at a junction.
struct EndPair {
  double by;
  int a, b;
};

std::vector<Piece> gPiece;
std::vector<ArcOf> gArc;
std::vector<int> gLink;
double gJoinDist = 0;

static std::vector<ScaleFrom> gScale;  // the pieces' scales, grown with the drawing

static double gHalfMinX, gHalfMinY;  // corner of the box of the drawing, in halves
static double gHalfMaxX, gHalfMaxY;  // the opposite corner, in halves

// ---------------------------------------------------------------- geometry

double EndX(int e) {
  return e & 1 ? gPiece[PieceOf(e)].x2 : gPiece[PieceOf(e)].x1;
}
double EndY(int e) {
  return e & 1 ? gPiece[PieceOf(e)].y2 : gPiece[PieceOf(e)].y1;
}

// Returns 1 when piece i has ends that meet others: a line or an arc.
static int HasEnds(int i) {
  return gPiece[i].kind == kLine || gPiece[i].kind == kArc;
}

// Returns the distance between ends a and b.
static double Gap(int a, int b) {
  return Distance(EndX(a), EndY(a), EndX(b), EndY(b));
}

// Returns r widened by what rounding may take off a distance of r: a
// search within it misses nothing.
static double Widened(double r) {
  return r * (1 + 0x1p-30) + std::numeric_limits<double>::denorm_min();
}

// Sets *s and *c to the sine and cosine of x, at most a quarter of pi
// either way, from their series up to the 17th and 16th powers: the next
// terms lie below a hundredth of the last digit. The same digits on every
// system, where the systems' own sin and cos differ in the last now and
// then. Terms go in pairs, then pairs of pairs, so that few products wait
// on each other.
static void SinCos(double x, double* s, double* c) {
  double z = x * x, z2 = z * z, z4 = z2 * z2;
  double s1 = -1.0 / 6 + z * (1.0 / 120), s3 = -1.0 / 5040 + z * (1.0 / 362880);
  double s5 = -1.0 / 39916800 + z * (1.0 / 6227020800);
  double s7 = -1.0 / 1307674368000 + z * (1.0 / 355687428096000);
  double c1 = -1.0 / 2 + z * (1.0 / 24), c3 = -1.0 / 720 + z * (1.0 / 40320);
  double c5 = -1.0 / 3628800 + z * (1.0 / 479001600);
  double c7 = -1.0 / 87178291200 + z * (1.0 / 20922789888000);
  *s = x + x * z * ((s1 + z2 * s3) + z4 * (s5 + z2 * s7));
  *c = 1 + z * ((c1 + z2 * c3) + z4 * (c5 + z2 * c7));
}

void CosSinDeg(double deg, double* c, double* s) {
  const double kWhole = 6755399441055744.0;  // 1.5 x 2^52: adding it rounds to a whole number
  double d = WithinTurn(deg);
  double q = (d / 90.0 + kWhole) - kWhole;  // the nearest quarter turn; d - 90 q is exact
  double cr, sr;
  SinCos((d - 90.0 * q) * (kPi / 180.0), &sr, &cr);
  int k = static_cast<int>(q) & 3;
  const double turned[4] = {cr, 0.0 - sr, 0.0 - cr, sr};  // cos of each quarter turn on
  *c = turned[k];
  *s = turned[(k + 3) & 3];
}

double ScaleOf(int piece) {
  auto after = std::upper_bound(gScale.begin(), gScale.begin() + run.iScaleCnt, piece,
                                [](int i, const ScaleFrom& f) { return i < f.piece; });
  return after[-1].s;
}

// Sets the ends and the length of arc or circle i from its curve.
static void ArcEnds(int i) {
  Piece& p = gPiece[i];
  const ArcOf& a = gArc[p.arc];
  double c0, s0, c1, s1;
  CosSinDeg(a.a0, &c0, &s0);
  CosSinDeg(a.a0 + a.sw, &c1, &s1);
  p.x1 = a.cx + a.r * c0, p.y1 = a.cy + a.r * s0;
  p.x2 = a.cx + a.r * c1, p.y2 = a.cy + a.r * s1;
  p.len = a.r * (a.sw * (kPi / 180.0));
}

// ---------------------------------------------------------------- pieces

// Widens the box of the drawing by the point (x, y), given in halves.
static void Widen(double hx, double hy) {
  gHalfMinX = std::min(gHalfMinX, hx), gHalfMaxX = std::max(gHalfMaxX, hx);
  gHalfMinY = std::min(gHalfMinY, hy), gHalfMaxY = std::max(gHalfMaxY, hy);
}

// Appends a piece of the kind for record jd_x, whose ends and length the
// caller sets. Returns it, or nullptr when the table is full.
static Piece* NewPiece(unsigned jd_x, PieceKind kind, double s) {
  if (run.iPieceCnt >= kRecordLimit) return nullptr;
  int i = run.iPieceCnt++;
  if (gPiece.size() < static_cast<size_t>(run.iPieceCnt)) gPiece.resize(run.iPieceCnt);
  if (run.iScaleCnt == 0 || gScale[run.iScaleCnt - 1].s != s) {
    if (gScale.size() <= static_cast<size_t>(run.iScaleCnt)) gScale.resize(run.iScaleCnt + 1);
    gScale[run.iScaleCnt++] = {i, s};
  }
  Piece* p = &gPiece[i];
  *p = Piece{0, 0, 0, 0, 0, -1, static_cast<unsigned short>(jd_x), kind};
  return p;
}

void PathSegment(unsigned jd_x, const Drawing& d) {
  double x1 = d.seg.x1, y1 = d.seg.y1, x2 = d.seg.x2, y2 = d.seg.y2;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  Piece* p = NewPiece(jd_x, kLine, GroupScale(d));
  if (p == nullptr) return;
  p->x1 = x1, p->y1 = y1, p->x2 = x2, p->y2 = y2;
  p->len = Distance(x1, y1, x2, y2);
  if (p == &gPiece[0]) gHalfMinX = gHalfMaxX = x1 / 2, gHalfMinY = gHalfMaxY = y1 / 2;
  Widen(x1 / 2, y1 / 2);
  Widen(x2 / 2, y2 / 2);
}

void PathCircle(unsigned jd_x, const double* v, int n, const Drawing& d) {
  Curve c;
  CurveKind kind = CurveOf(v, n, &c);
  if (kind == kEllipticalArc) run.iEllipticalCnt++, EllipseEnds(v, GroupScale(d));
  if (kind != kOpenArc && kind != kFullCircle) return;
  Piece* p = NewPiece(jd_x, kind == kFullCircle ? kCircle : kArc, GroupScale(d));
  if (p == nullptr) return;
  int i = static_cast<int>(p - &gPiece[0]);
  p->arc = run.iArcCnt++;
  if (gArc.size() < static_cast<size_t>(run.iArcCnt)) gArc.resize(run.iArcCnt);
  gArc[p->arc] = ArcOf{c.cx, c.cy, c.r, c.start, c.sweep};
  ArcEnds(i);
  if (!std::isfinite(p->x1) || !std::isfinite(p->y1) || !std::isfinite(p->x2) ||
      !std::isfinite(p->y2)) {
    run.iPieceCnt--, run.iArcCnt--;  // ends past the range of reals: no piece
    return;
  }
  if (i == 0) gHalfMinX = gHalfMaxX = p->x1 / 2, gHalfMinY = gHalfMaxY = p->y1 / 2;
  if (p->kind == kCircle) {
    Widen(c.cx / 2 - c.r / 2, c.cy / 2 - c.r / 2);
    Widen(c.cx / 2 + c.r / 2, c.cy / 2 + c.r / 2);
  } else {
    Widen(p->x1 / 2, p->y1 / 2);
    Widen(p->x2 / 2, p->y2 / 2);
  }
}

// Returns the diagonal of the drawing's box, in quarters: finite for any
// finite box, where in halves a box from -1.5e308 to 1.5e308 overflows.
static double QuarterDiagonal() {
  return Distance(gHalfMinX / 2, gHalfMinY / 2, gHalfMaxX / 2, gHalfMaxY / 2);
}

// Sets the joining distance: the one given with -j, or 1e-6 of the
// diagonal of the drawing's box (to the last bit as twice 1e-6 of the
// half diagonal).
static void SetJoinDistance(double given) {
  gJoinDist = given >= 0 ? given : 4 * (1e-6 * QuarterDiagonal());
}

// ---------------------------------------------------------------- sorting

void RadixSort(Key* keys, int n, int low, int high, Key* spare) {
  const int kDigit = 11, kDigits = 1 << kDigit, kPasses = (64 + kDigit - 1) / kDigit;
  static int count[kPasses][kDigits];
  Key mask[kPasses];  // the digit of each pass; the last stops at `high`
  int passes = (high - low + kDigit - 1) / kDigit;
  if (n < 2) return;
  for (int d = 0; d < passes; d++) {
    int bits = std::min(kDigit, high - low - kDigit * d);
    mask[d] = (Key{1} << bits) - 1;
    std::fill(count[d], count[d] + kDigits, 0);
  }
  // One read counts the digits of every pass.
  for (int i = 0; i < n; i++)
    for (int d = 0; d < passes; d++) count[d][keys[i] >> (low + kDigit * d) & mask[d]]++;
  Key *from = keys, *to = spare;
  for (int d = 0; d < passes; d++) {
    int shift = low + kDigit * d, *at = count[d];
    if (at[from[0] >> shift & mask[d]] == n) continue;  // one digit for all: nothing moves
    for (int k = 0, sum = 0; k < kDigits; k++) {
      int c = at[k];
      at[k] = sum;
      sum += c;
    }
    for (int i = 0; i < n; i++) to[at[from[i] >> shift & mask[d]]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::copy(from, from + n, keys);
}

// ---------------------------------------------------------------- repeats

// Returns 1 when the arcs or circles of pieces k and q lie on one circle.
static int OnOneCircle(const Piece& k, const Piece& q) {
  const ArcOf &a = gArc[k.arc], &b = gArc[q.arc];
  return SameCircle({a.cx, a.cy, a.r}, {b.cx, b.cy, b.r}, gJoinDist);
}

// Returns 1 when the ends (ax, ay) and (bx, by) of two pieces of length len
// are one end drawn twice: they touch, and lie nearer to each other than to
// the pieces' other ends, so that short pieces in a row are no repeats.
static int SameEnd(double ax, double ay, double bx, double by, double len) {
  double gap = Distance(ax, ay, bx, by);
  return gap <= gJoinDist && gap < len / 2;
}

// Returns 1 when q repeats k: each end at an end of k (a line either way
// round, an arc in order, on k's circle).
static int Repeats(const Piece& k, const Piece& q) {
  if (k.kind != q.kind) return 0;
  double len = std::min(k.len, q.len);
  if (k.kind != kLine && !OnOneCircle(k, q)) return 0;
  if (k.kind == kCircle) return std::fabs(gArc[k.arc].r - gArc[q.arc].r) < len / 2;
  if (SameEnd(k.x1, k.y1, q.x1, q.y1, len) && SameEnd(k.x2, k.y2, q.x2, q.y2, len)) return 1;
  return k.kind == kLine && SameEnd(k.x1, k.y1, q.x2, q.y2, len) &&
         SameEnd(k.x2, k.y2, q.x1, q.y1, len);
}

// Returns the length that segments s and t share, when both ends of the
// shorter lie within the joining distance of the longer's line; else 0.
static double SharedLength(const Piece& s, const Piece& t) {
  if (s.len > t.len) return SharedLength(t, s);
  double ux = (t.x2 - t.x1) / t.len, uy = (t.y2 - t.y1) / t.len;
  double off1 = (s.x1 - t.x1) * uy - (s.y1 - t.y1) * ux;
  double off2 = (s.x2 - t.x1) * uy - (s.y2 - t.y1) * ux;
  if (!(std::fabs(off1) <= gJoinDist && std::fabs(off2) <= gJoinDist)) return 0;
  double a1 = (s.x1 - t.x1) * ux + (s.y1 - t.y1) * uy, a2 = (s.x2 - t.x1) * ux + (s.y2 - t.y1) * uy;
  return std::min(std::max(a1, a2), t.len) - std::max(std::min(a1, a2), 0.0);
}

// Returns where the arc q starts on k's circle, in degrees on from k's start
// within [0, 360).
static double StartOnK(const ArcOf& k, const ArcOf& q) {
  double d = std::fmod(q.a0 - k.a0, 360.0);
  return d < 0 ? d + 360.0 : d;
}

// Returns the length of the circle that arcs (or circles) k and q share.
static double SharedArc(const Piece& k, const Piece& q) {
  const ArcOf &a = gArc[k.arc], &b = gArc[q.arc];
  double at = StartOnK(a, b);
  // q's span from k's start: [at, at + b.sw], and once round before it.
  double deg = std::max(0.0, std::min(a.sw, at + b.sw) - at) +
               std::max(0.0, std::min(a.sw, at + b.sw - 360.0));
  return a.r * (std::min(deg, std::min(a.sw, b.sw)) * (kPi / 180.0));
}

// Returns 1 when q overlaps k: on one line or circle, sharing more than the
// joining distance of their length.
static int Overlaps(const Piece& k, const Piece& q) {
  if ((k.kind == kLine) != (q.kind == kLine)) return 0;
  if (k.kind == kLine) return SharedLength(k, q) > gJoinDist;
  return OnOneCircle(k, q) && SharedArc(k, q) > gJoinDist;
}

// Makes k the piece from the two farthest ends of k and q along k's way:
// for lines the two ends farthest apart, for arcs the span of both.
static void Merge(int k, int q) {
  Piece &p = gPiece[k], &o = gPiece[q];
  if (p.kind == kLine) {
    double ux = p.x2 - p.x1, uy = p.y2 - p.y1;
    const double xs[4] = {p.x1, p.x2, o.x1, o.x2}, ys[4] = {p.y1, p.y2, o.y1, o.y2};
    int lo = 0, hi = 0;
    for (int n = 1; n < 4; n++) {
      double t = (xs[n] - p.x1) * ux + (ys[n] - p.y1) * uy;
      if (t < (xs[lo] - p.x1) * ux + (ys[lo] - p.y1) * uy) lo = n;
      if (t > (xs[hi] - p.x1) * ux + (ys[hi] - p.y1) * uy) hi = n;
    }
    p.x1 = xs[lo], p.y1 = ys[lo], p.x2 = xs[hi], p.y2 = ys[hi];
    p.len = Distance(p.x1, p.y1, p.x2, p.y2);
    return;
  }
  ArcOf &a = gArc[p.arc], &b = gArc[o.arc];
  double at = StartOnK(a, b);
  if (at <= a.sw) {
    a.sw = std::max(a.sw, at + b.sw);
  } else {  // q starts before k, coming round into it
    a.sw = std::max(a.sw + (360.0 - at), b.sw);
    a.a0 = b.a0;
  }
  if (360.0 - a.sw <= kFullTurnSlack) a.sw = 360.0, p.kind = kCircle;
  ArcEnds(k);
}

// ---------------------------------------------------------------- the sieve

// The kept pieces, filed three ways so that a piece meets every earlier one
// it may repeat or overlap: lines by both their ends and by their middles,
// arcs and circles by their circles. Each way files in levels: a
// level's cells are a power of two wide, so wide against the distance
// looked within that a search looks into few cells. A piece merged into
// another is filed again where it now lies; what it was filed as before
// only brings it up once more, to be checked as it is, and a piece gone is
// dropped from a cell when the cell is next looked into.
// What the middles of one level are filed and looked for by, worked out
// once: the turn and the reach across for lines at least `least` long, and
// the directions of the bins met last, one per place by bin.
struct MiddleFrame {
  int level = 0;
  double width = 0, least = 0, turn = 0, across = 0, sideB = 0;
  std::vector<long long> bin;
  std::vector<double> c, s;
};

struct Sieve {
  Buckets byEnds, byMiddle, byCircle;
  std::vector<MiddleFrame> frames;                         // per level of middles met, each once
  std::vector<int> endLevels, middleLevels, circleLevels;  // the levels in use, each once
  std::vector<std::vector<int>> middleItems;            // per level of middles, what is filed there
  std::vector<CellHash> endsKey, middleKey, circleKey;  // per piece, where it was filed last
  std::vector<int> seen;   // per piece, the search that last brought it up
  std::vector<int> found;  // what the search in hand brought up
  int search = 0;          // the search in hand
  int hand = 0;            // the piece it is for
  bool growing = false;    // which is a kept piece that grew
  explicit Sieve(int n)
      : byEnds(n),
        byMiddle(n),
        byCircle(n),
        endsKey(n, 0),
        middleKey(n, 0),
        circleKey(n, 0),
        seen(n, -1) {}
};

// Returns the level whose cells are more than `wide` across, and more than
// 2^-50 of the largest of the n coordinates v: so wide that no cell's
// number runs past what a long long holds.
static int LevelOf(double wide, const double* v, int n) {
  double most = std::numeric_limits<double>::min();
  for (int k = 0; k < n; k++) most = std::max(most, std::fabs(v[k]) * 0x1p-50);
  return std::ilogb(std::min(std::max(wide, most), 0x1p1000)) + 1;
}

// Returns 2^level, level being a normal exponent (as LevelOf gives): built
// from its bits, since the sieve asks for it at every cell it reads.
static double SideOf(int level) {
  unsigned long long bits = static_cast<unsigned long long>(level + 1023) << 52;
  double side;
  std::memcpy(&side, &bits, sizeof side);
  return side;
}

// Returns the place of level in *levels, noting it there first if need be.
static size_t UseLevel(std::vector<int>* levels, int level) {
  size_t at = std::find(levels->begin(), levels->end(), level) - levels->begin();
  if (at == levels->size()) levels->push_back(level);
  return at;
}

// Returns 1 when piece p is long enough to share more than the joining
// distance with another, as far as rounding can tell. A line longer than
// 2^1000 is looked for as a repeat only: its cells would not fit the range
// of reals.
static int MayOverlap(const Piece& p) {
  return p.len < 0x1p1000 && p.len * (1 + 0x1p-40) > gJoinDist;
}

// Notes kept piece k, unless the search in hand has looked at it, when the
// piece in hand repeats or overlaps it (or, growing, overlaps it).
static void Note(Sieve* s, int k) {
  if (s->seen[k] == s->search) return;
  s->seen[k] = s->search;
  const Piece &kept = gPiece[k], &hand = gPiece[s->hand];
  bool longer = MayOverlap(kept) && MayOverlap(hand);
  if (s->growing ? longer && Overlaps(hand, kept)
                 : Repeats(kept, hand) || (longer && Overlaps(kept, hand)))
    s->found.push_back(k);
}

// Returns the sieve's cell of coordinate v for cells of the given side:
// counted from a point off the round numbers, so that a drawing on a grid
// of round numbers does not lie on the cells' edges, each end looking into
// two cells each way. What is filed and what is looked for go through this
// one rounding, which never gives a greater value a lower cell.
static long long Cell(double v, double side) {
  return CellIndex(v - side * 0.3819660112501051, side);
}

// Returns the hash of the cell of the n coordinates v at the given level,
// in the given bin of directions (0 where there are none).
static CellHash CellOf(int level, long long bin, const double* v, int n) {
  long long index[6] = {level, bin};
  for (int k = 0; k < n; k++) index[k + 2] = Cell(v[k], SideOf(level));
  return HashCell(index, n + 2);
}

// Files item i in b under hash h unless it was filed there last under h
// (*last, or 0 when it has not been filed). Returns 1 when it filed it.
static int File(Buckets* b, CellHash h, CellHash* last, int i) {
  if (h == 0) h = 1;  // 0 stands for none
  if (*last == h) return 0;
  b->Add(h, i);
  *last = h;
  return 1;
}

// Notes the kept pieces filed in b at the given level under a cell that
// holds a point within r of v (n coordinates) along each axis.
static void Look(Sieve* s, Buckets* b, int level, long long bin, const double* v, int n, double r) {
  long long lo[4], hi[4], index[6] = {level, bin};
  double side = SideOf(level);
  for (int k = 0; k < n; k++) {
    double w = Widened(r);
    lo[k] = Cell(v[k] - w, side), hi[k] = Cell(v[k] + w, side);
  }
  for (int k = 0; k < n; k++) index[k + 2] = lo[k];
  for (;;) {
    CellHash h = HashCell(index, n + 2);
    b->ForEach(
        h == 0 ? 1 : h, [](int k) { return gPiece[k].kind != kGone; }, [s](int k) { Note(s, k); });
    int k = 0;
    while (k < n && index[k + 2] == hi[k]) index[k + 2] = lo[k], k++;
    if (k == n) return;
    index[k + 2]++;
  }
}

// Returns the direction of line p, in radians from 0 up to pi: the same
// for either way round.
static double DirectionOf(const Piece& p) {
  double a = std::atan2(p.y2 - p.y1, p.x2 - p.x1);
  if (a < 0) a += kPi;
  return a >= kPi || !(a >= 0) ? 0.0 : a;
}

// Returns the least length of a line filed by its middle at the given
// level (more than the joining distance), and sets *width to the width of
// the level's bins of directions: so wide that two lines that share more
// than the joining distance lie at most an eighth of a bin apart in direction.
static double LeastAt(int level, double* width) {
  double least = std::max(gJoinDist, SideOf(level) / 4.04 - 2 * gJoinDist) * (1 - 1e-9);
  *width = std::min(std::max(16 * gJoinDist / least, 1e-9), 4.0);
  return least;
}

// Returns the number of bins of directions of the given width.
static long long BinsOf(double width) {
  return static_cast<long long>(std::ceil(kPi / width));
}

// Returns the bin of direction a for bins of the given width.
static long long BinOf(double a, double width) {
  return std::min(static_cast<long long>(a / width), BinsOf(width) - 1);
}

// Returns the distance within which a piece's ends repeat those of another:
// the joining distance, or less than half its length.
static double RepeatReach(const Piece& p) {
  return std::min(gJoinDist, p.len / 2);
}

// Returns the least side of the cells that line p is filed in by its ends:
// 16 times the distance within which its ends repeat another's where that
// is the joining distance, 4 times where it is half its length, so that
// short lines side by side crowd no cell.
static double RepeatCell(const Piece& p) {
  double r = RepeatReach(p);
  return r < gJoinDist ? 4 * r : 16 * r;
}

// Returns the half width of the strip around line p's middle that holds
// every point within the joining distance of it.
static double StripOf(const Piece& p) {
  return (p.len / 2 + gJoinDist) * 1.01;
}

// Sets (*c, *s) to the middle direction of a bin of directions of the
// given width: the axis along which its lines are filed.
static void FrameOf(long long bin, double width, double* c, double* s) {
  double a = (static_cast<double>(bin) + 0.5) * width;
  *c = std::cos(a), *s = std::sin(a);
}

// Returns how far across its bin's direction the middle of a line filed at
// the given level may lie from a point of a line sharing more than the
// joining distance with it, the shorter of the two at least `shorter` long.
static double AcrossReach(int level, double width, double shorter) {
  double turn = std::asin(std::min(1.0, 2.02 * gJoinDist / shorter));
  return (gJoinDist + SideOf(level) / 4 * (width + turn)) * 1.01;
}

// Returns the side of the cells across the lines of a level.
static double AcrossSide(int level, double width, double least) {
  return PowerOfTwoAbove(std::max(4 * AcrossReach(level, width, least), 0x1p-1000));
}

// Returns the frame of the given level of middles, making it first if need
// be; it holds until the next level is made.
static MiddleFrame* FrameAt(Sieve* s, int level) {
  const size_t kBins = 64;
  for (MiddleFrame& f : s->frames)
    if (f.level == level) return &f;
  MiddleFrame f;
  f.level = level, f.least = LeastAt(level, &f.width);
  f.turn = std::asin(std::min(1.0, 2.02 * gJoinDist / f.least));
  f.across = AcrossReach(level, f.width, f.least), f.sideB = AcrossSide(level, f.width, f.least);
  f.bin.assign(kBins, -1), f.c.assign(kBins, 0), f.s.assign(kBins, 0);
  s->frames.push_back(std::move(f));
  return &s->frames.back();
}

// Sets (*c, *s) to the middle direction of the given bin of frame f's level.
static void FrameOf(MiddleFrame* f, long long bin, double* c, double* s) {
  size_t at = static_cast<size_t>(bin) % f->bin.size();
  if (f->bin[at] != bin) FrameOf(bin, f->width, &f->c[at], &f->s[at]), f->bin[at] = bin;
  *c = f->c[at], *s = f->s[at];
}

// Returns the hash of the cell of the point v at frame f's level, in the
// given bin of directions, along and across the bin's direction.
static CellHash MiddleCell(MiddleFrame* f, long long bin, const double* v) {
  double c, s;
  FrameOf(f, bin, &c, &s);
  int level = f->level;
  const long long index[4] = {level, bin, Cell(v[0] * c + v[1] * s, 2 * SideOf(level)),
                              Cell(v[1] * c - v[0] * s, f->sideB)};
  CellHash h = HashCell(index, 4);
  return h == 0 ? 1 : h;
}

// Notes the kept lines filed at the given level and bin of directions under
// a cell within `along` of point v along the bin's direction and within
// `across` across it; (c, sn) is the bin's direction, sideA and sideB the
// cells' sides along and across it.
static void LookMiddles(Sieve* s, int level, long long bin, const double* v, double along,
                        double across, double c, double sn, double sideA, double sideB) {
  double slack = (std::fabs(v[0]) + std::fabs(v[1])) * 0x1p-48;
  double a = v[0] * c + v[1] * sn, b = v[1] * c - v[0] * sn;
  double ra = Widened(along) + slack, rb = Widened(across) + slack;
  long long a1 = Cell(a + ra, sideA), b0 = Cell(b - rb, sideB), b1 = Cell(b + rb, sideB);
  for (long long i = Cell(a - ra, sideA); i <= a1; i++)
    for (long long j = b0; j <= b1; j++) {
      const long long index[4] = {level, bin, i, j};
      CellHash h = HashCell(index, 4);
      s->byMiddle.ForEach(
          h == 0 ? 1 : h, [](int k) { return gPiece[k].kind != kGone; },
          [s](int k) { Note(s, k); });
    }
}

// Sets ends to line p's ends, the one of lower x first (of lower y where
// their x is the same): the way round it is filed in. A line repeating it
// either way round has its ends the same way round unless their x lie
// within twice the distance that its ends may be off.
static void InOrder(const Piece& p, double* ends) {
  bool back = p.x2 < p.x1 || (p.x2 == p.x1 && p.y2 < p.y1);
  ends[0] = back ? p.x2 : p.x1, ends[1] = back ? p.y2 : p.y1;
  ends[2] = back ? p.x1 : p.x2, ends[3] = back ? p.y1 : p.y2;
}

// Files kept piece i as it now is: lines by their ends and middles, arcs and
// circles by their circles.
static void FileKept(Sieve* s, int i) {
  const Piece& p = gPiece[i];
  if (p.kind != kLine) {
    const ArcOf& a = gArc[p.arc];
    const double circle[3] = {a.cx, a.cy, a.r};
    int level = LevelOf(16 * gJoinDist, circle, 3);
    File(&s->byCircle, CellOf(level, 0, circle, 3), &s->circleKey[i], i);
    UseLevel(&s->circleLevels, level);
    return;
  }
  double ends[4];
  InOrder(p, ends);
  int level = LevelOf(RepeatCell(p), ends, 4);
  File(&s->byEnds, CellOf(level, 0, ends, 4), &s->endsKey[i], i);
  UseLevel(&s->endLevels, level);
  if (!MayOverlap(p)) return;
  const double middle[2] = {p.x1 / 2 + p.x2 / 2, p.y1 / 2 + p.y2 / 2};
  level = LevelOf(4 * StripOf(p), middle, 2);
  MiddleFrame* f = FrameAt(s, level);
  long long bin = BinOf(DirectionOf(p), f->width);
  if (!File(&s->byMiddle, MiddleCell(f, bin, middle), &s->middleKey[i], i)) return;
  size_t at = UseLevel(&s->middleLevels, level);
  if (at == s->middleItems.size()) s->middleItems.emplace_back();
  s->middleItems[at].push_back(i);
}

// Notes the kept lines that may share more than the joining distance with
// line p: an end of the shorter lies within it of the longer, so the
// middle of each such line lies near p's middle, or near a point of p
// taken every half cell; their directions lie within the angle that the
// joining distance subtends along the shorter, and across their bin's
// direction their middles lie within a few joining distances of p. Where
// that would look into more cells than a level holds lines, the level is
// read whole.
static void LookAlong(Sieve* s, const Piece& p) {
  for (size_t at = 0; at < s->middleLevels.size(); at++) {
    int level = s->middleLevels[at];
    MiddleFrame* f = FrameAt(s, level);
    double side = SideOf(level), quarter = side / 4, width = f->width, least = f->least;
    double shorter = std::min(p.len, least);
    bool longer = shorter == least;  // the frame's own turn and reach
    double across = longer ? f->across : AcrossReach(level, width, shorter);
    double turn = longer ? f->turn : std::asin(std::min(1.0, 2.02 * gJoinDist / shorter));
    double a = DirectionOf(p), from = std::floor((a - turn - 1e-9) / width);
    long long bins = std::min(
        static_cast<long long>(std::floor((a + turn + 1e-9) / width) - from) + 1, BinsOf(width));
    double steps = p.len <= 2 * quarter ? 0 : std::ceil(p.len / (2 * quarter));
    double sideA = 2 * side, sideB = f->sideB;
    double cells = 3 * (2 * across / sideB + 2);
    if (!((steps + 1) * cells * static_cast<double>(bins) <=
          static_cast<double>(s->middleItems[at].size()))) {
      for (int k : s->middleItems[at])
        if (gPiece[k].kind != kGone) Note(s, k);
      continue;
    }
    for (long long b = 0; b < bins; b++) {
      long long bin =
          ((static_cast<long long>(from) + b) % BinsOf(width) + BinsOf(width)) % BinsOf(width);
      double c, sn;
      FrameOf(f, bin, &c, &sn);
      if (steps == 0) {
        const double middle[2] = {p.x1 / 2 + p.x2 / 2, p.y1 / 2 + p.y2 / 2};
        LookMiddles(s, level, bin, middle, p.len / 2 + quarter, across, c, sn, sideA, sideB);
        continue;
      }
      for (int j = 0; j <= steps; j++) {
        double t = j / steps;
        const double on[2] = {j == steps ? p.x2 : p.x1 + (p.x2 - p.x1) * t,
                              j == steps ? p.y2 : p.y1 + (p.y2 - p.y1) * t};
        LookMiddles(s, level, bin, on, 2 * quarter, across, c, sn, sideA, sideB);
      }
    }
  }
}

// Lists in s->found, by record, the kept pieces that piece `self` repeats or
// overlaps; when it is a kept piece that grew, those that it overlaps.
static void Candidates(Sieve* s, int self, bool growing) {
  const Piece& p = gPiece[self];
  s->found.clear();
  s->search++;
  s->hand = self, s->growing = growing;
  s->seen[self] = s->search;
  if (p.kind == kLine) {
    for (int level : s->endLevels) {
      double r = std::min(RepeatReach(p), SideOf(level) / 4), ends[4];
      InOrder(p, ends);
      Look(s, &s->byEnds, level, 0, ends, 4, r);
      if (!(std::fabs(ends[2] - ends[0]) > 2 * Widened(r))) {  // either way round may be filed
        const double back[4] = {ends[2], ends[3], ends[0], ends[1]};
        Look(s, &s->byEnds, level, 0, back, 4, r);
      }
    }
    if (MayOverlap(p)) LookAlong(s, p);
  } else {
    const ArcOf& a = gArc[p.arc];
    const double circle[3] = {a.cx, a.cy, a.r};
    for (int level : s->circleLevels) Look(s, &s->byCircle, level, 0, circle, 3, gJoinDist);
  }
  std::sort(s->found.begin(), s->found.end());
}

// Merges into k the kept pieces after it, in record order, that overlap it
// as it grows; a piece checked before k grew over it stays. Counts in
// *merged.
static void MergeLater(Sieve* s, int k, int* merged) {
  for (int last = k, grew = 1; grew;) {
    grew = 0;
    Candidates(s, k, true);
    for (int j : s->found) {
      if (j <= last) continue;
      last = j;
      if (!Overlaps(gPiece[k], gPiece[j])) continue;
      Merge(k, j);
      gPiece[j].kind = kGone, ++*merged;
      FileKept(s, k);
      grew = 1;
      break;
    }
  }
}

// Drops q when it repeats the first kept piece it repeats or overlaps, or
// merges it into that one and then the later kept pieces that overlap the
// grown one; else keeps q. Counts in *repeats and *merged.
static void Sift(Sieve* s, int q, int* repeats, int* merged) {
  Candidates(s, q, false);
  for (int k : s->found) {
    if (Repeats(gPiece[k], gPiece[q])) {
      gPiece[q].kind = kGone, ++*repeats;
      return;
    }
    if (!Overlaps(gPiece[k], gPiece[q])) continue;
    Merge(k, q);
    gPiece[q].kind = kGone, ++*merged;
    FileKept(s, k);
    MergeLater(s, k, merged);
    return;
  }
  FileKept(s, q);
}

// Drops the pieces recorded again and merges the overlapping ones, each
// into the earliest kept piece it meets, in record order. Returns the
// repeats; *merged is set to the pieces merged.
static int DropRepeats(int* merged) {
  int n = run.iPieceCnt, repeats = 0;
  *merged = 0;
  Sieve s(n);
  for (int q = 0; q < n; q++) Sift(&s, q, &repeats, merged);
  return repeats;
}

// ---------------------------------------------------------------- touching

// What joining works on: the ends of lines and arcs, the touching groups
// they make (ends linked, directly or through others, by gaps no longer
// than the joining distance; a group known by its lowest end, its root) and
// the points that the ends of crowded groups are joined into. A group is
// crowded when it holds both ends of a piece: there the order of joining
// matters. Elsewhere all of a group's ends are one point, whatever the
// order.
struct Joining {
  std::vector<int> ends;      // the ends of lines and arcs, in order
  std::vector<int> touch;     // per end, its parent in its group; at a root, minus its ends
  std::vector<char> crowded;  // per group's root: it is crowded
  std::vector<int> point;     // crowded groups: per end, its parent towards its point's root
  std::vector<int>
      reach;  // crowded groups: parent, through joins and pieces no longer than the gap
  std::vector<int> pointNext;  // crowded groups: the next end of the same point, round in a ring
  std::vector<int> pointSize;  // crowded groups: per point's root, its ends
  std::vector<int> reachLeft;  // per crowded group's root, the parts its ends reach in
};

const int kAlone = -1;  // touch of an end in a group of its own: one end

// Returns the root of the group of ends that touch e.
static int FindTouch(Joining* j, int e) {
  std::vector<int>& t = j->touch;
  while (t[e] >= 0) {
    int up = t[e];
    if (t[up] >= 0) up = t[e] = t[up];  // a step skipped for the next look
    e = up;
  }
  return e;
}

// Puts the groups of ends a and b into one, rooted at the lower root.
static void JoinTouch(Joining* j, int a, int b) {
  a = FindTouch(j, a), b = FindTouch(j, b);
  if (a == b) return;
  if (a > b) std::swap(a, b);
  j->touch[a] += j->touch[b];  // the ends of both, counted at the lower root
  j->touch[b] = a;
}

// Lists the coordinates of the ends given, for a grid of them.
static void Coordinates(const std::vector<int>& ends, std::vector<double>* x,
                        std::vector<double>* y) {
  x->resize(ends.size()), y->resize(ends.size());
  for (size_t k = 0; k < ends.size(); k++) (*x)[k] = EndX(ends[k]), (*y)[k] = EndY(ends[k]);
}

// The box of some ends.
struct Box {
  double x0, y0, x1, y1;
};

// Returns the box of the n ends e, n at least 1.
static Box BoxOf(const int* e, int n) {
  Box b{EndX(e[0]), EndY(e[0]), EndX(e[0]), EndY(e[0])};
  for (int k = 1; k < n; k++) {
    b.x0 = std::min(b.x0, EndX(e[k])), b.x1 = std::max(b.x1, EndX(e[k]));
    b.y0 = std::min(b.y0, EndY(e[k])), b.y1 = std::max(b.y1, EndY(e[k]));
  }
  return b;
}

// Returns 1 when some end of a[0..na) touches some end of b[0..nb), and
// sets *u and *v to two that do. Boxes that lie farther apart than the
// joining distance touch nowhere, boxes whose farthest corners lie within
// it touch everywhere; between, the larger list is halved across its box.
static int AnyTouch(int* a, int na, int* b, int nb, int* u, int* v) {
  if (na < nb) return AnyTouch(b, nb, a, na, v, u);
  if (static_cast<long long>(na) * nb <= 64) {
    for (int i = 0; i < na; i++)
      for (int k = 0; k < nb; k++)
        if (Gap(a[i], b[k]) <= gJoinDist) return *u = a[i], *v = b[k], 1;
    return 0;
  }
  Box p = BoxOf(a, na), q = BoxOf(b, nb);
  if (p.x0 == p.x1 && p.y0 == p.y1 && q.x0 == q.x1 && q.y0 == q.y1)  // two places: one gap
    return Gap(a[0], b[0]) <= gJoinDist ? (*u = a[0], *v = b[0], 1) : 0;
  double gx = std::max({0.0, q.x0 - p.x1, p.x0 - q.x1}),
         gy = std::max({0.0, q.y0 - p.y1, p.y0 - q.y1});
  double near = Distance(0, 0, gx, gy), far = Distance(0, 0, std::max(p.x1 - q.x0, q.x1 - p.x0),
                                                       std::max(p.y1 - q.y0, q.y1 - p.y0));
  if (near > Widened(gJoinDist)) return 0;
  if (far < gJoinDist * (1 - 0x1p-20)) return *u = a[0], *v = b[0], 1;
  bool wide = p.x1 - p.x0 >= p.y1 - p.y0;
  std::nth_element(a, a + na / 2, a + na,
                   [wide](int s, int t) { return wide ? EndX(s) < EndX(t) : EndY(s) < EndY(t); });
  return AnyTouch(a, na / 2, b, nb, u, v) || AnyTouch(a + na / 2, na - na / 2, b, nb, u, v);
}

// Joins the ends of cell c of grid g that touch: all of them where the
// cells are so small that any two ends in one touch; else, the joining
// distance being 0, the ends at one place.
static void TouchWithin(Joining* j, const PointGrid& g, int c, bool cellsTouch) {
  int a = g.start[c], n = g.start[c + 1] - a;
  const int* e = &g.items[a];
  if (cellsTouch) {
    for (int k = 1; k < n; k++) JoinTouch(j, e[0], e[k]);
    return;
  }
  std::vector<int> at(e, e + n);
  std::sort(at.begin(), at.end(), [](int s, int t) {
    return EndX(s) != EndX(t) ? EndX(s) < EndX(t) : EndY(s) < EndY(t);
  });
  for (int k = 1; k < n; k++)
    if (EndX(at[k]) == EndX(at[k - 1]) && EndY(at[k]) == EndY(at[k - 1]))
      JoinTouch(j, at[k - 1], at[k]);
}

// Joins the groups of cells c and d of grid g where an end of one touches
// an end of the other.
static void TouchAcross(Joining* j, const PointGrid& g, int c, int d, bool cellsTouch) {
  const int *e = &g.items[g.start[c]], *f = &g.items[g.start[d]];
  int ne = g.start[c + 1] - g.start[c], nf = g.start[d + 1] - g.start[d];
  if (!cellsTouch) {
    for (int s = 0; s < ne; s++)
      for (int t = 0; t < nf; t++)
        if (FindTouch(j, e[s]) != FindTouch(j, f[t]) && Gap(e[s], f[t]) <= gJoinDist)
          JoinTouch(j, e[s], f[t]);
    return;
  }
  if (FindTouch(j, e[0]) == FindTouch(j, f[0])) return;
  std::vector<int> a(e, e + ne), b(f, f + nf);
  int u, v;
  if (AnyTouch(a.data(), ne, b.data(), nf, &u, &v)) JoinTouch(j, u, v);
}

// Returns 1 when cells di columns and dj rows apart, of the given side, may
// hold two ends that touch: the cells' nearest points lie within the
// joining distance.
static int CellsMayTouch(int di, int dj, double side) {
  double gx = std::max(std::abs(di) - 1, 0) * side, gy = std::max(std::abs(dj) - 1, 0) * side;
  return gx * gx + gy * gy <= gJoinDist * gJoinDist * (1 + 0x1p-20);
}

// Returns 1 when the box of the ends of cell c of grid g lies within the
// joining distance of the cell di columns and dj rows on (along an axis
// where c is a coordinate of its own, only the cell itself is near).
static int BoxReaches(const PointGrid& g, int c, const Box& box, int di, int dj) {
  double gx = 0, gy = 0, s = g.side;
  if (!(g.exact[c] & 1) && di != 0)
    gx = di > 0 ? static_cast<double>(g.cx[c] + di) * s - box.x1
                : box.x0 - static_cast<double>(g.cx[c] + di + 1) * s;
  if (!(g.exact[c] & 2) && dj != 0)
    gy = dj > 0 ? static_cast<double>(g.cy[c] + dj) * s - box.y1
                : box.y0 - static_cast<double>(g.cy[c] + dj + 1) * s;
  gx = std::max(gx, 0.0), gy = std::max(gy, 0.0);
  return Distance(0, 0, gx, gy) <= Widened(gJoinDist);
}

// Groups the given ends that touch, through a grid whose cells are the
// greatest power of two under the joining distance over the square root of
// 2, so that any two ends in one touch and two that touch lie at most three
// cells apart each way.
static void TouchFinely(Joining* j, const std::vector<int>& ends) {
  std::vector<double> x, y;
  Coordinates(ends, &x, &y);
  PointGrid g;
  g.Build(x, y, ends, PowerOfTwoAtMost(gJoinDist / std::sqrt(2.0) / (1 + 0x1p-20)));
  std::vector<std::pair<int, int>> near;  // the offsets of the later cells that may touch
  for (int di = 0; di <= 3; di++)
    for (int dj = -3; dj <= 3; dj++)
      if ((di > 0 || dj > 0) && CellsMayTouch(di, dj, g.side)) near.emplace_back(di, dj);
  for (size_t c = 0; c < g.cx.size(); c++) {
    TouchWithin(j, g, static_cast<int>(c), true);
    Box box = BoxOf(&g.items[g.start[c]], g.start[c + 1] - g.start[c]);
    for (const auto& [di, dj] : near) {
      int d = BoxReaches(g, static_cast<int>(c), box, di, dj) ? g.Near(static_cast<int>(c), di, dj)
                                                              : -1;
      if (d >= 0) TouchAcross(j, g, static_cast<int>(c), d, true);
    }
  }
}

// Joins every two of the ends e[0..n) and f[0..m) that touch, one by one.
static void TouchPairs(Joining* j, const int* e, int n, const int* f, int m) {
  for (int s = 0; s < n; s++)
    for (int t = 0; t < m; t++)
      if (e[s] != f[t] && FindTouch(j, e[s]) != FindTouch(j, f[t]) && Gap(e[s], f[t]) <= gJoinDist)
        JoinTouch(j, e[s], f[t]);
}

// Groups the ends that touch, through a grid whose cells are the least power
// of two over the joining distance, so that two ends that touch lie in one
// cell or two next to each other; the ends of a cell, or of two cells next
// to each other, are compared one by one where they are few, and go through
// a finer grid where they are many. Then marks the crowded groups. Returns
// their number.
static int TouchingGroups(Joining* j) {
  const int kFew = 16;  // ends of a cell compared one by one
  int pieces = run.iPieceCnt;
  j->touch.assign(2 * pieces, kAlone), j->crowded.assign(2 * pieces, 0);
  std::vector<double> x, y;
  Coordinates(j->ends, &x, &y);
  PointGrid g;
  bool any = gJoinDist > 0;  // else only ends at one place touch
  g.BuildSorted(x, y, j->ends, any ? PowerOfTwoAbove(gJoinDist * (1 + 0x1p-20)) : 1.0);
  int cursor = 0;
  for (size_t c = 0; c < g.cx.size(); c++) {
    int n = g.start[c + 1] - g.start[c];
    const int* e = &g.items[g.start[c]];
    if (n <= kFew && any)
      TouchPairs(j, e, n, e, n);
    else if (!any)
      TouchWithin(j, g, static_cast<int>(c), false);
    else
      TouchFinely(j, std::vector<int>(e, e + n));
    if (!any) continue;
    Box box = BoxOf(e, n);
    int later[4];
    const int di[4] = {0, 1, 1, 1}, dj[4] = {1, -1, 0, 1};
    g.Later(static_cast<int>(c), &cursor, later);
    for (int k = 0; k < 4; k++) {
      int d = later[k];
      if (d < 0 || !BoxReaches(g, static_cast<int>(c), box, di[k], dj[k])) continue;
      int m = g.start[d + 1] - g.start[d];
      const int* f = &g.items[g.start[d]];
      if (static_cast<long long>(n) * m <= kFew * kFew) {
        TouchPairs(j, e, n, f, m);
        continue;
      }
      std::vector<int> both(e, e + n);
      both.insert(both.end(), f, f + m);
      TouchFinely(j, both);
    }
  }
  int crowded = 0;
  for (int i = 0; i < pieces; i++) {
    if (!HasEnds(i)) continue;
    int root = FindTouch(j, 2 * i);
    if (root != FindTouch(j, 2 * i + 1) || j->crowded[root]) continue;
    j->crowded[root] = 1;
    crowded++;
  }
  return crowded;
}

// ---------------------------------------------------------------- joining

// Points: ends joined nearest first, ties by the earlier record. In a
// crowded group a pair is skipped where joining it would put both ends of
// one piece into one point, or join two points that pieces no longer than
// its gap already connect (so a run of pieces shorter than the joining
// distance stays a run).
static int FindPoint(Joining* j, int e) {
  std::vector<int>& p = j->point;
  while (p[e] != e) e = p[e] = p[p[e]];
  return e;
}

// Returns the end by which the point of end e is known, and sets *count,
// when given, to the point's number of ends: a group that is not crowded
// is one point, known by its root.
static int PointOf(Joining* j, int e, int* count = nullptr) {
  int group = FindTouch(j, e), at = j->crowded[group] ? FindPoint(j, e) : group;
  if (count != nullptr) *count = j->crowded[group] ? j->pointSize[at] : -j->touch[group];
  return at;
}

// Returns the root of the part of its group that end e reaches.
static int FindReach(Joining* j, int e) {
  std::vector<int>& r = j->reach;
  while (r[e] != e) e = r[e] = r[r[e]];
  return e;
}

// Links the reach of ends a and b; one part fewer is left in their group.
static void JoinReach(Joining* j, int a, int b) {
  a = FindReach(j, a), b = FindReach(j, b);
  if (a == b) return;
  j->reach[std::max(a, b)] = std::min(a, b);
  j->reachLeft[FindTouch(j, a)]--;
}

// Returns 1 when a piece has one end at point p and the other at point q;
// the ends of the smaller point are looked at.
static int BothEndsOfAPiece(Joining* j, int p, int q) {
  if (j->pointSize[p] > j->pointSize[q]) std::swap(p, q);
  int e = p;
  do {
    if (PointOf(j, OtherEnd(e)) == q) return 1;
    e = j->pointNext[e];
  } while (e != p);
  return 0;
}

// Puts the points of ends a and b into one.
static void MergePoints(Joining* j, int a, int b) {
  int p = FindPoint(j, a), q = FindPoint(j, b);
  if (j->pointSize[p] < j->pointSize[q]) std::swap(p, q);
  j->point[q] = p;
  j->pointSize[p] += j->pointSize[q];
  std::swap(j->pointNext[p], j->pointNext[q]);  // the two rings become one
  JoinReach(j, a, b);
}

// Joins the points of ends a and b, unless that is to be skipped.
static void TryJoin(Joining* j, int a, int b) {
  int p = FindPoint(j, a), q = FindPoint(j, b);
  if (p == q || FindReach(j, a) == FindReach(j, b) || BothEndsOfAPiece(j, p, q)) return;
  MergePoints(j, a, b);
}

// Sorts pairs nearest first (or least turn first), ties by the earlier
// record.
static void SortPairs(std::vector<EndPair>* pairs) {
  std::sort(pairs->begin(), pairs->end(), [](const EndPair& u, const EndPair& v) {
    if (u.by != v.by) return u.by < v.by;
    return u.a != v.a ? u.a < v.a : u.b < v.b;
  });
}

// The places of the crowded groups: ends at one place, the same
// coordinates, are one point before anything else is joined (their gap, 0,
// comes first, and nothing can keep them apart), unless a piece has both
// ends there: such ends are places of their own. Each place is known by its
// lowest end and lists its ends lowest first.
struct Places {
  std::vector<int> first;  // per place, its first entry in `ends`; one more at the end
  std::vector<int> ends;   // the ends, place by place
  std::vector<int> of;     // per end, its place
};

// Sets up the points of the crowded groups' ends and joins the ends at
// each place into one. Returns the places.
static Places PlacesOf(Joining* j) {
  Places pl;
  for (int e : j->ends)
    if (j->crowded[FindTouch(j, e)]) pl.ends.push_back(e);
  std::sort(pl.ends.begin(), pl.ends.end(), [](int s, int t) {
    if (EndX(s) != EndX(t)) return EndX(s) < EndX(t);
    return EndY(s) != EndY(t) ? EndY(s) < EndY(t) : s < t;
  });
  for (int e : pl.ends) {
    j->point[e] = j->reach[e] = j->pointNext[e] = e, j->pointSize[e] = 1;
    j->reachLeft[FindTouch(j, e)]++;
  }
  pl.of.assign(j->touch.size(), -1);
  for (size_t a = 0, b; a < pl.ends.size(); a = b) {
    int e = pl.ends[a];
    bool whole = true;  // no piece has both ends here
    for (b = a + 1;
         b < pl.ends.size() && EndX(pl.ends[b]) == EndX(e) && EndY(pl.ends[b]) == EndY(e); b++)
      whole = whole && pl.ends[b] != (pl.ends[b - 1] | 1);
    for (size_t k = a; k < b; k++) {
      if (k == a || !whole)
        pl.first.push_back(static_cast<int>(k));
      else
        MergePoints(j, pl.ends[k - 1], pl.ends[k]);
      pl.of[pl.ends[k]] = static_cast<int>(pl.first.size()) - 1;
    }
  }
  pl.first.push_back(static_cast<int>(pl.ends.size()));
  return pl;
}

// Returns in *pair the first pair, by record, of ends of different pieces
// at places s and t: the pair that comes first among all theirs, which the
// others, at the same gap between the same two points, would only follow.
// Returns 0 when there is none (the two ends of one piece).
// Only the two lowest ends of each place can make it.
static int FirstPair(const Places& pl, int s, int t, EndPair* pair) {
  int found = 0;
  for (int i = pl.first[s]; i < pl.first[s + 1] && i < pl.first[s] + 2; i++)
    for (int k = pl.first[t]; k < pl.first[t + 1] && k < pl.first[t] + 2; k++) {
      int a = std::min(pl.ends[i], pl.ends[k]), b = std::max(pl.ends[i], pl.ends[k]);
      if (PieceOf(a) == PieceOf(b) || (found && (a > pair->a || (a == pair->a && b > pair->b))))
        continue;
      pair->a = a, pair->b = b, found = 1;
    }
  return found;
}

// Adds to *pairs the pair of places s and t when their gap lies in (lo, hi]
// and their ends do not reach each other yet.
static void PairPlaces(Joining* j, const Places& pl, int s, int t, double lo, double hi,
                       std::vector<EndPair>* pairs) {
  int a = pl.ends[pl.first[s]], b = pl.ends[pl.first[t]];
  if (FindReach(j, a) == FindReach(j, b)) return;
  double gap = Gap(a, b);
  EndPair pair{gap, 0, 0};
  if (gap > lo && gap <= hi && FirstPair(pl, s, t, &pair)) pairs->push_back(pair);
}

// Lists in *pairs the pairs of places of crowded groups still in parts
// whose gap lies in (lo, hi], through a grid of cells a little over hi wide.
// Each cell's places are sorted by the part of their group they reach, so
// that only the pairs of places in different parts are looked at.
static void PairsWithin(Joining* j, const Places& pl, double lo, double hi,
                        std::vector<EndPair>* pairs) {
  std::vector<int> open, part(pl.first.size(), 0);  // part: per place, the root of its reach
  for (size_t s = 0; s + 1 < pl.first.size(); s++)
    if (j->reachLeft[FindTouch(j, pl.ends[pl.first[s]])] > 1) open.push_back(static_cast<int>(s));
  std::vector<int> firsts(open.size());
  for (size_t k = 0; k < open.size(); k++) {
    firsts[k] = pl.ends[pl.first[open[k]]];
    part[open[k]] = FindReach(j, firsts[k]);
  }
  std::vector<double> x, y;
  Coordinates(firsts, &x, &y);
  PointGrid g;
  g.Build(x, y, open, hi > 0 ? PowerOfTwoAbove(hi * (1 + 0x1p-20)) : 1.0);
  auto byPart = [&part](int s, int t) { return part[s] < part[t]; };
  for (size_t c = 0; c < g.cx.size(); c++)
    std::sort(g.items.begin() + g.start[c], g.items.begin() + g.start[c + 1], byPart);
  pairs->clear();
  for (size_t c = 0; c < g.cx.size(); c++) {
    const int *a = &g.items[g.start[c]], *aEnd = a + (g.start[c + 1] - g.start[c]);
    for (const int* u = a; u < aEnd; u++)
      for (const int* v = std::upper_bound(u, aEnd, *u, byPart); v < aEnd; v++)
        PairPlaces(j, pl, *u, *v, lo, hi, pairs);
    for (int di = 0; di <= 1; di++)
      for (int dj = -1; dj <= 1; dj++) {
        int d = di == 0 && dj <= 0 ? -1 : g.Near(static_cast<int>(c), di, dj);
        if (d < 0) continue;
        const int *b = &g.items[g.start[d]], *bEnd = b + (g.start[d + 1] - g.start[d]);
        for (const int* u = a; u < aEnd; u++) {
          auto same = std::equal_range(b, bEnd, *u, byPart);
          for (const int* v = b; v < same.first; v++) PairPlaces(j, pl, *u, *v, lo, hi, pairs);
          for (const int* v = same.second; v < bEnd; v++) PairPlaces(j, pl, *u, *v, lo, hi, pairs);
        }
      }
  }
  SortPairs(pairs);
}

// Makes the points of the crowded groups: the pairs of ends within the
// joining distance are taken nearest first, in rounds of gaps each sixteen
// times the last, up to the joining distance, so that only the pairs of
// points not yet reached from each other are listed; a group all of whose
// ends reach each other is done.
static void JoinPoints(Joining* j) {
  int pieces = run.iPieceCnt;
  j->point.assign(2 * pieces, 0), j->reach.assign(2 * pieces, 0);
  j->pointNext.assign(2 * pieces, 0), j->pointSize.assign(2 * pieces, 0);
  j->reachLeft.assign(2 * pieces, 0);
  Places pl = PlacesOf(j);
  std::vector<int> shorts;  // the pieces inside crowded groups, shortest first
  for (int i = 0; i < pieces; i++)
    if (HasEnds(i) && j->crowded[FindTouch(j, 2 * i)] &&
        FindTouch(j, 2 * i) == FindTouch(j, 2 * i + 1))
      shorts.push_back(i);
  std::sort(shorts.begin(), shorts.end(), [](int s, int t) {
    return gPiece[s].len != gPiece[t].len ? gPiece[s].len < gPiece[t].len : s < t;
  });
  const int kRounds = 8;
  std::vector<EndPair> pairs;
  size_t s = 0;
  for (int round = kRounds - 1; round >= 0; round--) {
    double hi = std::ldexp(gJoinDist, -4 * round), lo = round == kRounds - 1 ? -1.0 : hi / 16;
    for (; s < shorts.size() && gPiece[shorts[s]].len <= lo; s++)
      JoinReach(j, 2 * shorts[s], 2 * shorts[s] + 1);
    PairsWithin(j, pl, lo, hi, &pairs);
    for (const EndPair& pair : pairs) {
      for (; s < shorts.size() && gPiece[shorts[s]].len <= pair.by; s++)
        JoinReach(j, 2 * shorts[s], 2 * shorts[s] + 1);
      TryJoin(j, pair.a, pair.b);
    }
    if (gJoinDist == 0) break;  // one round: only ends at one place join
  }
}

// ---------------------------------------------------------------- links

// Returns the direction, in radians, in which a path leaves end e into its
// piece.
static double Leaving(int e) {
  const Piece& p = gPiece[PieceOf(e)];
  if (p.kind == kLine)
    return e & 1 ? std::atan2(p.y1 - p.y2, p.x1 - p.x2) : std::atan2(p.y2 - p.y1, p.x2 - p.x1);
  const ArcOf& a = gArc[p.arc];
  double deg = e & 1 ? a.a0 + a.sw - 90.0 : a.a0 + 90.0;  // along the circle, away from the end
  return std::remainder(deg, 360.0) * (kPi / 180.0);
}

// Returns the turn, in radians, from arriving at end a along its piece to
// leaving along end b's.
static double Turn(int a, int b) {
  return std::fabs(std::remainder(Leaving(b) - (Leaving(a) + kPi), 2 * kPi));
}

// A junction's end's key: its point, then the direction it leaves in as a
// part of a turn, above the end's number.
constexpr int kEndBits = 17;
constexpr int kTurnBits = 20;
static_assert(2 * kRecordLimit <= 1 << kEndBits, "an end's number fits its field");
static_assert(kEndBits + kTurnBits + kEndBits <= 64, "a point, a direction and an end fit a key");

static Key JunctionKey(int at, int e) {
  double part = Leaving(e) / (2 * kPi) + 0.5;  // 0 to 1 counterclockwise from -x
  double most = static_cast<double>((Key{1} << kTurnBits) - 1);
  Key turn = static_cast<Key>(std::min(std::max(part, 0.0), 1.0) * most);
  return (static_cast<Key>(at) << kTurnBits | turn) << kEndBits | static_cast<Key>(e);
}
static int PointOfKey(Key k) {
  return static_cast<int>(k >> (kTurnBits + kEndBits));
}
static Key TurnOfKey(Key k) {
  return k >> kEndBits & ((Key{1} << kTurnBits) - 1);
}
static int EndOfKey(Key k) {
  return static_cast<int>(k & ((Key{1} << kEndBits) - 1));
}

// Links the ends of the junction keys[0..n), sorted by the direction they
// leave in, that go straight on: pairs turning at most 30 degrees, the
// smallest turn first, ties to the earlier record. Each end is tried with
// every end whose direction lies within a little over 30 degrees of its
// opposite: a run of the keys, round the turn.
static void GoStraight(const Key* keys, int n, std::vector<EndPair>* pairs) {
  const double kMostTurn = 30 * (kPi / 180.0);
  const Key kTurns = Key{1} << kTurnBits, kWithin = kTurns * 31 / 360;
  pairs->clear();
  for (int i = 0; i < n; i++) {
    Key from = (TurnOfKey(keys[i]) + kTurns / 2 - kWithin) & (kTurns - 1);
    int o = static_cast<int>(
        std::lower_bound(keys, keys + n, from, [](Key k, Key t) { return TurnOfKey(k) < t; }) -
        keys);
    for (int k = 0; k < n; k++) {
      Key at = keys[(o + k) % n];
      if (((TurnOfKey(at) - from) & (kTurns - 1)) > 2 * kWithin) break;
      int a = EndOfKey(keys[i]), b = EndOfKey(at);
      double turn = Turn(a, b);
      if (a != b && PieceOf(a) != PieceOf(b) && turn <= kMostTurn)
        pairs->push_back(a < b ? EndPair{turn, a, b} : EndPair{turn, b, a});
    }
  }
  SortPairs(pairs);
  for (const EndPair& m : *pairs)
    if (gLink[m.a] == kNoEnd && gLink[m.b] == kNoEnd) gLink[m.a] = m.b, gLink[m.b] = m.a;
}

// Links the two ends at every point of two; with -r2 also the ends at
// junctions, where three or more meet, that go straight on. Returns the
// free ends, each alone at its point.
static std::vector<int> LinkEnds(Joining* j, bool throughJunctions) {
  std::vector<Key> atJunction;
  std::vector<int> free;
  gLink.assign(2 * run.iPieceCnt, kNoEnd);
  for (int e : j->ends) {
    int count, at = PointOf(j, e, &count);
    if (count == 1) free.push_back(e);
    if (count == 2 && at != e) gLink[at] = e, gLink[e] = at;
    if (count > 2 && throughJunctions) atJunction.push_back(JunctionKey(at, e));
  }
  std::vector<Key> spare(atJunction.size());
  int junctionEnds = static_cast<int>(atJunction.size());
  RadixSort(atJunction.data(), junctionEnds, 0, kEndBits + kTurnBits + kEndBits, spare.data());
  std::vector<EndPair> pairs;
  for (int a = 0, b; a < junctionEnds; a = b) {
    for (b = a + 1; b < junctionEnds && PointOfKey(atJunction[b]) == PointOfKey(atJunction[a]);
         b++) {
    }
    GoStraight(atJunction.data() + a, b - a, &pairs);
  }
  return free;
}

// ---------------------------------------------------------------- near misses

// A tree of the free ends for finding each one's nearest: a span of them
// is halved at its middle end along the wider side of its box, down to a
// few ends. Node n's halves are nodes 2n + 1 and 2n + 2.
struct FreeTree {
  const std::vector<int>* free;
  std::vector<int> at;   // places in `free`, arranged as the tree
  std::vector<Box> box;  // per node, the box of its ends
};

const int kLeaf = 8;  // ends a node holds without halving

// Arranges the span [lo, hi) of t's places as node n and its halves.
static void Arrange(FreeTree* t, int n, int lo, int hi) {
  if (static_cast<size_t>(n) >= t->box.size()) t->box.resize(2 * n + 2);
  std::vector<int> ends(hi - lo);
  for (int k = lo; k < hi; k++) ends[k - lo] = (*t->free)[t->at[k]];
  t->box[n] = BoxOf(ends.data(), hi - lo);
  if (hi - lo <= kLeaf) return;
  const Box& b = t->box[n];
  bool wide = b.x1 - b.x0 >= b.y1 - b.y0;
  const std::vector<int>& f = *t->free;
  std::nth_element(t->at.begin() + lo, t->at.begin() + (lo + hi) / 2, t->at.begin() + hi,
                   [&f, wide](int s, int u) {
                     return wide ? EndX(f[s]) < EndX(f[u]) : EndY(f[s]) < EndY(f[u]);
                   });
  Arrange(t, 2 * n + 1, lo, (lo + hi) / 2);
  Arrange(t, 2 * n + 2, (lo + hi) / 2, hi);
}

// The search for one free end's nearest.
struct Nearest {
  int e;        // the end
  double best;  // the gap to the nearest found, or the reach
  int found;    // its place in `free`, or -1
};

// Looks in node n, of span [lo, hi), for a free end nearer than the one
// found: on another piece, ties to the lower end. A node whose box lies
// farther than that is passed over.
static void Look(const FreeTree& t, int n, int lo, int hi, Nearest* q) {
  const Box& b = t.box[n];
  double x = EndX(q->e), y = EndY(q->e);
  double gx = std::max({0.0, b.x0 - x, x - b.x1}), gy = std::max({0.0, b.y0 - y, y - b.y1});
  if (Distance(0, 0, gx, gy) > Widened(q->best)) return;
  if (hi - lo <= kLeaf) {
    const std::vector<int>& f = *t.free;
    for (int k = lo; k < hi; k++) {
      int s = t.at[k], e = f[s];
      if (PieceOf(e) == PieceOf(q->e)) continue;
      double gap = Gap(q->e, e);
      if (gap < q->best || (gap == q->best && (q->found < 0 || e < f[q->found])))
        q->best = gap, q->found = s;
    }
    return;
  }
  int mid = (lo + hi) / 2;
  const Box& low = t.box[2 * n + 1];
  bool lowFirst = b.x1 - b.x0 >= b.y1 - b.y0 ? x <= low.x1 : y <= low.y1;
  if (lowFirst) {
    Look(t, 2 * n + 1, lo, mid, q), Look(t, 2 * n + 2, mid, hi, q);
  } else {
    Look(t, 2 * n + 2, mid, hi, q), Look(t, 2 * n + 1, lo, mid, q);
  }
}

// Returns for each of the free ends the place in `free` of its nearest free
// end on another piece at most `reach` away, ties to the lower end; -1 if
// none.
static std::vector<int> NearestFree(const std::vector<int>& free, double reach) {
  std::vector<int> nearest(free.size(), -1);
  if (free.empty()) return nearest;
  FreeTree t{&free, std::vector<int>(free.size()), {}};
  for (size_t k = 0; k < free.size(); k++) t.at[k] = static_cast<int>(k);
  int n = static_cast<int>(free.size());
  Arrange(&t, 0, 0, n);
  for (int s = 0; s < n; s++) {
    Nearest q{free[s], reach, -1};
    Look(t, 0, 0, n, &q);
    if (q.found >= 0 && q.best <= reach) nearest[s] = q.found;
  }
  return nearest;
}

// Writes v with `digits` significant digits into text, as %g does.
static void Significant(double v, int digits, char* text, size_t size) {
  std::to_chars_result r =
      std::to_chars(text, text + size - 1, v, std::chars_format::general, digits);
  *(r.ec == std::errc() ? r.ptr : text) = '\0';
}

// Writes m x 10^e into text in plain decimals, without an exponent and
// without zeros after the last digit that counts.
static void Plain(int m, int e, char* text, size_t size) {
  char digits[8];
  int point = Format(digits, sizeof digits, "%d", m) + e;  // digits before the decimal point
  std::string plain = e >= 0 ? digits + std::string(static_cast<size_t>(e), '0')
                      : point > 0
                          ? std::string(digits, static_cast<size_t>(point)) + "." + (digits + point)
                          : "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  if (plain.find('.') != std::string::npos) {
    while (plain.back() == '0') plain.pop_back();
    if (plain.back() == '.') plain.pop_back();
  }
  size_t n = plain.size() < size ? plain.size() : 0;
  memcpy(text, plain.data(), n);
  text[n] = '\0';
}

void JoinsAt(double gap, char* text, size_t size) {
  // The gap to two significant digits, nearest first: m x 10^e, m 10 to 99.
  char sci[32];
  std::to_chars_result r =
      std::to_chars(sci, sci + sizeof sci - 1, gap, std::chars_format::scientific, 1);
  *r.ptr = '\0';
  int m = (sci[0] - '0') * 10 + (sci[2] - '0'), e = atoi(sci + 4) - 1;
  // Rounded down, the next value up joins.
  for (int tries = 0; tries < 3; tries++) {
    Plain(m, e, text, size);
    const char* p = text;
    double back;
    if (ScanReal(&p, &back) && back >= gap) return;
    if (++m == 100) m = 10, e++;
  }
}

// Says the near miss n on standard error.
static void TellNearMiss(const NearMiss& m) {
  char x1[32], y1[32], x2[32], y2[32], gap[32], joins[kJoinsBytes];
  Significant(EndX(m.a), 10, x1, sizeof x1), Significant(EndY(m.a), 10, y1, sizeof y1);
  Significant(EndX(m.b), 10, x2, sizeof x2), Significant(EndY(m.b), 10, y2, sizeof y2);
  Significant(m.gap, 6, gap, sizeof gap);
  JoinsAt(m.gap, joins, sizeof joins);
  Tell("Near miss: ends (%s, %s) and (%s, %s) are %s apart; -j%s joins them \n", x1, y1, x2, y2,
       gap, joins);
}

// Returns the near misses among the free ends: two of different pieces,
// each the other's nearest, farther apart than the joining distance and at
// most 100 times it, in the order of the earlier record. Says the first
// five.
static std::vector<NearMiss> FindNearMisses(const std::vector<int>& free) {
  double reach = std::min(100 * gJoinDist, std::numeric_limits<double>::max());
  std::vector<int> nearest = NearestFree(free, reach);
  std::vector<NearMiss> misses;
  for (size_t s = 0; s < free.size(); s++) {
    int t = nearest[s];
    if (t < 0 || nearest[t] != static_cast<int>(s) || free[t] < free[s]) continue;
    int a = free[s], b = free[t];
    double gap = Gap(a, b);
    if (gap > gJoinDist) misses.push_back(NearMiss{a, b, gap});
  }
  std::sort(misses.begin(), misses.end(), [](const NearMiss& u, const NearMiss& v) {
    return u.a != v.a ? u.a < v.a : u.b < v.b;
  });
  run.iNearMissCnt = static_cast<int>(misses.size());
  for (size_t m = 0; m < misses.size() && m < 5; m++) TellNearMiss(misses[m]);
  if (misses.size() > 5) Tell("Near miss: %d more \n", static_cast<int>(misses.size()) - 5);
  return misses;
}

void SayNearMisses(const std::vector<NearMiss>& misses, const Output& out) {
  for (const NearMiss& miss : misses)
    Say(out, "#  near miss  jd(%d) (%.6f, %.6f) jd(%d) (%.6f, %.6f) gap(%.12f)\n",
        gPiece[PieceOf(miss.a)].jd, EndX(miss.a), EndY(miss.a), gPiece[PieceOf(miss.b)].jd,
        EndX(miss.b), EndY(miss.b), miss.gap);
}

// ---------------------------------------------------------------- entry

Joined JoinPieces(const Options& o) {
  Joined joined;
  SetJoinDistance(o.joinDist);
  joined.repeats = DropRepeats(&joined.merged);
  Joining j;
  for (int i = 0; i < run.iPieceCnt; i++)
    if (HasEnds(i)) j.ends.push_back(2 * i), j.ends.push_back(2 * i + 1);
  if (TouchingGroups(&j) > 0) JoinPoints(&j);
  joined.nearMisses = FindNearMisses(LinkEnds(&j, o.pathMode == 2));
  return joined;
}
