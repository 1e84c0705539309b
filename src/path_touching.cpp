// Path mode, touching: ends of different pieces at most the joining
// distance apart make touching groups, found through hashed cells sized by
// the distance; where a group holds both ends of a piece, its ends are
// joined into points nearest first.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry.h"
#include "path_joining.h"
#include "point_grid.h"

// ---------------------------------------------------------------- touching

const int kAlone = -1;  // touch of an end in a group of its own: one end

// Puts the groups of ends a and b into one, rooted at the lower root.
static void JoinTouch(Joining* j, int a, int b) {
  a = FindTouch(j, a), b = FindTouch(j, b);
  if (a == b) return;
  if (a > b) std::swap(a, b);
  j->touch[a] += j->touch[b];  // the ends of both, counted at the lower root
  j->touch[b] = a;
}

// Lists the coordinates of the ends given, for a grid of them.
static void Coordinates(const Pieces& ps, const std::vector<int>& ends, std::vector<double>* x,
                        std::vector<double>* y) {
  x->resize(ends.size()), y->resize(ends.size());
  for (size_t k = 0; k < ends.size(); k++) (*x)[k] = EndX(ps, ends[k]), (*y)[k] = EndY(ps, ends[k]);
}

// Returns 1 when some end of a[0..na) touches some end of b[0..nb), and
// sets *u and *v to two that do. Boxes that lie farther apart than the
// joining distance touch nowhere, boxes whose farthest corners lie within
// it touch everywhere; between, the larger list is halved across its box.
static int AnyTouch(const Joining& j, int* a, int na, int* b, int nb, int* u, int* v) {
  if (na < nb) return AnyTouch(j, b, nb, a, na, v, u);
  const Pieces& ps = *j.ps;
  double within = j.within;
  if (static_cast<long long>(na) * nb <= 64) {
    for (int i = 0; i < na; i++)
      for (int k = 0; k < nb; k++)
        if (Gap(ps, a[i], b[k]) <= within) return *u = a[i], *v = b[k], 1;
    return 0;
  }
  Box p = BoxOf(ps, a, na), q = BoxOf(ps, b, nb);
  if (p.x0 == p.x1 && p.y0 == p.y1 && q.x0 == q.x1 && q.y0 == q.y1)  // two places: one gap
    return Gap(ps, a[0], b[0]) <= within ? (*u = a[0], *v = b[0], 1) : 0;
  double gx = std::max({0.0, q.x0 - p.x1, p.x0 - q.x1}),
         gy = std::max({0.0, q.y0 - p.y1, p.y0 - q.y1});
  double near = Distance(0, 0, gx, gy), far = Distance(0, 0, std::max(p.x1 - q.x0, q.x1 - p.x0),
                                                       std::max(p.y1 - q.y0, q.y1 - p.y0));
  if (near > Widened(within)) return 0;
  if (far < within * (1 - 0x1p-20)) return *u = a[0], *v = b[0], 1;
  bool wide = p.x1 - p.x0 >= p.y1 - p.y0;
  std::nth_element(a, a + na / 2, a + na, [&ps, wide](int s, int t) {
    return wide ? EndX(ps, s) < EndX(ps, t) : EndY(ps, s) < EndY(ps, t);
  });
  return AnyTouch(j, a, na / 2, b, nb, u, v) || AnyTouch(j, a + na / 2, na - na / 2, b, nb, u, v);
}

// Joins the ends of cell c of grid g that touch: all of them where the
// cells are so small that any two ends in one touch; else, the joining
// distance being 0, the ends at one place.
static void TouchWithin(Joining* j, const PointGrid& g, int c, bool cellsTouch) {
  const Pieces& ps = *j->ps;
  int a = g.start[c], n = g.start[c + 1] - a;
  const int* e = &g.items[a];
  if (cellsTouch) {
    for (int k = 1; k < n; k++) JoinTouch(j, e[0], e[k]);
    return;
  }
  std::vector<int> at(e, e + n);
  std::sort(at.begin(), at.end(), [&ps](int s, int t) {
    return EndX(ps, s) != EndX(ps, t) ? EndX(ps, s) < EndX(ps, t) : EndY(ps, s) < EndY(ps, t);
  });
  for (int k = 1; k < n; k++)
    if (EndX(ps, at[k]) == EndX(ps, at[k - 1]) && EndY(ps, at[k]) == EndY(ps, at[k - 1]))
      JoinTouch(j, at[k - 1], at[k]);
}

