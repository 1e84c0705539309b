// Path mode, walking: the linked pieces are followed into paths, from the
// picked point where there is one, each path gets its list of entries with
// the distance walked at each, and every path is marked off along its length
// in the mode in force, with the stations that -k, -y, -q and -i ask for.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chains.h"
#include "geometry.h"
#include "label_place.h"
#include "paths.h"
#include "record_text.h"
#include "report.h"
#include "stations.h"
#include "writers.h"

// ---------------------------------------------------------------- tables

// The paths found among the pieces, the tables grown as they are found. Path k
// is the run of entries from entry[pathAt[k]] up to, not taking in,
// entry[pathAt[k + 1]]. An entry is the end through which the walk enters a
// piece, which it then walks to that piece's other end; the gaps at the
// joints are not walked. A closed path that starts inside a piece holds that
// piece twice, first and last: its first entry is walked from part cut[k] of
// the piece on, its last up to there. MeasurePath(pw, k) lists the distances
// along path k, the one in hand, in along.
struct Routes {
  const Pieces* ps;           // the pieces the paths run through
  const Joined* joined;       // how their ends are linked
  std::vector<int> entry;     // the entries of all paths, path by path
  std::vector<double> along;  // along the path in hand, at the end of each entry
  std::vector<int> pathAt;    // first entry of each path, and one past the last
  std::vector<char> closed;   // the path comes back to its start
  std::vector<double> cut;    // where in its first piece a closed path starts, or 0
  std::vector<char> walked;   // the piece is on a path already
  Routes(const Pieces& pieces, const Joined& j, int n) : ps(&pieces), joined(&j), walked(n + 1) {
    // Room for the entries at once; what no entry fills is never touched.
    entry.reserve(2 * static_cast<size_t>(n) + 1);
  }
};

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
static Spot SpotOn(const Options& opts, const Pieces& ps, int e, double t) {
  const Piece& p = ps.piece[PieceOf(e)];
  int back = e & 1;
  double sx = back ? p.x2 : p.x1, sy = back ? p.y2 : p.y1;
  double ex = back ? p.x1 : p.x2, ey = back ? p.y1 : p.y2;
  Spot o;
  o.s = ScaleOf(ps, PieceOf(e));
  o.h = o.s * opts.tickFactor;
  if (p.kind == kLine) {
    o.x = t <= 0 ? sx : t >= 1 ? ex : (1 - t) * sx + t * ex;
    o.y = t <= 0 ? sy : t >= 1 ? ey : (1 - t) * sy + t * ey;
    double a = o.dir = std::atan2(ey - sy, ex - sx);
    // Square to the line through its own direction rather than the
    // library's sine and cosine of its angle, which differ between systems
    // in the last digit now and then.
    double len = Distance(sx, sy, ex, ey), ux = (ex - sx) / len, uy = (ey - sy) / len;
    if (!std::isfinite(ux) || !std::isfinite(uy)) {  // no direction of its own to go by
      o.tick = AcrossDirection(a, o.h);
      Across unit = AcrossDirection(a, 1.0);
      o.nx = unit.lx, o.ny = unit.ly;
      return o;
    }
    o.tick = {0.0 - o.h * uy, o.h * ux, o.h * uy, 0.0 - o.h * ux};
    o.nx = 0.0 - uy, o.ny = ux;
    return o;
  }
  double c, s;
  const ArcOf& a = ps.arc[p.arc];
  double deg = a.a0 + a.sw * (back ? 1 - t : t);
  CosSinDeg(deg, &c, &s);
  o.dir = (deg + (back ? -90.0 : 90.0)) * (kPi / 180.0);
  o.x = t <= 0 ? sx : t >= 1 ? ex : a.cx + a.r * c;
  o.y = t <= 0 ? sy : t >= 1 ? ey : a.cy + a.r * s;
  // Ticks lie along the radius; left of a counterclockwise walk is inwards.
  double in = back ? o.h : 0.0 - o.h;
  o.tick = {in * c, in * s, 0.0 - in * c, 0.0 - in * s};
  o.nx = back ? c : 0.0 - c, o.ny = back ? s : 0.0 - s;
  return o;
}

static double Apart(const Spot& o, double x, double y) {
  return Distance(o.x, o.y, x, y);
}

// Returns the distance from (x, y) to the point of entry e nearest to it,
// and sets *t to that point's part along the entry.
static double NearestOn(const Options& opts, const Pieces& ps, int e, double x, double y,
                        double* t) {
  const Piece& p = ps.piece[PieceOf(e)];
  int back = e & 1;
  double u = 0;
  if (p.kind == kLine) {
    Spot from = SpotOn(opts, ps, e, 0), to = SpotOn(opts, ps, e, 1);
    double vx = to.x - from.x, vy = to.y - from.y;
    u = ((x - from.x) * vx + (y - from.y) * vy) / (vx * vx + vy * vy);
  } else {
    const ArcOf& a = ps.arc[p.arc];
    double past = std::fmod(std::atan2(y - a.cy, x - a.cx) * (180.0 / kPi) - a.a0, 360.0);
    if (past < 0) past += 360.0;
    // Beyond the arc's span the nearer end is the one nearer round the circle.
    u = past <= a.sw ? past / a.sw : past - a.sw < 360.0 - past ? 1.0 : 0.0;
    if (back) u = 1 - u;
  }
  *t = u > 0 ? std::min(u, 1.0) : 0.0;
  return Apart(SpotOn(opts, ps, e, *t), x, y);
}

