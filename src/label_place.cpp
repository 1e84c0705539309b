// Placing path mode's texts clear of each other and of the lines. What a
// text may meet is found through a grid of square cells: each segment, arc,
// box and leader is listed in the cells it passes, so that a box is tested
// only against what lies near it.
#include "label_place.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "paths.h"

namespace {

const double kRad = 3.141592653589793 / 180.0;
const long long kMostCells = 256;    // a region of more cells is listed everywhere
const double kMostParts = 1 << 20;   // a line or arc cut into more parts is listed everywhere
const double kCellsOfLines = 2e6;    // the cells all lines together may pass, about
const double kFar = 1e9;             // cell numbers are held within this either way
const double kLinesCellOfTexts = 8;  // the lines' cells, in the tallest text's heights

// What the grid lists: segments, arcs, placed boxes and their leaders, each
// by a number of its own: segments first, then arcs, boxes and leaders.
struct Grid {
  double x0 = 0, y0 = 0, cell = 1;
  double textCell = 1;  // the texts' cells: as fine as the texts, however long the lines
  size_t arcs = 0, boxes = 0, leaders = 0;  // where each kind's numbers start
  std::vector<Key> fixed;  // the lines: a cell's hash above kItemBits, an item below; sorted
  std::unordered_map<uint64_t, std::vector<int>> added;  // cell: the texts and leaders placed
  std::vector<int> everywhere;                           // items listed in no cell
  std::vector<unsigned> seen;                            // the last look that met each item
  unsigned look = 0;
  std::vector<char> done;  // for each text: placed and listed
  // For each arc its ends, worked out when a box is first tested against
  // it: most arcs of a drawing are never near a text.
  mutable std::vector<ArcEnds> arcEnds;
  mutable std::vector<char> arcEndsKnown;
  // The lines' cells some text may look into (none listed: every cell):
  // lines elsewhere are never asked for.
  std::vector<uint64_t> wanted;  // a bit for each cell of the span below, row by row
  long long wi0 = 0, wj0 = 0, wcols = 0, wrows = 0;
};

const long long kMostWanted = 1LL << 22;  // a span of more cells lists the lines everywhere

// Returns 1 when item is listed in g: a line, or a text placed (its leader
// where it has one).
int Listed(const Grid& g, const LabelScene& s, size_t item) {
  if (item < g.boxes) return 1;
  if (item < g.leaders) return g.done[item - g.boxes];
  return g.done[item - g.leaders] && s.placed[item - g.leaders].leader;
}

// Returns the cell number of coordinate v from origin o.
long long CellOf(double v, double o, double cell) {
  double u = std::floor((v - o) / cell);
  return static_cast<long long>(u > kFar ? kFar : u < -kFar ? -kFar : u == u ? u : 0.0);
}

const int kItemBits = 24;  // room for the items of any scene the output can hold

uint64_t CellKey(long long i, long long j) {
  return (static_cast<uint64_t>(i + (1LL << 31)) << 32) | static_cast<uint64_t>(j + (1LL << 31));
}

// Returns the hash of cell key k that the lines are sorted by: two cells
// that share one see each other's lines, which only costs a test more.
Key CellHash(uint64_t k) {
  return (k * 0x9E3779B97F4A7C15ULL) >> kItemBits;
}

// Calls visit(i0, j0, i1, j1) with the span of the cells of the given side
// that box b passes and returns 1; returns 0, visiting none, where b passes
// more than most cells.
template <class Visit>
int CellSpan(const Grid& g, double cell, const LabelBox& b, long long most, Visit visit) {
  long long i0 = CellOf(b.x0, g.x0, cell), i1 = CellOf(b.x1, g.x0, cell);
  long long j0 = CellOf(b.y0, g.y0, cell), j1 = CellOf(b.y1, g.y0, cell);
  if (!(i1 >= i0 && j1 >= j0) || (i1 - i0 + 1) * (j1 - j0 + 1) > most) return 0;
  visit(i0, j0, i1, j1);
  return 1;
}

// Calls visit(key) for each cell of the given side that box b passes and
// returns 1; returns 0, visiting none, where b passes more than kMostCells.
template <class Visit>
int EachCell(const Grid& g, double cell, const LabelBox& b, Visit visit) {
  return CellSpan(g, cell, b, kMostCells,
                  [&](long long i0, long long j0, long long i1, long long j1) {
                    for (long long i = i0; i <= i1; i++)
                      for (long long j = j0; j <= j1; j++) visit(CellKey(i, j));
                  });
}

// Calls visit(item) for each text and leader placed in the cells of the
// texts' side that box b passes and returns 1; returns 0, visiting none,
// where b passes more than kMostCells.
template <class Visit>
int EachAdded(const Grid& g, const LabelBox& b, Visit visit) {
  return EachCell(g, g.textCell, b, [&](uint64_t k) {
    auto list = g.added.find(k);
    if (list == g.added.end()) return;
    for (int item : list->second) visit(item);
  });
}

// Returns the column and row of cell key k.
void CellFromKey(uint64_t k, long long* i, long long* j) {
  *i = static_cast<long long>(k >> 32) - (1LL << 31);
  *j = static_cast<long long>(k & 0xFFFFFFFFULL) - (1LL << 31);
}

// Returns 1 when some text may look into the lines' cell of key k.
int Wanted(const Grid& g, uint64_t k) {
  if (g.wanted.empty()) return 1;
  long long i, j;
  CellFromKey(k, &i, &j);
  if (i < g.wi0 || j < g.wj0 || i >= g.wi0 + g.wcols || j >= g.wj0 + g.wrows) return 0;
  size_t bit = static_cast<size_t>((j - g.wj0) * g.wcols + (i - g.wi0));
  return static_cast<int>(g.wanted[bit >> 6] >> (bit & 63) & 1);
}

// Lists item in the cells of box b: among the lines, or among the texts.
// A line's parts are listed one after another: a cell that one of the last
// few entries lists for it already is not listed again.
void List(Grid* g, const LabelBox& b, int item, bool fixed) {
  bool listed = EachCell(*g, fixed ? g->cell : g->textCell, b, [&](uint64_t k) {
    if (!fixed) return g->added[k].push_back(item);
    if (!Wanted(*g, k)) return;
    Key entry = CellHash(k) << kItemBits | static_cast<Key>(item);
    size_t n = g->fixed.size();
    for (size_t back = 1; back <= 8 && back <= n; back++)
      if (g->fixed[n - back] == entry) return;
    g->fixed.push_back(entry);
  });
  if (!listed) g->everywhere.push_back(item);
}

// Returns the box of the points, widened by pad.
LabelBox Around(double xa, double ya, double xb, double yb, double pad) {
  return LabelBox{std::min(xa, xb) - pad, std::min(ya, yb) - pad, std::max(xa, xb) + pad,
                  std::max(ya, yb) + pad};
}

// Returns 1 when some text may look into a lines' cell that box b passes,
// or where that cannot be told cheaply: b passes many cells or is no box.
int MayBeAsked(const Grid& g, const LabelBox& b) {
  if (g.wanted.empty() ||
      !(std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1)))
    return 1;
  int any = 0;
  if (!EachCell(g, g.cell, b, [&](uint64_t k) { any |= Wanted(g, k); })) return 1;
  return any;
}

