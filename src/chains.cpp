// Chain division: the first pass finds the chains of touching segments and
// their lengths; the second walks each chain and marks it off.
#include <climits>
#include <cmath>
#include <cstdio>

#include "record_text.h"
#include "run_state.h"
#include "veldran.h"

// ---------------------------------------------------------------- geometry

static int SamePoint(double xa, double ya, double xb, double yb) {
  return xa == xb && ya == yb;
}

double SegmentLength(double x1, double y1, double x2, double y2) {
  double squares = (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
  // Tiny distinct ends whose squares underflow still have a length.
  if (squares == 0 && (x1 != x2 || y1 != y2)) return std::hypot(x1 - x2, y1 - y2);
  return sqrt(squares);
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
  return (SamePoint(run.ILINEx1, run.ILINEy1, x1, y1) &&
          SamePoint(run.ILINEx2, run.ILINEy2, x2, y2)) ||
         (SamePoint(run.ILINEx1, run.ILINEy1, x2, y2) &&
          SamePoint(run.ILINEx2, run.ILINEy2, x1, y1));
}

// ---------------------------------------------------------------- finder

// Returns 1 when the current segment shares an end with the previous one.
static int Touches() {
  return SamePoint(run.ILINEx1, run.ILINEy1, run.pILINEx1, run.pILINEy1) ||
         SamePoint(run.ILINEx1, run.ILINEy1, run.pILINEx2, run.pILINEy2) ||
         SamePoint(run.ILINEx2, run.ILINEy2, run.pILINEx1, run.pILINEy1) ||
         SamePoint(run.ILINEx2, run.ILINEy2, run.pILINEx2, run.pILINEy2);
}

static void KeepAsPrevious() {
  run.pILINEx1 = run.ILINEx1;
  run.pILINEy1 = run.ILINEy1;
  run.pILINEx2 = run.ILINEx2;
  run.pILINEy2 = run.ILINEy2;
}

// Adds the current segment to the chain being built, opening a chain first
// when none is open.
static void Count() {
  if (run.ipRensen == 0) {
    run.iRLcnt++;
    run.LengT = SegmentLength(run.pILINEx1, run.pILINEy1, run.pILINEx2, run.pILINEy2);
    // The last segment record handled: right before this one, or before a gap.
    run.Renzoku[run.iRLcnt][0] = run.iJDp;
  }
  run.LengT += SegmentLength(run.ILINEx1, run.ILINEy1, run.ILINEx2, run.ILINEy2);
  run.Renzoku[run.iRLcnt][1] = run.LengT;
}

// Files segment record a into the chain table. Returns 1 when the segment
// was passed over (table full, or a duplicate of the previous one), else 0.
int PRE_LINE(unsigned a) {
  // The table's four slots are full (slot 0 stays unused): later chains
  // would never be marked, as the walk marks the first three.
  if (run.iRLcnt > 3) return 1;
  if (run.iLine_cnt <= 1) {
    run.iJDp = static_cast<int>(a);
    run.iRensen = run.ipRensen = 0;
    run.isGap = false;
    KeepAsPrevious();
    run.iRLcnt = 0;
    run.LengT = 0;
    return 0;
  }
  if (a != static_cast<unsigned>(run.iJDp) + 1) {
    run.iRensen = 0;
    run.LengT = 0;
    run.isGap = true;
    if (run.isTest == 2)
      Say("### skip jwc_temp data   jd_x(%d)<-- iJDp(%d)\n", static_cast<int>(a), run.iJDp);
  }
  if (SameEnds(run.pILINEx1, run.pILINEy1, run.pILINEx2, run.pILINEy2)) {
    run.iJDp = static_cast<int>(a);
    return 1;
  }
  if (Touches()) {
    run.iRensen = 1;
    // Attribute records between touching lines do not break their chain.
    if (run.isGap && run.ipRensen) run.LengT = run.Renzoku[run.iRLcnt][1];
  }
  if (run.iRensen) {
    Count();
  } else {
    run.LengT = 0;
    if (run.isTest == 2) Say("### not Renzoku \n");
  }
  run.ipRensen = run.iRensen;
  run.iJDp = static_cast<int>(a);
  run.isGap = false;
  KeepAsPrevious();
  if (run.isTest == 2)
    Say("#  data(%d) iLine_cnt(%d)  iRensen(%d) LengT=%.6f\n", static_cast<int>(a),
        static_cast<int>(run.iLine_cnt), run.iRensen, run.LengT);
  return 0;
}

// ---------------------------------------------------------------- walk

// Whether the settings allow a mark at all, whatever the drawing holds: modes
// 1 and 2 step by a pitch above 0, mode 3 needs two parts to make a division.
int SettingsCanMark() {
  if (run.iMode == 1 || run.iMode == 2) return run.Period > 0;
  return run.iMode == 3 && run.iDivN >= 2;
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
  double a = atan2(run.ILINEy2 - run.ILINEy1, run.ILINEx2 - run.ILINEx1);
  t.ca = cos(a);
  t.sa = sin(a);
  t.tick = AcrossDirection(a, h);
  t.m = SegmentLength(run.ILINEx1, run.ILINEy1, run.ILINEx2, run.ILINEy2);
  return t;
}

// Writes the chain's summary text at (x, y).
static void Summary(double x, double y, double L, double R) {
  MojiOutSummary(x, y, L, run.iDivN, run.Period, R);
}

// Walks the current segment from its start, placing a division wherever the
// distance still to go runs out. Returns the number of divisions placed.
static int Walk(const Step& t, double s, int j, int numbered) {
  double px = run.ILINEx1, py = run.ILINEy1, r = t.m;
  int placed = 0;
  while (r - run.Period_zan >= 0 && !run.isStopped && !run.isWriteFail) {
    px += t.ca * run.Period_zan;
    py += t.sa * run.Period_zan;
    if (numbered && run.isNUM == 1) {
      // Texts rise by the layer group's scale s, the same height on paper at
      // every scale whatever the tick size: a number half of it, under the
      // summary text's whole s at the chain's end.
      if (run.iMode != 2)
        MojiOutD1(px, py + 0.5 * s, run.iDivNp + 1);
      else if (run.iDivN != run.iDivNp)
        MojiOutD1(px, py + 0.5 * s, run.iDivN - run.iDivNp);
    }
    Ten(px, py);
    run.iDivNp++;
    Tick(px, py, t.tick);
    if (numbered && run.isTest == 4) Say("#### jd(%d) KOTEN\n", j);
    run.LengN += run.Period_zan;
    r -= run.Period_zan;
    run.Period_zan = run.Period;
    placed++;
  }
  run.LengN += r;
  run.Period_zan -= r;
  return placed;
}

static void KeepAsWalked() {
  run.wILINEx1 = run.ILINEx1;
  run.wILINEy1 = run.ILINEy1;
  run.wILINEx2 = run.ILINEx2;
  run.wILINEy2 = run.ILINEy2;
}

// Starts chain c of length L on its first segment j.
static void FirstSegment(int j, int c, double L, double s, double h, double q, double R) {
  if (run.isTest == 4) {
    Say("\n\n#  Mx000 start iMode(%d) iRLcntP =(%d) zan(%.6f) \n", run.iMode, run.iRLcntP,
        run.iMode == 3 ? run.Period : R);
    Say("# jd_xP[%d] leng[%.1f] / Period(%.1f)  a(%.1f) iDivN(%d)\n", c, L, run.Period,
        run.iMode == 3 ? run.iDivN : q, run.iDivN);
  }
  run.Mx000 = run.ILINEx1;
  run.My000 = run.ILINEy1;
  if (run.iMode == 2) {
    // Mode 2's summary text stands at the start, where its remainder falls:
    // two scale units up, as a short remainder puts the first division and
    // its tick (one unit up at the default size) right beside it.
    Summary(run.Mx000, run.My000 + 2 * s, L, R);
    run.Period_zan = R;
  } else {
    run.Period_zan = run.Period;
  }
  run.iDivNp = 0;
  run.LengN = 0;
  Step t = StepOf(h);
  if (run.iMode != 2) {
    Tick(run.ILINEx1, run.ILINEy1, t.tick);
    // 1.5 tick half-lengths: the circle rings the tick, whose ends lie inside.
    Kci(run.Mx000, run.My000, 1.5 * h);
  }
  Walk(t, s, j, 0);
  KeepAsWalked();
  if (run.isTest == 4)
    Say("##!!!  Mx0  jd_x(%d) iDivN(%d) LengB(%.6f) LengN(%.6f) Pzan=(%.6f)\n", j, run.iDivN, t.m,
        run.LengN, run.Period_zan);
}

// Walks a later segment j of the open chain of length L, and closes the
// chain when the walked length reaches L.
static void LaterSegment(int j, double L, double s, double h, double R) {
  Step t = StepOf(h);
  if (run.isTest == 4) Say("### jd(%d) lengB=%.6f  a=(%.6f)\n", j, t.m, t.m - run.Period_zan);
  int placed = Walk(t, s, j, 1);
  KeepAsWalked();
  // The walk adds up steps and remainders, the finder whole segment lengths,
  // and the two sums round apart: 5.9 + 1.7 in 8 parts walks 9e-16 short of
  // its 7.6000000000000005. Without the slack (in drawing units, far below a
  // drawing's precision) such a chain would stay open and get no summary.
  int reached = run.LengN + 1e-7 >= L;
  if (placed == 0) {
    if (run.isTest == 2)
      Say("##!!!  mx  jd_x(%d) iDivN(%d) LengN(%.6f) Pzan=(%.12f)\n", j, run.iDivN, run.LengN,
          run.Period_zan);
    if (run.iMode == 3 && reached) {
      // The last part ends on the chain's end point: mark it there.
      Ten(run.ILINEx2, run.ILINEy2);
      MojiOutD1(run.ILINEx2, run.ILINEy2 + s, run.iDivNp + 1);
      Tick(run.ILINEx2, run.ILINEy2, t.tick);
    }
  }
  if (!reached) return;
  if (run.iMode == 2) Kci(run.ILINEx2, run.ILINEy2, 1.5 * h);
  run.iRLcntP++;
  if (run.iMode != 2) Summary(run.ILINEx2, run.ILINEy2 + s, L, R);
  if (run.isTest == 4)
    Say("##!!!  end iRLcntP(%d) jd_x(%d) iDivN(%d)  zan=(%.6f)\n\n", run.iRLcntP, j, run.iDivN,
        run.Period_zan);
}

// Keeps why the current chain gets no mark. Returns 4, the refusal.
static int Refused(int reason) {
  run.iNoMark = reason;
  return 4;
}

// Sets the pitch and part count of chain length L for the mode in force.
// Returns 0 to go on, 4 when the chain is refused, 1 when this record gets
// nothing else (modes without marks, or a stopped run).
static int ModeSetUp(int j, int c, double L, double* q, double* R) {
  *q = *R = 0;
  if (!std::isfinite(L)) return Refused(kNoLength);
  if (run.iMode == 1 || run.iMode == 2) {
    if (!SettingsCanMark()) return 4;
    *q = L / run.Period;
    if (*q < 1) run.LengShort = L;
    if (*q < 1) return Refused(kShortChain);
    if (!PitchesFit(floor(*q))) return 1;
    run.iDivN = static_cast<int>(floor(*q));
    *R = (*q - floor(*q)) * run.Period;
    return 0;
  }
  if (run.iMode != 3) return 1;
  if (!(L > 0)) return Refused(kNoLength);  // no length to cut into parts
  if (j == c) run.Period = L / run.iDivN;
  // One part makes no division: its end is the chain's end (the whole number
  // iDivN is below 1.9 only at 1). Every segment from the chain's first on is
  // refused: a later one would be walked with what the previous chain left,
  // as no start was set up for this one.
  if (run.iDivN < 1.9 && j >= c) return 4;
  // Parts too small for a double would walk in steps of nothing.
  if (j >= c && !(run.Period > 0)) return Refused(kNoLength);
  return 0;
}

// Marks off segment record j of the second pass. Returns 4 when the current
// chain is refused, else 0.
int VELDRAN(unsigned j) {
  int k = run.iRLcntP;
  // The first three chains are marked; a fourth is only recorded.
  if (k > 3 || k > run.iRLcnt) return 0;
  int c = static_cast<int>(run.Renzoku[k][0]);
  double L = run.Renzoku[k][1];
  int jj = static_cast<int>(j);
  // A doubled line inside a chain is marked once.
  if (jj > c && SameEnds(run.wILINEx1, run.wILINEy1, run.wILINEx2, run.wILINEy2)) return 0;
  if (run.isTest == 4) Say("###  VELDRAN() start jd(%d)/jdP(%d) iRLcntP= %d\n", jj, c, k);
  double s = GroupScale();
  double h = s * run.Amp;
  double q, R;
  int set = ModeSetUp(jj, c, L, &q, &R);
  if (set != 0) return set == 4 ? 4 : 0;
  if (jj < c) return 0;
  if (jj == c)
    FirstSegment(jj, c, L, s, h, q, R);
  else
    LaterSegment(jj, L, s, h, R);
  return 0;
}