// ---------------------------------------------------------------- paths

// Returns the end at which the walk from end e of its piece, away from
// that piece, stops: the last free end, or e itself on a closed path; link
// is the end a path goes on through from each end.
static int FarEnd(const std::vector<int>& link, int e) {
  int at = e;
  while (link[at] != kNoEnd) {
    at = OtherEnd(link[at]);
    if (at == e) return e;  // round to the start
  }
  return at;
}

// Returns the free end, back or on, at which an open path starts: the one
// nearer the picked point, or without one (or at the same distance) the
// end on whichever end piece comes first in the file; with -v1 the other.
static int OpenStart(const Drawing& d, const Options& opts, const Pieces& ps, int back, int on) {
  int start = PieceOf(on) < PieceOf(back) ? on : back, other = start == on ? back : on;
  double x, y;
  if (PickedPoint(d, &x, &y) &&
      Apart(SpotOn(opts, ps, other, 0), x, y) < Apart(SpotOn(opts, ps, start, 0), x, y))
    std::swap(start, other);
  return opts.reverse == 1 ? other : start;
}

// Appends the path through piece i, the earliest of its pieces, to the
// entries from *entries on. Returns 1 when the path is closed.
// A closed path starts at i's first end and runs i's way.
static int Walk(const Drawing& d, const Options& opts, Routes* pw, int i, int* entries) {
  Routes& w = *pw;
  const Pieces& ps = *w.ps;
  const std::vector<int>& link = w.joined->link;
  int start = 2 * i;
  int closed = ps.piece[i].kind == kCircle ||
               (link[2 * i + 1] != kNoEnd && FarEnd(link, 2 * i + 1) == 2 * i + 1);
  if (!closed) start = OpenStart(d, opts, ps, FarEnd(link, 2 * i), FarEnd(link, 2 * i + 1));
  for (int e = start;;) {
    w.entry.push_back(e), ++*entries;
    w.walked[PieceOf(e)] = true;
    int next = link[OtherEnd(e)];
    if (next == kNoEnd || next == start || ps.piece[i].kind == kCircle) break;
    e = next;
  }
  return closed;
}

// Starts the closed path of the entries from first up to *entries at its
// point nearest to (x, y): at the joint there, when the point lies within
// the joining distance of one, else inside the piece there, which the path
// then holds twice. Returns the part of its first piece where it starts.
static double StartNear(const Options& opts, Routes* pw, int first, int* entries, double x,
                        double y) {
  Routes& w = *pw;
  int count = *entries - first, best = 0;
  double cut = 0, nearest = HUGE_VAL;
  for (int n = 0; n < count; n++) {
    double t, apart = NearestOn(opts, *w.ps, w.entry[first + n], x, y, &t);
    if (apart < nearest) best = n, cut = t, nearest = apart;
  }
  int e = w.entry[first + best];
  Spot at = SpotOn(opts, *w.ps, e, cut);
  double toFrom = Apart(SpotOn(opts, *w.ps, e, 0), at.x, at.y),
         toTo = Apart(SpotOn(opts, *w.ps, e, 1), at.x, at.y);
  if (std::min(toFrom, toTo) <= w.joined->joinDist || !(cut > 0 && cut < 1)) {
    if (!(toFrom <= toTo)) best = (best + 1) % count;  // the joint at the piece's far end
    cut = 0;
  }
  std::rotate(w.entry.begin() + first, w.entry.begin() + first + best, w.entry.begin() + *entries);
  if (cut > 0) w.entry.push_back(w.entry[first]), ++*entries;
  return cut;
}

// Turns the closed path of the entries from first up to end round: the
// same start, walked the other way. Returns the part of its first piece
// where it now starts, given cut before.
static double TurnRound(Routes* pw, int first, int end, double cut) {
  Routes& w = *pw;
  std::reverse(w.entry.begin() + first, w.entry.begin() + end);
  for (int n = first; n < end; n++) w.entry[n] = OtherEnd(w.entry[n]);
  return cut > 0 ? 1 - cut : 0.0;
}

