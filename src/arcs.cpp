// The reading of a circle record's values as a circle or an arc.
#include "arcs.h"

#include <cmath>

#include "geometry.h"

// Returns the counterclockwise sweep from a1 to a2, taken into (0, 360]:
// 350 to 10 sweeps 20 degrees across 0, equal angles a full turn.
static double SweepOf(double a1, double a2) {
  double turn = a2 - a1;
  double sw = turn > 0 && turn <= 360.0 ? turn : std::fmod(turn, 360.0);
  return sw <= 0 ? sw + 360.0 : sw;
}

CurveKind CurveOf(const double* v, int n, Curve* c) {
  if (n != 3 && n != 7) return kNoCurve;
  for (int i = 0; i < n; i++)
    if (!std::isfinite(v[i])) return kNoCurve;
  if (!(v[2] > 0)) return kNoCurve;
  *c = Curve{v[0], v[1], v[2], 0.0, 360.0};
  if (n == 3) return kFullCircle;
  if (std::fabs(v[5] - 1) > kFlatSlack) return kEllipticalArc;
  double start = v[3] + v[6], sweep = SweepOf(v[3], v[4]);
  if (!std::isfinite(start) || !std::isfinite(sweep)) return kNoCurve;
  c->start = WithinTurn(start);
  if (360.0 - sweep <= kFullTurnSlack) return kFullCircle;
  c->sweep = sweep;
  return kOpenArc;
}