// Returns a margin that covers the rounding of points worked out from
// coordinates of magnitude up to m, beside the listed parts' own pad.
double Slack(double m, double pad) {
  return 2 * pad + 1e-12 * m;
}

// Lists segment s, cut into parts no longer than a cell.
void ListSegment(Grid* g, const ClearSegment& s, int item) {
  double m = std::max({std::fabs(s.x1), std::fabs(s.y1), std::fabs(s.x2), std::fabs(s.y2)});
  if (!MayBeAsked(*g, Around(s.x1, s.y1, s.x2, s.y2, Slack(m, 1e-9 * g->cell)))) return;
  double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  double parts = std::ceil(std::sqrt(dx * dx + dy * dy) / g->cell);  // past 1e154: everywhere
  if (!(parts <= kMostParts)) return g->everywhere.push_back(item);
  int n = std::max(1, static_cast<int>(parts));
  double pad = 1e-9 * g->cell;
  for (int k = 0; k < n; k++) {
    double t0 = static_cast<double>(k) / n, t1 = static_cast<double>(k + 1) / n;
    List(g,
         Around(s.x1 + t0 * (s.x2 - s.x1), s.y1 + t0 * (s.y2 - s.y1), s.x1 + t1 * (s.x2 - s.x1),
                s.y1 + t1 * (s.y2 - s.y1), pad),
         item, true);
  }
}