// Finds every path, in the order of its earliest record, and the distances
// along it. Returns the number of paths.
static int Paths(const Drawing& d, Routes* pw, const Options& opts) {
  Routes& w = *pw;
  int paths = 0, entries = 0;
  double x, y;
  int picked = PickedPoint(d, &x, &y);
  for (int i = 0; i < static_cast<int>(w.ps->piece.size()); i++) {
    if (w.ps->piece[i].kind == kGone || w.walked[i]) continue;
    int first = entries;
    w.pathAt.push_back(first);
    w.closed.push_back(static_cast<char>(Walk(d, opts, pw, i, &entries)));
    w.cut.push_back(0);
    if (w.closed[paths] && picked) w.cut[paths] = StartNear(opts, pw, first, &entries, x, y);
    if (w.closed[paths] && opts.reverse == 1)
      w.cut[paths] = TurnRound(pw, first, entries, w.cut[paths]);
    paths++;
  }
  w.pathAt.push_back(entries);
  return paths;
}

// Returns the part of its piece that entry n of path k walks.
static double PartWalked(const Routes& w, int k, int n) {
  if (!(w.cut[k] > 0)) return 1;
  if (n == 0) return 1 - w.cut[k];
  return n == w.pathAt[k + 1] - w.pathAt[k] - 1 ? w.cut[k] : 1.0;
}

// Lists in w.along the distance along path k at the end of each of its
// entries. Returns the path's length.
static double MeasurePath(Routes* pw, int k) {
  Routes& w = *pw;
  int first = w.pathAt[k], count = w.pathAt[k + 1] - first;
  if (w.along.size() < static_cast<size_t>(count)) w.along.resize(static_cast<size_t>(count));
  double along = 0;
  for (int n = 0; n < count; n++)
    w.along[n] = along += w.ps->piece[PieceOf(w.entry[first + n])].len * PartWalked(w, k, n);
  return along;
}

// Prints the path table: the counts, then each path's pieces in walking
// order and its length, then the near misses.
static void SayPaths(const Options& opts, Routes* pw, int paths, const Joined& joined,
                     const Output& out) {
  Routes& w = *pw;
  if (opts.level != 2) return;
  const Pieces& ps = *w.ps;
  Say(out, "#  path mode  pieces(%d) repeats(%d) merged(%d) paths(%d) touch(%.12f)\n",
      static_cast<int>(ps.piece.size()), joined.repeats, joined.merged, paths, joined.joinDist);
  static const char* const kKind[] = {"line", "arc", "circle"};
  for (int k = 0; k < paths; k++) {
    Say(out, "#  path(%d) %s leng=%.6f pieces(%d)\n", k + 1, w.closed[k] ? "closed" : "open",
        MeasurePath(pw, k), w.pathAt[k + 1] - w.pathAt[k]);
    for (int n = w.pathAt[k]; n < w.pathAt[k + 1]; n++) {
      const Piece& p = ps.piece[PieceOf(w.entry[n])];
      Say(out, "#      jd(%u) %s %s\n", unsigned{p.jd}, kKind[p.kind],
          w.entry[n] & 1 ? "reversed" : "forward");
    }
  }
  SayNearMisses(ps, joined.nearMisses, out);
}

// Returns the spot at distance d (0 to the length) along path k, measured.
// A distance on a joint, or within kAlongSlack x the length of one, belongs
// to the piece that ends there, as a distance that near the path's end
// belongs to the end. *at is the entry reached so far, counted from the
// path's first: distances asked for only grow.
static Spot SpotAt(const Options& opts, const Routes& w, int k, double d, int* at) {
  int first = w.pathAt[k], last = w.pathAt[k + 1] - first - 1;
  double near = kAlongSlack * w.along[last];
  while (*at < last && w.along[*at] < d - near) ++*at;
  double from = *at > 0 ? w.along[*at - 1] : 0.0, to = w.along[*at];
  double t = d >= to ? 1.0 : to > from ? (d - from) / (to - from) : 0.0;
  t = std::max(t, 0.0);
  double cut = w.cut[k];  // the piece a closed path starts inside: from cut on, then up to cut
  if (cut > 0 && *at == 0 && t < 1) t = cut + (1 - cut) * t;
  if (cut > 0 && *at == last) t = cut * t;
  return SpotOn(opts, *w.ps, w.entry[first + *at], t);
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

// Returns the number of whole pitches P in L, a pitch that ends within the
// slack of the end counted; sets *R to what is left.
static double Pitches(double L, double P, double* R) {
  double q = L / P, n = std::floor(q);
  *R = (q - n) * P;
  if ((n + 1) * P - L <= kAlongSlack * L) n += 1, *R = 0;
  return n;
}

// Sets *plan for a path of length L in the mode in force: mode 1 a division
// at every pitch from the start (with -y from the first whole station past
// it), mode 2 the remainder first and the numbers counting down, mode 3 L
// cut into -d parts. Returns 1 when the path gets marks, 0 when it is
// shorter than one pitch and has no labels (with labels it still gets its
// start and end), -1 when its divisions would not fit an int (the run then
// stops out).
static int PlanPath(const Options& opts, double L, Plan* plan, Output* out) {
  *plan = Plan{L, opts.parts, L / opts.parts, 0, 0, opts.parts};
  if (opts.mode == 3) return 1;
  double pitches = Pitches(L, opts.pitch, &plan->R);
  if (pitches < 1 && opts.labelUnit <= 0) return 0;
  if (opts.mode == 1 && opts.hasStart) {
    plan->a = std::min(FirstStationDistance(opts), L);
    pitches = Pitches(L - plan->a, opts.pitch, &plan->R);
  }
  if (!PitchesFit(pitches + (opts.mode == 2 || plan->a > 0), out)) return -1;
  plan->n = static_cast<int>(pitches), plan->P = opts.pitch;
  plan->count = opts.mode == 2 || plan->a > 0 ? plan->n + 1 : plan->n;
  return 1;
}

// Returns the distance along the path of division j (from 0) of plan p, and
// sets *number to its number: the count so far, or in mode 2 counting down.
static double DivisionAt(const Options& opts, const Plan& p, int j, int* number) {
  double d;
  if (opts.mode == 2) {
    d = j < p.n ? p.R + j * p.P : p.L;
    *number = p.n - j;
  } else {
    d = opts.mode == 3 ? (j + 1) * p.L / p.n : p.a > 0 ? p.a + j * p.P : (j + 1) * p.P;
    *number = j + 1;
  }
  if (std::fabs(d - p.L) <= kAlongSlack * p.L)
    d = p.L;  // a division on the end lands there exactly
  return std::min(d, p.L);
}

// ---------------------------------------------------------------- events

// What meets at one place along a path: its start, a division, its end
// (marked with labels on), a curve point, an extra station. Those within
// the slack of each other meet.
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
  const Routes* w;  // the paths
  int k;
  const Plan* plan;
  bool start, end;  // the start and the end are still due
  int division;     // the next division
  int joint;        // the entry before the next curve point; joints when none is left
  int joints;       // joints between the path's entries
  int extra;        // the next extra station on the path; the extras' count when none is left
  double extraAt;   // its distance along the path
  bool isBend;      // with -i1, a curve's middle is still to come
  Bend bend;        // that curve

  ExtrasPlaced* placed;  // the extra stations placed so far, over every path
};

