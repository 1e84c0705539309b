// Path mode, joining: the lines and circular arcs of the second pass become
// pieces; repeats are dropped and overlaps merged; ends of different pieces
// at most the joining distance apart are joined, nearest first, into points;
// and at each point the ends through which a path goes on are linked.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "arcs.h"
#include "chains.h"
#include "geometry.h"
#include "paths.h"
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

// A near miss: two free ends that are each other's nearest and not joined.
struct NearMiss {
  int a, b;    // the ends, a on the earlier piece
  double gap;  // their distance
};

const int kEnds = 2 * kRecordLimit;
const int kPairLimit = 4 * kEnds;  // candidate pairs kept; a crowd of ends past this joins fewer

Piece gPiece[kRecordLimit];
ArcOf gArc[kRecordLimit];
int gLink[kEnds];
double gJoinDist = 0;

static ScaleFrom gScale[kRecordLimit];
static Key gEndByCell[kEnds];         // the ends of lines and arcs, by grid cell
static Key gSortSpare[kEnds];         // the second buffer of every radix sort
static Key gByCarrier[kRecordLimit];  // the pieces by the line or circle they lie on
static int gTouch[kEnds];             // touching: parent of each end; at a root, minus its ends
static bool gCrowded[kEnds];          // per touching group's root: it holds both ends of a piece
static int gPoint[kEnds];  // joining: parent of each crowded group's end, towards its point's root
static int gReach[kEnds];  // joining: parent, through joins and pieces shorter than the gap
static int gPointNext[kEnds];      // joining: the next end of the same point, round in a ring
static int gPointSize[kEnds];      // joining: per point's root, its number of ends
static int gShort[kRecordLimit];   // joining: the pieces inside crowded groups, shortest first
static EndPair gPair[kPairLimit];  // candidate pairs of ends
static Key gAtJunction[kEnds];     // linking: the ends at junctions, by point
static Key gFreeByX[kEnds];        // near misses: the free ends, by x
static int gNearest[kEnds];        // near misses: per free end, the place of its nearest
static NearMiss gNearMiss[kEnds];  // near misses: found, in the order of the earlier record

static double gHalfMinX, gHalfMinY;  // corner of the box of the drawing, in halves
static double gHalfMaxX, gHalfMaxY;  // the opposite corner, in halves
static int gPairCnt;                 // candidate pairs in gPair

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

