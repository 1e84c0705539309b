// The view's geometry: the extent of everything drawn, arcs included, the sizes that follow
// from it and the place of the legend.
#include "view.h"

#include <algorithm>
#include <cmath>

namespace veldran_svg {

void Box::Add(double x, double y) {
  x0 = std::min(x0, x);
  y0 = std::min(y0, y);
  x1 = std::max(x1, x);
  y1 = std::max(y1, y);
}

Point PointOnArc(const Arc& arc, double degrees) {
  constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
  double a = (arc.start + degrees) * kRadiansPerDegree;
  return {arc.centre.x + arc.r * std::cos(a), arc.centre.y + arc.r * std::sin(a)};
}

namespace {

// ---------------------------------------------------------------- extent

// Adds drawing point `p` to `box`, flipping y.
void AddPoint(Box* box, const Point& p) {
  box->Add(p.x, -p.y);
}

// Adds the circle of centre `c` and radius `r` to `box`.
void AddCircle(Box* box, const Point& c, double r) {
  box->Add(c.x - r, -c.y - r);
  box->Add(c.x + r, -c.y + r);
}

// Adds `arc` to `box`: its ends and each of the four axis directions that it passes.
void AddArc(Box* box, const Arc& arc) {
  AddPoint(box, PointOnArc(arc, 0));
  AddPoint(box, PointOnArc(arc, arc.sweep));
  static const double kCos[] = {1, 0, -1, 0}, kSin[] = {0, 1, 0, -1};
  for (int k = 0; k < 4; ++k) {
    double along = std::fmod(90.0 * k - arc.start + 360.0, 360.0);
    if (along <= arc.sweep) {
      AddPoint(box, {arc.centre.x + arc.r * kCos[k], arc.centre.y + arc.r * kSin[k]});
    }
  }
}

// Adds the segments, circles and arcs of `records` to `box`.
void AddLines(Box* box, const Records& records) {
  for (const Segment& s : records.segments) {
    AddPoint(box, s.a);
    AddPoint(box, s.b);
  }
  for (const Circle& c : records.circles) AddCircle(box, c.centre, c.r);
  for (const Arc& a : records.arcs) AddArc(box, a);
}

// Returns the box of the host's drawing and all marks, text anchors included, y flipped.
Box GeometryBox(const Records& host, const Records& marks) {
  Box box;
  AddLines(&box, host);
  AddLines(&box, marks);
  for (const Point& p : marks.points) AddPoint(&box, p);
  for (const Text& t : marks.texts) AddPoint(&box, t.at);
  return box;
}

// ---------------------------------------------------------------- sizes

// Returns the drawing's extent that all sizes are measured against; never zero.
double UnitOf(const Box& box) {
  double unit = std::max(box.Width(), box.Height());
  if (unit > 0) return unit;
  return std::max(1.0, 1e-6 * std::max(std::fabs(box.x0), std::fabs(box.y0)));
}

// Returns the length of the shortest of the marks' segments (the ticks), HUGE_VAL for none.
double ShortestTick(const Records& marks) {
  double shortest = HUGE_VAL;
  for (const Segment& s : marks.segments) {
    shortest = std::min(shortest, std::hypot(s.b.x - s.a.x, s.b.y - s.a.y));
  }
  return shortest;
}

// Returns the sizes for a drawing of extent `unit` with marks `marks`.
Sizes SizesFor(double unit, const Records& marks) {
  Sizes size{0.025 * unit, 0.0025 * unit, 0.005 * unit, 0.003 * unit, 0.005 * unit, 0};
  // A dot reaches half way to its tick's ends and is wider than the tick, so that every tick
  // shows across its dot, drawn over it, and the dot on both sides of the tick.
  size.dot = std::min(size.dot, ShortestTick(marks) / 4);
  size.tick_stroke = std::min(size.tick_stroke, size.dot);
  return size;
}

// Holds the dots and ticks of `size` to a picture whose larger side is `side`. Marks made for
// paper are tiny beside a drawing at true size: a dot is drawn at least 1/300 of the side
// wide, a tick at least 1/200 long, longer still where its dot needs it, and with a line a
// third as wide as the dot, so that the dot shows on both sides of it.
void HoldToPicture(Sizes* size, double side) {
  size->dot = std::max(size->dot, side / 600);
  size->tick = std::max(side / 200, 4 * size->dot);
  size->tick_stroke = std::max(size->tick_stroke, side / 900);
}

// Returns the estimated advance of `utf8` in ems: narrow for ASCII, full width otherwise.
double TextEms(const std::string& utf8) {
  double ems = 0;
  for (unsigned char b : utf8) {
    if (b < 0x80) ems += 0.6;
    if (b >= 0xC0) ems += 1.0;
  }
  return ems;
}

// Returns the width of the legend in ems: swatch and widest label.
double LegendEms(const Records& host, const Records& marks) {
  double ems = 0;
  for (const LegendEntry& e : LegendEntries(host, marks)) {
    ems = std::max(ems, TextEms(LegendLabel(e)));
  }
  return ems + 2;
}

}  // namespace

// ---------------------------------------------------------------- layout

std::vector<LegendEntry> LegendEntries(const Records& host, const Records& marks) {
  return {
      {"host segments", kHostColour, Swatch::kLine, host.segments.size()},
      {"host arcs and circles", kHostColour, Swatch::kArc, host.arcs.size() + host.circles.size()},
      {"ticks", kTickColour, Swatch::kTick, marks.segments.size()},
      {"division points", kPointColour, Swatch::kDot, marks.points.size()},
      {"origin circles", kOriginColour, Swatch::kRing, marks.circles.size() + marks.arcs.size()},
      {"texts", kTextColour, Swatch::kText, marks.texts.size()}};
}

std::string LegendLabel(const LegendEntry& entry) {
  return std::string(entry.label) + " (" + std::to_string(entry.count) + ")";
}

LabelBox TextBoxOf(const Text& t, const TextTypes& types) {
  int g = types.group;
  double scale = g >= 0 && g < 16 ? types.scale[g] : 1.0;
  int k = t.type;
  TextSize size = k == 0              ? TextSizeOf(t.w, t.h, t.d, scale)
                  : k >= 1 && k <= 10 ? TextSizeOf(types.w[k], types.h[k], types.d[k], scale)
                                      : TextSizeOf(0, 0, 0, scale);
  return TextBoxAt(t.at.x, t.at.y, t.raw.data(), t.raw.size(), size);
}

Layout LayoutFor(const Records& host, const Records& marks) {
  Box box = GeometryBox(host, marks);
  if (box.Empty()) {
    box.Add(0, -100);
    box.Add(100, 0);
  }
  double unit = UnitOf(box);
  if (box.Width() == 0 && box.Height() == 0) {
    box.Add(box.x0 - unit / 2, box.y0 - unit / 2);
    box.Add(box.x1 + unit / 2, box.y1 + unit / 2);
  }
  Layout layout;
  layout.size = SizesFor(unit, marks);
  double font = layout.size.font;
  for (const Text& t : marks.texts) {
    LabelBox b = TextBoxOf(t, host.types);
    // A text so large that its box is no number is held to its anchor.
    if (std::isfinite(b.x1) && std::isfinite(b.y1)) {
      box.Add(b.x1, -b.y1);
      box.Add(b.x0, -b.y0);
    }
  }
  double margin = 0.05 * std::max(box.Width(), box.Height());
  layout.legend_x = box.x0;
  layout.legend_y = box.y1 + margin;
  double rows = static_cast<double>(LegendEntries(host, marks).size());
  layout.view.Add(box.x0 - margin, box.y0 - margin);
  layout.view.Add(std::max(box.x1, box.x0 + LegendEms(host, marks) * font) + margin,
                  layout.legend_y + rows * kLegendRow * font + margin);
  HoldToPicture(&layout.size, std::max(layout.view.Width(), layout.view.Height()));
  return layout;
}

Segment DrawnTick(const Segment& s, double least) {
  double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, length = std::hypot(dx, dy);
  if (!(length > 0) || length >= least) return s;
  double k = least / length / 2, mx = (s.a.x + s.b.x) / 2, my = (s.a.y + s.b.y) / 2;
  return {{mx - k * dx, my - k * dy}, {mx + k * dx, my + k * dy}};
}

}  // namespace veldran_svg
