// Path mode, walking: the linked pieces are followed into paths, from the
// picked point where there is one, each path gets its list of entries with
// the distance walked at each, and every path is marked off along its length
// in the mode in force, with the stations that -k, -y, -q and -i ask for.
#include <algorithm>
#include <cmath>

#include "paths.h"
#include "record_text.h"
#include "run_state.h"
#include "stations.h"
#include "veldran.h"

// ---------------------------------------------------------------- tables

// Path k is the run of entries from gEntry[gPathAt[k]] up to, not taking
// in, gEntry[gPathAt[k + 1]]. An entry is the end through which the walk
// enters a piece, which it then walks to that piece's other end; the gaps
// at the joints are not walked. A closed path that starts inside a piece
// holds that piece twice, first and last: its first entry is walked from
// part gCut[k] of the piece on, its last up to there. MeasurePath(k) lists
// the distances along path k, the one in hand, in gAlong.
static int gEntry[2 * kRecordLimit];     // the entries of all paths, path by path
static double gAlong[kRecordLimit + 1];  // along the path in hand, at the end of each entry
static int gPathAt[kRecordLimit + 1];    // first entry of each path, and one past the last
static bool gClosed[kRecordLimit];       // the path comes back to its start
static double gCut[kRecordLimit];        // where in its first piece a closed path starts, or 0
static bool gWalked[kRecordLimit];       // the piece is on a path already

// ---------------------------------------------------------------- spots

// A place along a path: the point, the offsets to its tick's ends, the
// scale and tick half-length of the piece it lies on, the walking direction
// there and the unit normal to the left of it, where its texts go.
struct Spot {
  double x, y;
  Across tick;
  double s, h;
  double dir;  // radians counterclockwise from +x
  double nx, ny;
};

// Returns the spot at part t (0 to 1) along entry e, walked the way the
// entry says. Both ends are the piece's own end points, exactly.
static Spot SpotOn(int e, double t) {
  const Piece& p = gPiece[PieceOf(e)];
  int back = e & 1;
  double sx = back ? p.x2 : p.x1, sy = back ? p.y2 : p.y1;
  double ex = back ? p.x1 : p.x2, ey = back ? p.y1 : p.y2;
  Spot o;
  o.s = ScaleOf(PieceOf(e));
  o.h = o.s * run.Amp;
  if (p.kind == kLine) {
    o.x = t <= 0 ? sx : t >= 1 ? ex : (1 - t) * sx + t * ex;
    o.y = t <= 0 ? sy : t >= 1 ? ey : (1 - t) * sy + t * ey;
    double a = o.dir = std::atan2(ey - sy, ex - sx);
    o.tick = AcrossDirection(a, o.h);
    Across unit = AcrossDirection(a, 1.0);
    o.nx = unit.lx, o.ny = unit.ly;
    return o;
  }
  double c, s;
  const ArcOf& a = gArc[p.arc];
  double deg = a.a0 + a.sw * (back ? 1 - t : t);
  CosSinDeg(deg, &c, &s);
  o.dir = (deg + (back ? -90.0 : 90.0)) * (run.PAI / 180.0);
  o.x = t <= 0 ? sx : t >= 1 ? ex : a.cx + a.r * c;
  o.y = t <= 0 ? sy : t >= 1 ? ey : a.cy + a.r * s;
  // Ticks lie along the radius; left of a counterclockwise walk is inwards.
  double in = back ? o.h : 0.0 - o.h;
  o.tick = {in * c, in * s, 0.0 - in * c, 0.0 - in * s};
  o.nx = back ? c : 0.0 - c, o.ny = back ? s : 0.0 - s;
  return o;
}

static double Apart(const Spot& o, double x, double y) {
  return std::hypot(o.x - x, o.y - y);
}

