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

double GroupScale() {
  if (run.GROUP < 0 || run.GROUP >= kGroups) return 1.0;
  double s = run.G_SCALE[run.GROUP];
  // A scale that is no size at all would draw marks of no size, or nan.
  return std::isfinite(s) && s > 0 ? s : 1.0;
}

// Returns 1 when the current segment has the ends of (x1, y1)-(x2, y2), in
// either direction.
static int SameEnds(double x1, double y1, double x2, double y2) {
  return (SamePoint(run.seg.x1, run.seg.y1, x1, y1) && SamePoint(run.seg.x2, run.seg.y2, x2, y2)) ||
         (SamePoint(run.seg.x1, run.seg.y1, x2, y2) && SamePoint(run.seg.x2, run.seg.y2, x1, y1));
}

// ---------------------------------------------------------------- finder

// Returns 1 when the current segment shares an end with the previous one.
static int Touches() {
  return SamePoint(run.seg.x1, run.seg.y1, run.previous.x1, run.previous.y1) ||
         SamePoint(run.seg.x1, run.seg.y1, run.previous.x2, run.previous.y2) ||
         SamePoint(run.seg.x2, run.seg.y2, run.previous.x1, run.previous.y1) ||
         SamePoint(run.seg.x2, run.seg.y2, run.previous.x2, run.previous.y2);
}

static void KeepAsPrevious() {
  run.previous = run.seg;
}

// Adds the current segment to the chain being built, opening a chain first
// when none is open.
static void Count() {
  if (run.ipRensen == 0) {
    run.chainCount++;
    run.LengT = SegmentLength(run.previous.x1, run.previous.y1, run.previous.x2, run.previous.y2);
    // The last segment record handled: right before this one, or before a gap.
    run.chains[run.chainCount].first = run.iJDp;
  }
  run.LengT += SegmentLength(run.seg.x1, run.seg.y1, run.seg.x2, run.seg.y2);
  run.chains[run.chainCount].length = run.LengT;
}

// Files segment record a into the chain table. Returns 1 when the segment
// was passed over (table full, or a duplicate of the previous one), else 0.
int FileSegment(unsigned a, int level) {
  // The table's four slots are full (slot 0 stays unused): later chains
  // would never be marked, as the walk marks the first three.
  if (run.chainCount > 3) return 1;
  if (run.iLine_cnt <= 1) {
    run.iJDp = static_cast<int>(a);
    run.iRensen = run.ipRensen = 0;
    run.isGap = false;
    KeepAsPrevious();
    run.chainCount = 0;
    run.LengT = 0;
    return 0;
  }
  if (a != static_cast<unsigned>(run.iJDp) + 1) {
    run.iRensen = 0;
    run.LengT = 0;
    run.isGap = true;
    if (level == 2)
      Say("### skip jwc_temp data   jd_x(%d)<-- iJDp(%d)\n", static_cast<int>(a), run.iJDp);
  }
  if (SameEnds(run.previous.x1, run.previous.y1, run.previous.x2, run.previous.y2)) {
    run.iJDp = static_cast<int>(a);
    return 1;
  }
  if (Touches()) {
    run.iRensen = 1;
    // Attribute records between touching lines do not break their chain.
    if (run.isGap && run.ipRensen) run.LengT = run.chains[run.chainCount].length;
  }
  if (run.iRensen) {
    Count();
  } else {
    run.LengT = 0;
    if (level == 2) Say("### not Renzoku \n");
  }
  run.ipRensen = run.iRensen;
  run.iJDp = static_cast<int>(a);
  run.isGap = false;
  KeepAsPrevious();
  if (level == 2)
    Say("#  data(%d) iLine_cnt(%d)  iRensen(%d) LengT=%.6f\n", static_cast<int>(a),
        static_cast<int>(run.iLine_cnt), run.iRensen, run.LengT);
  return 0;
}

// ---------------------------------------------------------------- walk

// Whether the settings allow a mark at all, whatever the drawing holds: modes
// 1 and 2 step by a pitch above 0, mode 3 needs two parts to make a division.
int SettingsCanMark(const Options& o) {
  if (o.mode == 1 || o.mode == 2) return o.pitch > 0;
  return o.mode == 3 && o.parts >= 2;
}

