// Chain division: the first pass finds the chains of touching segments and
// their lengths; the second walks each chain and marks it off.
#include "chains.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "geometry.h"
#include "record_text.h"
#include "report.h"
#include "run_state.h"
#include "writers.h"

// ---------------------------------------------------------------- geometry

static int SamePoint(double xa, double ya, double xb, double yb) {
  return xa == xb && ya == yb;
}

// Returns 1 when the current segment has the ends of (x1, y1)-(x2, y2), in
// either direction.
static int SameEnds(const Drawing& d, double x1, double y1, double x2, double y2) {
  return (SamePoint(d.seg.x1, d.seg.y1, x1, y1) && SamePoint(d.seg.x2, d.seg.y2, x2, y2)) ||
         (SamePoint(d.seg.x1, d.seg.y1, x2, y2) && SamePoint(d.seg.x2, d.seg.y2, x1, y1));
}

// ---------------------------------------------------------------- finder

// Returns 1 when the current segment shares an end with the previous one.
static int Touches(const ChainFinder* f, const Drawing& d) {
  return SamePoint(d.seg.x1, d.seg.y1, f->previous.x1, f->previous.y1) ||
         SamePoint(d.seg.x1, d.seg.y1, f->previous.x2, f->previous.y2) ||
         SamePoint(d.seg.x2, d.seg.y2, f->previous.x1, f->previous.y1) ||
         SamePoint(d.seg.x2, d.seg.y2, f->previous.x2, f->previous.y2);
}

static void KeepAsPrevious(ChainFinder* f, const Drawing& d) {
  f->previous = d.seg;
}

// Adds the current segment to the chain being built, opening a chain first
// when none is open.
static void Count(ChainFinder* f, const Drawing& d) {
  if (f->wasTouching == 0) {
    f->count++;
    f->length = SegmentLength(f->previous.x1, f->previous.y1, f->previous.x2, f->previous.y2);
    // The last segment record handled: right before this one, or before a gap.
    f->chains[f->count].first = f->lastRecord;
  }
  f->length += SegmentLength(d.seg.x1, d.seg.y1, d.seg.x2, d.seg.y2);
  f->chains[f->count].length = f->length;
}

// Files segment record a into the chain table. Returns 1 when the segment
// was passed over (table full, or a duplicate of the previous one), else 0.
int FileSegment(ChainFinder* f, unsigned a, int level, const Drawing& d, const Output& out) {
  // The table's four slots are full (slot 0 stays unused): later chains
  // would never be marked, as the walk marks the first three.
  if (f->count > 3) return 1;
  if (d.segments <= 1) {
    f->lastRecord = static_cast<int>(a);
    f->touching = f->wasTouching = 0;
    f->gap = false;
    KeepAsPrevious(f, d);
    f->count = 0;
    f->length = 0;
    return 0;
  }
  if (a != static_cast<unsigned>(f->lastRecord) + 1) {
    f->touching = 0;
    f->length = 0;
    f->gap = true;
    if (level == 2)
      Say(out, "### skip jwc_temp data   jd_x(%d)<-- iJDp(%d)\n", static_cast<int>(a),
          f->lastRecord);
  }
  if (SameEnds(d, f->previous.x1, f->previous.y1, f->previous.x2, f->previous.y2)) {
    f->lastRecord = static_cast<int>(a);
    return 1;
  }
  if (Touches(f, d)) {
    f->touching = 1;
    // Attribute records between touching lines do not break their chain.
    if (f->gap && f->wasTouching) f->length = f->chains[f->count].length;
  }
  if (f->touching) {
    Count(f, d);
  } else {
    f->length = 0;
    if (level == 2) Say(out, "### not Renzoku \n");
  }
  f->wasTouching = f->touching;
  f->lastRecord = static_cast<int>(a);
  f->gap = false;
  KeepAsPrevious(f, d);
  if (level == 2)
    Say(out, "#  data(%d) iLine_cnt(%d)  iRensen(%d) LengT=%.6f\n", static_cast<int>(a),
        static_cast<int>(d.segments), f->touching, f->length);
  return 0;
}

// ---------------------------------------------------------------- walk

// Whether the settings allow a mark at all, whatever the drawing holds: modes
// 1 and 2 step by a pitch above 0, mode 3 needs two parts to make a division.
int SettingsCanMark(const Options& o) {
  if (o.mode == 1 || o.mode == 2) return o.pitch > 0;
  return o.mode == 3 && o.parts >= 2;
}