// Returns the distance from (x, y) to the point of entry e nearest to it,
// and sets *t to that point's part along the entry.
static double NearestOn(int e, double x, double y, double* t) {
  const Piece& p = gPiece[PieceOf(e)];
  int back = e & 1;
  double u = 0;
  if (p.kind == kLine) {
    Spot from = SpotOn(e, 0), to = SpotOn(e, 1);
    double vx = to.x - from.x, vy = to.y - from.y;
    u = ((x - from.x) * vx + (y - from.y) * vy) / (vx * vx + vy * vy);
  } else {
    const ArcOf& a = gArc[p.arc];
    double past = std::fmod(std::atan2(y - a.cy, x - a.cx) * (180.0 / run.PAI) - a.a0, 360.0);
    if (past < 0) past += 360.0;
    // Beyond the arc's span the nearer end is the one nearer round the circle.
    u = past <= a.sw ? past / a.sw : past - a.sw < 360.0 - past ? 1.0 : 0.0;
    if (back) u = 1 - u;
  }
  *t = u > 0 ? std::min(u, 1.0) : 0.0;
  return Apart(SpotOn(e, *t), x, y);
}

// ---------------------------------------------------------------- paths

// Returns the end at which the walk from end e of its piece, away from
// that piece, stops: the last free end, or e itself on a closed path.
static int FarEnd(int e) {
  int at = e;
  while (gLink[at] != kNoEnd) {
    at = OtherEnd(gLink[at]);
    if (at == e) return e;  // round to the start
  }
  return at;
}

// Returns the free end, back or on, at which an open path starts: the one
// nearer the picked point, or without one (or at the same distance) the
// end on whichever end piece comes first in the file; with -v1 the other.
static int OpenStart(int back, int on) {
  int start = PieceOf(on) < PieceOf(back) ? on : back, other = start == on ? back : on;
  double x, y;
  if (PickedPoint(&x, &y) && Apart(SpotOn(other, 0), x, y) < Apart(SpotOn(start, 0), x, y))
    std::swap(start, other);
  return run.isReverse == 1 ? other : start;
}

// Appends the path through piece i, the earliest of its pieces, to the
// entries from *entries on. Returns 1 when the path is closed.
// A closed path starts at i's first end and runs i's way.
static int Walk(int i, int* entries) {
  int start = 2 * i;
  int closed =
      gPiece[i].kind == kCircle || (gLink[2 * i + 1] != kNoEnd && FarEnd(2 * i + 1) == 2 * i + 1);
  if (!closed) start = OpenStart(FarEnd(2 * i), FarEnd(2 * i + 1));
  for (int e = start;;) {
    gEntry[(*entries)++] = e;
    gWalked[PieceOf(e)] = true;
    int next = gLink[OtherEnd(e)];
    if (next == kNoEnd || next == start || gPiece[i].kind == kCircle) break;
    e = next;
  }
  return closed;
}

// Starts the closed path of the entries from first up to *entries at its
// point nearest to (x, y): at the joint there, when the point lies within
// the joining distance of one, else inside the piece there, which the path
// then holds twice. Returns the part of its first piece where it starts.
static double StartNear(int first, int* entries, double x, double y) {
  int count = *entries - first, best = 0;
  double cut = 0, nearest = HUGE_VAL;
  for (int n = 0; n < count; n++) {
    double t, apart = NearestOn(gEntry[first + n], x, y, &t);
    if (apart < nearest) best = n, cut = t, nearest = apart;
  }
  int e = gEntry[first + best];
  Spot at = SpotOn(e, cut);
  double toFrom = Apart(SpotOn(e, 0), at.x, at.y), toTo = Apart(SpotOn(e, 1), at.x, at.y);
  if (std::min(toFrom, toTo) <= gJoinDist || !(cut > 0 && cut < 1)) {
    if (!(toFrom <= toTo)) best = (best + 1) % count;  // the joint at the piece's far end
    cut = 0;
  }
  std::rotate(gEntry + first, gEntry + first + best, gEntry + *entries);
  if (cut > 0) gEntry[(*entries)++] = gEntry[first];
  return cut;
}