// Joins the groups of cells c and d of grid g where an end of one touches
// an end of the other.
static void TouchAcross(Joining* j, const PointGrid& g, int c, int d, bool cellsTouch) {
  const Pieces& ps = *j->ps;
  const int *e = &g.items[g.start[c]], *f = &g.items[g.start[d]];
  int ne = g.start[c + 1] - g.start[c], nf = g.start[d + 1] - g.start[d];
  if (!cellsTouch) {
    for (int s = 0; s < ne; s++)
      for (int t = 0; t < nf; t++)
        if (FindTouch(j, e[s]) != FindTouch(j, f[t]) && Gap(ps, e[s], f[t]) <= j->within)
          JoinTouch(j, e[s], f[t]);
    return;
  }
  if (FindTouch(j, e[0]) == FindTouch(j, f[0])) return;
  std::vector<int> a(e, e + ne), b(f, f + nf);
  int u, v;
  if (AnyTouch(*j, a.data(), ne, b.data(), nf, &u, &v)) JoinTouch(j, u, v);
}

// Returns 1 when cells di columns and dj rows apart, of the given side, may
// hold two ends that touch: the cells' nearest points lie within the
// joining distance.
static int CellsMayTouch(int di, int dj, double side, double within) {
  double gx = std::max(std::abs(di) - 1, 0) * side, gy = std::max(std::abs(dj) - 1, 0) * side;
  return gx * gx + gy * gy <= within * within * (1 + 0x1p-20);
}

// Returns 1 when the box of the ends of cell c of grid g lies within the
// joining distance of the cell di columns and dj rows on (along an axis
// where c is a coordinate of its own, only the cell itself is near).
static int BoxReaches(const PointGrid& g, int c, const Box& box, int di, int dj, double within) {
  double gx = 0, gy = 0, s = g.side;
  if (!(g.exact[c] & 1) && di != 0)
    gx = di > 0 ? static_cast<double>(g.cx[c] + di) * s - box.x1
                : box.x0 - static_cast<double>(g.cx[c] + di + 1) * s;
  if (!(g.exact[c] & 2) && dj != 0)
    gy = dj > 0 ? static_cast<double>(g.cy[c] + dj) * s - box.y1
                : box.y0 - static_cast<double>(g.cy[c] + dj + 1) * s;
  gx = std::max(gx, 0.0), gy = std::max(gy, 0.0);
  return Distance(0, 0, gx, gy) <= Widened(within);
}

// Groups the given ends that touch, through a grid whose cells are the
// greatest power of two under the joining distance over the square root of
// 2, so that any two ends in one touch and two that touch lie at most three
// cells apart each way.
static void TouchFinely(Joining* j, const std::vector<int>& ends) {
  const Pieces& ps = *j->ps;
  double within = j->within;
  std::vector<double> x, y;
  Coordinates(ps, ends, &x, &y);
  PointGrid g;
  g.Build(x, y, ends, PowerOfTwoAtMost(within / std::sqrt(2.0) / (1 + 0x1p-20)));
  std::vector<std::pair<int, int>> near;  // the offsets of the later cells that may touch
  for (int di = 0; di <= 3; di++)
    for (int dj = -3; dj <= 3; dj++)
      if ((di > 0 || dj > 0) && CellsMayTouch(di, dj, g.side, within)) near.emplace_back(di, dj);
  for (size_t c = 0; c < g.cx.size(); c++) {
    TouchWithin(j, g, static_cast<int>(c), true);
    Box box = BoxOf(ps, &g.items[g.start[c]], g.start[c + 1] - g.start[c]);
    for (const auto& [di, dj] : near) {
      int d = BoxReaches(g, static_cast<int>(c), box, di, dj, within)
                  ? g.Near(static_cast<int>(c), di, dj)
                  : -1;
      if (d >= 0) TouchAcross(j, g, static_cast<int>(c), d, true);
    }
  }
}

// Joins every two of the n ends of grid g from place a on and the m from
// place b on that touch, one by one.
static void TouchPairs(Joining* j, const PointGrid& g, int a, int n, int b, int m) {
  const int *e = &g.items[a], *f = &g.items[b];
  for (int s = 0; s < n; s++)
    for (int t = 0; t < m; t++)
      if (e[s] != f[t] && FindTouch(j, e[s]) != FindTouch(j, f[t]) &&
          Distance(g.px[a + s], g.py[a + s], g.px[b + t], g.py[b + t]) <= j->within)
        JoinTouch(j, e[s], f[t]);
}