static double Gap(int a, int b) {
  return Distance(EndX(a), EndY(a), EndX(b), EndY(b));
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
  const ScaleFrom* after = std::upper_bound(gScale, gScale + run.iScaleCnt, piece,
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
  if (run.iScaleCnt == 0 || gScale[run.iScaleCnt - 1].s != s) gScale[run.iScaleCnt++] = {i, s};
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
  if (p == gPiece) gHalfMinX = gHalfMaxX = x1 / 2, gHalfMinY = gHalfMaxY = y1 / 2;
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
  int i = static_cast<int>(p - gPiece);
  p->arc = run.iArcCnt++;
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

// Returns the diagonal of the drawing's box, in halves.
static double HalfDiagonal() {
  return Distance(gHalfMinX, gHalfMinY, gHalfMaxX, gHalfMaxY);
}

// Sets the joining distance: the one given with -j, or 1e-6 of the
// diagonal of the drawing's box.
static void SetJoinDistance(double given) {
  gJoinDist = given >= 0 ? given : 2 * (1e-6 * HalfDiagonal());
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

// A piece's key by carrier: a hash of the line or circle it lies on, in
// bins of kCarrierBins joining distances, above the piece's number.
constexpr int kPieceBits = 16;
constexpr int kCarrierHashBits = 22;  // sorted by; pieces whose hashes meet are compared
static_assert(kRecordLimit <= 1 << kPieceBits, "a piece's number fits below its carrier");
static_assert(kPieceBits + kCarrierHashBits <= 64, "a carrier key fits 64 bits");
constexpr double kCarrierBins = 8;

// Returns h with v stirred into it: the product's upper bits, those the key
// keeps, hang on all the bits of both.
static Key Mix(Key h, Key v) {
  return (h ^ v) * 0x9e3779b97f4a7c15ULL;
}

// Returns the bin of a length given in halves, perBin being bins a half.
static long long Bin(double half, double perBin) {
  double q = half * perBin;
  if (std::isnan(q)) return 0;  // a piece of no finite extent lies on no carrier of its own
  q = std::min(std::max(q, -4e18), 4e18);
  long long bin = static_cast<long long>(q);
  return bin - (q < static_cast<double>(bin));  // rounded down, also below 0
}

// Returns the key of piece i by carrier: a line by its direction and its
// offset from the box's corner, an arc or circle by its centre and radius.
static Key CarrierKey(int i, double perBin) {
  const Piece& p = gPiece[i];
  Key h;
  if (p.kind == kLine) {
    double ux = (p.x2 / 2 - p.x1 / 2) / (p.len / 2), uy = (p.y2 / 2 - p.y1 / 2) / (p.len / 2);
    if (uy < 0 || (uy == 0 && ux < 0)) ux = -ux, uy = -uy;  // one direction for either way
    double offset = (p.x1 / 2 - gHalfMinX) * uy - (p.y1 / 2 - gHalfMinY) * ux;
    h = Mix(Mix(1, static_cast<Key>(Bin(ux + 1, 1 << 20))), static_cast<Key>(Bin(offset, perBin)));
  } else {
    const ArcOf& a = gArc[p.arc];
    h = Mix(Mix(Mix(2, static_cast<Key>(Bin(a.cx / 2 - gHalfMinX, perBin))),
                static_cast<Key>(Bin(a.cy / 2 - gHalfMinY, perBin))),
            static_cast<Key>(Bin(a.r / 2, perBin)));
  }
  return (h >> (64 - kCarrierHashBits)) << kPieceBits | static_cast<Key>(i);
}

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

// Drops or merges q into the first of the kept pieces kept[0..*n) it
// repeats or overlaps, and a kept piece that then overlaps a merged one
// too; or keeps q. Counts in *repeats and *merged.
static void Compare(int q, int* kept, int* n, int* repeats, int* merged) {
  const int kKept = 16;  // distinct pieces of one carrier compared with the next
  for (int m = 0; m < *n; m++) {
    int k = kept[m];
    if (Repeats(gPiece[k], gPiece[q])) {
      gPiece[q].kind = kGone, ++*repeats;
      return;
    }
    if (!Overlaps(gPiece[k], gPiece[q])) continue;
    Merge(k, q);
    gPiece[q].kind = kGone, ++*merged;
    for (int later = m + 1; later < *n; later++) {
      if (!Overlaps(gPiece[k], gPiece[kept[later]])) continue;
      Merge(k, kept[later]);
      gPiece[kept[later]].kind = kGone, ++*merged;
      std::copy(kept + later + 1, kept + *n, kept + later), --*n, --later;
    }
    return;
  }
  if (*n < kKept) kept[(*n)++] = q;
}

// Drops the pieces recorded again and merges the overlapping ones, each
// into the earliest record of its carrier. Returns the repeats; *merged is
// set to the pieces merged.
static int DropRepeats(int* merged) {
  double halfBin = kCarrierBins * std::max(gJoinDist, 1e-9 * 2 * HalfDiagonal()) / 2;
  if (!(halfBin > 0)) halfBin = 1;
  int n = run.iPieceCnt, repeats = 0;
  *merged = 0;
  for (int i = 0; i < n; i++) gByCarrier[i] = CarrierKey(i, 1 / halfBin);
  RadixSort(gByCarrier, n, kPieceBits, kPieceBits + kCarrierHashBits, gSortSpare);
  for (int a = 0, b; a < n; a = b) {
    Key carrier = gByCarrier[a] >> kPieceBits;
    for (b = a + 1; b < n && gByCarrier[b] >> kPieceBits == carrier; b++) {
    }
    int kept[16], k = 0;
    for (int m = a; b - a > 1 && m < b; m++)
      Compare(static_cast<int>(gByCarrier[m] & ((Key{1} << kPieceBits) - 1)), kept, &k, &repeats,
              merged);
  }
  return repeats;
}

// ---------------------------------------------------------------- the grid

// An end's key by grid cell: its cell's column and row above the end's
// number, so that a sort by key lists the ends column by column, each
// column's cells by row.
constexpr int kEndBits = 17;
constexpr int kRowBits = 21;
constexpr int kColumnBits = 21;
constexpr Key kCells = Key{1} << kRowBits;  // cells along each side, at most
static_assert(kEnds <= 1 << kEndBits, "an end's number fits below its cell");
static_assert(kEndBits + kRowBits + kColumnBits <= 64, "a cell key and an end fit 64 bits");
static_assert(kColumnBits == kRowBits, "the grid has as many columns as rows");

static Key CellKey(Key column, Key row) {
  return column << kRowBits | row;
}
static Key ColumnOf(Key cell) {
  return cell >> kRowBits;
}
static Key RowOf(Key cell) {
  return cell & (kCells - 1);
}
static Key CellAt(int n) {
  return gEndByCell[n] >> kEndBits;
}
static int EndAt(int n) {
  return static_cast<int>(gEndByCell[n] & ((Key{1} << kEndBits) - 1));
}

// The cells that may hold an end touching one in the cell at (column, row)
// and come after it by key: the two above it, and five in each of the two
// columns to its right. Cells are at least half the joining distance wide.
struct CellRange {
  int column, fromRow, toRow;  // offsets from the cell
};
static const CellRange kAfter[] = {{0, 1, 2}, {1, -2, 2}, {2, -2, 2}};

static double gPerHalf;   // cells across a half unit
static bool gCellsTouch;  // cells are so small that any two ends in one touch

// Sets the grid's cell: a little under the joining distance over the square
// root of 2, so that ends in one cell touch, unless the grid would then have
// more cells along a side than a key holds.
static void SetCells() {
  double side = std::max(gHalfMaxX - gHalfMinX, gHalfMaxY - gHalfMinY);
  double halfCell = gJoinDist / 2 / std::sqrt(2.0) * (1 - 1e-9);
  double fewest = side / static_cast<double>(kCells - 8);
  gCellsTouch = halfCell >= fewest && halfCell > 0;
  if (!gCellsTouch) halfCell = fewest > 0 ? fewest : 1;
  gPerHalf = 1 / halfCell;
}

// Returns the cell of the point (x, y).
static Key CellOf(double x, double y) {
  double u = (x / 2 - gHalfMinX) * gPerHalf, v = (y / 2 - gHalfMinY) * gPerHalf;
  double last = static_cast<double>(kCells - 1);
  Key column = static_cast<Key>(std::min(std::max(u, 0.0), last));
  Key row = static_cast<Key>(std::min(std::max(v, 0.0), last));
  return CellKey(column, row);
}

// Lists the ends of all lines and arcs by cell. Returns their number.
static int EndsByCell() {
  int ends = 0;
  for (int i = 0; i < run.iPieceCnt; i++) {
    const Piece& p = gPiece[i];
    if (!HasEnds(i)) continue;
    gEndByCell[ends++] = CellOf(p.x1, p.y1) << kEndBits | static_cast<Key>(2 * i);
    gEndByCell[ends++] = CellOf(p.x2, p.y2) << kEndBits | static_cast<Key>(2 * i + 1);
  }
  RadixSort(gEndByCell, ends, kEndBits, kEndBits + kRowBits + kColumnBits, gSortSpare);
  return ends;
}

// Returns the entry after the run of entries in the cell of entry n.
static int CellEnd(int n, int ends) {
  Key cell = CellAt(n);
  while (++n < ends && CellAt(n) == cell) {
  }
  return n;
}

// Calls within(a, aEnd) for the run of entries of each cell, and
// across(a, aEnd, b, bEnd) for each later cell near enough to hold an end
// that touches one of it. The ranges' cursors only move on: their cells'
// keys grow with the cell in hand's.
static void ForEachCell(int ends, void (*within)(int, int), void (*across)(int, int, int, int)) {
  int cursor[3] = {};
  for (int a = 0, aEnd; a < ends; a = aEnd) {
    aEnd = CellEnd(a, ends);
    within(a, aEnd);
    Key cell = CellAt(a), column = ColumnOf(cell), row = RowOf(cell);
    if (aEnd == ends || CellAt(aEnd) > CellKey(column + 2, row + 2)) continue;  // none near
    for (int k = 0; k < 3; k++) {
      const CellRange& r = kAfter[k];
      long long low = static_cast<long long>(row) + r.fromRow;
      Key from = CellKey(column + r.column, low < 0 ? 0 : static_cast<Key>(low));
      Key to = CellKey(column + r.column, std::min(row + r.toRow, kCells - 1));
      int& n = cursor[k];
      n = std::max(n, aEnd);
      while (n < ends && CellAt(n) < from) n++;
      for (int b = n, bEnd; b < ends && CellAt(b) <= to; b = bEnd) {
        bEnd = CellEnd(b, ends);
        across(a, aEnd, b, bEnd);
      }
    }
  }
}

// ---------------------------------------------------------------- touching

// Touching groups: ends joined, directly or through others, by gaps no
// longer than the joining distance. A group is known by its lowest end, its
// root. Where a group holds no two ends of one piece, all its ends are one
// point, whatever the order of joining.
const int kAlone = -1;  // gTouch of an end in a group of its own: one end

static int FindTouch(int e) {
  while (gTouch[e] >= 0) {
    int up = gTouch[e];
    if (gTouch[up] >= 0) up = gTouch[e] = gTouch[up];  // a step skipped for the next look
    e = up;
  }
  return e;
}

static void JoinTouch(int a, int b) {
  a = FindTouch(a), b = FindTouch(b);
  if (a == b) return;
  if (a > b) std::swap(a, b);
  gTouch[a] += gTouch[b];  // the ends of both, counted at the lower root
  gTouch[b] = a;
}

// Joins the ends of one cell that touch.
static void TouchWithin(int a, int aEnd) {
  for (int n = a + 1; n < aEnd; n++) {
    if (gCellsTouch) {
      JoinTouch(EndAt(a), EndAt(n));
      continue;
    }
    for (int m = a; m < n; m++)
      if (Gap(EndAt(m), EndAt(n)) <= gJoinDist) JoinTouch(EndAt(m), EndAt(n));
  }
}

// The box of the ends of a crowded cell, kept for the next neighbours that
// look at it: a cell lies near up to 24 others.
struct CellBox {
  int a;                  // the cell's first entry, or -1
  double x0, y0, x1, y1;  // the box's corners
};
static CellBox gBoxes[64];

// Returns 1 when end e lies within the joining distance of the box of the
// ends of entries a to aEnd.
static int NearBox(int e, int a, int aEnd) {
  CellBox& box = gBoxes[a % 64];
  if (box.a != a) {
    box = CellBox{a, EndX(EndAt(a)), EndY(EndAt(a)), EndX(EndAt(a)), EndY(EndAt(a))};
    for (int n = a + 1; n < aEnd; n++) {
      box.x0 = std::min(box.x0, EndX(EndAt(n))), box.x1 = std::max(box.x1, EndX(EndAt(n)));
      box.y0 = std::min(box.y0, EndY(EndAt(n))), box.y1 = std::max(box.y1, EndY(EndAt(n)));
    }
  }
  double x = std::clamp(EndX(e), box.x0, box.x1), y = std::clamp(EndY(e), box.y0, box.y1);
  return Distance(EndX(e), EndY(e), x, y) <= gJoinDist;
}

// Joins two neighbouring cells' groups when an end of one touches an end
// of the other. A crowded cell is first looked at as a box, so that a crowd
// of ends beside a few is not compared end by end. Where the cells are so
// small that each is one group, two crowds that do not touch are given up
// after kLooks comparisons: a crowd so spread lies mostly farther apart.
static void TouchAcross(int a, int aEnd, int b, int bEnd) {
  const int kLooks = 4096;
  if (aEnd - a < bEnd - b) std::swap(a, b), std::swap(aEnd, bEnd);
  for (int j = b, looks = 0; j < bEnd && (!gCellsTouch || looks < kLooks); j++) {
    int f = EndAt(j);
    if (gCellsTouch && FindTouch(f) == FindTouch(EndAt(a))) return;
    if (aEnd - a > 8 && !NearBox(f, a, aEnd)) continue;
    for (int i = a; i < aEnd; i++, looks++)
      if (Gap(EndAt(i), f) <= gJoinDist) {
        JoinTouch(EndAt(i), f);
        if (gCellsTouch) return;
      }
  }
}

// Groups the ends that touch, then marks the crowded groups: those that
// hold both ends of a piece, where the order of joining matters. Returns
// the number of crowded groups.
static int TouchingGroups(int ends) {
  for (int e = 0; e < 2 * run.iPieceCnt; e++) gTouch[e] = kAlone, gCrowded[e] = false;
  for (CellBox& box : gBoxes) box.a = -1;
  ForEachCell(ends, TouchWithin, TouchAcross);
  int crowded = 0;
  for (int i = 0; i < run.iPieceCnt; i++) {
    if (!HasEnds(i)) continue;
    int root = FindTouch(2 * i);
    if (root != FindTouch(2 * i + 1) || gCrowded[root]) continue;
    gCrowded[root] = true;
    crowded++;
  }
  return crowded;
}

// ---------------------------------------------------------------- joining

// Points: ends joined nearest first. In a crowded group a pair is skipped
// where joining it would put both ends of one piece into one point, or
// join two points that pieces no longer than its gap already connect (so a
// run of pieces shorter than the joining distance stays a run).
static int FindPoint(int e) {
  while (gPoint[e] != e) e = gPoint[e] = gPoint[gPoint[e]];
  return e;
}

// Returns the end by which the point of end e is known, and sets *count,
// when given, to the point's number of ends: a group that is not crowded
// is one point, known by its root.
static int PointOf(int e, int* count = nullptr) {
  int group = FindTouch(e), at = gCrowded[group] ? FindPoint(e) : group;
  if (count != nullptr) *count = gCrowded[group] ? gPointSize[at] : -gTouch[group];
  return at;
}

static int FindReach(int e) {
  while (gReach[e] != e) e = gReach[e] = gReach[gReach[e]];
  return e;
}

static void JoinReach(int a, int b) {
  a = FindReach(a), b = FindReach(b);
  if (a != b) gReach[std::max(a, b)] = std::min(a, b);
}

// Adds ends e and f as a candidate pair when they lie in one crowded group,
// on different pieces, at most the joining distance apart.
static void AddPair(int e, int f) {
  if (PieceOf(e) == PieceOf(f) || gPairCnt >= kPairLimit) return;
  int group = FindTouch(e);
  if (!gCrowded[group] || group != FindTouch(f)) return;
  double gap = Gap(e, f);
  if (gap <= gJoinDist) gPair[gPairCnt++] = e < f ? EndPair{gap, e, f} : EndPair{gap, f, e};
}

static void PairsWithin(int a, int aEnd) {
  for (int n = a + 1; n < aEnd; n++)
    for (int m = a; m < n; m++) AddPair(EndAt(m), EndAt(n));
}

static void PairsAcross(int a, int aEnd, int b, int bEnd) {
  if (gCellsTouch && (FindTouch(EndAt(a)) != FindTouch(EndAt(b)) || !gCrowded[FindTouch(EndAt(a))]))
    return;
  for (int i = a; i < aEnd; i++)
    for (int j = b; j < bEnd; j++) AddPair(EndAt(i), EndAt(j));
}

// Returns 1 when a piece has one end at point p and the other at point q;
// the ends of the smaller point are looked at.
static int BothEndsOfAPiece(int p, int q) {
  if (gPointSize[p] > gPointSize[q]) std::swap(p, q);
  int e = p;
  do {
    if (PointOf(OtherEnd(e)) == q) return 1;
    e = gPointNext[e];
  } while (e != p);
  return 0;
}

// Joins the points of ends a and b, unless that is to be skipped.
static void TryJoin(int a, int b) {
  int p = FindPoint(a), q = FindPoint(b);
  if (p == q || FindReach(a) == FindReach(b) || BothEndsOfAPiece(p, q)) return;
  if (gPointSize[p] < gPointSize[q]) std::swap(p, q);
  gPoint[q] = p;
  gPointSize[p] += gPointSize[q];
  std::swap(gPointNext[p], gPointNext[q]);  // the two rings become one
  JoinReach(a, b);
}

// Sorts the candidate pairs nearest first, ties by the earlier record.
static void SortPairs() {
  std::sort(gPair, gPair + gPairCnt, [](const EndPair& u, const EndPair& v) {
    if (u.by != v.by) return u.by < v.by;
    return u.a != v.a ? u.a < v.a : u.b < v.b;
  });
}

// Makes the points: each touching group that is not crowded is one point;
// the crowded ones are joined pair by pair, nearest first.
static void JoinPoints(int ends) {
  int shorts = 0;
  for (int e = 0; e < 2 * run.iPieceCnt; e++) {
    int group = FindTouch(e);
    if (!gCrowded[group]) continue;
    gPoint[e] = gReach[e] = gPointNext[e] = e;  // only crowded groups' ends are joined pair by pair
    gPointSize[e] = 1;
    if ((e & 1) && group == FindTouch(OtherEnd(e))) gShort[shorts++] = PieceOf(e);
  }
  if (shorts == 0) return;
  std::sort(gShort, gShort + shorts, [](int i, int j) {
    return gPiece[i].len != gPiece[j].len ? gPiece[i].len < gPiece[j].len : i < j;
  });
  gPairCnt = 0;
  ForEachCell(ends, PairsWithin, PairsAcross);
  SortPairs();
  for (int n = 0, s = 0; n < gPairCnt; n++) {
    for (; s < shorts && gPiece[gShort[s]].len <= gPair[n].by; s++)
      JoinReach(2 * gShort[s], 2 * gShort[s] + 1);
    TryJoin(gPair[n].a, gPair[n].b);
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
constexpr int kTurnBits = 20;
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
// the 16 ends whose directions lie nearest to its opposite.
static void GoStraight(const Key* keys, int n) {
  const double kMostTurn = 30 * (kPi / 180.0);
  const int kTried = 16;
  gPairCnt = 0;
  for (int i = 0; i < n; i++) {
    Key opposite = (TurnOfKey(keys[i]) + (Key{1} << (kTurnBits - 1))) & ((Key{1} << kTurnBits) - 1);
    int o = static_cast<int>(
        std::lower_bound(keys, keys + n, opposite, [](Key k, Key t) { return TurnOfKey(k) < t; }) -
        keys);
    int tried = std::min(n, kTried);
    for (int k = 0; k < tried; k++) {
      int a = EndOfKey(keys[i]), b = EndOfKey(keys[(o - tried / 2 + k + n) % n]);
      double turn = Turn(a, b);
      if (a != b && PieceOf(a) != PieceOf(b) && turn <= kMostTurn && gPairCnt < kPairLimit)
        gPair[gPairCnt++] = a < b ? EndPair{turn, a, b} : EndPair{turn, b, a};
    }
  }
  SortPairs();
  for (int m = 0; m < gPairCnt; m++)
    if (gLink[gPair[m].a] == kNoEnd && gLink[gPair[m].b] == kNoEnd)
      gLink[gPair[m].a] = gPair[m].b, gLink[gPair[m].b] = gPair[m].a;
}

// A free end's key by x: its place across the drawing's box, above its
// number, so that ends near in x lie near in the sort.
constexpr int kPlaceBits = 44;
static_assert(kEndBits + kPlaceBits <= 64, "a place and an end fit a key");

static Key FreeKey(int e) {
  double part = (EndX(e) / 2 - gHalfMinX) / (gHalfMaxX - gHalfMinX);
  double most = static_cast<double>((Key{1} << kPlaceBits) - 1);
  Key place = std::isfinite(part) ? static_cast<Key>(std::min(std::max(part, 0.0), 1.0) * most) : 0;
  return place << kEndBits | static_cast<Key>(e);
}

// Links the two ends at every point of two; with -r2 also the ends at
// junctions, where three or more meet, that go straight on. Lists the free
// ends, each alone at its point, in gFreeByX; returns their number.
static int LinkEnds(int ends, bool throughJunctions) {
  int atJunction = 0, free = 0;
  for (int e = 0; e < 2 * run.iPieceCnt; e++) gLink[e] = kNoEnd;
  for (int n = 0; n < ends; n++) {
    int e = EndAt(n), count, at = PointOf(e, &count);
    if (count == 1) gFreeByX[free++] = FreeKey(e);
    if (count == 2 && at != e) gLink[at] = e, gLink[e] = at;
    if (count > 2 && throughJunctions) gAtJunction[atJunction++] = JunctionKey(at, e);
  }
  // By the whole key: ends listed in the grid's order that leave alike come
  // out by their numbers.
  RadixSort(gAtJunction, atJunction, 0, kEndBits + kTurnBits + kEndBits, gSortSpare);
  for (int a = 0, b; a < atJunction; a = b) {
    for (b = a + 1; b < atJunction && PointOfKey(gAtJunction[b]) == PointOfKey(gAtJunction[a]);
         b++) {
    }
    GoStraight(gAtJunction + a, b - a);
  }
  return free;
}

// ---------------------------------------------------------------- near misses

// Returns the place in gFreeByX[0..n) of the free end nearest to the one at
// place i, on another piece and at most `reach` away; -1 if none. The search
// looks at most 64 ends each way in x.
static int NearestFree(int i, int n, double reach) {
  int e = EndOfKey(gFreeByX[i]), best = -1;
  double bestGap = reach;
  for (int way = -1; way <= 1; way += 2)
    for (int j = i + way, steps = 0; j >= 0 && j < n && steps < 64; j += way, steps++) {
      int f = EndOfKey(gFreeByX[j]);
      if (std::fabs(EndX(f) - EndX(e)) > bestGap) break;
      double gap = Gap(e, f);
      if (PieceOf(f) != PieceOf(e) && gap <= bestGap && (best < 0 || gap < bestGap))
        best = j, bestGap = gap;
    }
  return best;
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

// Finds the near misses among the n free ends in gFreeByX: two of
// different pieces, each the other's nearest, farther apart than the
// joining distance and at most 100 times it. Says the first five.
static void FindNearMisses(int n) {
  std::sort(gFreeByX, gFreeByX + n);
  double reach = 100 * gJoinDist;
  for (int i = 0; i < n; i++) gNearest[i] = NearestFree(i, n, reach);
  int misses = 0;
  for (int i = 0; i < n; i++) {
    int j = gNearest[i], a = EndOfKey(gFreeByX[i]);
    if (j <= i || gNearest[j] != i) continue;
    int b = EndOfKey(gFreeByX[j]);
    double gap = Gap(a, b);
    if (gap > gJoinDist) gNearMiss[misses++] = a < b ? NearMiss{a, b, gap} : NearMiss{b, a, gap};
  }
  std::sort(gNearMiss, gNearMiss + misses, [](const NearMiss& u, const NearMiss& v) {
    return u.a != v.a ? u.a < v.a : u.b < v.b;
  });
  run.iNearMissCnt = misses;
  for (int m = 0; m < misses && m < 5; m++) TellNearMiss(gNearMiss[m]);
  if (misses > 5) Tell("Near miss: %d more \n", misses - 5);
}

void NearMissOf(int m, int* a, int* b, double* gap) {
  *a = gNearMiss[m].a, *b = gNearMiss[m].b, *gap = gNearMiss[m].gap;
}

void SayNearMisses() {
  for (int m = 0; m < run.iNearMissCnt; m++) {
    const NearMiss& miss = gNearMiss[m];
    Say("#  near miss  jd(%d) (%.6f, %.6f) jd(%d) (%.6f, %.6f) gap(%.12f)\n",
        gPiece[PieceOf(miss.a)].jd, EndX(miss.a), EndY(miss.a), gPiece[PieceOf(miss.b)].jd,
        EndX(miss.b), EndY(miss.b), miss.gap);
  }
}

// ---------------------------------------------------------------- entry

int JoinPieces(const Options& o, int* merged) {
  SetJoinDistance(o.joinDist);
  int repeats = DropRepeats(merged);
  SetCells();
  int ends = EndsByCell();
  if (TouchingGroups(ends) > 0) JoinPoints(ends);
  FindNearMisses(LinkEnds(ends, o.pathMode == 2));
  return repeats;
}