// Turns the closed path of the entries from first up to end round: the
// same start, walked the other way. Returns the part of its first piece
// where it now starts, given cut before.
static double TurnRound(int first, int end, double cut) {
  std::reverse(gEntry + first, gEntry + end);
  for (int n = first; n < end; n++) gEntry[n] = OtherEnd(gEntry[n]);
  return cut > 0 ? 1 - cut : 0.0;
}

// Finds every path, in the order of its earliest record, and the distances
// along it. Returns the number of paths.
static int Paths() {
  int paths = 0, entries = 0;
  double x, y;
  int picked = PickedPoint(&x, &y);
  std::fill(gWalked, gWalked + run.iPieceCnt, false);
  for (int i = 0; i < run.iPieceCnt; i++) {
    if (gPiece[i].kind == kGone || gWalked[i]) continue;
    int first = gPathAt[paths] = entries;
    gClosed[paths] = Walk(i, &entries);
    gCut[paths] = 0;
    if (gClosed[paths] && picked) gCut[paths] = StartNear(first, &entries, x, y);
    if (gClosed[paths] && run.isReverse == 1) gCut[paths] = TurnRound(first, entries, gCut[paths]);
    paths++;
  }
  gPathAt[paths] = entries;
  return paths;
}

// Returns the part of its piece that entry n of path k walks.
static double PartWalked(int k, int n) {
  if (!(gCut[k] > 0)) return 1;
  if (n == 0) return 1 - gCut[k];
  return n == gPathAt[k + 1] - gPathAt[k] - 1 ? gCut[k] : 1.0;
}

// Lists in gAlong the distance along path k at the end of each of its
// entries. Returns the path's length.
static double MeasurePath(int k) {
  int first = gPathAt[k], count = gPathAt[k + 1] - first;
  double along = 0;
  for (int n = 0; n < count; n++)
    gAlong[n] = along += gPiece[PieceOf(gEntry[first + n])].len * PartWalked(k, n);
  return along;
}

// Prints the path table: the counts, then each path's pieces in walking
// order and its length, then the near misses.
static void SayPaths(int paths, int repeats, int merged) {
  if (run.isTest != 2) return;
  Say("#  path mode  pieces(%d) repeats(%d) merged(%d) paths(%d) touch(%.12f)\n", run.iPieceCnt,
      repeats, merged, paths, gJoinDist);
  static const char* const kKind[] = {"line", "arc", "circle"};
  for (int k = 0; k < paths; k++) {
    Say("#  path(%d) %s leng=%.6f pieces(%d)\n", k + 1, gClosed[k] ? "closed" : "open",
        MeasurePath(k), gPathAt[k + 1] - gPathAt[k]);
    for (int n = gPathAt[k]; n < gPathAt[k + 1]; n++) {
      const Piece& p = gPiece[PieceOf(gEntry[n])];
      Say("#      jd(%u) %s %s\n", unsigned{p.jd}, kKind[p.kind],
          gEntry[n] & 1 ? "reversed" : "forward");
    }
  }
  SayNearMisses();
}

// Returns the spot at distance d (0 to the length) along path k, measured.
// A distance on a joint belongs to the piece that ends there. *at is the
// entry reached so far, counted from the path's first: distances asked for
// only grow.
static Spot SpotAt(int k, double d, int* at) {
  int first = gPathAt[k], last = gPathAt[k + 1] - first - 1;
  while (*at < last && gAlong[*at] < d) ++*at;
  double from = *at > 0 ? gAlong[*at - 1] : 0.0, to = gAlong[*at];
  double t = d >= to ? 1.0 : to > from ? (d - from) / (to - from) : 0.0;
  t = std::max(t, 0.0);
  double cut = gCut[k];  // the piece a closed path starts inside: from cut on, then up to cut
  if (cut > 0 && *at == 0 && t < 1) t = cut + (1 - cut) * t;
  if (cut > 0 && *at == last) t = cut * t;
  return SpotOn(gEntry[first + *at], t);
}

