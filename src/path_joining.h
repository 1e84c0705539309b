// Path mode's joining, step by step, and what its steps share: the pieces
// (path_pieces.cpp) lose their repeats and overlaps (path_repeats.cpp); the
// ends that touch make groups and points (path_touching.cpp); at each point
// the ends through which paths go on are linked (path_junctions.cpp); the
// free ends that nearly meet are told (path_near_misses.cpp). path_join.cpp
// sets the joining distance and takes the steps in turn.
#ifndef VELDRAN_PATH_JOINING_H
#define VELDRAN_PATH_JOINING_H

#include <limits>
#include <vector>

#include "geometry.h"
#include "paths.h"

// Two ends of different pieces and the value they are taken by, least
// first: their gap when joining, the turn between them at a junction.
struct EndPair {
  double by;
  int a, b;
};

// Returns r widened by what rounding may take off a distance of r: a
// search within it misses nothing.
inline double Widened(double r) {
  return r * (1 + 0x1p-30) + std::numeric_limits<double>::denorm_min();
}

// Returns 1 when piece i has ends that meet others: a line or an arc.
inline int HasEnds(const Pieces& ps, int i) {
  return ps.piece[i].kind == kLine || ps.piece[i].kind == kArc;
}

// Returns the distance between ends a and b.
inline double Gap(const Pieces& ps, int a, int b) {
  return Distance(EndX(ps, a), EndY(ps, a), EndX(ps, b), EndY(ps, b));
}

// Sets the ends and the length of arc or circle i from its curve.
void ArcEnds(Pieces* pieces, int i);

// Drops the pieces recorded again and merges the overlapping ones, each
// into the earliest kept piece it meets, in record order, the joining
// distance being `within`. Returns the repeats; *merged is set to the
// pieces merged.
int DropRepeats(Pieces* ps, double within, int* merged);

// The box of some ends.
struct Box {
  double x0, y0, x1, y1;
};

// Returns the box of the n ends e, n at least 1.
Box BoxOf(const Pieces& ps, const int* e, int n);

// Sorts pairs nearest first (or least turn first), ties by the earlier
// record.
void SortPairs(std::vector<EndPair>* pairs);

// What joining works on: the ends of lines and arcs, the touching groups
// they make (ends linked, directly or through others, by gaps no longer
// than the joining distance; a group known by its lowest end, its root) and
// the points that the ends of crowded groups are joined into. A group is
// crowded when it holds both ends of a piece: there the order of joining
// matters. Elsewhere all of a group's ends are one point, whatever the
// order.
struct Joining {
  const Pieces* ps = nullptr;  // the pieces joined
  double within = 0;           // the joining distance
  std::vector<int> ends;       // the ends of lines and arcs, in order
  std::vector<int> touch;      // per end, its parent in its group; at a root, minus its ends
  std::vector<char> crowded;   // per group's root: it is crowded
  std::vector<int> point;      // crowded groups: per end, its parent towards its point's root
  std::vector<int>
      reach;  // crowded groups: parent, through joins and pieces no longer than the gap
  std::vector<int> pointNext;  // crowded groups: the next end of the same point, round in a ring
  std::vector<int> pointSize;  // crowded groups: per point's root, its ends
  std::vector<int> reachLeft;  // per crowded group's root, the parts its ends reach in
};

// Returns the root of the group of ends that touch e.
int FindTouch(Joining* j, int e);

// Returns the end by which the point of end e is known, and sets *count,
// when given, to the point's number of ends: a group that is not crowded
// is one point, known by its root.
int PointOf(Joining* j, int e, int* count = nullptr);

// Groups the ends that touch and marks the crowded groups. Returns their
// number.
int TouchingGroups(Joining* j);

// Makes the points of the crowded groups.
void JoinPoints(Joining* j);

// Links the two ends at every point of two; with -r2 also the ends at
// junctions, where three or more meet, that go straight on, in *link.
// Returns the free ends, each alone at its point.
std::vector<int> LinkEnds(Joining* j, bool throughJunctions, std::vector<int>* link);

// Returns the near misses among the free ends, in the order of the earlier
// record, `within` being the joining distance; says the first five.
std::vector<NearMiss> FindNearMisses(const Pieces& ps, const std::vector<int>& free, double within);

#endif
