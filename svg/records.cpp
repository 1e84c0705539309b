// Reading an exchange file's drawable records the way the command reads its records, and
// telling the command's marks from the host's drawing.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "arcs.h"
#include "drawing.h"
#include "record_text.h"
#include "svg_preview.h"

namespace veldran_svg {
namespace {

// Larger values are dropped so that view extents and margins cannot overflow a double.
constexpr double kMaxCoordinate = 1e300;

// ---------------------------------------------------------------- reading

// Returns whether each of the `n` values can be drawn: finite and not too large.
bool Drawable(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > kMaxCoordinate) return false;
  }
  return true;
}

// Returns `degrees` taken into [0, 360).
double Turned(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360;
  return d < 360 ? d : 0;
}

// Adds a segment record's segment. A record with a value missing is left out: the command
// would take that value from the segment before it.
void ReadSegment(const char* line, Records* records) {
  double v[4];
  if (ScanReals(line + 1, v, 4) < 4 || !Drawable(v, 4)) return;
  if (v[0] == v[2] && v[1] == v[3]) return;  // no length: the command takes no segment either
  records->segments.push_back({{v[0], v[1]}, {v[2], v[3]}});
}

// Adds a point record's point.
void ReadPoint(const char* line, Records* records) {
  double v[2];
  if (ScanReals(line + 2, v, 2) == 2 && Drawable(v, 2)) records->points.push_back({v[0], v[1]});
}

// Adds a circle record `ci x y r` (a circle) or `ci x y r a1 a2 f t` (an arc from a1 + t to
// a2 + t degrees, counterclockwise), read by the command's own rule. An arc of an ellipse (f not
// 1) is not drawn.
void ReadCircle(const char* line, Records* records) {
  double v[7];
  int n = ScanReals(line + 2, v, 7);
  if ((n != 3 && n != 7) || !Drawable(v, n)) return;
  Point centre{v[0], v[1]};
  if (n == 3) {
    // The command's origin circles; a negative radius still draws one.
    if (v[2] != 0) records->circles.push_back({centre, std::fabs(v[2])});
    return;
  }
  Curve c;
  CurveKind kind = CurveOf(v, n, &c);
  if (kind == kFullCircle) {
    records->circles.push_back({centre, c.r});
  } else if (kind == kOpenArc) {
    records->arcs.push_back({centre, c.r, Turned(c.start), c.sweep});
  }
}

// The text type in force while a file is read, as its "cn" records set it.
struct TypeInForce {
  int type = 1;
  double w = 0, h = 0, d = 0;
};

// Adds a text record `cX x y w h "text`: the text is all that follows the quote.
void ReadText(const char* line, Records* records, const TypeInForce& in) {
  const char* p = line + 2;
  double v[4];
  for (double& value : v) {
    if (!ScanReal(&p, &value)) return;
  }
  while (IsSpace(*p)) ++p;
  if (*p++ != '"' || !Drawable(v, 2)) return;
  std::string raw(p);
  if (!raw.empty() && raw.back() == '\n') raw.pop_back();
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  records->texts.push_back({{v[0], v[1]}, raw, in.type, in.w, in.h, in.d});
}

// Reads a text-type record as the command does: "cn0 w h d c" sets type 0 and its sizes, "cnN"
// type N, "cn\"" nothing.
void ReadTextType(const char* line, TypeInForce* in) {
  if (line[2] == '0') {
    double v[3] = {0, 0, 0};
    ScanReals(line + 3, v, 3);
    *in = TypeInForce{0, v[0], v[1], v[2]};
    return;
  }
  if (line[2] == '"') return;
  const char* p = line + 2;
  ScanInt(&p, &in->type);
}

// Reads the records that size texts: the scales, the text types' sizes and the first layer
// group, each as the command reads it.
void ReadSizes(const char* line, RecordKind kind, TextTypes* t, int* group) {
  const char* p = line + 2;
  switch (kind) {
    case kScaleRecord:
      ScanReals(line + 3, t->scale, 16);
      return;
    case kTextWidthsRecord:
      ScanReals(line + 4, t->w + 1, 10);
      return;
    case kTextHeightsRecord:
      ScanReals(line + 4, t->h + 1, 10);
      return;
    case kTextSpacingsRecord:
      ScanReals(line + 4, t->d + 1, 10);
      return;
    case kGroupRecord:
      ScanHex(&p, group);
      if (t->group == 20) t->group = *group;
      return;
    default:
      return;
  }
}