// Returns 1 when a whole number of pitches fits an int, else stops the
// output: more divisions than it may hold anyway.
int PitchesFit(double pitches, Output* out) {
  if (pitches <= INT_MAX) return 1;
  out->isStopped = true;
  return 0;
}

struct Step {
  double ca, sa;  // direction of the segment
  Across tick;    // offsets from a point to its tick's ends
  double m;       // length of the segment
};

// Returns the direction, tick offsets and length of the current segment for
// ticks of half-length h.
static Step StepOf(const Drawing& d, double h) {
  Step t;
  double a = atan2(d.seg.y2 - d.seg.y1, d.seg.x2 - d.seg.x1);
  t.ca = cos(a);
  t.sa = sin(a);
  t.tick = AcrossDirection(a, h);
  t.m = SegmentLength(d.seg.x1, d.seg.y1, d.seg.x2, d.seg.y2);
  return t;
}

// Writes the chain's summary text at (x, y), unless --no-summary leaves it
// out.
static void ChainSummary(const Options& o, ChainWalk* w, double x, double y, double L, double R,
                         Output* out) {
  if (o.noSummary == 1) return;
  SummaryText(out, x, y, Summary{L, 0, w->parts, w->pitch, R});
}

// Walks the current segment from its start, placing a division wherever the
// distance still to go runs out. Returns the number of divisions placed.
static int Walk(ChainWalk* w, const Drawing& d, const Options& o, const Step& t, double s, int j,
                int numbered, Output* out) {
  double px = d.seg.x1, py = d.seg.y1, r = t.m;
  int placed = 0;
  while (r - w->toNext >= 0 && !OutputStopped(*out)) {
    px += t.ca * w->toNext;
    py += t.sa * w->toNext;
    if (numbered && o.numbered == 1) {
      // Texts rise by the layer group's scale s, the same height on paper at
      // every scale whatever the tick size: a number half of it, under the
      // summary text's whole s at the chain's end.
      if (o.mode != 2)
        Number(out, px, py + 0.5 * s, w->divisions + 1);
      else if (w->parts != w->divisions)
        Number(out, px, py + 0.5 * s, w->parts - w->divisions);
    }
    Point(out, px, py);
    w->divisions++;
    Tick(out, px, py, t.tick);
    if (numbered && o.level == 4) Say(*out, "#### jd(%d) KOTEN\n", j);
    w->walked += w->toNext;
    r -= w->toNext;
    w->toNext = w->pitch;
    placed++;
  }
  w->walked += r;
  w->toNext -= r;
  return placed;
}

static void KeepAsWalked(ChainWalk* w, const Drawing& d) {
  w->lastWalked = d.seg;
}

// Starts chain c of length L on its first segment j.
static void FirstSegment(ChainWalk* w, const Drawing& d, const Options& o, int j, int c, double L,
                         double s, double h, double q, double R, Output* out) {
  if (o.level == 4) {
    Say(*out, "\n\n#  Mx000 start iMode(%d) iRLcntP =(%d) zan(%.6f) \n", o.mode, w->marked,
        o.mode == 3 ? w->pitch : R);
    Say(*out, "# jd_xP[%d] leng[%.1f] / Period(%.1f)  a(%.1f) iDivN(%d)\n", c, L, w->pitch,
        o.mode == 3 ? w->parts : q, w->parts);
  }
  w->x0 = d.seg.x1;
  w->y0 = d.seg.y1;
  if (o.mode == 2) {
    // Mode 2's summary text stands at the start, where its remainder falls:
    // two scale units up, as a short remainder puts the first division and
    // its tick (one unit up at the default size) right beside it.
    ChainSummary(o, w, w->x0, w->y0 + 2 * s, L, R, out);
    w->toNext = R;
  } else {
    w->toNext = w->pitch;
  }
  w->divisions = 0;
  w->walked = 0;
  Step t = StepOf(d, h);
  if (o.mode != 2) {
    Tick(out, d.seg.x1, d.seg.y1, t.tick);
    OriginCircle(out, w->x0, w->y0, h);
  }
  Walk(w, d, o, t, s, j, 0, out);
  KeepAsWalked(w, d);
  if (o.level == 4)
    Say(*out, "##!!!  Mx0  jd_x(%d) iDivN(%d) LengB(%.6f) LengN(%.6f) Pzan=(%.6f)\n", j, w->parts,
        t.m, w->walked, w->toNext);
}

