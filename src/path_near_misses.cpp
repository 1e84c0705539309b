// Path mode, near misses: two free ends of different pieces, each the
// other's nearest and farther apart than the joining distance but within
// 100 times it, are told, with the -j value that would join them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geometry.h"
#include "path_joining.h"
#include "record_text.h"
#include "report.h"

// ---------------------------------------------------------------- near misses

// A tree of the free ends for finding each one's nearest: a span of them
// is halved at its middle end along the wider side of its box, down to a
// few ends. Node n's halves are nodes 2n + 1 and 2n + 2.
struct FreeTree {
  const Pieces* ps;
  const std::vector<int>* free;
  std::vector<int> at;   // places in `free`, arranged as the tree
  std::vector<Box> box;  // per node, the box of its ends
};

const int kLeaf = 8;  // ends a node holds without halving

// Arranges the span [lo, hi) of t's places as node n and its halves.
static void Arrange(FreeTree* t, int n, int lo, int hi) {
  const Pieces& ps = *t->ps;
  if (static_cast<size_t>(n) >= t->box.size()) t->box.resize(2 * n + 2);
  std::vector<int> ends(hi - lo);
  for (int k = lo; k < hi; k++) ends[k - lo] = (*t->free)[t->at[k]];
  t->box[n] = BoxOf(ps, ends.data(), hi - lo);
  if (hi - lo <= kLeaf) return;
  const Box& b = t->box[n];
  bool wide = b.x1 - b.x0 >= b.y1 - b.y0;
  const std::vector<int>& f = *t->free;
  std::nth_element(t->at.begin() + lo, t->at.begin() + (lo + hi) / 2, t->at.begin() + hi,
                   [&ps, &f, wide](int s, int u) {
                     return wide ? EndX(ps, f[s]) < EndX(ps, f[u])
                                 : EndY(ps, f[s]) < EndY(ps, f[u]);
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
  const Pieces& ps = *t.ps;
  const Box& b = t.box[n];
  double x = EndX(ps, q->e), y = EndY(ps, q->e);
  double gx = std::max({0.0, b.x0 - x, x - b.x1}), gy = std::max({0.0, b.y0 - y, y - b.y1});
  if (Distance(0, 0, gx, gy) > Widened(q->best)) return;
  if (hi - lo <= kLeaf) {
    const std::vector<int>& f = *t.free;
    for (int k = lo; k < hi; k++) {
      int s = t.at[k], e = f[s];
      if (PieceOf(e) == PieceOf(q->e)) continue;
      double gap = Gap(ps, q->e, e);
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
static std::vector<int> NearestFree(const Pieces& ps, const std::vector<int>& free, double reach) {
  std::vector<int> nearest(free.size(), -1);
  if (free.empty()) return nearest;
  FreeTree t{&ps, &free, std::vector<int>(free.size()), {}};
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
static void TellNearMiss(const Pieces& ps, const NearMiss& m) {
  char x1[32], y1[32], x2[32], y2[32], gap[32], joins[kJoinsBytes];
  Significant(EndX(ps, m.a), 10, x1, sizeof x1), Significant(EndY(ps, m.a), 10, y1, sizeof y1);
  Significant(EndX(ps, m.b), 10, x2, sizeof x2), Significant(EndY(ps, m.b), 10, y2, sizeof y2);
  Significant(m.gap, 6, gap, sizeof gap);
  JoinsAt(m.gap, joins, sizeof joins);
  Tell("Near miss: ends (%s, %s) and (%s, %s) are %s apart; -j%s joins them \n", x1, y1, x2, y2,
       gap, joins);
}

// Returns the near misses among the free ends: two of different pieces,
// each the other's nearest, farther apart than the joining distance and at
// most 100 times it, in the order of the earlier record. Says the first
// five.
std::vector<NearMiss> FindNearMisses(const Pieces& ps, const std::vector<int>& free,
                                     double within) {
  double reach = std::min(100 * within, std::numeric_limits<double>::max());
  std::vector<int> nearest = NearestFree(ps, free, reach);
  std::vector<NearMiss> misses;
  for (size_t s = 0; s < free.size(); s++) {
    int t = nearest[s];
    if (t < 0 || nearest[t] != static_cast<int>(s) || free[t] < free[s]) continue;
    int a = free[s], b = free[t];
    double gap = Gap(ps, a, b);
    if (gap > within) misses.push_back(NearMiss{a, b, gap});
  }
  std::sort(misses.begin(), misses.end(), [](const NearMiss& u, const NearMiss& v) {
    return u.a != v.a ? u.a < v.a : u.b < v.b;
  });
  for (size_t m = 0; m < misses.size() && m < 5; m++) TellNearMiss(ps, misses[m]);
  if (misses.size() > 5) Tell("Near miss: %d more \n", static_cast<int>(misses.size()) - 5);
  return misses;
}

void SayNearMisses(const Pieces& ps, const std::vector<NearMiss>& misses, const Output& out) {
  for (const NearMiss& miss : misses)
    Say(out, "#  near miss  jd(%d) (%.6f, %.6f) jd(%d) (%.6f, %.6f) gap(%.12f)\n",
        ps.piece[PieceOf(miss.a)].jd, EndX(ps, miss.a), EndY(ps, miss.a),
        ps.piece[PieceOf(miss.b)].jd, EndX(ps, miss.b), EndY(ps, miss.b), miss.gap);
}
