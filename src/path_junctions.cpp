// Path mode, junctions: at a point of two ends the path goes on from one to
// the other; with -r2, at a point where three or more meet, the ends that
// go straight on are linked, the smallest turn first.
#include <algorithm>
#include <cmath>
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

// Returns the turn, in radians, from arriving at end a along its piece to
// leaving along end b's.
static double Turn(const Pieces& ps, int a, int b) {
  return std::fabs(std::remainder(Leaving(ps, b) - (Leaving(ps, a) + kPi), 2 * kPi));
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
// opposite: a run of the keys, round the turn. Links them in *link.
static void GoStraight(const Pieces& ps, const Key* keys, int n, std::vector<EndPair>* pairs,
                       std::vector<int>* link) {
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
      double turn = Turn(ps, a, b);
      if (a != b && PieceOf(a) != PieceOf(b) && turn <= kMostTurn)
        pairs->push_back(a < b ? EndPair{turn, a, b} : EndPair{turn, b, a});
    }
  }
  SortPairs(pairs);
  std::vector<int>& l = *link;
  for (const EndPair& m : *pairs)
    if (l[m.a] == kNoEnd && l[m.b] == kNoEnd) l[m.a] = m.b, l[m.b] = m.a;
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
  std::vector<EndPair> pairs;
  for (int a = 0, b; a < junctionEnds; a = b) {
    for (b = a + 1; b < junctionEnds && PointOfKey(atJunction[b]) == PointOfKey(atJunction[a]);
         b++) {
    }
    GoStraight(ps, atJunction.data() + a, b - a, &pairs, link);
  }
  return free;
}