// Adds the record in `line` (with its line end, if it has one) to `records`, if it is drawn,
// and follows the records that size texts.
void ReadRecord(const char* line, Records* records, TypeInForce* in, int* group) {
  RecordKind kind = KindOf(line);
  switch (kind) {
    case kSegmentRecord:
      return ReadSegment(line, records);
    case kPointRecord:
      return ReadPoint(line, records);
    case kCircleRecord:
      return ReadCircle(line, records);
    case kTextRecord:
      return ReadText(line, records, *in);
    case kTextTypeRecord:
      return ReadTextType(line, in);
    default:  // kinds that draw nothing
      return ReadSizes(line, kind, &records->types, group);
  }
}

// ---------------------------------------------------------------- matching

// Returns whether two coordinates agree within the rounding of a rewritten record.
bool Near(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Returns whether two records denote the same thing; a segment may be written either way round.
bool Same(const Point& p, const Point& q) {
  return Near(p.x, q.x) && Near(p.y, q.y);
}
bool Same(const Segment& s, const Segment& t) {
  return (Same(s.a, t.a) && Same(s.b, t.b)) || (Same(s.a, t.b) && Same(s.b, t.a));
}
bool Same(const Circle& c, const Circle& d) {
  return Same(c.centre, d.centre) && Near(c.r, d.r);
}
bool Same(const Arc& c, const Arc& d) {
  // Start points rather than start angles, which may lie on either side of 0.
  return Same(c.centre, d.centre) && Near(c.r, d.r) && Near(c.sweep, d.sweep) &&
         Same(PointOnArc(c, 0), PointOnArc(d, 0));
}
bool Same(const Text& s, const Text& t) {
  return s.raw == t.raw && Same(s.at, t.at);
}

// Returns the coordinate a record is sorted by for matching.
double SortKey(const Point& p) {
  return p.x;
}
double SortKey(const Segment& s) {
  return std::min(s.a.x, s.b.x);
}
double SortKey(const Circle& c) {
  return c.centre.x;
}
double SortKey(const Arc& c) {
  return c.centre.x;
}
double SortKey(const Text& t) {
  return t.at.x;
}

// Returns how far the sort keys of two matching records can lie apart.
template <class T>
double KeyWindow(const T& item) {
  return 2e-9 * std::max(1.0, std::fabs(SortKey(item)));
}
double KeyWindow(const Segment& s) {
  return 2e-9 * std::max({1.0, std::fabs(s.a.x), std::fabs(s.b.x)});
}

// Returns the items of `after` left over when each item of `before` cancels one equal item.
template <class T>
std::vector<T> Unmatched(const std::vector<T>& before, const std::vector<T>& after) {
  std::vector<std::pair<double, size_t>> keys;
  for (size_t i = 0; i < before.size(); ++i) keys.emplace_back(SortKey(before[i]), i);
  std::sort(keys.begin(), keys.end());
  std::vector<bool> used(before.size(), false);
  std::vector<T> left;
  for (const T& item : after) {
    double key = SortKey(item), window = KeyWindow(item);
    auto it = std::lower_bound(keys.begin(), keys.end(), std::make_pair(key - window, size_t{0}));
    for (; it != keys.end() && it->first <= key + window; ++it) {
      if (!used[it->second] && Same(before[it->second], item)) break;
    }
    if (it != keys.end() && it->first <= key + window) {
      used[it->second] = true;
    } else {
      left.push_back(item);
    }
  }
  return left;
}

}  // namespace

// ---------------------------------------------------------------- entry points

Records ParseRecords(const std::string& bytes) {
  Records records;
  TypeInForce in;
  int group = 0;
  char line[kLineBytes + 1];
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    // One read of the command takes at most kLineBytes bytes: the rest of a longer line is
    // never a record. A NUL byte ends the record's text there, as it does for the command.
    size_t n = std::min(end - at, static_cast<size_t>(kLineBytes));
    bytes.copy(line, n, at);
    line[n] = '\0';
    ReadRecord(line, &records, &in, &group);
    at = end;
  }
  return records;
}

Records MarksOf(const Records& before, const Records& after) {
  Records marks;
  marks.segments = Unmatched(before.segments, after.segments);
  marks.points = Unmatched(before.points, after.points);
  marks.circles = Unmatched(before.circles, after.circles);
  marks.arcs = Unmatched(before.arcs, after.arcs);
  marks.texts = Unmatched(before.texts, after.texts);
  return marks;
}

}  // namespace veldran_svg
