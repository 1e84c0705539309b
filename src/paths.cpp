// Path mode: lines and circular arcs recorded in any order and direction are
// joined where their ends touch into paths, and every path is marked off
// along its length once the second pass has read the whole drawing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "record_text.h"
#include "run_state.h"
#include "veldran.h"

// ---------------------------------------------------------------- tables

// A loop is a full circle, or an arc closed on itself; a piece gone is a
// repeat of an earlier one, or one without extent: it is on no path.
enum { kLine, kArc, kLoop, kGone };

// A piece's record is kept small: a run touches each page of the tables
// afresh, and a fresh page costs more time than the work done in it.
struct Piece {
  double x1, y1, x2, y2;  // first and second end, in the recorded direction
  double len;             // its length
  int arc;                // its circle in gArc; lines have none
  unsigned short jd;      // record number
  unsigned char kind;
};
static_assert(kRecordLimit <= 1 << 16, "a record number fits its field");

struct Arc {
  double cx, cy, r;  // centre and radius
  double a0, sw;     // start angle and counterclockwise sweep, degrees
};

// The scales of the pieces, an entry where the scale changes: a piece has
// the scale of the last entry at or before it.
struct ScaleFrom {
  int piece;  // first piece with the scale
  double s;   // scale of the layer group in force at its record
};

// End e of piece e / 2: e even is its first end, odd its second. The tables
// live for the run outside the run state, which is rebuilt on the stack.
static Piece gPiece[kRecordLimit];
static Arc gArc[kRecordLimit];
static ScaleFrom gScale[kRecordLimit];
// Sort keys: what is sorted by in the high bits, an end or piece below.
typedef unsigned long long Key;
enum { kItemBits = 17 };
static_assert(2 * kRecordLimit <= 1 << kItemBits, "an end's number fits below a key");
// The tables of the joining steps. A step's tables take the place of those
// the steps before it are done with, so that a run touches no more memory
// than it must: fresh pages take much of its time.
struct LinkTables {
  int next[2 * kRecordLimit];     // the end linked to an end, or -1
  int waiting[2 * kRecordLimit];  // per point: its first end, or kBranch
};
static union {
  Key byCell[2 * kRecordLimit];  // touching: the ends by grid cell
  LinkTables link;               // then the links between ends
} gEnds;
static union {
  Key spare[2 * kRecordLimit];  // touching: the sort's second buffer
  int root[2 * kRecordLimit];   // then the touching point of each end, known by its lowest end
} gPoints;
// Path entries, the end through which a piece is entered: once the pieces
// are linked, their points are not needed.
static int* const gOrder = gPoints.root;
static Key gKeys[2 * kRecordLimit];    // repeats: sort keys, and the sort's second buffer
static int gSorted[kRecordLimit];      // loops by centre; the distinct pieces of a group
static int gPathAt[kRecordLimit + 1];  // first entry of each path
static bool gClosed[kRecordLimit];     // the path comes back to its start
static double gCum[kRecordLimit + 1];  // distance along the path at each entry's start

static const double kTouch = 1e-6;  // ends touch within this part of the drawing's diagonal
static double gMinX, gMinY;         // corner of the bounding box of all ends
static double gMaxX, gMaxY;         // the opposite corner
static double gHalfDiag;            // half the diagonal of that box
static double gHalfTol;             // half the touching distance

// ---------------------------------------------------------------- geometry

// Returns the length of the segment from (x1, y1) to (x2, y2): a path's
// length stays finite where the squares of its ends' distance overflow.
static double Length(double x1, double y1, double x2, double y2) {
  double m = SegmentLength(x1, y1, x2, y2);
  return std::isinf(m) ? std::hypot(x1 - x2, y1 - y2) : m;
}

// Returns deg degrees as an angle within its quarter turn, in radians, and
// sets *quarter to the quarter: 0 to 3 counterclockwise from the x axis.
static double InQuarter(double deg, int* quarter) {
  // Within a turn either way fmod would return deg itself.
  double d = deg > -360.0 && deg < 360.0 ? deg : fmod(deg, 360.0);
  if (d < 0) d += 360.0;
  int q = static_cast<int>(d / 90.0);
  *quarter = q & 3;
  return (d - 90.0 * q) * (run.PAI / 180.0);
}