// Walks a later segment j of the open chain of length L, and closes the
// chain when the walked length reaches L.
static void LaterSegment(ChainWalk* w, const Drawing& d, const Options& o, int j, double L,
                         double s, double h, double R, Output* out) {
  Step t = StepOf(d, h);
  if (o.level == 4) Say(*out, "### jd(%d) lengB=%.6f  a=(%.6f)\n", j, t.m, t.m - w->toNext);
  int placed = Walk(w, d, o, t, s, j, 1, out);
  KeepAsWalked(w, d);
  // The walk adds up steps and remainders, the finder whole segment lengths,
  // and the two sums round apart: 5.9 + 1.7 in 8 parts walks 9e-16 short of
  // its 7.6000000000000005. Without the slack (in drawing units, far below a
  // drawing's precision) such a chain would stay open and get no summary.
  int reached = w->walked + 1e-7 >= L;
  if (placed == 0) {
    if (o.level == 2)
      Say(*out, "##!!!  mx  jd_x(%d) iDivN(%d) LengN(%.6f) Pzan=(%.12f)\n", j, w->parts, w->walked,
          w->toNext);
    if (o.mode == 3 && reached) {
      // The last part ends on the chain's end point: mark it there.
      Point(out, d.seg.x2, d.seg.y2);
      Number(out, d.seg.x2, d.seg.y2 + s, w->divisions + 1);
      Tick(out, d.seg.x2, d.seg.y2, t.tick);
    }
  }
  if (!reached) return;
  if (o.mode == 2) OriginCircle(out, d.seg.x2, d.seg.y2, h);
  w->marked++;
  if (o.mode != 2) ChainSummary(o, w, d.seg.x2, d.seg.y2 + s, L, R, out);
  if (o.level == 4)
    Say(*out, "##!!!  end iRLcntP(%d) jd_x(%d) iDivN(%d)  zan=(%.6f)\n\n", w->marked, j, w->parts,
        w->toNext);
}

// Keeps in *w why the current chain gets no mark. Returns 4, the refusal.
static int Refused(ChainWalk* w, int reason) {
  w->why.reason = reason;
  return 4;
}

// Sets the pitch and part count of chain length L for the mode in force.
// Returns 0 to go on, 4 when the chain is refused, 1 when this record gets
// nothing else (modes without marks, or a stopped run).
static int ModeSetUp(ChainWalk* w, const Options& o, int j, int c, double L, double* q, double* R,
                     Output* out) {
  *q = *R = 0;
  if (!std::isfinite(L)) return Refused(w, kNoLength);
  if (o.mode == 1 || o.mode == 2) {
    if (!SettingsCanMark(o)) return 4;
    *q = L / w->pitch;
    if (*q < 1) w->why.length = L;
    if (*q < 1) return Refused(w, kShortChain);
    if (!PitchesFit(floor(*q), out)) return 1;
    w->parts = static_cast<int>(floor(*q));
    *R = (*q - floor(*q)) * w->pitch;
    return 0;
  }
  if (o.mode != 3) return 1;
  if (!(L > 0)) return Refused(w, kNoLength);  // no length to cut into parts
  if (j == c) w->pitch = L / w->parts;
  // One part makes no division: its end is the chain's end. Every segment
  // from the chain's first on is refused: a later one would be walked with
  // what the previous chain left, as no start was set up for this one.
  if (!SettingsCanMark(o) && j >= c) return 4;
  // Parts too small for a double would walk in steps of nothing.
  if (j >= c && !(w->pitch > 0)) return Refused(w, kNoLength);
  return 0;
}

// Marks off segment record j of the second pass. Returns 4 when the current
// chain is refused, else 0.
int WalkSegment(ChainWalk* w, unsigned j, const Options& o, const Drawing& d, Output* out) {
  int k = w->marked;
  // The first three chains are marked; a fourth is only recorded.
  if (k > 3 || k > w->found->count) return 0;
  int c = w->found->chains[k].first;
  double L = w->found->chains[k].length;
  int jj = static_cast<int>(j);
  // A doubled line inside a chain is marked once.
  if (jj > c && SameEnds(d, w->lastWalked.x1, w->lastWalked.y1, w->lastWalked.x2, w->lastWalked.y2))
    return 0;
  if (o.level == 4) Say(*out, "###  VELDRAN() start jd(%d)/jdP(%d) iRLcntP= %d\n", jj, c, k);
  double s = GroupScale(d);
  double h = s * o.tickFactor;
  double q, R;
  int set = ModeSetUp(w, o, jj, c, L, &q, &R, out);
  if (set != 0) return set == 4 ? 4 : 0;
  if (jj < c) return 0;
  if (jj == c)
    FirstSegment(w, d, o, jj, c, L, s, h, q, R, out);
  else
    LaterSegment(w, d, o, jj, L, s, h, R, out);
  return 0;
}
