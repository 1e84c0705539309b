// The view's geometry: the extent of the drawing, where the legend goes and how large lines,
// dots and texts are drawn. Shared by the SVG writer only.
#ifndef VELDRAN_SVG_VIEW_H_
#define VELDRAN_SVG_VIEW_H_

#include <cmath>
#include <string>
#include <vector>

#include "svg_preview.h"

namespace veldran_svg {

// A bounding box in SVG coordinates (y downwards).
struct Box {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;

  void Add(double x, double y);
  bool Empty() const { return x0 > x1; }
  double Width() const { return x1 - x0; }
  double Height() const { return y1 - y0; }
};

// Line widths, radii and font size of the drawing, and the least length a tick is drawn with.
struct Sizes {
  double font, host_stroke, tick_stroke, origin_stroke, dot, tick;
};

// How a legend row shows its colour.
enum class Swatch { kLine, kArc, kTick, kDot, kRing, kText };

struct LegendEntry {
  const char* label;
  const char* colour;
  Swatch swatch;
  size_t count;
};

// Where the view and the legend lie, and how large things are drawn.
struct Layout {
  Box view;
  Sizes size;
  double legend_x, legend_y;
};

constexpr double kLegendRow = 1.6;  // ems from one legend row to the next

// Returns the legend's entries with the number of elements drawn for each.
std::vector<LegendEntry> LegendEntries(const Records& host, const Records& marks);

// Returns the label of a legend entry.
std::string LegendLabel(const LegendEntry& entry);

// Returns the layout: the drawing and its texts' boxes with a margin, and the legend below
// them.
Layout LayoutFor(const Records& host, const Records& marks);

// Returns tick `s` as drawn: about its own middle and along its own direction, but at least
// `least` long.
Segment DrawnTick(const Segment& s, double least);

}  // namespace veldran_svg

#endif  // VELDRAN_SVG_VIEW_H_