// Returns the kind of curve point at the joint after entry n of path k: where
// the path enters a circular arc, leaves one, or goes from one to an arc of
// another circle (centres or radii more than the joining distance apart).
// Returns -1 where it goes on along lines or along the same circle.
static int CurveAt(const Routes& w, int k, int n) {
  const Pieces& ps = *w.ps;
  const Piece& p = ps.piece[PieceOf(w.entry[w.pathAt[k] + n])];
  const Piece& q = ps.piece[PieceOf(w.entry[w.pathAt[k] + n + 1])];
  if (p.kind == kLine) return q.kind == kLine ? -1 : kCurveBegins;
  if (q.kind == kLine) return kCurveEnds;
  const ArcOf &a = ps.arc[p.arc], &b = ps.arc[q.arc];
  return SameCircle({a.cx, a.cy, a.r}, {b.cx, b.cy, b.r}, w.joined->joinDist) ? -1 : kCurvesMeet;
}

// Moves a->joint on to the first curve point from it on, with -i1; a joint
// within the slack of the path's start or end is none.
static void NextCurve(const Options& opts, Ahead* a) {
  double near = kAlongSlack * a->plan->L;
  if (opts.curvePoints != 1) a->joint = a->joints;
  for (; a->joint < a->joints; a->joint++) {
    double d = a->w->along[a->joint];
    if (d > near && d < a->plan->L - near && CurveAt(*a->w, a->k, a->joint) >= 0) return;
  }
}

// Sets a->bend to the first curve of the path whose entries begin at entry
// from or after, and a->isBend to whether there is one, with -i1.
static void NextBend(const Options& opts, Ahead* a, int from) {
  const Routes& w = *a->w;
  int first = w.pathAt[a->k], count = w.pathAt[a->k + 1] - first, n = from;
  while (n < count && w.ps->piece[PieceOf(w.entry[first + n])].kind == kLine) n++;
  a->isBend = opts.curvePoints == 1 && n < count;
  if (!a->isBend) return;
  int m = n;
  while (m < a->joints && CurveAt(w, a->k, m) < 0) m++;  // on along the same circle
  a->bend = Bend{n, m, n > 0 ? w.along[n - 1] : 0.0, w.along[m]};
}

// Moves a->extra on to the first extra station from it on that lies on the
// path.
static void NextExtra(const Options& opts, Ahead* a) {
  while (a->extra < static_cast<int>(opts.extras.size()) &&
         !ExtraOnPath(opts, a->plan->L, a->extra, &a->extraAt, a->placed))
    a->extra++;
}

