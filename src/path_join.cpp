// Path mode, joining: the joining distance in force, and the steps of
// joining taken in turn: repeats dropped and overlaps merged, touching ends
// joined into points, the ends at each point linked where paths go on,
// and the near misses told.
#include <vector>

#include "geometry.h"
#include "path_joining.h"

// ---------------------------------------------------------------- the joining distance

// Returns the diagonal of the drawing's box, in quarters: finite for any
// finite box, where in halves a box from -1.5e308 to 1.5e308 overflows.
static double QuarterDiagonal(const Pieces& ps) {
  return Distance(ps.halfMinX / 2, ps.halfMinY / 2, ps.halfMaxX / 2, ps.halfMaxY / 2);
}

// Returns the joining distance: the one given with -j, or 1e-6 of the
// diagonal of the drawing's box (to the last bit as twice 1e-6 of the
// half diagonal).
static double JoinDistance(const Pieces& ps, double given) {
  return given >= 0 ? given : 4 * (1e-6 * QuarterDiagonal(ps));
}

// ---------------------------------------------------------------- entry

Joined JoinPieces(const Options& o, Pieces* ps) {
  Joined joined;
  joined.joinDist = JoinDistance(*ps, o.joinDist);
  joined.repeats = DropRepeats(ps, joined.joinDist, &joined.merged);
  Joining j;
  j.ps = ps, j.within = joined.joinDist;
  for (int i = 0; i < static_cast<int>(ps->piece.size()); i++)
    if (HasEnds(*ps, i)) j.ends.push_back(2 * i), j.ends.push_back(2 * i + 1);
  if (TouchingGroups(&j) > 0) JoinPoints(&j);
  std::vector<int> free = LinkEnds(&j, o.pathMode == 2, &joined.link);
  joined.nearMisses = FindNearMisses(*ps, free, joined.joinDist);
  return joined;
}
