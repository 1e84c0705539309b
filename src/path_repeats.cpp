// Path mode, repeats and overlaps: a piece drawn again is dropped, and
// pieces on one line or circle that share more than the joining distance
// are merged into one, each into the earliest kept piece it meets, in
// record order. Every search goes by hashed cells sized by the distance it
// looks within, so that what it costs follows what it finds, not the
// drawing's extent.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "arcs.h"
#include "geometry.h"
#include "path_joining.h"
#include "point_grid.h"

// ---------------------------------------------------------------- repeats

// Returns 1 when the arcs or circles of pieces k and q lie on one circle.
static int OnOneCircle(const Pieces& ps, const Piece& k, const Piece& q, double within) {
  const ArcOf &a = ps.arc[k.arc], &b = ps.arc[q.arc];
  return SameCircle({a.cx, a.cy, a.r}, {b.cx, b.cy, b.r}, within);
}

// Returns 1 when the ends (ax, ay) and (bx, by) of two pieces of length len
// are one end drawn twice: they lie within the joining distance, and nearer
// to each other than to the pieces' other ends, so that short pieces in a
// row are no repeats.
static int SameEnd(double ax, double ay, double bx, double by, double len, double within) {
  double gap = Distance(ax, ay, bx, by);
  return gap <= within && gap < len / 2;
}

// Returns 1 when q repeats k: each end at an end of k (a line either way
// round, an arc in order, on k's circle).
static int Repeats(const Pieces& ps, const Piece& k, const Piece& q, double within) {
  if (k.kind != q.kind) return 0;
  double len = std::min(k.len, q.len);
  if (k.kind != kLine && !OnOneCircle(ps, k, q, within)) return 0;
  if (k.kind == kCircle) return std::fabs(ps.arc[k.arc].r - ps.arc[q.arc].r) < len / 2;
  if (SameEnd(k.x1, k.y1, q.x1, q.y1, len, within) && SameEnd(k.x2, k.y2, q.x2, q.y2, len, within))
    return 1;
  return k.kind == kLine && SameEnd(k.x1, k.y1, q.x2, q.y2, len, within) &&
         SameEnd(k.x2, k.y2, q.x1, q.y1, len, within);
}

