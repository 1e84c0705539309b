// Path mode, where the paths are cut: with --mark-gaps every near miss and
// every end of an elliptical arc at which a path stops gets a circle and a
// short text in the drawing, so that the drafter finds the place there.
#include <algorithm>
#include <cmath>

#include "options.h"
#include "paths.h"
#include "report.h"
#include "run_state.h"
#include "writers.h"

// An end of an elliptical arc, with the scale of the layer group in force
// at its record.
struct EllipseEnd {
  double x, y, s;
};

static EllipseEnd gEllipseEnd[2 * kRecordLimit];  // both ends of each elliptical arc met
static int gFreeByX[2 * kRecordLimit];            // the ends where paths stop, by x

void EllipseEnds(const double* v, double s) {
  int k = 2 * (run.iEllipticalCnt - 1);
  if (k < 0 || k >= 2 * kRecordLimit) return;
  // x y r a1 a2 f t: the point at angle a of the circle of radius r, pressed
  // by the flatness f across its axis and turned by t about the centre.
  for (int side = 0; side < 2; side++) {
    double c, sn, ct, st;
    CosSinDeg(v[3 + side], &c, &sn);
    CosSinDeg(v[6], &ct, &st);
    double u = v[2] * c, w = v[2] * v[5] * sn;
    gEllipseEnd[k + side] = EllipseEnd{v[0] + u * ct - w * st, v[1] + u * st + w * ct, s};
  }
}

// Lists the ends at which paths stop (on no other piece's end) in gFreeByX,
// by x. Returns their number.
static int FreeEnds() {
  int n = 0;
  for (int e = 0; e < 2 * run.iPieceCnt; e++)
    if (gPiece[PieceOf(e)].kind != kGone && gPiece[PieceOf(e)].kind != kCircle &&
        gLink[e] == kNoEnd)
      gFreeByX[n++] = e;
  std::sort(gFreeByX, gFreeByX + n, [](int a, int b) { return EndX(a) < EndX(b); });
  return n;
}

// Returns 1 when a path stops within the joining distance of (x, y), among
// the n ends of gFreeByX. It looks at most 64 ends from where x begins.
static int PathStopsAt(double x, double y, int n) {
  int i = static_cast<int>(std::lower_bound(gFreeByX, gFreeByX + n, x - gJoinDist,
                                            [](int e, double at) { return EndX(e) < at; }) -
                           gFreeByX);
  for (int steps = 0; i < n && steps < 64 && EndX(gFreeByX[i]) <= x + gJoinDist; i++, steps++)
    if (std::hypot(EndX(gFreeByX[i]) - x, EndY(gFreeByX[i]) - y) <= gJoinDist) return 1;
  return 0;
}

// Writes a circle of the tick's half-length for scale s about (x, y) and
// text beside it, right of the circle. Returns 1.
static int MarkGap(const Options& o, double x, double y, double s, const char* text) {
  double r = s * o.tickFactor;
  GapCircle(x, y, r);
  Text(x + r + 0.5 * s, y, text);
  return 1;
}

void MarkGaps(const Options& o, const std::vector<NearMiss>& misses) {
  if (o.markGaps != 1) return;
  unsigned marks = run.marks;
  int circles = 0;
  for (size_t m = 0; m < misses.size() && !OutputStopped(); m++) {
    int a = misses[m].a, b = misses[m].b;
    char text[kJoinsBytes + 2] = "-j";
    JoinsAt(misses[m].gap, text + 2, sizeof text - 2);
    circles +=
        MarkGap(o, EndX(a) / 2 + EndX(b) / 2, EndY(a) / 2 + EndY(b) / 2, ScaleOf(PieceOf(a)), text);
  }
  int n = FreeEnds();
  for (int k = 0; k < 2 * run.iEllipticalCnt && k < 2 * kRecordLimit && !OutputStopped(); k++) {
    const EllipseEnd& p = gEllipseEnd[k];
    // "楕円", an ellipse, in CP932.
    if (std::isfinite(p.x) && std::isfinite(p.y) && PathStopsAt(p.x, p.y, n))
      circles += MarkGap(o, p.x, p.y, p.s, "\x91\xC8\x89\x7E");
  }
  // The circles mark no path: a run that marked nothing else still says why.
  run.marks = marks;
  if (circles > 0)
    Tell(
        "Note: --mark-gaps drew %d circles where paths stop: at near misses, with the -j value "
        "that joins them, and at elliptical arcs \n",
        circles);
}
