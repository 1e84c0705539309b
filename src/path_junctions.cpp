// Path mode, junctions: at a point of two ends the path goes on from one to
// the other; with -r2, at a point where three or more meet, the ends that
// go straight on are linked, the smallest turn first.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry.h"
#include "path_joining.h"

// ---------------------------------------------------------------- links

// Returns the direction, in radians, in which a path leaves end e into its
// piece.
static double Leaving(const Pieces& ps, int e) {
  const Piece& p = ps.piece[PieceOf(e)];
  if (p.kind == kLine)
    return e & 1 ? std::atan2(p.y1 - p.y2, p.x1 - p.x2) : std::atan2(p.y2 - p.y1, p.x2 - p.x1);
  const ArcOf& a = ps.arc[p.arc];
  double deg = e & 1 ? a.a0 + a.sw - 90.0 : a.a0 + 90.0;  // along the circle, away from the end
  return std::remainder(deg, 360.0) * (kPi / 180.0);
}

// Returns the turn, in radians, from arriving along a piece that leaves its
// end in direction la to leaving in direction lb.
static double Turn(double la, double lb) {
  return std::fabs(std::remainder(lb - (la + kPi), 2 * kPi));
}

// A junction's end's key: its point, then the direction it leaves in as a
// part of a turn, above the end's number.
constexpr int kEndBits = 17;
constexpr int kTurnBits = 20;
static_assert(2 * kRecordLimit <= 1 << kEndBits, "an end's number fits its field");
static_assert(kEndBits + kTurnBits + kEndBits <= 64, "a point, a direction and an end fit a key");

static Key JunctionKey(const Pieces& ps, int at, int e) {
  double part = Leaving(ps, e) / (2 * kPi) + 0.5;  // 0 to 1 counterclockwise from -x
  double most = static_cast<double>((Key{1} << kTurnBits) - 1);
  Key turn = static_cast<Key>(std::min(std::max(part, 0.0), 1.0) * most);
  return (static_cast<Key>(at) << kTurnBits | turn) << kEndBits | static_cast<Key>(e);
}
static int PointOfKey(Key k) {
  return static_cast<int>(k >> (kTurnBits + kEndBits));
}
static int EndOfKey(Key k) {
  return static_cast<int>(k & ((Key{1} << kEndBits) - 1));
}

// A junction's ends round the point, sorted by the direction they leave in
// (ties by the end's number), and which of them are still free: a taken
// end is passed over in either direction in near constant time.
struct Ring {
  std::vector<double> dir;  // per place, the direction left in
  std::vector<int> end;     // per place, its end
  std::vector<int> run;     // per place, the first place of its direction
  std::vector<int> past;    // per place, the first place past its direction
  std::vector<int> right;   // per place, towards the next free place on; n past the last
  std::vector<int> left;    // per place + 1, towards the free place before; 0 before the first
};

// Returns the first free place at or after i, n when none is.
static int FreeOn(Ring* r, int i) {
  int root = i;
  while (r->right[root] != root) root = r->right[root];
  while (r->right[i] != root) i = std::exchange(r->right[i], root);
  return root;
}

// Returns the last free place at or before i, -1 when none is.
static int FreeBack(Ring* r, int i) {
  int root = i + 1;
  while (r->left[root] != root) root = r->left[root];
  for (int k = i + 1; r->left[k] != root;) k = std::exchange(r->left[k], root);
  return root - 1;
}

// Sets up *r with the n ends of keys, every one free.
static void RingOf(const Pieces& ps, const Key* keys, int n, Ring* r) {
  std::vector<std::pair<double, int>> by(n);
  for (int i = 0; i < n; i++) by[i] = {Leaving(ps, EndOfKey(keys[i])), EndOfKey(keys[i])};
  std::sort(by.begin(), by.end());
  r->dir.resize(n), r->end.resize(n), r->run.resize(n), r->past.resize(n);
  r->right.resize(n + 1), r->left.resize(n + 1);
  for (int i = 0; i < n; i++) {
    r->dir[i] = by[i].first, r->end[i] = by[i].second;
    r->run[i] = i > 0 && by[i].first == by[i - 1].first ? r->run[i - 1] : i;
    r->right[i] = i, r->left[i + 1] = i + 1;
  }
  r->right[n] = n, r->left[0] = 0;
  for (int i = n - 1; i >= 0; i--)
    r->past[i] = i + 1 < n && r->run[i + 1] == r->run[i] ? r->past[i + 1] : i + 1;
}

// The best free partner found so far of the end at place `from`: the least
// turn, ties to the lower end.
struct Partner {
  double turn;
  int place;
};