// Lists arc a, cut into parts of at most a cell and 10 degrees, each part's
// box widened by the height of its bow over the chord.
void ListArc(Grid* g, const ClearArc& a, int item) {
  double parts = std::max(std::ceil(a.r * a.sw * kRad / g->cell), std::ceil(a.sw / 10));
  if (!(parts <= kMostParts)) return g->everywhere.push_back(item);
  int n = std::max(1, static_cast<int>(parts));
  // A part's bow, r (1 - cos(x)) for half its turn x, is at most r x^2 / 2.
  double step = a.sw / n, half = step * kRad / 2;
  double pad = a.r * half * half / 2 + 1e-9 * (g->cell + a.r);
  // Each part starts where the last ended: its point is worked out once,
  // the first as the parts' own steps give it.
  double u = (a.a0 + 0 * step) * kRad, xu = a.cx + a.r * std::cos(u), yu = a.cy + a.r * std::sin(u);
  for (int k = 0; k < n; k++) {
    double v = (a.a0 + (k + 1) * step) * kRad;
    double xv = a.cx + a.r * std::cos(v), yv = a.cy + a.r * std::sin(v);
    List(g, Around(xu, yu, xv, yv, pad), item, true);
    xu = xv, yu = yv;
  }
}

// Returns the length of all lines, arcs and circles of the scene.
double LinesLength(const LabelScene& s) {
  double total = 0;
  for (const ClearSegment& l : s.segments)
    total += std::sqrt((l.x2 - l.x1) * (l.x2 - l.x1) + (l.y2 - l.y1) * (l.y2 - l.y1));
  for (const ClearArc& a : s.arcs) total += a.r * a.sw * kRad;
  return total;
}

// Returns the box of width w and height h beside point a at distance dist
// along its normal: where its anchor would stand, pushed on along the normal
// just as far as the whole box needs to lie beyond that distance.
LabelBox BoxBeside(const Beside& a, double dist, double w, double h) {
  double px = a.x + dist * a.nx, py = a.y + dist * a.ny;
  double least = std::min({0.0, w * a.nx, h * a.ny, w * a.nx + h * a.ny});
  double x = px - least * a.nx, y = py - least * a.ny;
  return LabelBox{x, y, x + w, y + h};
}

// Returns the box of wish w at step of its place k. A step moves the box
// by its own depth along the normal: a text height across a leg running
// east or west, its width across one running north.
LabelBox PlaceBox(const LabelWish& w, int k, int step) {
  const Beside& a = w.at[k];
  double depth = std::fabs(a.nx) * w.w + std::fabs(a.ny) * w.h;
  return BoxBeside(a, w.off + step * depth, w.w, w.h);
}

// Calls visit(i0, j0, i1, j1) with spans that hold every lines' cell that a
// place of a wish of s passes: the only cells the texts ask the lines of. A
// place wider than the cells a look goes through meets every line in turn,
// through no cell.
template <class Visit>
void EachLook(const Grid& g, const LabelScene& s, Visit visit) {
  for (const LabelWish& w : s.wishes)
    for (int k = 0; k < w.besides; k++) {
      // The steps go one way along the normal, so the box about the first
      // and the last holds them all.
      LabelBox a = PlaceBox(w, k, 0), b = PlaceBox(w, k, kLabelSteps);
      LabelBox all{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                   std::max(a.y1, b.y1)};
      if (CellSpan(g, g.cell, all, 4 * kMostCells, visit)) continue;
      for (int step = 0; step <= kLabelSteps; step++)
        CellSpan(g, g.cell, PlaceBox(w, k, step), kMostCells, visit);
    }
}