// Takes the next event off *a into *ev, with its distance from the first
// source that meets there: start, division, end, curve point, extra
// station. Returns 0 when none is left.
static int TakeEvent(const Options& opts, Ahead* a, Event* ev) {
  const Plan& p = *a->plan;
  int number = 0;
  double division = a->division < p.count ? DivisionAt(opts, p, a->division, &number) : HUGE_VAL;
  double end = a->end ? p.L : HUGE_VAL;
  double curve = a->joint < a->joints ? a->w->along[a->joint] : HUGE_VAL;
  double extra = a->extra < static_cast<int>(opts.extras.size()) ? a->extraAt : HUGE_VAL;
  double middle = a->isBend ? (a->bend.d0 + a->bend.d1) / 2 : HUGE_VAL;
  double next = std::min({a->start ? 0.0 : HUGE_VAL, division, end, curve, extra, middle});
  if (next == HUGE_VAL) return 0;
  double near = next + kAlongSlack * p.L;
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
  if (curve <= near) ev->curve = CurveAt(*a->w, a->k, a->joint++), NextCurve(opts, a);
  if (ev->middle && ev->curve < 0) ev->curve = kCurveMiddle;
  if (ev->middle) NextBend(opts, a, a->bend.last + 1);
  if (ev->extra) a->extra++, NextExtra(opts, a);
  return 1;
}

// ---------------------------------------------------------------- marks

// Path mode marks its paths twice over: first it gathers what the texts must
// keep clear of and the texts themselves, then, once they are placed, it
// writes every mark, each text where it went.
struct Marking {
  LabelScene* scene;
  bool writing;    // the second time over: the records are written
  size_t next;     // writing: the next placed text
  size_t records;  // gathering: the records the marks gathered will take
  TextSize size;   // the texts' size
  Output* out;     // where the marks go; its stop ends the marking

  BesideFiles* files;    // the files beside the result that take the paths' rows
  ExtrasPlaced* placed;  // the extra stations placed so far
};

// Returns 1 when the marks gathered could not all be written: more need not
// be gathered.
static int Gathered(const Marking& m) {
  return !m.writing && m.records > kRecordLimit;
}

// Returns 1 once nothing more is to be gathered or written.
static int Done(const Marking& m) {
  return OutputStopped(*m.out) || Gathered(m);
}

// Returns the size the result's texts take in the drawing: text type 1, at
// the scale of the layer group the texts are written into, the first one
// the drawing names.
static TextSize ResultTextSize(const Drawing& d) {
  int g = d.first.group;
  double s = g >= 0 && g < kGroups ? d.scale[g] : 1.0;
  return TextSizeOf(d.textWidth[1], d.textHeight[1], d.textSpacing[1], s);
}

static void Tick(Output* out, const Spot& o) {
  Tick(out, o.x, o.y, o.tick);
}

// Writes into name what event ev is called: with labels on its label, else
// its number; a curve point and an extra station always by their labels
// ("BC No.5"). Returns 1 for a label, 0 for a number or nothing.
static int NameOf(const Options& opts, const Event& ev, char* name, size_t size) {
  name[0] = '\0';
  int kind = ev.curve >= 0 ? ev.curve
             : opts.curvePoints == 1 && (ev.start || ev.end)
                 ? (ev.start ? kRouteBegins : kRouteEnds)
                 : -1;
  if (opts.labelUnit <= 0 && kind < 0 && !ev.extra) {
    if (ev.number > 0) Format(name, size, "%d", ev.number);
    return 0;
  }
  char station[kLabelBytes];
  if (LabelAt(opts, station, sizeof station, ev.d) < 0) return 0;
  if (kind >= 0) return CurveLabel(name, size, kind, station) > 0;
  return Format(name, size, "%s", station) > 0;
}

// Returns the wish of a text beside spot o: a division's to the left of the
// way the path runs, a key point's (key: start, end, curve point, extra
// station) to the right and placed before the divisions', h + 0.5 x s from
// the point, clear of the tick (of the origin circle, with ring); on the
// other side where its own is taken.
static LabelWish WishBeside(const Spot& o, bool key, bool ring, const char* text,
                            const TextSize& size) {
  LabelWish w;
  w.text = text;
  w.w = TextWidth(text, w.text.size(), size);
  w.h = size.h;
  w.off = (ring ? 1.5 * o.h : o.h) + 0.5 * o.s;
  Beside left{o.x, o.y, o.nx, o.ny, o.x + o.tick.lx, o.y + o.tick.ly};
  Beside right{o.x, o.y, 0.0 - o.nx, 0.0 - o.ny, o.x + o.tick.rx, o.y + o.tick.ry};
  w.at[0] = key ? right : left;
  w.at[1] = key ? left : right;
  w.besides = 2;
  w.leader = true;
  w.rank = key ? 0 : 1;
  return w;
}

// Returns the place of the next text written, or null past the texts placed.
static const LabelPlaced* NextPlaced(Marking* m) {
  if (m->next >= m->scene->placed.size()) return nullptr;
  return &m->scene->placed[m->next++];
}

// Writes the text of event ev beside spot o where it went: its label, or
// its number with -n1; then its leader, where it has one.
static void WriteText(const Spot& o, const Event& ev, const char* name, int labelled, Marking* m) {
  const LabelPlaced* p = NextPlaced(m);
  double off = o.h + 0.5 * o.s;
  double x = p ? p->x : o.x + off * o.nx, y = p ? p->y : o.y + off * o.ny;
  if (labelled)
    Text(m->out, x, y, name);
  else
    Number(m->out, x, y, ev.number);
  if (p && p->leader) Leader(m->out, p->line.x1, p->line.y1, p->line.x2, p->line.y2);
}