// ---------------------------------------------------------------- plans

// How a path is marked off: the numbers of its summary text and where its
// divisions fall.
struct Plan {
  double L;     // the path's length
  int n;        // whole pitches, or parts in mode 3
  double P, R;  // pitch and remainder
  double a;     // mode 1 from a start station: the distance to the first whole station; else 0
  int count;    // divisions
};

// Returns the number of whole pitches P in L, a pitch that ends within
// 1e-9 x L of the end counted; sets *R to what is left.
static double Pitches(double L, double P, double* R) {
  double q = L / P, n = std::floor(q);
  *R = (q - n) * P;
  if ((n + 1) * P - L <= 1e-9 * L) n += 1, *R = 0;
  return n;
}

// Sets *plan for a path of length L in the mode in force: mode 1 a division
// at every pitch from the start (with -y from the first whole station past
// it), mode 2 the remainder first and the numbers counting down, mode 3 L
// cut into -d parts. Returns 1 when the path gets marks, 0 when it is
// shorter than one pitch and has no labels (with labels it still gets its
// start and end), -1 when its divisions would not fit an int (the run then
// stops).
static int PlanPath(double L, Plan* plan) {
  *plan = Plan{L, run.iDivN, L / run.iDivN, 0, 0, run.iDivN};
  if (run.iMode == 3) return 1;
  double pitches = Pitches(L, run.Period, &plan->R);
  if (pitches < 1 && run.StaUnit <= 0) return 0;
  if (run.iMode == 1 && run.isStaStart) {
    plan->a = std::min(FirstStationDistance(), L);
    pitches = Pitches(L - plan->a, run.Period, &plan->R);
  }
  if (!PitchesFit(pitches + (run.iMode == 2 || plan->a > 0))) return -1;
  plan->n = static_cast<int>(pitches), plan->P = run.Period;
  plan->count = run.iMode == 2 || plan->a > 0 ? plan->n + 1 : plan->n;
  return 1;
}

// Returns the distance along the path of division j (from 0) of plan p, and
// sets *number to its number: the count so far, or in mode 2 counting down.
static double DivisionAt(const Plan& p, int j, int* number) {
  double d;
  if (run.iMode == 2) {
    d = j < p.n ? p.R + j * p.P : p.L;
    *number = p.n - j;
  } else {
    d = run.iMode == 3 ? (j + 1) * p.L / p.n : p.a > 0 ? p.a + j * p.P : (j + 1) * p.P;
    *number = j + 1;
  }
  if (std::fabs(d - p.L) <= 1e-9 * p.L) d = p.L;  // a division on the end lands there exactly
  return std::min(d, p.L);
}

// ---------------------------------------------------------------- events

// What meets at one place along a path: its start, a division, its end
// (marked with labels on), a curve point, an extra station. Those within
// 1e-9 x L of each other meet.
// A circular curve along a path: a run of its entries on one circle,
// between two curve points or a curve point and an end of the path.
struct Bend {
  int first, last;  // its first and last entry, counted from the path's first
  double d0, d1;    // distances along the path where it begins and ends
};

struct Event {
  double d;         // distance along the path
  bool start, end;  // the path's start; its end, marked as such
  int number;       // the division's number (0: none); -1 where there is no division
  int curve;        // the kind of curve point or curve middle; -1 where there is none
  bool extra;       // an extra station
  bool middle;      // the middle of curve bend
  Bend bend;
};

// What is still to come along path k, from each source in order of distance.
struct Ahead {
  int k;
  const Plan* plan;
  bool start, end;  // the start and the end are still due
  int division;     // the next division
  int joint;        // the entry before the next curve point; joints when none is left
  int joints;       // joints between the path's entries
  int extra;        // the next extra station on the path; iExtraCnt when none is left
  double extraAt;   // its distance along the path
  bool isBend;      // with -i1, a curve's middle is still to come
  Bend bend;        // that curve
};

