// The room a text takes in the drawing: the box of a horizontal text of the
// result's text type, and the tests of whether a box meets another box, a
// segment or an arc. Shared by path mode's placement of texts and by the
// preview, so that both see the same boxes.
#ifndef VELDRAN_LABEL_BOXES_H
#define VELDRAN_LABEL_BOXES_H

#include <cstddef>

// The size of one text type in drawing units: the width of a double-byte
// character (a single-byte one takes half), the height, and the spacing
// between two characters.
struct TextSize {
  double w, h, d;
};

// Paper size a text type is taken at where the drawing gives it none: 2.5
// units wide and high, no spacing, the smallest lettering plans use.
const double kFallbackTextWidth = 2.5;
const double kFallbackTextHeight = 2.5;

// A box in drawing coordinates, edges included.
struct LabelBox {
  double x0, y0, x1, y1;
};

// Returns the size of a text type whose paper width, height and spacing are
// w, h and d, at scale: a width or height that is no size (0, negative, not a
// number) takes the fallback, a spacing that is none 0.
TextSize TextSizeOf(double w, double h, double d, double scale);

// Returns the width of the n CP932 bytes of text in size: (single-byte
// characters / 2 + double-byte characters) x width + (characters - 1) x
// spacing.
double TextWidth(const char* text, size_t n, const TextSize& size);

// Returns the box of text written at (x, y), the start of its baseline: its
// lower-left corner.
LabelBox TextBoxAt(double x, double y, const char* text, size_t n, const TextSize& size);

// Each returns 1 when the box meets the other thing, edges and ends
// included: another box, the segment (x1, y1)-(x2, y2), the arc about (cx,
// cy) of radius r counterclockwise from a0 through sw degrees (a circle: sw
// 360).
int BoxesMeet(const LabelBox& a, const LabelBox& b);
int BoxMeetsSegment(const LabelBox& b, double x1, double y1, double x2, double y2);
// The ends of an arc as BoxMeetsArc works them out; one who tests many
// boxes against the same arc passes them in, else they are worked out.
struct ArcEnds {
  double x0, y0, x1, y1;
};
int BoxMeetsArc(const LabelBox& b, double cx, double cy, double r, double a0, double sw,
                const ArcEnds* ends = nullptr);

// Returns the ends of the arc about (cx, cy) of radius r from a0 through sw
// degrees.
ArcEnds ArcEndsOf(double cx, double cy, double r, double a0, double sw);

#endif