// Writes the width stakes of the centre point name at spot o: a point at
// each width along the normal, left first, and their rows.
static void WriteStakes(const Options& opts, PathStations* rows, const char* name, const Event& ev,
                        const Spot& o, Output* out) {
  const double width[] = {opts.widthLeft, 0.0 - opts.widthRight};
  for (int side : {kLeftSide, kRightSide}) {
    if (!(width[side] != 0)) continue;
    double w = width[side] * LabelUnit(opts), x = o.x + w * o.nx, y = o.y + w * o.ny;
    Point(out, x, y);
    StakeRow(opts, rows, name, side, ev.d, x, y, o.dir);
  }
}

// Adds the width stakes of spot o, points off the line, to what the texts
// keep clear of.
static void StakesInScene(const Options& opts, const Spot& o, LabelScene* scene) {
  for (double width : {opts.widthLeft, 0.0 - opts.widthRight}) {
    if (!(width != 0)) continue;
    double w = width * LabelUnit(opts), x = o.x + w * o.nx, y = o.y + w * o.ny;
    scene->segments.push_back({x, y, x, y});
  }
}

// Returns the wish of the intersection point's label "IP.n" at (x, y):
// beyond the point, along u away from the curve, else the other three ways
// round it, with a leader from the point once moved.
static LabelWish WishAtIntersection(double x, double y, double ux, double uy, double off,
                                    const char* name, const TextSize& size) {
  LabelWish w;
  w.text = name;
  w.w = TextWidth(name, w.text.size(), size);
  w.h = size.h;
  w.off = off;
  w.at[0] = Beside{x, y, ux, uy, x, y};
  w.at[1] = Beside{x, y, 0.0 - uy, ux, x, y};
  w.at[2] = Beside{x, y, uy, 0.0 - ux, x, y};
  w.at[3] = Beside{x, y, 0.0 - ux, 0.0 - uy, x, y};
  w.besides = 4;
  w.leader = true;
  w.rank = 0;
  return w;
}

// Gathers, or writes, the intersection point of the tangents at the ends of
// the curve whose middle is spot o on path k, where it turns less than 180
// degrees: a point and its label "IP.n" beyond it, away from the curve;
// then, writing, the curve's row of the curve table.
static void WriteIntersection(const Options& opts, const Routes& w, int k, const Bend& b,
                              const Spot& o, PathStations* rows, Marking* m) {
  const Pieces& ps = *w.ps;
  const Piece& p = ps.piece[PieceOf(w.entry[w.pathAt[k] + b.first])];
  const ArcOf& a = ps.arc[p.arc];
  double turn = 0;
  for (int n = b.first; n <= b.last; n++)
    turn += ps.arc[ps.piece[PieceOf(w.entry[w.pathAt[k] + n])].arc].sw * PartWalked(w, k, n);
  CurveRow row{0, 0, 0, turn, a.r, b.d0, (b.d0 + b.d1) / 2, b.d1};
  if (turn < 180) {
    double c, s;
    CosSinDeg(turn / 2, &c, &s);
    // The middle of the curve seen from its centre points to the intersection.
    double ux = (o.x - a.cx) / a.r, uy = (o.y - a.cy) / a.r;
    row.ip = ++rows->ips;
    row.x = a.cx + a.r / c * ux, row.y = a.cy + a.r / c * uy;
    char name[32];
    Format(name, sizeof name, "IP.%d", row.ip);
    double off = o.h + 0.5 * o.s;
    if (!m->writing) {
      // The point, off the line, is kept clear of the texts; near the curve
      // its own label stands beyond the band of the labels beside the curve.
      m->scene->segments.push_back({row.x, row.y, row.x, row.y});
      double near = std::hypot(row.x - o.x, row.y - o.y);
      double beyond = std::max(off, off + 3 * m->size.h - near);
      m->scene->wishes.push_back(WishAtIntersection(row.x, row.y, ux, uy, beyond, name, m->size));
      m->records += 3;
      return;
    }
    const LabelPlaced* at = NextPlaced(m);
    double x = at ? at->x : row.x + off * ux, y = at ? at->y : row.y + off * uy;
    Text(m->out, x, y, name);
    if (at && at->leader) Leader(m->out, at->line.x1, at->line.y1, at->line.x2, at->line.y2);
    Point(m->out, row.x, row.y);
  }
  if (m->writing) CurveTableRow(opts, *rows, row);
}

