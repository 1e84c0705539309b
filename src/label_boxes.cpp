// Text boxes and what they meet.
#include "label_boxes.h"

#include <algorithm>
#include <cmath>

// Returns 1 for a byte that opens a double-byte CP932 character.
static int LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Returns v where it is a size above 0, else fallback.
static double SizeOr(double v, double fallback) {
  return std::isfinite(v) && v > 0 ? v : fallback;
}

TextSize TextSizeOf(double w, double h, double d, double scale) {
  double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
  return TextSize{SizeOr(w, kFallbackTextWidth) * s, SizeOr(h, kFallbackTextHeight) * s,
                  SizeOr(d, 0.0) * s};
}

double TextWidth(const char* text, size_t n, const TextSize& size) {
  double singles = 0, doubles = 0;
  for (size_t i = 0; i < n; i++) {
    if (LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < n)
      doubles++, i++;
    else
      singles++;
  }
  double chars = singles + doubles;
  return (singles / 2 + doubles) * size.w + (chars > 0 ? chars - 1 : 0.0) * size.d;
}

LabelBox TextBoxAt(double x, double y, const char* text, size_t n, const TextSize& size) {
  return LabelBox{x, y, x + TextWidth(text, n, size), y + size.h};
}

int BoxesMeet(const LabelBox& a, const LabelBox& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Narrows [*t0, *t1], the part of a segment p + t v inside the box along one
// axis, to where lo <= p + t v <= hi. Returns 0 when nothing is left.
static int Clip(double p, double v, double lo, double hi, double* t0, double* t1) {
  if (v == 0) return p >= lo && p <= hi;
  double a = (lo - p) / v, b = (hi - p) / v;
  if (a > b) std::swap(a, b);
  *t0 = std::max(*t0, a);
  *t1 = std::min(*t1, b);
  return *t0 <= *t1;
}

int BoxMeetsSegment(const LabelBox& b, double x1, double y1, double x2, double y2) {
  double t0 = 0, t1 = 1;
  return Clip(x1, x2 - x1, b.x0, b.x1, &t0, &t1) && Clip(y1, y2 - y1, b.y0, b.y1, &t0, &t1);
}

// Returns 1 when the point at angle deg (degrees) about the centre lies on
// the arc from a0 through sw degrees.
static int OnSpan(double deg, double a0, double sw) {
  if (sw >= 360) return 1;
  double past = std::fmod(deg - a0, 360.0);
  if (past < 0) past += 360.0;
  return past <= sw + 1e-9 || past >= 360.0 - 1e-9;
}

static int Inside(const LabelBox& b, double x, double y) {
  return x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
}

// Returns 1 when the arc crosses the line u = at (u being x when vertical,
// else y) between lo and hi of the other coordinate.
static int CrossesEdge(int vertical, double at, double lo, double hi, double cx, double cy,
                       double r, double a0, double sw) {
  double du = at - (vertical ? cx : cy);
  if (std::fabs(du) > r) return 0;
  double dv = std::sqrt(std::max(r * r - du * du, 0.0));
  for (double sign : {-1.0, 1.0}) {
    double v = (vertical ? cy : cx) + sign * dv;
    if (v < lo || v > hi) continue;
    double x = vertical ? at : v, y = vertical ? v : at;
    if (OnSpan(std::atan2(y - cy, x - cx) * (180.0 / 3.141592653589793), a0, sw)) return 1;
  }
  return 0;
}

// Returns the sign of hypot(x, y) - r: -1, 0 or 1 (0 also where either is
// no number). The sum of squares tells it at once unless it lies within
// rounding of r squared; only then is the hypotenuse itself worked out.
static int HypotAgainst(double x, double y, double r) {
  const double kNear = 1e-12, kSafe = 1e100, kTiny = 1e-100;
  if (r > kTiny && r < kSafe && std::fabs(x) < kSafe && std::fabs(y) < kSafe) {
    double s = x * x + y * y, rr = r * r;
    if (s > rr * (1 + kNear)) return 1;
    if (s < rr * (1 - kNear)) return -1;
  }
  double h = std::hypot(x, y);
  return h > r ? 1 : h < r ? -1 : 0;
}

ArcEnds ArcEndsOf(double cx, double cy, double r, double a0, double sw) {
  const double kRad = 3.141592653589793 / 180.0;
  double a1 = a0 + sw;
  return ArcEnds{cx + r * std::cos(a0 * kRad), cy + r * std::sin(a0 * kRad),
                 cx + r * std::cos(a1 * kRad), cy + r * std::sin(a1 * kRad)};
}

int BoxMeetsArc(const LabelBox& b, double cx, double cy, double r, double a0, double sw,
                const ArcEnds* ends) {
  // Far from the box's corners' reach, or the box wholly inside the circle.
  double nx = std::clamp(cx, b.x0, b.x1), ny = std::clamp(cy, b.y0, b.y1);
  if (HypotAgainst(nx - cx, ny - cy, r) > 0) return 0;
  double fx = std::max(std::fabs(b.x0 - cx), std::fabs(b.x1 - cx));
  double fy = std::max(std::fabs(b.y0 - cy), std::fabs(b.y1 - cy));
  if (HypotAgainst(fx, fy, r) < 0) return 0;
  ArcEnds own;
  if (ends == nullptr) own = ArcEndsOf(cx, cy, r, a0, sw), ends = &own;
  // Its ends: an arc, or a circle, that lies wholly inside crosses no edge.
  if (Inside(b, ends->x0, ends->y0) || Inside(b, ends->x1, ends->y1)) return 1;
  return CrossesEdge(1, b.x0, b.y0, b.y1, cx, cy, r, a0, sw) ||
         CrossesEdge(1, b.x1, b.y0, b.y1, cx, cy, r, a0, sw) ||
         CrossesEdge(0, b.y0, b.x0, b.x1, cx, cy, r, a0, sw) ||
         CrossesEdge(0, b.y1, b.x0, b.x1, cx, cy, r, a0, sw);
}