// Returns the box of the n points of grid g from place a on, n at least 1.
static Box BoxOfPlaces(const PointGrid& g, int a, int n) {
  Box b{g.px[a], g.py[a], g.px[a], g.py[a]};
  for (int k = a + 1; k < a + n; k++) {
    b.x0 = std::min(b.x0, g.px[k]), b.x1 = std::max(b.x1, g.px[k]);
    b.y0 = std::min(b.y0, g.py[k]), b.y1 = std::max(b.y1, g.py[k]);
  }
  return b;
}

// Groups the ends that touch, through a grid whose cells are the least power
// of two over the joining distance, so that two ends that touch lie in one
// cell or two next to each other; the ends of a cell, or of two cells next
// to each other, are compared one by one where they are few, and go through
// a finer grid where they are many. Then marks the crowded groups. Returns
// their number.
int TouchingGroups(Joining* j) {
  const int kFew = 16;  // ends of a cell compared one by one
  const Pieces& ps = *j->ps;
  double within = j->within;
  int pieces = static_cast<int>(ps.piece.size());
  j->touch.assign(2 * pieces, kAlone), j->crowded.assign(2 * pieces, 0);
  std::vector<double> x, y;
  Coordinates(ps, j->ends, &x, &y);
  PointGrid g;
  bool any = within > 0;  // else only ends at one place touch
  g.BuildSorted(x, y, j->ends, any ? PowerOfTwoAbove(within * (1 + 0x1p-20)) : 1.0, true);
  int cursor = 0;
  for (size_t c = 0; c < g.cx.size(); c++) {
    int n = g.start[c + 1] - g.start[c];
    const int* e = &g.items[g.start[c]];
    if (n <= kFew && any)
      TouchPairs(j, g, g.start[c], n, g.start[c], n);
    else if (!any)
      TouchWithin(j, g, static_cast<int>(c), false);
    else
      TouchFinely(j, std::vector<int>(e, e + n));
    if (!any) continue;
    Box box = BoxOfPlaces(g, g.start[c], n);
    int later[4];
    const int di[4] = {0, 1, 1, 1}, dj[4] = {1, -1, 0, 1};
    g.Later(static_cast<int>(c), &cursor, later);
    for (int k = 0; k < 4; k++) {
      int d = later[k];
      if (d < 0 || !BoxReaches(g, static_cast<int>(c), box, di[k], dj[k], within)) continue;
      int m = g.start[d + 1] - g.start[d];
      const int* f = &g.items[g.start[d]];
      if (static_cast<long long>(n) * m <= kFew * kFew) {
        TouchPairs(j, g, g.start[c], n, g.start[d], m);
        continue;
      }
      std::vector<int> both(e, e + n);
      both.insert(both.end(), f, f + m);
      TouchFinely(j, both);
    }
  }
  int crowded = 0;
  for (int i = 0; i < pieces; i++) {
    if (!HasEnds(ps, i)) continue;
    int root = FindTouch(j, 2 * i);
    if (root != FindTouch(j, 2 * i + 1) || j->crowded[root]) continue;
    j->crowded[root] = 1;
    crowded++;
  }
  return crowded;
}

// Returns the root of the group of ends that touch e.
int FindTouch(Joining* j, int e) {
  std::vector<int>& t = j->touch;
  while (t[e] >= 0) {
    int up = t[e];
    if (t[up] >= 0) up = t[e] = t[up];  // a step skipped for the next look
    e = up;
  }
  return e;
}

// Returns the box of the n ends e, n at least 1.
Box BoxOf(const Pieces& ps, const int* e, int n) {
  Box b{EndX(ps, e[0]), EndY(ps, e[0]), EndX(ps, e[0]), EndY(ps, e[0])};
  for (int k = 1; k < n; k++) {
    b.x0 = std::min(b.x0, EndX(ps, e[k])), b.x1 = std::max(b.x1, EndX(ps, e[k]));
    b.y0 = std::min(b.y0, EndY(ps, e[k])), b.y1 = std::max(b.y1, EndY(ps, e[k]));
  }
  return b;
}