// Returns 1 when a whole number of pitches fits an int, else stops the run:
// more divisions than the output may hold anyway.
int PitchesFit(double pitches) {
  if (pitches <= INT_MAX) return 1;
  run.isStopped = true;
  return 0;
}

struct Step {
  double ca, sa;  // direction of the segment
  Across tick;    // offsets from a point to its tick's ends
  double m;       // length of the segment
};

// Returns the direction, tick offsets and length of the current segment for
// ticks of half-length h.
static Step StepOf(double h) {
  Step t;
  double a = atan2(run.seg.y2 - run.seg.y1, run.seg.x2 - run.seg.x1);
  t.ca = cos(a);
  t.sa = sin(a);
  t.tick = AcrossDirection(a, h);
  t.m = SegmentLength(run.seg.x1, run.seg.y1, run.seg.x2, run.seg.y2);
  return t;
}

// Writes the chain's summary text at (x, y).
static void ChainSummary(double x, double y, double L, double R) {
  SummaryText(x, y, Summary{L, 0, run.parts, run.pitch, R});
}

// Walks the current segment from its start, placing a division wherever the
// distance still to go runs out. Returns the number of divisions placed.
static int Walk(const Options& o, const Step& t, double s, int j, int numbered) {
  double px = run.seg.x1, py = run.seg.y1, r = t.m;
  int placed = 0;
  while (r - run.toNext >= 0 && !run.isStopped && !run.isWriteFail) {
    px += t.ca * run.toNext;
    py += t.sa * run.toNext;
    if (numbered && o.numbered == 1) {
      // Texts rise by the layer group's scale s, the same height on paper at
      // every scale whatever the tick size: a number half of it, under the
      // summary text's whole s at the chain's end.
      if (o.mode != 2)
        Number(px, py + 0.5 * s, run.divisions + 1);
      else if (run.parts != run.divisions)
        Number(px, py + 0.5 * s, run.parts - run.divisions);
    }
    Point(px, py);
    run.divisions++;
    Tick(px, py, t.tick);
    if (numbered && o.level == 4) Say("#### jd(%d) KOTEN\n", j);
    run.walked += run.toNext;
    r -= run.toNext;
    run.toNext = run.pitch;
    placed++;
  }
  run.walked += r;
  run.toNext -= r;
  return placed;
}

static void KeepAsWalked() {
  run.lastWalked = run.seg;
}

// Starts chain c of length L on its first segment j.
static void FirstSegment(const Options& o, int j, int c, double L, double s, double h, double q,
                         double R) {
  if (o.level == 4) {
    Say("\n\n#  Mx000 start iMode(%d) iRLcntP =(%d) zan(%.6f) \n", o.mode, run.chainMarked,
        o.mode == 3 ? run.pitch : R);
    Say("# jd_xP[%d] leng[%.1f] / Period(%.1f)  a(%.1f) iDivN(%d)\n", c, L, run.pitch,
        o.mode == 3 ? run.parts : q, run.parts);
  }
  run.Mx000 = run.seg.x1;
  run.My000 = run.seg.y1;
  if (o.mode == 2) {
    // Mode 2's summary text stands at the start, where its remainder falls:
    // two scale units up, as a short remainder puts the first division and
    // its tick (one unit up at the default size) right beside it.
    ChainSummary(run.Mx000, run.My000 + 2 * s, L, R);
    run.toNext = R;
  } else {
    run.toNext = run.pitch;
  }
  run.divisions = 0;
  run.walked = 0;
  Step t = StepOf(h);
  if (o.mode != 2) {
    Tick(run.seg.x1, run.seg.y1, t.tick);
    OriginCircle(run.Mx000, run.My000, h);
  }
  Walk(o, t, s, j, 0);
  KeepAsWalked();
  if (o.level == 4)
    Say("##!!!  Mx0  jd_x(%d) iDivN(%d) LengB(%.6f) LengN(%.6f) Pzan=(%.6f)\n", j, run.parts, t.m,
        run.walked, run.toNext);
}

