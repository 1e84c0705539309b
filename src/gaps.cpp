// Path mode, where the paths are cut: with --mark-gaps every near miss and
// every end of an elliptical arc at which a path stops gets a circle and a
// short text in the drawing, so that the drafter finds the place there.
#include <cmath>
#include <vector>

#include "options.h"
#include "paths.h"
#include "point_grid.h"
#include "report.h"
#include "run_state.h"
#include "writers.h"

// An end of an elliptical arc, with the scale of the layer group in force
// at its record.
struct EllipseEnd {
  double x, y, s;
};

static std::vector<EllipseEnd> gEllipseEnd;  // both ends of each elliptical arc met, in order

void EllipseEnds(const double* v, double s) {
  // x y r a1 a2 f t: the point at angle a of the circle of radius r, pressed
  // by the flatness f across its axis and turned by t about the centre.
  for (int side = 0; side < 2; side++) {
    double c, sn, ct, st;
    CosSinDeg(v[3 + side], &c, &sn);
    CosSinDeg(v[6], &ct, &st);
    double u = v[2] * c, w = v[2] * v[5] * sn;
    gEllipseEnd.push_back(EllipseEnd{v[0] + u * ct - w * st, v[1] + u * st + w * ct, s});
  }
}

// The ends at which paths stop (on no other piece's end), filed by cells
// a little wider than the joining distance: any end within that distance
// of a point lies in the point's cell or one of its eight neighbours.
struct FreeEnds {
  double side;
  Buckets cells;
};

// Returns the hash of the cell of (x, y) for cells of the given side,
// offset by di columns and dj rows.
static CellHash CellAt(double x, double y, double side, int di, int dj) {
  long long at[2] = {CellIndex(x, side) + di, CellIndex(y, side) + dj};
  return HashCell(at, 2);
}

// Returns the free ends of the pieces, filed by cells.
static FreeEnds FileFreeEnds() {
  std::vector<int> free;
  for (int e = 0; e < 2 * run.iPieceCnt; e++)
    if (gPiece[PieceOf(e)].kind != kGone && gPiece[PieceOf(e)].kind != kCircle &&
        gLink[e] == kNoEnd)
      free.push_back(e);
  FreeEnds f{gJoinDist > 0 ? PowerOfTwoAbove(gJoinDist) : 1,
             Buckets(static_cast<int>(free.size()))};
  for (int e : free) f.cells.Add(CellAt(EndX(e), EndY(e), f.side, 0, 0), e);
  return f;
}

// Returns 1 when a path stops within the joining distance of (x, y).
static int PathStopsAt(FreeEnds& f, double x, double y) {
  int stops = 0;
  for (int di = -1; di <= 1; di++)
    for (int dj = -1; dj <= 1; dj++)
      f.cells.ForEach(
          CellAt(x, y, f.side, di, dj), [](int) { return true; },
          [&](int e) { stops |= std::hypot(EndX(e) - x, EndY(e) - y) <= gJoinDist; });
  return stops;
}

// Writes a circle of the tick's half-length for scale s about (x, y) and
// text beside it, right of the circle. Returns 1.
static int MarkGap(const Options& o, double x, double y, double s, const char* text, Output* out) {
  double r = s * o.tickFactor;
  GapCircle(out, x, y, r);
  Text(out, x + r + 0.5 * s, y, text);
  return 1;
}

void MarkGaps(const Options& o, const std::vector<NearMiss>& misses, Output* out) {
  if (o.markGaps != 1) return;
  unsigned marks = out->marks;
  int circles = 0;
  for (size_t m = 0; m < misses.size() && !OutputStopped(*out); m++) {
    int a = misses[m].a, b = misses[m].b;
    char text[kJoinsBytes + 2] = "-j";
    JoinsAt(misses[m].gap, text + 2, sizeof text - 2);
    circles += MarkGap(o, EndX(a) / 2 + EndX(b) / 2, EndY(a) / 2 + EndY(b) / 2, ScaleOf(PieceOf(a)),
                       text, out);
  }
  FreeEnds ends = FileFreeEnds();
  for (size_t k = 0; k < gEllipseEnd.size() && !OutputStopped(*out); k++) {
    const EllipseEnd& p = gEllipseEnd[k];
    // "楕円", an ellipse, in CP932.
    if (std::isfinite(p.x) && std::isfinite(p.y) && PathStopsAt(ends, p.x, p.y))
      circles += MarkGap(o, p.x, p.y, p.s, "\x91\xC8\x89\x7E", out);
  }
  // The circles mark no path: a run that marked nothing else still says why.
  out->marks = marks;
  if (circles > 0)
    Tell(
        "Note: --mark-gaps drew %d circles where paths stop: at near misses, with the -j value "
        "that joins them, and at elliptical arcs \n",
        circles);
}