// Marks in g every lines' cell that a place of a wish of s passes, where
// their span is small enough for a bit each; else marks none.
void WantLooks(Grid* g, const LabelScene& s) {
  long long i0 = LLONG_MAX, j0 = LLONG_MAX, i1 = LLONG_MIN, j1 = LLONG_MIN;
  EachLook(*g, s, [&](long long a0, long long b0, long long a1, long long b1) {
    i0 = std::min(i0, a0), j0 = std::min(j0, b0), i1 = std::max(i1, a1), j1 = std::max(j1, b1);
  });
  if (i1 < i0 || (i1 - i0 + 1) > kMostWanted / (j1 - j0 + 1)) return;
  g->wi0 = i0, g->wj0 = j0, g->wcols = i1 - i0 + 1, g->wrows = j1 - j0 + 1;
  g->wanted.assign(static_cast<size_t>((g->wcols * g->wrows + 63) / 64), 0);
  EachLook(*g, s, [&](long long a0, long long b0, long long a1, long long b1) {
    for (long long j = b0; j <= b1; j++)
      for (long long i = a0; i <= a1; i++) {
        size_t bit = static_cast<size_t>((j - g->wj0) * g->wcols + (i - g->wi0));
        g->wanted[bit >> 6] |= uint64_t{1} << (bit & 63);
      }
  });
}

// Returns the grid of the scene's lines, cells four text heights wide (or
// wider, so that the lines pass about kCellsOfLines at most), its origin at
// the first text's point; with lookedAt, the lines listed only in the cells
// where some place of some wish looks. Returns 0 in *usable where no cell
// size can be had.
Grid LinesGrid(const LabelScene& s, bool lookedAt, bool* usable) {
  Grid g;
  double tallest = 0;
  for (const LabelWish& w : s.wishes) tallest = std::max(tallest, w.h);
  g.textCell = 2 * tallest;
  // The lines' cells as fine as a text is high: where many lines meet at one
  // point, a coarser cell hands each place of a text all of them to test.
  g.cell = std::max(kLinesCellOfTexts * tallest, LinesLength(s) / kCellsOfLines);
  g.x0 = s.wishes.empty() ? 0 : s.wishes[0].at[0].x;
  g.y0 = s.wishes.empty() ? 0 : s.wishes[0].at[0].y;
  *usable = std::isfinite(g.cell) && g.cell > 0 && g.textCell > 0 && std::isfinite(g.x0) &&
            std::isfinite(g.y0);
  if (!*usable) return g;
  g.arcs = s.segments.size();
  g.boxes = g.arcs + s.arcs.size();
  g.leaders = g.boxes + s.wishes.size();
  g.seen.assign(g.leaders + s.wishes.size(), 0);
  g.done.assign(s.wishes.size(), 0);
  if (lookedAt) WantLooks(&g, s);
  g.fixed.reserve(2 * (s.segments.size() + s.arcs.size()));
  for (size_t i = 0; i < s.segments.size(); i++)
    ListSegment(&g, s.segments[i], static_cast<int>(i));
  for (size_t i = 0; i < s.arcs.size(); i++) ListArc(&g, s.arcs[i], static_cast<int>(g.arcs + i));
  g.arcEnds.resize(s.arcs.size());
  g.arcEndsKnown.assign(s.arcs.size(), 0);
  std::vector<Key> spare(g.fixed.size());
  RadixSort(g.fixed.data(), static_cast<int>(g.fixed.size()), kItemBits, 64, spare.data());
  return g;
}

// Returns 1 when item meets box b: a line, a placed box or a leader.
int Meets(const Grid& g, const LabelScene& s, int item, const LabelBox& b) {
  size_t i = static_cast<size_t>(item);
  if (i < g.arcs) {
    const ClearSegment& l = s.segments[i];
    return BoxMeetsSegment(b, l.x1, l.y1, l.x2, l.y2);
  }
  if (i < g.boxes) {
    const ClearArc& a = s.arcs[i - g.arcs];
    size_t k = i - g.arcs;
    if (!g.arcEndsKnown[k]) g.arcEnds[k] = ArcEndsOf(a.cx, a.cy, a.r, a.a0, a.sw);
    g.arcEndsKnown[k] = 1;
    return BoxMeetsArc(b, a.cx, a.cy, a.r, a.a0, a.sw, &g.arcEnds[k]);
  }
  if (i < g.leaders) return BoxesMeet(b, s.placed[i - g.boxes].box);
  const ClearSegment& l = s.placed[i - g.leaders].line;
  return BoxMeetsSegment(b, l.x1, l.y1, l.x2, l.y2);
}