// Returns the kind of curve point at the joint after entry n of path k: where
// the path enters a circular arc, leaves one, or goes from one to an arc of
// another circle (centres or radii more than the joining distance apart).
// Returns -1 where it goes on along lines or along the same circle.
static int CurveAt(int k, int n) {
  const Piece& p = gPiece[PieceOf(gEntry[gPathAt[k] + n])];
  const Piece& q = gPiece[PieceOf(gEntry[gPathAt[k] + n + 1])];
  if (p.kind == kLine) return q.kind == kLine ? -1 : kCurveBegins;
  if (q.kind == kLine) return kCurveEnds;
  const ArcOf &a = gArc[p.arc], &b = gArc[q.arc];
  if (std::hypot(a.cx - b.cx, a.cy - b.cy) <= gJoinDist && std::fabs(a.r - b.r) <= gJoinDist)
    return -1;
  return kCurvesMeet;
}

// Moves a->joint on to the first curve point from it on, with -i1; a joint
// within 1e-9 x L of the path's start or end is none.
static void NextCurve(Ahead* a) {
  double near = 1e-9 * a->plan->L;
  if (run.isCurvePt != 1) a->joint = a->joints;
  for (; a->joint < a->joints; a->joint++) {
    double d = gAlong[a->joint];
    if (d > near && d < a->plan->L - near && CurveAt(a->k, a->joint) >= 0) return;
  }
}

// Sets a->bend to the first curve of the path whose entries begin at entry
// from or after, and a->isBend to whether there is one, with -i1.
static void NextBend(Ahead* a, int from) {
  int first = gPathAt[a->k], count = gPathAt[a->k + 1] - first, n = from;
  while (n < count && gPiece[PieceOf(gEntry[first + n])].kind == kLine) n++;
  a->isBend = run.isCurvePt == 1 && n < count;
  if (!a->isBend) return;
  int m = n;
  while (m < a->joints && CurveAt(a->k, m) < 0) m++;  // on along the same circle
  a->bend = Bend{n, m, n > 0 ? gAlong[n - 1] : 0.0, gAlong[m]};
}

// Moves a->extra on to the first extra station from it on that lies on the
// path.
static void NextExtra(Ahead* a) {
  while (a->extra < run.iExtraCnt && !ExtraOnPath(a->extra, &a->extraAt)) a->extra++;
}

// Takes the next event off *a into *ev, with its distance from the first
// source that meets there: start, division, end, curve point, extra
// station. Returns 0 when none is left.
static int TakeEvent(Ahead* a, Event* ev) {
  const Plan& p = *a->plan;
  int number = 0;
  double division = a->division < p.count ? DivisionAt(p, a->division, &number) : HUGE_VAL;
  double end = a->end ? p.L : HUGE_VAL;
  double curve = a->joint < a->joints ? gAlong[a->joint] : HUGE_VAL;
  double extra = a->extra < run.iExtraCnt ? a->extraAt : HUGE_VAL;
  double middle = a->isBend ? (a->bend.d0 + a->bend.d1) / 2 : HUGE_VAL;
  double next = std::min({a->start ? 0.0 : HUGE_VAL, division, end, curve, extra, middle});
  if (next == HUGE_VAL) return 0;
  double near = next + 1e-9 * p.L;
  *ev = Event{next, a->start,      end <= near,    division <= near ? number : -1,
              -1,   extra <= near, middle <= near, a->bend};
  ev->d = ev->start         ? 0.0
          : ev->number >= 0 ? division
          : ev->end         ? p.L
          : curve <= near   ? curve
          : ev->middle      ? middle
                            : extra;
  a->start = false;
  a->end = a->end && !ev->end;
  a->division += ev->number >= 0;
  if (curve <= near) ev->curve = CurveAt(a->k, a->joint++), NextCurve(a);
  if (ev->middle && ev->curve < 0) ev->curve = kCurveMiddle;
  if (ev->middle) NextBend(a, a->bend.last + 1);
  if (ev->extra) a->extra++, NextExtra(a);
  return 1;
}