// Sets *c and *s to the cosine and sine of the angle in quarter q whose
// cosine and sine within the quarter are cr and sr.
static void Turned(double cr, double sr, int q, double* c, double* s) {
  const double turn[4] = {cr, 0.0 - sr, 0.0 - cr, sr};
  *c = turn[q];
  *s = turn[(q + 3) & 3];
}

// Sets *c and *s to the cosine and sine of deg degrees, exact on the axes.
static void CosSinDeg(double deg, double* c, double* s) {
  int q;
  double rad = InQuarter(deg, &q);
  Turned(cos(rad), sin(rad), q, c, s);
}

// CosSinDeg of angles a and b together, so that the processor works on both
// at once: alone, each step of one waits on the step before.
static void CosSinDeg2(double a, double b, double* ca, double* sa, double* cb, double* sb) {
  int qa, qb;
  double ra = InQuarter(a, &qa), rb = InQuarter(b, &qb);
  double cra = cos(ra), sra = sin(ra), crb = cos(rb), srb = sin(rb);
  Turned(cra, sra, qa, ca, sa);
  Turned(crb, srb, qb, cb, sb);
}

// Returns 1 when (ax, ay) and (bx, by) touch. Halves keep extreme
// coordinates from overflowing.
static int Close(double ax, double ay, double bx, double by) {
  return std::hypot(ax / 2 - bx / 2, ay / 2 - by / 2) <= gHalfTol;
}

static double EndX(int e) {
  return e & 1 ? gPiece[e / 2].x2 : gPiece[e / 2].x1;
}
static double EndY(int e) {
  return e & 1 ? gPiece[e / 2].y2 : gPiece[e / 2].y1;
}

// Returns the scale of piece i.
static double ScaleOf(int i) {
  const ScaleFrom* after =
      std::upper_bound(gScale, gScale + run.iScaleCnt, i,
                       [](int piece, const ScaleFrom& f) { return piece < f.piece; });
  return after[-1].s;
}

// ---------------------------------------------------------------- pieces

// Widens the bounding box of all ends by the point (x, y).
static void Widen(double x, double y) {
  gMinX = std::min(gMinX, x), gMaxX = std::max(gMaxX, x);
  gMinY = std::min(gMinY, y), gMaxY = std::max(gMaxY, y);
}

// Appends a piece of the kind from (x1, y1) to (x2, y2) for record jd_x, its
// length len, and takes its ends into the bounding box. Returns the piece,
// or nullptr when the table is full.
static Piece* NewPiece(unsigned jd_x, int kind, double x1, double y1, double x2, double y2,
                       double len) {
  if (run.iPieceCnt >= kRecordLimit) return nullptr;
  int i = run.iPieceCnt++;
  double s = GroupScale();
  if (run.iScaleCnt == 0 || gScale[run.iScaleCnt - 1].s != s) gScale[run.iScaleCnt++] = {i, s};
  if (i == 0) gMinX = gMaxX = x1, gMinY = gMaxY = y1;
  Widen(x1, y1);
  Widen(x2, y2);
  Piece* p = &gPiece[i];
  unsigned short jd = static_cast<unsigned short>(jd_x);
  *p = Piece{x1, y1, x2, y2, len, -1, jd, static_cast<unsigned char>(kind)};
  return p;
}

// Takes the current segment as a piece when its coordinates are finite.
void PathSegment(unsigned jd_x) {
  double x1 = run.ILINEx1, y1 = run.ILINEy1, x2 = run.ILINEx2, y2 = run.ILINEy2;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  NewPiece(jd_x, kLine, x1, y1, x2, y2, Length(x1, y1, x2, y2));
}