// Gathers, or writes, the marks of event ev on path k at spot o: its label
// or number beside it, clear of its tick, its point and tick, and at the
// start the tick and origin circle of modes 1 and 3; then its row of the
// station table and its width stakes, where it is the start or got a point;
// at a curve's middle, the curve's intersection point.
static void WriteEvent(const Options& opts, const Routes& w, int k, const Event& ev, const Spot& o,
                       PathStations* rows, Marking* m) {
  char name[kLabelBytes];
  int labelled = NameOf(opts, ev, name, sizeof name);
  bool text = labelled || (opts.numbered == 1 && ev.number > 0);
  bool point = !ev.start || ev.number >= 0 || ev.extra;  // a curve point is never the start
  bool tick = point || opts.mode != 2, origin = ev.start && opts.mode != 2;
  if (!m->writing) {
    char digits[16];
    if (!labelled) Format(digits, sizeof digits, "%d", ev.number);
    bool key = ev.start || ev.end || ev.curve >= 0 || ev.extra;
    bool ring = origin || (ev.end && opts.mode == 2);  // the origin circle is there
    if (text)
      m->scene->wishes.push_back(WishBeside(o, key, ring, labelled ? name : digits, m->size));
    if (tick)
      m->scene->segments.push_back(
          {o.x + o.tick.lx, o.y + o.tick.ly, o.x + o.tick.rx, o.y + o.tick.ry});
    if (origin) m->scene->arcs.push_back({o.x, o.y, 1.5 * o.h, 0.0, 360.0});
    m->records += 2 * text + point + tick + origin + 2;  // and the width stakes
    if (point || ev.start) StakesInScene(opts, o, m->scene);
    if (ev.middle) WriteIntersection(opts, w, k, ev.bend, o, rows, m);
    return;
  }
  if (text) WriteText(o, ev, name, labelled, m);
  if (point) Point(m->out, o.x, o.y);
  if (tick) Tick(m->out, o);
  if (origin) OriginCircle(m->out, o.x, o.y, o.h);
  if (point || ev.start) {
    StationRow(opts, rows, name, ev.d, o.x, o.y, o.dir);
    WriteStakes(opts, rows, name, ev, o, m->out);
  }
  if (ev.middle) WriteIntersection(opts, w, k, ev.bend, o, rows, m);
}

// Gathers, or writes, the summary text of path k as plan p gives it: 3 x s
// beside the path's middle, to its left or right, else beside its start or
// its end, on either side, further out step by step where none of these is
// clear; from a start station it counts the distance to the first whole
// station. Nothing with --no-summary.
static void PathSummary(const Options& opts, const Routes& w, int k, const Plan& p, Marking* m) {
  if (opts.noSummary == 1) return;
  char text[kSummaryBytes];
  if (SummaryTextOf(text, sizeof text, Summary{p.L, p.a, p.n, p.P, p.R}) < 0) return;
  if (m->writing) {
    const LabelPlaced* at = NextPlaced(m);
    if (at) Text(m->out, at->x, at->y, text);
    return;
  }
  int a = 0, b = 0, c = 0;
  Spot mid = SpotAt(opts, w, k, p.L / 2, &a), start = SpotAt(opts, w, k, 0, &b),
       end = SpotAt(opts, w, k, p.L, &c);
  LabelWish wish;
  wish.text = text;
  wish.w = TextWidth(text, wish.text.size(), m->size);
  wish.h = m->size.h;
  wish.off = 3 * mid.s;
  wish.besides = 0;
  for (const Spot* o : {&mid, &start, &end})
    for (double side : {1.0, -1.0})
      wish.at[wish.besides++] = Beside{o->x, o->y, side * o->nx, side * o->ny, o->x, o->y};
  wish.leader = false;
  wish.rank = 2;
  m->scene->wishes.push_back(wish);
  m->records += 1;
}

// Gathers, or writes, the marks of path k of length L in the mode in force,
// the events along it in order of distance. Returns 1 when it got marks, 0
// when it is shorter than one pitch.
static int MarkPath(const Options& opts, const Routes& w, int k, double L, Marking* m) {
  Plan plan;
  int planned = PlanPath(opts, L, &plan, m->out);
  if (planned <= 0) return planned < 0;
  PathStations rows = StationsBeginPath(m->files, k + 1);
  if (opts.mode == 2) PathSummary(opts, w, k, plan, m);
  int joints = w.pathAt[k + 1] - w.pathAt[k] - 1;
  // With labels or key points the end gets its own mark.
  bool ends = opts.labelUnit > 0 || opts.curvePoints == 1;
  Ahead ahead{&w, k, &plan, true, ends, 0, 0, joints, 0, 0.0, false, Bend{}, m->placed};
  NextCurve(opts, &ahead);
  NextExtra(opts, &ahead);
  NextBend(opts, &ahead, 0);
  int at = 0;
  for (Event ev; !Done(*m) && TakeEvent(opts, &ahead, &ev);)
    WriteEvent(opts, w, k, ev, SpotAt(opts, w, k, ev.d, &at), &rows, m);
  if (opts.mode != 2) return PathSummary(opts, w, k, plan, m), 1;
  Spot end = SpotAt(opts, w, k, L, &at);
  if (m->writing)
    OriginCircle(m->out, end.x, end.y, end.h);
  else
    m->scene->arcs.push_back({end.x, end.y, 1.5 * end.h, 0.0, 360.0});
  return 1;
}