// Returns the length that segments s and t share, when both ends of the
// shorter lie within the joining distance of the longer's line; else 0.
static double SharedLength(const Piece& s, const Piece& t, double within) {
  if (s.len > t.len) return SharedLength(t, s, within);
  double ux = (t.x2 - t.x1) / t.len, uy = (t.y2 - t.y1) / t.len;
  double off1 = (s.x1 - t.x1) * uy - (s.y1 - t.y1) * ux;
  double off2 = (s.x2 - t.x1) * uy - (s.y2 - t.y1) * ux;
  if (!(std::fabs(off1) <= within && std::fabs(off2) <= within)) return 0;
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
static double SharedArc(const Pieces& ps, const Piece& k, const Piece& q) {
  const ArcOf &a = ps.arc[k.arc], &b = ps.arc[q.arc];
  double at = StartOnK(a, b);
  // q's span from k's start: [at, at + b.sw], and once round before it.
  double deg = std::max(0.0, std::min(a.sw, at + b.sw) - at) +
               std::max(0.0, std::min(a.sw, at + b.sw - 360.0));
  return a.r * (std::min(deg, std::min(a.sw, b.sw)) * (kPi / 180.0));
}

// Returns 1 when q overlaps k: on one line or circle, sharing more than the
// joining distance of their length.
static int Overlaps(const Pieces& ps, const Piece& k, const Piece& q, double within) {
  if ((k.kind == kLine) != (q.kind == kLine)) return 0;
  if (k.kind == kLine) return SharedLength(k, q, within) > within;
  return OnOneCircle(ps, k, q, within) && SharedArc(ps, k, q) > within;
}

// Makes k the piece from the two farthest ends of k and q along k's way:
// for lines the two ends farthest apart, for arcs the span of both.
static void Merge(Pieces* pieces, int k, int q) {
  Pieces& ps = *pieces;
  Piece &p = ps.piece[k], &o = ps.piece[q];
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
  ArcOf &a = ps.arc[p.arc], &b = ps.arc[o.arc];
  double at = StartOnK(a, b);
  if (at <= a.sw) {
    a.sw = std::max(a.sw, at + b.sw);
  } else {  // q starts before k, coming round into it
    a.sw = std::max(a.sw + (360.0 - at), b.sw);
    a.a0 = b.a0;
  }
  if (360.0 - a.sw <= kFullTurnSlack) a.sw = 360.0, p.kind = kCircle;
  ArcEnds(pieces, k);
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
  Pieces* ps;     // the pieces sifted
  double within;  // the joining distance
  Buckets byEnds, byMiddle, byCircle;
  std::vector<MiddleFrame> frames;                         // per level of middles met, each once
  std::vector<int> endLevels, middleLevels, circleLevels;  // the levels in use, each once
  std::vector<std::vector<int>> middleItems;  // per level of middles, what is filed there
  // Per piece, where it was filed last: a line by its ends (an arc or a
  // circle, which stays a curve, by its circle) and a line by its middle.
  std::vector<CellHash> endsKey, middleKey;
  std::vector<int> seen;   // per piece, the search that last brought it up
  std::vector<int> found;  // what the search in hand brought up
  int search = 0;          // the search in hand
  int hand = 0;            // the piece it is for
  bool growing = false;    // which is a kept piece that grew
  // A cell to look into: the pieces filed in `in` under hash h, of which
  // `first` is the entry read first.
  struct Probe {
    Buckets* in;
    CellHash h;
    int first;
  };
  std::vector<Probe> cells;  // the cells the search in hand looks into
  // Makes the sieve for the pieces, of which `lines` are lines.
  Sieve(Pieces* pieces, double d, int lines)
      : ps(pieces),
        within(d),
        byEnds(lines),
        byMiddle(lines),
        byCircle(static_cast<int>(pieces->piece.size()) - lines),
        endsKey(pieces->piece.size(), 0),
        middleKey(pieces->piece.size(), 0),
        seen(pieces->piece.size(), -1) {}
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
static int MayOverlap(const Piece& p, double within) {
  return p.len < 0x1p1000 && p.len * (1 + 0x1p-40) > within;
}

// Notes kept piece k, unless the search in hand has looked at it, when the
// piece in hand repeats or overlaps it (or, growing, overlaps it).
static void Note(Sieve* s, int k) {
  if (s->seen[k] == s->search) return;
  s->seen[k] = s->search;
  const Pieces& ps = *s->ps;
  double within = s->within;
  const Piece &kept = ps.piece[k], &hand = ps.piece[s->hand];
  bool longer = MayOverlap(kept, within) && MayOverlap(hand, within);
  if (s->growing ? longer && Overlaps(ps, hand, kept, within)
                 : Repeats(ps, kept, hand, within) || (longer && Overlaps(ps, kept, hand, within)))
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

// Puts the cell of hash h, of the kept pieces filed in b, on the list of
// cells the search in hand looks into.
static void LookInto(Sieve* s, Buckets* b, CellHash h) {
  s->cells.push_back({b, h == 0 ? 1 : h, -1});
}

// Notes the kept pieces filed in the cells the search in hand looks into.
// The cells' first entries are read first, each apart from the others, so
// that the reads from far in memory overlap rather than wait on each
// other; empty cells are passed over.
static void LookIntoCells(Sieve* s) {
  for (Sieve::Probe& c : s->cells) c.first = c.in->First(c.h);
  for (const Sieve::Probe& c : s->cells)
    if (c.first >= 0)
      c.in->ForEach(
          c.h, [s](int k) { return s->ps->piece[k].kind != kGone; }, [s](int k) { Note(s, k); });
  s->cells.clear();
}

// Lists the cells of b to look into at the given level that hold a point
// within r of v (n coordinates) along each axis.
static void Look(Sieve* s, Buckets* b, int level, long long bin, const double* v, int n, double r) {
  long long lo[4], hi[4], index[6] = {level, bin};
  double side = SideOf(level);
  for (int k = 0; k < n; k++) {
    double w = Widened(r);
    lo[k] = Cell(v[k] - w, side), hi[k] = Cell(v[k] + w, side);
  }
  for (int k = 0; k < n; k++) index[k + 2] = lo[k];
  for (;;) {
    LookInto(s, b, HashCell(index, n + 2));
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
static double LeastAt(int level, double within, double* width) {
  double least = std::max(within, SideOf(level) / 4.04 - 2 * within) * (1 - 1e-9);
  *width = std::min(std::max(16 * within / least, 1e-9), 4.0);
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
static double RepeatReach(const Piece& p, double within) {
  return std::min(within, p.len / 2);
}

// Returns the least side of the cells that line p is filed in by its ends:
// 16 times the distance within which its ends repeat another's where that
// is the joining distance, 4 times where it is half its length, so that
// short lines side by side crowd no cell.
static double RepeatCell(const Piece& p, double within) {
  double r = RepeatReach(p, within);
  return r < within ? 4 * r : 16 * r;
}

// Returns the half width of the strip around line p's middle that holds
// every point within the joining distance of it.
static double StripOf(const Piece& p, double within) {
  return (p.len / 2 + within) * 1.01;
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
static double AcrossReach(int level, double width, double shorter, double within) {
  double turn = std::asin(std::min(1.0, 2.02 * within / shorter));
  return (within + SideOf(level) / 4 * (width + turn)) * 1.01;
}

// Returns the side of the cells across the lines of a level.
static double AcrossSide(int level, double width, double least, double within) {
  return PowerOfTwoAbove(std::max(4 * AcrossReach(level, width, least, within), 0x1p-1000));
}

// Returns the frame of the given level of middles, making it first if need
// be; it holds until the next level is made.
static MiddleFrame* FrameAt(Sieve* s, int level) {
  const size_t kBins = 64;
  for (MiddleFrame& f : s->frames)
    if (f.level == level) return &f;
  MiddleFrame f;
  double within = s->within;
  f.level = level, f.least = LeastAt(level, within, &f.width);
  f.turn = std::asin(std::min(1.0, 2.02 * within / f.least));
  f.across = AcrossReach(level, f.width, f.least, within);
  f.sideB = AcrossSide(level, f.width, f.least, within);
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

// Lists the cells of the lines' middles to look into at the given level and
// bin of directions that lie within `along` of point v along the bin's
// direction and within `across` across it; (c, sn) is the bin's direction,
// sideA and sideB the cells' sides along and across it.
static void LookMiddles(Sieve* s, int level, long long bin, const double* v, double along,
                        double across, double c, double sn, double sideA, double sideB) {
  double slack = (std::fabs(v[0]) + std::fabs(v[1])) * 0x1p-48;
  double a = v[0] * c + v[1] * sn, b = v[1] * c - v[0] * sn;
  double ra = Widened(along) + slack, rb = Widened(across) + slack;
  long long a1 = Cell(a + ra, sideA), b0 = Cell(b - rb, sideB), b1 = Cell(b + rb, sideB);
  for (long long i = Cell(a - ra, sideA); i <= a1; i++)
    for (long long j = b0; j <= b1; j++) {
      const long long index[4] = {level, bin, i, j};
      LookInto(s, &s->byMiddle, HashCell(index, 4));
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
  const Pieces& ps = *s->ps;
  double within = s->within;
  const Piece& p = ps.piece[i];
  if (p.kind != kLine) {
    const ArcOf& a = ps.arc[p.arc];
    const double circle[3] = {a.cx, a.cy, a.r};
    int level = LevelOf(16 * within, circle, 3);
    File(&s->byCircle, CellOf(level, 0, circle, 3), &s->endsKey[i], i);
    UseLevel(&s->circleLevels, level);
    return;
  }
  double ends[4];
  InOrder(p, ends);
  int level = LevelOf(RepeatCell(p, within), ends, 4);
  File(&s->byEnds, CellOf(level, 0, ends, 4), &s->endsKey[i], i);
  UseLevel(&s->endLevels, level);
  if (!MayOverlap(p, within)) return;
  const double middle[2] = {p.x1 / 2 + p.x2 / 2, p.y1 / 2 + p.y2 / 2};
  level = LevelOf(4 * StripOf(p, within), middle, 2);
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
  const Pieces& ps = *s->ps;
  double within = s->within;
  for (size_t at = 0; at < s->middleLevels.size(); at++) {
    int level = s->middleLevels[at];
    MiddleFrame* f = FrameAt(s, level);
    double side = SideOf(level), quarter = side / 4, width = f->width, least = f->least;
    double shorter = std::min(p.len, least);
    bool longer = shorter == least;  // the frame's own turn and reach
    double across = longer ? f->across : AcrossReach(level, width, shorter, within);
    double turn = longer ? f->turn : std::asin(std::min(1.0, 2.02 * within / shorter));
    double a = DirectionOf(p), from = std::floor((a - turn - 1e-9) / width);
    long long bins = std::min(
        static_cast<long long>(std::floor((a + turn + 1e-9) / width) - from) + 1, BinsOf(width));
    double steps = p.len <= 2 * quarter ? 0 : std::ceil(p.len / (2 * quarter));
    double sideA = 2 * side, sideB = f->sideB;
    double cells = 3 * (2 * across / sideB + 2);
    if (!((steps + 1) * cells * static_cast<double>(bins) <=
          static_cast<double>(s->middleItems[at].size()))) {
      for (int k : s->middleItems[at])
        if (ps.piece[k].kind != kGone) Note(s, k);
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
  const Pieces& ps = *s->ps;
  double within = s->within;
  const Piece& p = ps.piece[self];
  s->found.clear();
  s->search++;
  s->hand = self, s->growing = growing;
  s->seen[self] = s->search;
  if (p.kind == kLine) {
    for (int level : s->endLevels) {
      double r = std::min(RepeatReach(p, within), SideOf(level) / 4), ends[4];
      InOrder(p, ends);
      Look(s, &s->byEnds, level, 0, ends, 4, r);
      if (!(std::fabs(ends[2] - ends[0]) > 2 * Widened(r))) {  // either way round may be filed
        const double back[4] = {ends[2], ends[3], ends[0], ends[1]};
        Look(s, &s->byEnds, level, 0, back, 4, r);
      }
    }
    if (MayOverlap(p, within)) LookAlong(s, p);
  } else {
    const ArcOf& a = ps.arc[p.arc];
    const double circle[3] = {a.cx, a.cy, a.r};
    for (int level : s->circleLevels) Look(s, &s->byCircle, level, 0, circle, 3, within);
  }
  LookIntoCells(s);
  std::sort(s->found.begin(), s->found.end());
}

// Merges into k the kept pieces after it, in record order, that overlap it
// as it grows; a piece checked before k grew over it stays. Counts in
// *merged.
static void MergeLater(Sieve* s, int k, int* merged) {
  Pieces& ps = *s->ps;
  for (int last = k, grew = 1; grew;) {
    grew = 0;
    Candidates(s, k, true);
    for (int j : s->found) {
      if (j <= last) continue;
      last = j;
      if (!Overlaps(ps, ps.piece[k], ps.piece[j], s->within)) continue;
      Merge(s->ps, k, j);
      ps.piece[j].kind = kGone, ++*merged;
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
  Pieces& ps = *s->ps;
  Candidates(s, q, false);
  for (int k : s->found) {
    if (Repeats(ps, ps.piece[k], ps.piece[q], s->within)) {
      ps.piece[q].kind = kGone, ++*repeats;
      return;
    }
    if (!Overlaps(ps, ps.piece[k], ps.piece[q], s->within)) continue;
    Merge(s->ps, k, q);
    ps.piece[q].kind = kGone, ++*merged;
    FileKept(s, k);
    MergeLater(s, k, merged);
    return;
  }
  FileKept(s, q);
}

// Drops the pieces recorded again and merges the overlapping ones, each
// into the earliest kept piece it meets, in record order, the joining
// distance being `within`. Returns the repeats; *merged is set to the
// pieces merged.
int DropRepeats(Pieces* ps, double within, int* merged) {
  int n = static_cast<int>(ps->piece.size()), repeats = 0;
  *merged = 0;
  int lines = static_cast<int>(std::count_if(ps->piece.begin(), ps->piece.end(),
                                             [](const Piece& p) { return p.kind == kLine; }));
  Sieve s(ps, within, lines);
  for (int q = 0; q < n; q++) Sift(&s, q, &repeats, merged);
  return repeats;
}