// Takes a "ci" record's values as a piece: x y r (a full circle) or
// x y r a1 a2 f t with flatness 1 (a circular arc from a1 + t to a2 + t).
void PathCircle(unsigned jd_x, const double* v, int n) {
  if (n != 3 && n != 7) return;
  for (int i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return;
  if (!(v[2] > 0)) return;
  double a0 = 0, sw = 360;
  if (n == 7) {
    if (fabs(v[5] - 1) > 1e-9) return;  // an elliptical arc
    double turn = v[4] - v[3];
    a0 = v[3] + v[6];
    if (!std::isfinite(turn) || !std::isfinite(a0)) return;
    if (!(a0 > -360.0 && a0 < 360.0)) a0 = fmod(a0, 360.0);
    sw = turn > 0 && turn <= 360.0 ? turn : fmod(turn, 360.0);
    if (sw <= 0) sw += 360.0;
  }
  double c0, s0, c1, s1;
  CosSinDeg2(a0, a0 + sw, &c0, &s0, &c1, &s1);
  double x1 = v[0] + v[2] * c0, y1 = v[1] + v[2] * s0;
  double x2 = v[0] + v[2] * c1, y2 = v[1] + v[2] * s1;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  double len = v[2] * (sw * (run.PAI / 180.0));
  Piece* p = NewPiece(jd_x, sw == 360.0 ? kLoop : kArc, x1, y1, x2, y2, len);
  if (p == nullptr) return;
  p->arc = run.iArcCnt++;
  gArc[p->arc] = Arc{v[0], v[1], v[2], a0, sw};
}

// ---------------------------------------------------------------- touching

// Sets the touching distance from the bounding box of all pieces' ends.
static void Bounds() {
  gHalfDiag = std::hypot(gMaxX / 2 - gMinX / 2, gMaxY / 2 - gMinY / 2);
  gHalfTol = kTouch * gHalfDiag;
}

static int Item(Key k) {
  return static_cast<int>(k & ((Key{1} << kItemBits) - 1));
}

// Sorts keys[0..n) by their bits from `low` up to `bits`, a digit a pass
// through spare[0..n), each pass stable, so keys equal there keep their
// order: linear in n.
// One read counts the digits of every pass; a pass whose digit is the same
// in all keys is left out. Digits of 11 bits keep the counts and the places
// written to within the processor's nearer caches.
static void RadixSort(Key* keys, int n, int low, int bits, Key* spare) {
  enum { kDigit = 11, kDigits = 1 << kDigit, kMask = kDigits - 1, kPasses = 4 };
  static int count[kPasses][kDigits];
  int passes = (bits - low + kDigit - 1) / kDigit;
  if (n == 0) return;
  for (int d = 0; d < passes; d++) std::fill(count[d], count[d] + kDigits, 0);
  for (int i = 0; i < n; i++)
    for (int d = 0; d < passes; d++) count[d][keys[i] >> (low + kDigit * d) & kMask]++;
  Key *from = keys, *to = spare;
  for (int d = 0; d < passes; d++) {
    int shift = low + kDigit * d, *at = count[d];
    if (at[from[0] >> shift & kMask] == n) continue;  // one digit for all
    for (int k = 0, sum = 0; k < kDigits; k++) {
      int c = at[k];
      at[k] = sum;
      sum += c;
    }
    for (int i = 0; i < n; i++) to[at[from[i] >> shift & kMask]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::copy(from, from + n, keys);
}

static int& Root(int e) {
  return gPoints.root[e];
}

static int Find(int e) {
  while (Root(e) != e) e = Root(e) = Root(Root(e));
  return e;
}

// Joins the touching points of ends a and b; a point is known by its
// lowest end.
static void Join(int a, int b) {
  a = Find(a), b = Find(b);
  if (a < b) Root(b) = a;
  if (b < a) Root(a) = b;
}

// Returns the grid cell of end e. Cells are so small that ends in one cell
// always touch, and ends that touch lie at most two cells apart.
static Key CellOf(double x, double y) {
  const double perCell = std::sqrt(2.0) / kTouch;
  double u = 0, v = 0;  // the end's place in the box, 0 to 1 along the diagonal
  if (gHalfDiag > 0) {
    u = (x / 2 - gMinX / 2) / gHalfDiag;
    v = (y / 2 - gMinY / 2) / gHalfDiag;
  }
  // Through a signed whole number, which converts faster: the same value.
  Key gx = static_cast<Key>(static_cast<long long>(std::min(std::max(u * perCell, 0.0), 2e6)));
  Key gy = static_cast<Key>(static_cast<long long>(std::min(std::max(v * perCell, 0.0), 2e6)));
  return gx << 21 | gy;
}

// Sorts keys[0..n), already in order of grid column, by their whole keys
// within each column. Most columns hold a few ends; a full one goes to
// std::sort.
static void SortColumns(Key* keys, int n) {
  const int kColumn = kItemBits + 21;  // the first bit of the column in a key
  for (int a = 0, b; a < n; a = b) {
    for (b = a + 1; b < n && keys[b] >> kColumn == keys[a] >> kColumn; b++) {
    }
    if (b - a > 16) {
      std::sort(keys + a, keys + b);
      continue;
    }
    for (int i = a + 1; i < b; i++) {
      Key k = keys[i];
      int j = i;
      for (; j > a && keys[j - 1] > k; j--) keys[j] = keys[j - 1];
      keys[j] = k;
    }
  }
}

static Key CellAt(int n) {
  return gEnds.byCell[n] >> kItemBits;
}

static int EndAt(int n) {
  return Item(gEnds.byCell[n]);
}

// Returns the entry after the run of entries in the cell of entry n.
static int CellEnd(int n, int ends) {
  Key cell = CellAt(n);
  while (++n < ends && CellAt(n) == cell) {
  }
  return n;
}

// Joins the cells of entries a to aEnd and b to bEnd when any end of one
// touches any end of the other.
static void JoinCells(int a, int aEnd, int b, int bEnd) {
  if (Find(EndAt(a)) == Find(EndAt(b))) return;
  for (int i = a; i < aEnd; i++)
    for (int j = b; j < bEnd; j++) {
      int ei = EndAt(i), ej = EndAt(j);
      if (Close(EndX(ei), EndY(ei), EndX(ej), EndY(ej))) {
        Join(ei, ej);
        return;
      }
    }
}

// Joins the cells of entries a to aEnd and the cells from entry b on whose
// keys are at most `last`.
static void JoinCellsUpTo(int a, int aEnd, int b, Key last, int ends) {
  for (int bEnd; b < ends && CellAt(b) <= last; b = bEnd) {
    bEnd = CellEnd(b, ends);
    JoinCells(a, aEnd, b, bEnd);
  }
}

// Sorts the ends of all pieces but loops by grid cell, and makes every end
// a point of its own. Returns the number sorted.
static int EndsByCell() {
  int ends = 0;
  for (int i = 0; i < run.iPieceCnt; i++) {
    const Piece& p = gPiece[i];
    if (p.kind == kLoop) continue;
    gEnds.byCell[ends++] = CellOf(p.x1, p.y1) << kItemBits | static_cast<Key>(2 * i);
    gEnds.byCell[ends++] = CellOf(p.x2, p.y2) << kItemBits | static_cast<Key>(2 * i + 1);
  }
  // By column first, in two passes instead of four, then within columns.
  RadixSort(gEnds.byCell, ends, kItemBits + 21, kItemBits + 42, gPoints.spare);
  SortColumns(gEnds.byCell, ends);
  for (int e = 0; e < 2 * run.iPieceCnt; e++) Root(e) = e;
  return ends;
}

// Joins every two piece ends that touch, transitively, through a grid of
// cells sorted by key: each cell is compared with the cells up to two above
// it and in the two columns to its right, whose keys grow with its own, so
// one cursor per column suffices. Then Root leads from every end through
// lower ends to its point, the lowest.
static void Touching() {
  int ends = EndsByCell();
  int cursor[2] = {};
  for (int a = 0, aEnd; a < ends; a = aEnd) {
    aEnd = CellEnd(a, ends);
    for (int n = a + 1; n < aEnd; n++) Join(EndAt(n - 1), EndAt(n));
    Key cell = CellAt(a);
    // The next cell by key is the nearest candidate: mostly it lies too far.
    if (aEnd == ends || CellAt(aEnd) > cell + (Key{2} << 21) + 2) continue;
    JoinCellsUpTo(a, aEnd, aEnd, cell + 2, ends);
    for (int dx = 1; dx <= 2; dx++) {
      // A row's keys stay below 1 << 21, so the two below do not reach the
      // column before.
      Key low = cell + (static_cast<Key>(dx) << 21) - 2;
      int& n = cursor[dx - 1];
      n = std::max(n, aEnd);  // the cells so far lie below low
      while (n < ends && CellAt(n) < low) n++;
      JoinCellsUpTo(a, aEnd, n, low + 4, ends);
    }
  }
}

// ---------------------------------------------------------------- repeats

// Returns 1 when arcs or loops a and b lie on the same circle.
static int SameCircle(const Piece& p, const Piece& q) {
  const Arc &a = gArc[p.arc], &b = gArc[q.arc];
  return Close(a.cx, a.cy, b.cx, b.cy) && fabs(a.r / 2 - b.r / 2) <= gHalfTol;
}

// Returns the x of the centre of loop i.
static double CentreX(int i) {
  return gArc[gPiece[i].arc].cx;
}

// Drops the repeats among keys[n..end), pieces with the same points in
// record order: of lines all but the first, of arcs those on the circle of
// an earlier one kept. Returns the repeats.
static int RepeatedInGroup(const Key* keys, int n, int end) {
  int repeats = 0, kept = 0;
  for (; n < end; n++) {
    Piece& p = gPiece[Item(keys[n])];
    int m = 0;
    while (m < kept && p.kind == kArc && !SameCircle(p, gPiece[gSorted[m]])) m++;
    if (m < kept) {
      p.kind = kGone;
      repeats++;
    } else {
      gSorted[kept++] = Item(keys[n]);  // the group's distinct pieces so far
    }
  }
  return repeats;
}

// Drops the repeats among the pieces of gKeys[0..keyed): keys sort by
// points, then record, so the earliest record of a group stays. Returns
// the repeats.
static int RepeatedGroups(int keyed) {
  RadixSort(gKeys, keyed, kItemBits, kItemBits + 35, gKeys + kRecordLimit);
  int repeats = 0;
  for (int n = 0, end; n < keyed; n = end) {
    for (end = n + 1; end < keyed && gKeys[end] >> kItemBits == gKeys[n] >> kItemBits; end++) {
    }
    if (end - n > 1) repeats += RepeatedInGroup(gKeys, n, end);
  }
  return repeats;
}

// Drops the loops recorded again, found among neighbours by centre x; of two
// the later record goes. Returns the repeats.
static int RepeatedLoops(int loops) {
  std::sort(gSorted, gSorted + loops, [](int i, int j) {
    return CentreX(i) < CentreX(j) || (CentreX(i) == CentreX(j) && i < j);
  });
  int repeats = 0, kept = 0;
  for (int n = 0; n < loops; n++) {
    int i = gSorted[n], m = kept - 1;
    const Piece& p = gPiece[i];
    while (m >= 0 && CentreX(i) / 2 - CentreX(gSorted[m]) / 2 <= gHalfTol &&
           !SameCircle(p, gPiece[gSorted[m]]))
      m--;
    if (m < 0 || CentreX(i) / 2 - CentreX(gSorted[m]) / 2 > gHalfTol) {
      gSorted[kept++] = i;  // distinct so far; kept ones stay in centre order
      continue;
    }
    repeats++;
    int j = gSorted[m];
    gPiece[std::max(i, j)].kind = kGone;
    gSorted[m] = std::min(i, j);
  }
  return repeats;
}

// ---------------------------------------------------------------- links

const int kBranch = -2;  // a point where three or more ends meet

static int& Next(int e) {
  return gEnds.link.next[e];
}

static int& Waiting(int point) {
  return gEnds.link.waiting[point];
}

// Links end e of a line or arc at its point, when exactly two meet there:
// the point's first end waits there, the second links with it, a third
// undoes the link and makes the point a branch.
static void Link(int e) {
  int at = Root(e), first = Waiting(at);
  if (first == -1) {
    Waiting(at) = e;
  } else if (first >= 0 && Next(first) < 0) {
    Next(first) = e, Next(e) = first;
  } else if (first >= 0) {
    Next(Next(first)) = -1, Next(first) = -1;
    Waiting(at) = kBranch;
  }
}

// Links the ends of all lines and arcs, in rising order, after giving each
// end its point and dropping pieces whose two ends touch (an arc of half a
// turn or more so closed is a loop). Returns the number of loops, listed in
// gSorted.
static int LinkEnds() {
  int loops = 0;
  for (int i = 0; i < run.iPieceCnt; i++) {
    // An end's parent is a lower end, and a point is known by its lowest,
    // so in rising order each parent already holds its point and each point
    // has been cleared when its next end comes.
    for (int e = 2 * i; e <= 2 * i + 1; e++) {
      Root(e) = Root(Root(e));
      Waiting(e) = Next(e) = -1;
    }
    Piece& p = gPiece[i];
    if (p.kind != kLoop && Root(2 * i) == Root(2 * i + 1))
      p.kind = p.kind == kArc && gArc[p.arc].sw >= 180 ? kLoop : kGone;
    if (p.kind == kLoop) gSorted[loops++] = i;
    if (p.kind != kLine && p.kind != kArc) continue;
    Link(2 * i);
    Link(2 * i + 1);
  }
  return loops;
}

// Returns the other end at the point of end e where exactly two ends meet,
// -1 where e is alone, kBranch at a branch.
static int OtherEnd(int e) {
  if (Next(e) >= 0) return Next(e);
  return Waiting(Root(e)) == kBranch ? kBranch : -1;
}

// Returns 1 when the pieces of ends e and f, which share a point, have the
// same points: their other ends meet too, and arcs meet end for end.
static int SamePoints(int e, int f) {
  if (Root(e ^ 1) != Root(f ^ 1)) return 0;
  const Piece &p = gPiece[e / 2], &q = gPiece[f / 2];
  return p.kind == q.kind && (p.kind == kLine || (e & 1) == (f & 1));
}

// Returns the repeat search's key of line or arc i: its two points, either
// way round for a line, and whether it is an arc.
static Key PointsKey(int i) {
  Key p1 = static_cast<Key>(Root(2 * i)), p2 = static_cast<Key>(Root(2 * i + 1));
  Key arc = gPiece[i].kind == kArc;
  Key a = arc ? p1 : std::min(p1, p2), b = arc ? p2 : std::max(p1, p2);
  return (arc << 34 | a << 17 | b) << kItemBits | static_cast<Key>(i);
}

// Drops the lines and arcs recorded again (the ends linked): lines by their
// two points either way round, arcs by theirs in order and their circle; of
// two the later record goes. A repeat has an end at each point of the piece
// it repeats. So where a piece's point holds one other end, that end's piece
// is the one to compare; pieces between two branches are sorted by points.
// Returns the repeats.
static int RepeatedPieces() {
  int repeats = 0, keyed = 0;
  for (int j = 0; j < run.iPieceCnt; j++) {
    Piece& q = gPiece[j];
    if (q.kind != kLine && q.kind != kArc) continue;
    int e = 2 * j, f = OtherEnd(e);
    if (f == kBranch) f = OtherEnd(++e);
    if (f == kBranch) {
      gKeys[keyed++] = PointsKey(j);
    } else if (f >= 0 && f / 2 < j && SamePoints(e, f) &&
               (q.kind == kLine || SameCircle(gPiece[f / 2], q))) {
      q.kind = kGone;
      repeats++;
    }
  }
  return repeats + RepeatedGroups(keyed);
}

// Links the pieces whose ends touch, dropping first those without extent
// and those recorded again. Returns the number of repeats.
static int LinkPieces() {
  int repeats = RepeatedLoops(LinkEnds());
  int pieces = RepeatedPieces();
  if (pieces > 0) LinkEnds();  // without the repeats, some points hold fewer ends
  return repeats + pieces;
}

// ---------------------------------------------------------------- paths

const int kOnPath = -3;  // the link of an end through which a path enters its piece

// Returns 1 when piece i is on a path already.
static int OnPath(int i) {
  return Next(2 * i) == kOnPath || Next(2 * i + 1) == kOnPath;
}

// Appends the entry through end e to gOrder at *entries. The entry's link
// has been followed, so it keeps the mark that the piece is on a path.
static void Enter(int e, int* entries) {
  gOrder[(*entries)++] = e;
  Next(e) = kOnPath;
}

// Appends the path through piece i, the earliest of its pieces, to gOrder
// from *entries on, visiting each piece once: i, then the pieces back from
// its first end, which come in reverse and go before i (after it when they
// come round to it), then the pieces on from its second end. Returns 1 when
// the path is closed.
static int Trace(int i, int* entries) {
  int first = *entries, closed = 0;
  int back = Next(2 * i);  // an end of the piece before i
  Enter(2 * i, entries);
  if (gPiece[i].kind == kLoop) return 1;
  while (back >= 0 && !(closed = back / 2 == i)) {
    int entry = back ^ 1;  // the walk enters that piece through its other end
    back = Next(entry);
    Enter(entry, entries);
  }
  std::reverse(gOrder + first + 1, gOrder + *entries);
  if (!closed) {
    std::rotate(gOrder + first, gOrder + first + 1, gOrder + *entries);
    for (int e = Next(2 * i + 1); e >= 0; e = Next(e ^ 1)) Enter(e, entries);
  }
  // An open path starts on whichever end piece comes first in the file.
  if (!closed && gOrder[*entries - 1] / 2 < gOrder[first] / 2) {
    std::reverse(gOrder + first, gOrder + *entries);
    for (int n = first; n < *entries; n++) gOrder[n] ^= 1;
  }
  return closed;
}

// Finds every path, in the order of its earliest record. Returns the count.
static int Paths() {
  int paths = 0, entries = 0;
  for (int i = 0; i < run.iPieceCnt; i++) {
    if (gPiece[i].kind == kGone || OnPath(i)) continue;
    gPathAt[paths] = entries;
    gClosed[paths] = Trace(i, &entries);
    paths++;
  }
  gPathAt[paths] = entries;
  return paths;
}

// Fills gCum for path k. Returns its length.
static double Measure(int k) {
  int first = gPathAt[k], count = gPathAt[k + 1] - first;
  gCum[0] = 0;
  for (int n = 0; n < count; n++) gCum[n + 1] = gCum[n] + gPiece[gOrder[first + n] / 2].len;
  return gCum[count];
}

// Prints the path table: each path's pieces in walking order and its length.
static void SayPaths(int paths, int repeats) {
  if (run.isTest != 2) return;
  Say("#  path mode  pieces(%d) repeats(%d) paths(%d) touch(%.12f)\n", run.iPieceCnt, repeats,
      paths, 2 * gHalfTol);
  static const char* const kKind[] = {"line", "arc", "circle"};
  for (int k = 0; k < paths; k++) {
    Say("#  path(%d) %s leng=%.6f pieces(%d)\n", k + 1, gClosed[k] ? "closed" : "open", Measure(k),
        gPathAt[k + 1] - gPathAt[k]);
    for (int n = gPathAt[k]; n < gPathAt[k + 1]; n++)
      Say("#      jd(%u) %s %s\n", gPiece[gOrder[n] / 2].jd, kKind[gPiece[gOrder[n] / 2].kind],
          gOrder[n] & 1 ? "reversed" : "forward");
  }
}

// ---------------------------------------------------------------- marks

struct Spot {
  double x, y;  // the point
  Across tick;  // offsets from it to its tick's ends
  double s, h;  // scale of its piece, tick half-length
};

// Returns the spot at part t (0 to 1) along path entry e, walked the way
// the entry says. Both ends are the piece's own end points, exactly.
static Spot SpotOn(int e, double t) {
  const Piece& p = gPiece[e / 2];
  int back = e & 1;
  double sx = back ? p.x2 : p.x1, sy = back ? p.y2 : p.y1;
  double ex = back ? p.x1 : p.x2, ey = back ? p.y1 : p.y2;
  Spot o;
  o.s = ScaleOf(e / 2);
  o.h = o.s * run.Amp;
  if (p.kind == kLine) {
    o.x = t <= 0 ? sx : t >= 1 ? ex : (1 - t) * sx + t * ex;
    o.y = t <= 0 ? sy : t >= 1 ? ey : (1 - t) * sy + t * ey;
    o.tick = AcrossDirection(atan2(ey - sy, ex - sx), o.h);
    return o;
  }
  double c, s;
  const Arc& a = gArc[p.arc];
  CosSinDeg(a.a0 + a.sw * (back ? 1 - t : t), &c, &s);
  o.x = t <= 0 ? sx : t >= 1 ? ex : a.cx + a.r * c;
  o.y = t <= 0 ? sy : t >= 1 ? ey : a.cy + a.r * s;
  // Ticks lie along the radius; left of a counterclockwise walk is inwards.
  double in = back ? o.h : 0.0 - o.h;
  o.tick = {in * c, in * s, 0.0 - in * c, 0.0 - in * s};
  return o;
}

// Returns the spot at distance d along path k (gCum filled), d from 0 to L.
// A distance on a joint belongs to the piece that ends there; *at is the
// entry reached so far, as the distances only grow.
static Spot SpotAt(int k, double d, int* at) {
  int first = gPathAt[k], last = gPathAt[k + 1] - first - 1;
  while (*at < last && gCum[*at + 1] < d) ++*at;
  double len = gCum[*at + 1] - gCum[*at];
  double t = d >= gCum[*at + 1] ? 1.0 : len > 0 ? (d - gCum[*at]) / len : 0.0;
  return SpotOn(gOrder[first + *at], std::max(t, 0.0));
}

static void Tick(const Spot& o) {
  Tick(o.x, o.y, o.tick);
}

static int Stopped() {
  return run.isStopped || run.isWriteFail;
}

// Writes one division at distance d along path k, numbered when number > 0
// and numbering is on: number, point, tick.
static void Division(int k, double d, double L, int number, int* at) {
  if (fabs(d - L) <= 1e-9 * L) d = L;  // a division on the end lands there exactly
  Spot o = SpotAt(k, std::min(d, L), at);
  if (run.isNUM == 1 && number > 0) MojiOutD1(o.x, o.y + 0.5 * o.s, number);
  Ten(o.x, o.y);
  Tick(o);
}

// Returns the number of whole pitches P in L, a pitch that ends within
// 1e-9 × L of the end counted; sets *R to what is left.
static double Pitches(double L, double P, double* R) {
  double q = L / P, n = floor(q);
  *R = (q - n) * P;
  if ((n + 1) * P - L <= 1e-9 * L) n += 1, *R = 0;
  return n;
}

// Marks off path k of length L in the mode in force. Returns 1 when it got
// marks, 0 when it is shorter than one pitch.
static int MarkPath(int k, double L) {
  int at = 0;
  Spot start = SpotAt(k, 0, &at);
  if (run.iMode == 3) {
    int N = run.iDivN;
    Tick(start);
    Kci(start.x, start.y, 1.5 * start.h);
    for (int i = 1; i <= N && !Stopped(); i++) Division(k, i * L / N, L, i, &at);
    Spot end = SpotAt(k, L, &at);
    MojiOutSummary(end.x, end.y + end.s, L, N, L / N, 0);
    return 1;
  }
  double R, pitches = Pitches(L, run.Period, &R);
  if (pitches < 1) return 0;
  if (!PitchesFit(pitches)) return 1;
  int n = static_cast<int>(pitches);
  double P = run.Period;
  if (run.iMode == 1) {
    Tick(start);
    Kci(start.x, start.y, 1.5 * start.h);
    for (int i = 1; i <= n && !Stopped(); i++) Division(k, i * P, L, i, &at);
    Spot end = SpotAt(k, L, &at);
    MojiOutSummary(end.x, end.y + end.s, L, n, P, R);
    return 1;
  }
  MojiOutSummary(start.x, start.y + 2 * start.s, L, n, P, R);
  for (int i = 0; i <= n && !Stopped(); i++) Division(k, i < n ? R + i * P : L, L, n - i, &at);
  Spot end = SpotAt(k, L, &at);
  Kci(end.x, end.y, 1.5 * end.h);
  return 1;
}

// Joins the pieces of the second pass into paths and writes their marks,
// after one more text-type record: a text type that the drawing echoed must
// not set the type of the marks' texts.
void PathMarks() {
  if (Stopped() || run.isReadFail) return;
  Cnout(1);
  run.iPathCnt = run.iPathMarked = 0;
  if (run.iPieceCnt == 0) {
    run.iNoMark = kNoPiece;
    return;
  }
  Bounds();
  Touching();
  int repeats = LinkPieces();
  run.iPathCnt = Paths();
  SayPaths(run.iPathCnt, repeats);
  if (run.iPathCnt == 0) {
    run.iNoMark = kNoPiece;  // every piece without extent
    return;
  }
  if (!SettingsCanMark()) return;  // the settings are the reason
  int shorter = 0;
  for (int k = 0; k < run.iPathCnt && !Stopped(); k++) {
    double L = Measure(k);
    if (!std::isfinite(L)) continue;
    int marked = MarkPath(k, L);
    run.iPathMarked += marked;
    shorter += !marked;
  }
  if (run.iPathMarked == 0) run.iNoMark = shorter > 0 ? kShortPaths : kNoPathLength;
}