// Returns how many items near box b for which take(item) holds meet b, but
// at most most: beyond that the count is not needed.
template <class Take>
int MeetCount(Grid* g, const LabelScene& s, const LabelBox& b, int most, Take take) {
  unsigned look = ++g->look;
  int met = 0;
  auto tried = [&](int item) {
    if (met >= most || g->seen[static_cast<size_t>(item)] == look || !take(item)) return;
    g->seen[static_cast<size_t>(item)] = look;
    met += Meets(*g, s, item, b);
  };
  for (int item : g->everywhere) tried(item);
  bool near = EachCell(*g, g->cell, b, [&](uint64_t k) {
    Key h = CellHash(k);
    auto from = std::lower_bound(g->fixed.begin(), g->fixed.end(), h << kItemBits);
    for (auto it = from; it != g->fixed.end() && (*it >> kItemBits) == h && met < most; ++it)
      tried(static_cast<int>(*it & ((Key{1} << kItemBits) - 1)));
  });
  near = near && EachAdded(*g, b, tried);
  if (near) return met;
  for (size_t i = 0; i < g->seen.size(); i++)  // a box wider than kMostCells: every item
    if (Listed(*g, s, i)) tried(static_cast<int>(i));
  return met;
}

// Returns 1 when some item near box b for which take(item) holds meets b.
template <class Take>
int AnyMeets(Grid* g, const LabelScene& s, const LabelBox& b, Take take) {
  return MeetCount(g, s, b, 1, take) > 0;
}

// Returns the leader from (x, y) to the corner of box b nearest to it.
ClearSegment LeaderTo(double x, double y, const LabelBox& b) {
  double cx = std::fabs(b.x0 - x) <= std::fabs(b.x1 - x) ? b.x0 : b.x1;
  double cy = std::fabs(b.y0 - y) <= std::fabs(b.y1 - y) ? b.y0 : b.y1;
  return ClearSegment{x, y, cx, cy};
}

// Returns how many placed boxes the leader crosses, but at most most.
int Crossings(Grid* g, const LabelScene& s, const ClearSegment& l, int most) {
  LabelBox span = Around(l.x1, l.y1, l.x2, l.y2, 0);
  size_t boxes = g->boxes, leaders = g->leaders;
  unsigned look = ++g->look;
  int crossed = 0;
  auto box = [&](int item) {
    size_t i = static_cast<size_t>(item);
    if (crossed >= most || i < boxes || i >= leaders || g->seen[i] == look) return;
    g->seen[i] = look;
    crossed += BoxMeetsSegment(s.placed[i - boxes].box, l.x1, l.y1, l.x2, l.y2);
  };
  for (int item : g->everywhere) box(item);
  bool near = EachAdded(*g, span, box);
  if (!near)
    for (size_t i = boxes; i < leaders; i++)
      if (g->done[i - boxes]) box(static_cast<int>(i));
  return crossed;
}

// Returns 1 when box b, and its leader where it has one, meet nothing
// listed: no line, no box placed, no leader; the leader no box.
int Clear(Grid* g, const LabelScene& s, const LabelBox& b, const ClearSegment* leader) {
  if (AnyMeets(g, s, b, [](int) { return true; })) return 0;
  return leader == nullptr || Crossings(g, s, *leader, 1) == 0;
}

// Returns the place of wish w at step of its place k, with its leader once
// it has moved.
LabelPlaced PlaceAt(const LabelWish& w, int k, int step) {
  LabelBox b = PlaceBox(w, k, step);
  bool lead = w.leader && step > 0;
  ClearSegment line = lead ? LeaderTo(w.at[k].tx, w.at[k].ty, b) : ClearSegment{0, 0, 0, 0};
  return LabelPlaced{b.x0, b.y0, b, lead, line};
}

// Returns what place p of a text would meet, but at most most: the lines,
// boxes and leaders its box meets and the boxes its leader crosses.
int ClashesAt(Grid* g, const LabelScene& s, const LabelPlaced& p, int most) {
  int n = MeetCount(g, s, p.box, most, [](int) { return true; });
  return n + (p.leader && n < most ? Crossings(g, s, p.line, most - n) : 0);
}