// ---------------------------------------------------------------- marks

static void Tick(const Spot& o) {
  Tick(o.x, o.y, o.tick);
}

static int Stopped() {
  return run.isStopped || run.isWriteFail;
}

// Writes into name what event ev is called: with labels on its label, else
// its number; a curve point and an extra station always by their labels
// ("BC No.5"). Returns 1 for a label, 0 for a number or nothing.
static int NameOf(const Event& ev, char* name, size_t size) {
  name[0] = '\0';
  int kind = ev.curve >= 0                                ? ev.curve
             : run.isCurvePt == 1 && (ev.start || ev.end) ? (ev.start ? kRouteBegins : kRouteEnds)
                                                          : -1;
  if (run.StaUnit <= 0 && kind < 0 && !ev.extra) {
    if (ev.number > 0) Format(name, size, "%d", ev.number);
    return 0;
  }
  char station[kLabelBytes];
  if (LabelAt(station, sizeof station, ev.d) < 0) return 0;
  if (kind >= 0) return CurveLabel(name, size, kind, station) > 0;
  return Format(name, size, "%s", station) > 0;
}

// Writes the width stakes of the centre point name at spot o: a point at
// each width along the normal, left first, and their rows.
static void WriteStakes(const char* name, const Event& ev, const Spot& o) {
  const double width[] = {run.WidthL, 0.0 - run.WidthR};
  for (int side : {kLeftSide, kRightSide}) {
    if (!(width[side] != 0)) continue;
    double w = width[side] * LabelUnit(), x = o.x + w * o.nx, y = o.y + w * o.ny;
    Ten(x, y);
    StakeRow(name, side, ev.d, x, y, o.dir);
  }
}

// Writes the intersection point of the tangents at the ends of the curve
// whose middle is spot o on path k, where it turns less than 180 degrees: a
// point and its label "IP.n" beyond it, away from the curve; then the
// curve's row of the curve table.
static void WriteIntersection(int k, const Bend& b, const Spot& o) {
  const Piece& p = gPiece[PieceOf(gEntry[gPathAt[k] + b.first])];
  const ArcOf& a = gArc[p.arc];
  double turn = 0;
  for (int n = b.first; n <= b.last; n++)
    turn += gArc[gPiece[PieceOf(gEntry[gPathAt[k] + n])].arc].sw * PartWalked(k, n);
  CurveRow row{0, 0, 0, turn, a.r, b.d0, (b.d0 + b.d1) / 2, b.d1};
  if (turn < 180) {
    double c, s;
    CosSinDeg(turn / 2, &c, &s);
    // The middle of the curve seen from its centre points to the intersection.
    double ux = (o.x - a.cx) / a.r, uy = (o.y - a.cy) / a.r;
    row.ip = ++run.iIpCnt;
    row.x = a.cx + a.r / c * ux, row.y = a.cy + a.r / c * uy;
    char name[32];
    Format(name, sizeof name, "IP.%d", row.ip);
    double off = o.h + 0.5 * o.s;
    MojiOutS(row.x + off * ux, row.y + off * uy, name);
    Ten(row.x, row.y);
  }
  CurveTableRow(row);
}