// ---------------------------------------------------------------- points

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
  const Pieces& ps = *j->ps;
  Places pl;
  // The ends sorted with their coordinates beside them, read in turn rather
  // than from the pieces, which lie all over the memory.
  struct At {
    double x, y;
    int e;
  };
  std::vector<At> at;
  for (int e : j->ends)
    if (j->crowded[FindTouch(j, e)]) at.push_back({EndX(ps, e), EndY(ps, e), e});
  std::sort(at.begin(), at.end(), [](const At& s, const At& t) {
    if (s.x != t.x) return s.x < t.x;
    return s.y != t.y ? s.y < t.y : s.e < t.e;
  });
  pl.ends.reserve(at.size());
  for (const At& a : at) pl.ends.push_back(a.e);
  for (int e : pl.ends) {
    j->point[e] = j->reach[e] = j->pointNext[e] = e, j->pointSize[e] = 1;
    j->reachLeft[FindTouch(j, e)]++;
  }
  pl.of.assign(j->touch.size(), -1);
  for (size_t a = 0, b; a < pl.ends.size(); a = b) {
    int e = pl.ends[a];
    bool whole = true;  // no piece has both ends here
    for (b = a + 1; b < pl.ends.size() && EndX(ps, pl.ends[b]) == EndX(ps, e) &&
                    EndY(ps, pl.ends[b]) == EndY(ps, e);
         b++)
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
  double gap = Gap(*j->ps, a, b);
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
  Coordinates(*j->ps, firsts, &x, &y);
  PointGrid g;
  g.BuildSorted(x, y, open, hi > 0 ? PowerOfTwoAbove(hi * (1 + 0x1p-20)) : 1.0);
  auto byPart = [&part](int s, int t) { return part[s] < part[t]; };
  for (size_t c = 0; c < g.cx.size(); c++)
    std::sort(g.items.begin() + g.start[c], g.items.begin() + g.start[c + 1], byPart);
  pairs->clear();
  int cursor = 0;
  for (size_t c = 0; c < g.cx.size(); c++) {
    const int *a = &g.items[g.start[c]], *aEnd = a + (g.start[c + 1] - g.start[c]);
    for (const int* u = a; u < aEnd; u++)
      for (const int* v = std::upper_bound(u, aEnd, *u, byPart); v < aEnd; v++)
        PairPlaces(j, pl, *u, *v, lo, hi, pairs);
    int later[4];  // the cells after c that may hold a place within a cell of it
    g.Later(static_cast<int>(c), &cursor, later);
    for (int d : later) {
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
void JoinPoints(Joining* j) {
  const Pieces& ps = *j->ps;
  double within = j->within;
  int pieces = static_cast<int>(ps.piece.size());
  j->point.assign(2 * pieces, 0), j->reach.assign(2 * pieces, 0);
  j->pointNext.assign(2 * pieces, 0), j->pointSize.assign(2 * pieces, 0);
  j->reachLeft.assign(2 * pieces, 0);
  Places pl = PlacesOf(j);
  std::vector<int> shorts;  // the pieces inside crowded groups, shortest first
  for (int i = 0; i < pieces; i++)
    if (HasEnds(ps, i) && j->crowded[FindTouch(j, 2 * i)] &&
        FindTouch(j, 2 * i) == FindTouch(j, 2 * i + 1))
      shorts.push_back(i);
  std::sort(shorts.begin(), shorts.end(), [&ps](int s, int t) {
    return ps.piece[s].len != ps.piece[t].len ? ps.piece[s].len < ps.piece[t].len : s < t;
  });
  const int kRounds = 8;
  std::vector<EndPair> pairs;
  size_t s = 0;
  for (int round = kRounds - 1; round >= 0; round--) {
    double hi = std::ldexp(within, -4 * round), lo = round == kRounds - 1 ? -1.0 : hi / 16;
    for (; s < shorts.size() && ps.piece[shorts[s]].len <= lo; s++)
      JoinReach(j, 2 * shorts[s], 2 * shorts[s] + 1);
    PairsWithin(j, pl, lo, hi, &pairs);
    for (const EndPair& pair : pairs) {
      for (; s < shorts.size() && ps.piece[shorts[s]].len <= pair.by; s++)
        JoinReach(j, 2 * shorts[s], 2 * shorts[s] + 1);
      TryJoin(j, pair.a, pair.b);
    }
    if (within == 0) break;  // one round: only ends at one place join
  }
}

// Returns the end by which the point of end e is known, and sets *count,
// when given, to the point's number of ends: a group that is not crowded
// is one point, known by its root.
int PointOf(Joining* j, int e, int* count) {
  int group = FindTouch(j, e), at = j->crowded[group] ? FindPoint(j, e) : group;
  if (count != nullptr) *count = j->crowded[group] ? j->pointSize[at] : -j->touch[group];
  return at;
}

// Sorts pairs nearest first (or least turn first), ties by the earlier
// record.
void SortPairs(std::vector<EndPair>* pairs) {
  std::sort(pairs->begin(), pairs->end(), [](const EndPair& u, const EndPair& v) {
    if (u.by != v.by) return u.by < v.by;
    return u.a != v.a ? u.a < v.a : u.b < v.b;
  });
}
