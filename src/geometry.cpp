// The rules of measure that both modes share.
#include "geometry.h"

#include <cmath>
#include <limits>

// Measures with plain square roots, turning to hypot where squares fail; circles are compared
// through the same distance.
double SegmentLength(double x1, double y1, double x2, double y2) {
  double squares = (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
  // Ends 1e-200 apart square to 0, but hypot still gives 1e-200.
  if (squares == 0 && (x1 != x2 || y1 != y2)) return std::hypot(x1 - x2, y1 - y2);
  return std::sqrt(squares);
}

double Distance(double ax, double ay, double bx, double by) {
  double dx = ax - bx, dy = ay - by, squares = dx * dx + dy * dy;
  if (squares >= std::numeric_limits<double>::min() &&
      squares <= std::numeric_limits<double>::max())
    return std::sqrt(squares);
  // Equal points come here too, their squares being 0, and get 0.
  return 2 * std::hypot(ax / 2 - bx / 2, ay / 2 - by / 2);
}

double WithinTurn(double deg) {
  // fmod keeps the sign: -450 becomes -90, and 360 becomes 0.
  return deg > -360.0 && deg < 360.0 ? deg : std::fmod(deg, 360.0);
}

int SameCircle(const Circle& a, const Circle& b, double d) {
  return Distance(a.cx, a.cy, b.cx, b.cy) <= d && std::fabs(a.r - b.r) <= d;
}
