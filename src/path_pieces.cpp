// Path mode's pieces: the lines and circular arcs of the second pass, in
// record order, with their ends, lengths and scales, and the box of the
// drawing they make; the sine and cosine path mode draws its curves with.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "arcs.h"
#include "chains.h"
#include "geometry.h"
#include "path_joining.h"

// ---------------------------------------------------------------- geometry

// Sets *s and *c to the sine and cosine of x, at most a quarter of pi
// either way, from their series up to the 17th and 16th powers: the next
// terms lie below a hundredth of the last digit. The same digits on every
// system, where the systems' own sin and cos differ in the last now and
// then. Terms go in pairs, then pairs of pairs, so that few products wait
// on each other.
static void SinCos(double x, double* s, double* c) {
  double z = x * x, z2 = z * z, z4 = z2 * z2;
  double s1 = -1.0 / 6 + z * (1.0 / 120), s3 = -1.0 / 5040 + z * (1.0 / 362880);
  double s5 = -1.0 / 39916800 + z * (1.0 / 6227020800);
  double s7 = -1.0 / 1307674368000 + z * (1.0 / 355687428096000);
  double c1 = -1.0 / 2 + z * (1.0 / 24), c3 = -1.0 / 720 + z * (1.0 / 40320);
  double c5 = -1.0 / 3628800 + z * (1.0 / 479001600);
  double c7 = -1.0 / 87178291200 + z * (1.0 / 20922789888000);
  *s = x + x * z * ((s1 + z2 * s3) + z4 * (s5 + z2 * s7));
  *c = 1 + z * ((c1 + z2 * c3) + z4 * (c5 + z2 * c7));
}

void CosSinDeg(double deg, double* c, double* s) {
  const double kWhole = 6755399441055744.0;  // 1.5 x 2^52: adding it rounds to a whole number
  double d = WithinTurn(deg);
  double q = (d / 90.0 + kWhole) - kWhole;  // the nearest quarter turn; d - 90 q is exact
  double cr, sr;
  SinCos((d - 90.0 * q) * (kPi / 180.0), &sr, &cr);
  int k = static_cast<int>(q) & 3;
  const double turned[4] = {cr, 0.0 - sr, 0.0 - cr, sr};  // cos of each quarter turn on
  *c = turned[k];
  *s = turned[(k + 3) & 3];
}

double ScaleOf(const Pieces& ps, int piece) {
  auto after = std::upper_bound(ps.scale.begin(), ps.scale.end(), piece,
                                [](int i, const ScaleFrom& f) { return i < f.piece; });
  return after[-1].s;
}

// Sets the ends and the length of arc or circle i from its curve.
void ArcEnds(Pieces* pieces, int i) {
  Pieces& ps = *pieces;
  Piece& p = ps.piece[i];
  const ArcOf& a = ps.arc[p.arc];
  double c0, s0, c1, s1;
  CosSinDeg(a.a0, &c0, &s0);
  CosSinDeg(a.a0 + a.sw, &c1, &s1);
  p.x1 = a.cx + a.r * c0, p.y1 = a.cy + a.r * s0;
  p.x2 = a.cx + a.r * c1, p.y2 = a.cy + a.r * s1;
  p.len = a.r * (a.sw * (kPi / 180.0));
}

// ---------------------------------------------------------------- pieces

// Widens the box of the drawing by the point (x, y), given in halves.
static void Widen(Pieces* ps, double hx, double hy) {
  ps->halfMinX = std::min(ps->halfMinX, hx), ps->halfMaxX = std::max(ps->halfMaxX, hx);
  ps->halfMinY = std::min(ps->halfMinY, hy), ps->halfMaxY = std::max(ps->halfMaxY, hy);
}

// Sets the box of the drawing to the point (x, y), given in halves.
static void BoxFrom(Pieces* ps, double hx, double hy) {
  ps->halfMinX = ps->halfMaxX = hx, ps->halfMinY = ps->halfMaxY = hy;
}

// Appends a piece of the kind for record jd_x, whose ends and length the
// caller sets. Returns it, or nullptr when the table is full.
static Piece* NewPiece(Pieces* ps, unsigned jd_x, PieceKind kind, double s) {
  if (ps->piece.size() >= static_cast<size_t>(kRecordLimit)) return nullptr;
  int i = static_cast<int>(ps->piece.size());
  if (ps->scale.empty() || ps->scale.back().s != s) ps->scale.push_back({i, s});
  ps->piece.push_back(Piece{0, 0, 0, 0, 0, -1, static_cast<unsigned short>(jd_x), kind});
  return &ps->piece.back();
}

void PathSegment(Pieces* ps, unsigned jd_x, const Drawing& d) {
  double x1 = d.seg.x1, y1 = d.seg.y1, x2 = d.seg.x2, y2 = d.seg.y2;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  Piece* p = NewPiece(ps, jd_x, kLine, GroupScale(d));
  if (p == nullptr) return;
  p->x1 = x1, p->y1 = y1, p->x2 = x2, p->y2 = y2;
  p->len = Distance(x1, y1, x2, y2);
  if (ps->piece.size() == 1) BoxFrom(ps, x1 / 2, y1 / 2);
  Widen(ps, x1 / 2, y1 / 2);
  Widen(ps, x2 / 2, y2 / 2);
}

void PathCircle(Pieces* ps, unsigned jd_x, const double* v, int n, const Drawing& d) {
  Curve c;
  CurveKind kind = CurveOf(v, n, &c);
  if (kind == kEllipticalArc) ps->elliptical++, EllipseEnds(ps, v, GroupScale(d));
  if (kind != kOpenArc && kind != kFullCircle) return;
  Piece* p = NewPiece(ps, jd_x, kind == kFullCircle ? kCircle : kArc, GroupScale(d));
  if (p == nullptr) return;
  int i = static_cast<int>(ps->piece.size()) - 1;
  p->arc = static_cast<int>(ps->arc.size());
  ps->arc.push_back(ArcOf{c.cx, c.cy, c.r, c.start, c.sweep});
  ArcEnds(ps, i);
  if (!std::isfinite(p->x1) || !std::isfinite(p->y1) || !std::isfinite(p->x2) ||
      !std::isfinite(p->y2)) {
    ps->piece.pop_back(), ps->arc.pop_back();  // ends past the range of reals: no piece
    return;
  }
  if (i == 0) BoxFrom(ps, p->x1 / 2, p->y1 / 2);
  if (p->kind == kCircle) {
    Widen(ps, c.cx / 2 - c.r / 2, c.cy / 2 - c.r / 2);
    Widen(ps, c.cx / 2 + c.r / 2, c.cy / 2 + c.r / 2);
  } else {
    Widen(ps, p->x1 / 2, p->y1 / 2);
    Widen(ps, p->x2 / 2, p->y2 / 2);
  }
}