// Sets *p to the first clear place of wish w: a label's side by side, a
// summary text's step by step, and returns 1. Where none is clear, a label
// takes the last step on its own side, a summary text its first place,
// unless another of its places meets fewer things; returns 0.
int PlaceOne(Grid* g, const LabelScene& s, const LabelWish& w, LabelPlaced* p) {
  int steps = kLabelSteps + 1, tries = w.besides * steps;
  auto place = [&](int n) {  // the n-th place tried
    int k = w.leader ? n / steps : n % w.besides, step = w.leader ? n % steps : n / w.besides;
    return PlaceAt(w, k, step);
  };
  for (int n = 0; n < tries; n++) {
    *p = place(n);
    if (Clear(g, s, p->box, p->leader ? &p->line : nullptr)) return 1;
  }
  *p = place(w.leader ? kLabelSteps : 0);
  int least = ClashesAt(g, s, *p, INT_MAX);
  // Only a place that meets fewer things matters: counting stops at least.
  for (int n = 0; n < tries && least > 1; n++) {
    LabelPlaced other = place(n);
    int c = ClashesAt(g, s, other, least);
    if (c < least) least = c, *p = other;
  }
  return 0;
}

// Lists placed text i, and its leader, among the texts.
void ListPlaced(Grid* g, const LabelPlaced& p, size_t i) {
  List(g, p.box, static_cast<int>(g->boxes + i), false);
  if (p.leader)
    List(g, Around(p.line.x1, p.line.y1, p.line.x2, p.line.y2, 1e-9 * g->cell),
         static_cast<int>(g->leaders + i), false);
  g->done[i] = 1;
}

// Returns the pairs of placed texts i < j whose boxes meet, j listed in g.
int PairsFrom(Grid* g, const LabelScene& s, size_t i) {
  const LabelBox& b = s.placed[i].box;
  size_t later = g->boxes + i;
  unsigned look = ++g->look;
  int pairs = 0;
  auto count = [&](int item) {
    size_t k = static_cast<size_t>(item);
    if (k <= later || k >= g->leaders || g->seen[k] == look) return;
    g->seen[k] = look;
    pairs += BoxesMeet(b, s.placed[k - g->boxes].box);
  };
  for (int item : g->everywhere) count(item);
  bool near = EachAdded(*g, b, count);
  if (!near)
    for (size_t k = later + 1; k < g->leaders; k++)
      if (g->done[k - g->boxes]) count(static_cast<int>(k));
  return pairs;
}

// Returns the clashes of the placed texts, listed in g: each box that a
// line or another text's leader meets, and each pair of boxes that meet.
int ClashesIn(Grid* g, const LabelScene& s) {
  int clashes = 0;
  for (size_t i = 0; i < s.placed.size(); i++) {
    size_t own = g->leaders + i;
    clashes += AnyMeets(g, s, s.placed[i].box, [&](int item) {
      size_t k = static_cast<size_t>(item);
      return (k < g->boxes || k >= g->leaders) && k != own;
    });
    clashes += PairsFrom(g, s, i);
  }
  return clashes;
}

}  // namespace

void PlaceLabels(LabelScene* scene) {
  scene->placed.clear();
  scene->clashes = 0;
  if (scene->wishes.empty()) return;
  bool usable;
  Grid g = LinesGrid(*scene, true, &usable);
  scene->placed.assign(scene->wishes.size(), LabelPlaced{});
  int unclear = 0;  // texts placed where something meets them
  for (int rank = 0; rank < kRanks; rank++) {
    for (size_t i = 0; i < scene->wishes.size(); i++) {
      const LabelWish& w = scene->wishes[i];
      if (w.rank != rank) continue;
      LabelPlaced& p = scene->placed[i];
      if (!usable) {
        LabelBox b = BoxBeside(w.at[0], w.off, w.w, w.h);
        p = LabelPlaced{b.x0, b.y0, b, false, ClearSegment{0, 0, 0, 0}};
        continue;
      }
      unclear += !PlaceOne(&g, *scene, w, &p);
      ListPlaced(&g, p, i);
    }
  }
  // Each text placed clear keeps clear of all before it, and those after it
  // of it and its leader: only a text placed unclear leaves clashes.
  scene->clashes = usable && unclear > 0 ? ClashesIn(&g, *scene) : 0;
}

int CountClashes(const LabelScene& scene) {
  bool usable;
  Grid g = LinesGrid(scene, false, &usable);
  if (!usable) return 0;
  for (size_t i = 0; i < scene.placed.size(); i++) ListPlaced(&g, scene.placed[i], i);
  return ClashesIn(&g, scene);
}