// Walks a later segment j of the open chain of length L, and closes the
// chain when the walked length reaches L.
static void LaterSegment(const Options& o, int j, double L, double s, double h, double R) {
  Step t = StepOf(h);
  if (o.level == 4) Say("### jd(%d) lengB=%.6f  a=(%.6f)\n", j, t.m, t.m - run.toNext);
  int placed = Walk(o, t, s, j, 1);
  KeepAsWalked();
  // The walk adds up steps and remainders, the finder whole segment lengths,
  // and the two sums round apart: 5.9 + 1.7 in 8 parts walks 9e-16 short of
  // its 7.6000000000000005. Without the slack (in drawing units, far below a
  // drawing's precision) such a chain would stay open and get no summary.
  int reached = run.walked + 1e-7 >= L;
  if (placed == 0) {
    if (o.level == 2)
      Say("##!!!  mx  jd_x(%d) iDivN(%d) LengN(%.6f) Pzan=(%.12f)\n", j, run.parts, run.walked,
          run.toNext);
    if (o.mode == 3 && reached) {
      // The last part ends on the chain's end point: mark it there.
      Point(run.seg.x2, run.seg.y2);
      Number(run.seg.x2, run.seg.y2 + s, run.divisions + 1);
      Tick(run.seg.x2, run.seg.y2, t.tick);
    }
  }
  if (!reached) return;
  if (o.mode == 2) OriginCircle(run.seg.x2, run.seg.y2, h);
  run.chainMarked++;
  if (o.mode != 2) ChainSummary(run.seg.x2, run.seg.y2 + s, L, R);
  if (o.level == 4)
    Say("##!!!  end iRLcntP(%d) jd_x(%d) iDivN(%d)  zan=(%.6f)\n\n", run.chainMarked, j, run.parts,
        run.toNext);
}

// Keeps why the current chain gets no mark. Returns 4, the refusal.
static int Refused(int reason) {
  run.iNoMark = reason;
  return 4;
}

// Sets the pitch and part count of chain length L for the mode in force.
// Returns 0 to go on, 4 when the chain is refused, 1 when this record gets
// nothing else (modes without marks, or a stopped run).
static int ModeSetUp(const Options& o, int j, int c, double L, double* q, double* R) {
  *q = *R = 0;
  if (!std::isfinite(L)) return Refused(kNoLength);
  if (o.mode == 1 || o.mode == 2) {
    if (!SettingsCanMark(o)) return 4;
    *q = L / run.pitch;
    if (*q < 1) run.LengShort = L;
    if (*q < 1) return Refused(kShortChain);
    if (!PitchesFit(floor(*q))) return 1;
    run.parts = static_cast<int>(floor(*q));
    *R = (*q - floor(*q)) * run.pitch;
    return 0;
  }
  if (o.mode != 3) return 1;
  if (!(L > 0)) return Refused(kNoLength);  // no length to cut into parts
  if (j == c) run.pitch = L / run.parts;
  // One part makes no division: its end is the chain's end. Every segment
  // from the chain's first on is refused: a later one would be walked with
  // what the previous chain left, as no start was set up for this one.
  if (!SettingsCanMark(o) && j >= c) return 4;
  // Parts too small for a double would walk in steps of nothing.
  if (j >= c && !(run.pitch > 0)) return Refused(kNoLength);
  return 0;
}

// Marks off segment record j of the second pass. Returns 4 when the current
// chain is refused, else 0.
int WalkSegment(unsigned j, const Options& o) {
  int k = run.chainMarked;
  // The first three chains are marked; a fourth is only recorded.
  if (k > 3 || k > run.chainCount) return 0;
  int c = run.chains[k].first;
  double L = run.chains[k].length;
  int jj = static_cast<int>(j);
  // A doubled line inside a chain is marked once.
  if (jj > c &&
      SameEnds(run.lastWalked.x1, run.lastWalked.y1, run.lastWalked.x2, run.lastWalked.y2))
    return 0;
  if (o.level == 4) Say("###  VELDRAN() start jd(%d)/jdP(%d) iRLcntP= %d\n", jj, c, k);
  double s = GroupScale();
  double h = s * o.tickFactor;
  double q, R;
  int set = ModeSetUp(o, jj, c, L, &q, &R);
  if (set != 0) return set == 4 ? 4 : 0;
  if (jj < c) return 0;
  if (jj == c)
    FirstSegment(o, jj, c, L, s, h, q, R);
  else
    LaterSegment(o, jj, L, s, h, R);
  return 0;
}