// Writes the marks of event ev on path k at spot o: its label or number
// beside it, to the left clear of its tick, its point and tick, and at the
// start the tick and origin circle of modes 1 and 3; then its row of the
// station table and its width stakes, where it is the start or got a point;
// at a curve's middle, the curve's intersection point.
static void WriteEvent(int k, const Event& ev, const Spot& o) {
  char name[kLabelBytes];
  double off = o.h + 0.5 * o.s, x = o.x + off * o.nx, y = o.y + off * o.ny;
  if (NameOf(ev, name, sizeof name))
    MojiOutS(x, y, name);
  else if (run.isNUM == 1 && ev.number > 0)
    MojiOutD1(x, y, ev.number);
  bool point = !ev.start || ev.number >= 0 || ev.extra;  // a curve point is never the start
  if (point) Ten(o.x, o.y);
  if (point || run.iMode != 2) Tick(o);
  if (ev.start && run.iMode != 2) Kci(o.x, o.y, 1.5 * o.h);
  if (point || ev.start) {
    StationRow(name, ev.d, o.x, o.y, o.dir);
    WriteStakes(name, ev, o);
  }
  if (ev.middle) WriteIntersection(k, ev.bend, o);
}

// Writes the summary text of path k as plan p gives it, beside its middle,
// so that the summaries of paths that meet at one point stand apart; from a
// start station it counts the distance to the first whole station.
static void Summary(int k, const Plan& p) {
  int at = 0;
  Spot o = SpotAt(k, p.L / 2, &at);
  double x = o.x + 3 * o.s * o.nx, y = o.y + 3 * o.s * o.ny;
  if (p.a > 0)
    MojiOutSummaryFrom(x, y, p.L, p.a, p.n, p.P, p.R);
  else
    MojiOutSummary(x, y, p.L, p.n, p.P, p.R);
}

// Marks off path k of length L in the mode in force, the events along it in
// order of distance. Returns 1 when it got marks, 0 when it is shorter than
// one pitch.
static int MarkPath(int k, double L) {
  Plan plan;
  int planned = PlanPath(L, &plan);
  if (planned <= 0) return planned < 0;
  StationsBeginPath(k + 1, L);
  if (run.iMode == 2) Summary(k, plan);
  int joints = gPathAt[k + 1] - gPathAt[k] - 1;
  // With labels or key points the end gets its own mark.
  bool ends = run.StaUnit > 0 || run.isCurvePt == 1;
  Ahead ahead{k, &plan, true, ends, 0, 0, joints, 0, 0.0, false, Bend{}};
  NextCurve(&ahead);
  NextExtra(&ahead);
  NextBend(&ahead, 0);
  int at = 0;
  for (Event ev; !Stopped() && TakeEvent(&ahead, &ev);) WriteEvent(k, ev, SpotAt(k, ev.d, &at));
  if (run.iMode != 2) return Summary(k, plan), 1;
  Spot end = SpotAt(k, L, &at);
  Kci(end.x, end.y, 1.5 * end.h);
  return 1;
}

// ---------------------------------------------------------------- entry

// Joins the pieces of the second pass into paths and writes their marks,
// after one more text-type record: a text type that the drawing echoed must
// not set the type of the marks' texts.
void PathMarks() {
  if (Stopped() || run.isReadFail) return;
  Cnout(1);
  run.iPathCnt = run.iPathMarked = 0;
  if (run.iEllipticalCnt > 0)
    Tell("Note: %d elliptical arcs are not walked; paths end where they are \n",
         run.iEllipticalCnt);
  if (run.iPieceCnt == 0) {
    run.iNoMark = kNoPiece;
    return;
  }
  int merged = 0, repeats = JoinPieces(&merged);
  run.iPathCnt = Paths();
  SayPaths(run.iPathCnt, repeats, merged);
  if (!SettingsCanMark()) return;  // the settings are the reason
  int shorter = 0;
  for (int k = 0; k < run.iPathCnt && !Stopped(); k++) {
    double L = MeasurePath(k);
    if (!std::isfinite(L)) continue;
    int marked = MarkPath(k, L);
    run.iPathMarked += marked;
    shorter += !marked;
    run.LengLongest = std::max(run.LengLongest, L);
    if (!marked) ExtrasOnShortPath(L);
  }
  if (run.iPathMarked == 0) run.iNoMark = shorter > 0 ? kShortPaths : kNoPathLength;
  if (!Stopped()) NoteExtrasOffPaths();
  if (!Stopped()) MarkGaps();
}