// Adds every piece on a path to the lines the texts keep clear of.
static void PiecesInScene(const Pieces& ps, LabelScene* scene) {
  // Room for every piece either way: what is never filled is never touched.
  scene->segments.reserve(scene->segments.size() + ps.piece.size());
  scene->arcs.reserve(scene->arcs.size() + ps.piece.size());
  for (const Piece& p : ps.piece) {
    if (p.kind == kLine) scene->segments.push_back({p.x1, p.y1, p.x2, p.y2});
    if (p.kind != kArc && p.kind != kCircle) continue;
    const ArcOf& a = ps.arc[p.arc];
    scene->arcs.push_back({a.cx, a.cy, a.r, a.a0, p.kind == kCircle ? 360.0 : a.sw});
  }
}

// Returns 1 when the options may give the marks texts to place: numbers,
// labels, key points, extra stations or the summary.
static int TextsAsked(const Options& opts) {
  return opts.numbered == 1 || opts.labelUnit > 0 || opts.curvePoints == 1 ||
         !opts.extras.empty() || opts.noSummary != 1;
}

// Goes over the paths of *pw once, gathering or writing their marks;
// writing, counts the paths marked into *marked. Returns the number of
// paths shorter than one pitch.
static int MarkEachPath(const Options& opts, Routes* pw, int paths, Marking* m, int* marked) {
  int shorter = 0;
  for (int k = 0; k < paths && !Done(*m); k++) {
    double L = MeasurePath(pw, k);
    if (!std::isfinite(L)) continue;
    int got = MarkPath(opts, *pw, k, L, m);
    if (!m->writing) continue;
    *marked += got;
    shorter += !got;
    m->placed->longest = std::max(m->placed->longest, L);
    if (!got) ExtrasOnShortPath(opts, L, m->placed);
  }
  return shorter;
}

// Returns about how many texts the marks of the paths among the pieces ps
// want: a number or label a pitch along them, and a few for each path's
// ends, summary, extra stations and equal parts. Room for that many at once
// saves copying them over as they come; more may come, or fewer.
static size_t TextsAbout(const Options& opts, const Pieces& ps, int paths) {
  double along = 0;
  for (const Piece& p : ps.piece)
    if (p.kind != kGone) along += p.len;
  double each = 4.0 + static_cast<double>(opts.extras.size()) + (opts.mode == 3 ? opts.parts : 0);
  double n = paths * each + (opts.mode != 3 && opts.pitch > 0 ? along / opts.pitch : 0.0);
  return n < kRecordLimit ? static_cast<size_t>(n) : static_cast<size_t>(kRecordLimit);
}

// ---------------------------------------------------------------- entry

// Joins the pieces of the second pass into paths and writes their marks,
// after one more text-type record: a text type that the drawing echoed must
// not set the type of the marks' texts; their rows go into the files beside
// the result open in files. The texts are placed before any mark is written.
// Returns what it found and marked.
PathOutcome JoinAndMark(const Options& opts, const Drawing& d, Pieces* ps, BesideFiles* files,
                        Output* out) {
  PathOutcome found;
  if (OutputStopped(*out)) return found;
  TextType(out, 1);
  if (ps->elliptical > 0)
    Tell("Note: %d elliptical arcs are not walked; paths end where they are \n", ps->elliptical);
  if (ps->piece.empty()) {
    found.why.reason = kNoPiece;
    return found;
  }
  Joined joined = JoinPieces(opts, ps);
  Routes w(*ps, joined, static_cast<int>(ps->piece.size()));
  found.paths = Paths(d, &w, opts);
  SayPaths(opts, &w, found.paths, joined, *out);
  if (!SettingsCanMark(opts)) return found;  // the settings are the reason
  LabelScene scene;
  ExtrasPlaced placed;
  Marking m{&scene, false, 0, 0, ResultTextSize(d), out, files, &placed};
  if (TextsAsked(opts)) {
    scene.wishes.reserve(TextsAbout(opts, *ps, found.paths));
    int gathered = 0;
    MarkEachPath(opts, &w, found.paths, &m, &gathered);
    if (!scene.wishes.empty()) PiecesInScene(*ps, &scene);
    PlaceLabels(&scene);
  }
  m.writing = true;
  int shorter = MarkEachPath(opts, &w, found.paths, &m, &found.marked);
  if (found.marked == 0) found.why.reason = shorter > 0 ? kShortPaths : kNoPathLength;
  found.why.length = placed.longest;
  if (OutputStopped(*out)) return found;
  NoteExtrasOffPaths(opts, placed);
  found.clashes = scene.clashes;
  if (scene.clashes > 0)
    Tell("Labels: %d could not be kept clear of others; see the preview \n", scene.clashes);
  MarkGaps(opts, *ps, joined, out);
  return found;
}