// Tries the ends of direction run `at` that are free, the lowest first,
// as partners of the end at place `from`, into *best. Ends of the same
// piece never pair.
static void TryRun(Ring* r, int from, int at, Partner* best) {
  const double kMostTurn = 30 * (kPi / 180.0);
  int n = static_cast<int>(r->end.size()), a = r->end[from];
  for (int i = FreeOn(r, r->run[at]); i < n && r->run[i] == r->run[at]; i = FreeOn(r, i + 1)) {
    if (PieceOf(r->end[i]) == PieceOf(a)) continue;
    // Either end's turn into the other may be the lesser by the last bit.
    double turn = std::min(Turn(r->dir[from], r->dir[i]), Turn(r->dir[i], r->dir[from]));
    if (turn <= kMostTurn && (best->place < 0 || turn < best->turn ||
                              (turn == best->turn && r->end[i] < r->end[best->place])))
      *best = Partner{turn, i};
    return;
  }
}

// Returns the free end nearest to straight on from the free end at place
// `from` within 30 degrees, ties to the lower end, or place -1. Walks out
// from the opposite direction both ways, each way until the turn passes the
// best found by more than rounding.
static Partner BestPartner(Ring* r, int from) {
  const double kMostTurn = 30 * (kPi / 180.0), kRounding = 1e-14;
  int n = static_cast<int>(r->end.size());
  double opposite = std::remainder(r->dir[from] + kPi, 2 * kPi);
  int s =
      static_cast<int>(std::lower_bound(r->dir.begin(), r->dir.end(), opposite) - r->dir.begin());
  Partner best{0, -1};
  auto beyond = [&](int i) {
    return Turn(r->dir[from], r->dir[i]) > (best.place < 0 ? kMostTurn : best.turn) + kRounding;
  };
  bool wrapped = false;
  for (int i = FreeOn(r, s % n);;) {
    if (i == n) {
      if (wrapped) break;
      wrapped = true, i = FreeOn(r, 0);
      continue;
    }
    if ((wrapped && i >= s) || beyond(i)) break;
    TryRun(r, from, i, &best);
    i = FreeOn(r, r->past[i]);
  }
  wrapped = false;
  for (int i = FreeBack(r, s - 1);;) {
    if (i < 0) {
      if (wrapped) break;
      wrapped = true, i = FreeBack(r, n - 1);
      continue;
    }
    if ((wrapped && i < s) || beyond(i)) break;
    TryRun(r, from, i, &best);
    i = FreeBack(r, r->run[i] - 1);
  }
  return best;
}

// Takes the end at place i: it is passed over from now on.
static void Take(Ring* r, int i) {
  r->right[i] = i + 1, r->left[i + 1] = i;
}

// Links the ends of the junction keys[0..n) that go straight on: pairs
// turning at most 30 degrees, the smallest turn first, ties to the earlier
// record. Two free ends each the other's best free partner are linked just
// as taking the least pair first would link them; such a pair is found by
// following best partners from any free end, each step a lesser pair than
// the one before, until two ends name each other. Links them in *link.
static void GoStraight(const Pieces& ps, const Key* keys, int n, Ring* r, std::vector<int>* link) {
  RingOf(ps, keys, n, r);
  std::vector<char> done(n, 0);  // linked, or no free end goes straight on from it
  std::vector<int> chain;        // places, each the best free partner of the one before
  std::vector<int>& l = *link;
  for (int start = 0; start < n; start++) {
    if (done[start]) continue;
    chain.assign(1, start);
    while (!chain.empty()) {
      int top = chain.back();
      Partner p = BestPartner(r, top);
      if (p.place < 0) {
        done[top] = 1, chain.pop_back();
      } else if (chain.size() > 1 && p.place == chain[chain.size() - 2]) {
        int a = r->end[top], b = r->end[p.place];
        l[a] = b, l[b] = a;
        done[top] = done[p.place] = 1;
        Take(r, top), Take(r, p.place);
        chain.resize(chain.size() - 2);
      } else {
        chain.push_back(p.place);
      }
    }
  }
}

// Links the two ends at every point of two; with -r2 also the ends at
// junctions, where three or more meet, that go straight on, in *link.
// Returns the free ends, each alone at its point.
std::vector<int> LinkEnds(Joining* j, bool throughJunctions, std::vector<int>* link) {
  const Pieces& ps = *j->ps;
  std::vector<Key> atJunction;
  std::vector<int> free;
  std::vector<int>& l = *link;
  l.assign(2 * ps.piece.size(), kNoEnd);
  for (int e : j->ends) {
    int count, at = PointOf(j, e, &count);
    if (count == 1) free.push_back(e);
    if (count == 2 && at != e) l[at] = e, l[e] = at;
    if (count > 2 && throughJunctions) atJunction.push_back(JunctionKey(ps, at, e));
  }
  std::vector<Key> spare(atJunction.size());
  int junctionEnds = static_cast<int>(atJunction.size());
  RadixSort(atJunction.data(), junctionEnds, 0, kEndBits + kTurnBits + kEndBits, spare.data());
  Ring ring;
  for (int a = 0, b; a < junctionEnds; a = b) {
    for (b = a + 1; b < junctionEnds && PointOfKey(atJunction[b]) == PointOfKey(atJunction[a]);
         b++) {
    }
    GoStraight(ps, atJunction.data() + a, b - a, &ring, link);
  }
  return free;
}
