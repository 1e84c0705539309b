// The rules of measure that both modes share: distances, angles, circles,
// and the slack within which two places along a length are one.
#ifndef VELDRAN_GEOMETRY_H
#define VELDRAN_GEOMETRY_H

const double kPi = 3.141592653589793;  // pi to full double precision

// Places along a length L within kAlongSlack x L of each other are one: a
// division, a station or a curve point on a path's end lies on that end.
const double kAlongSlack = 1e-9;

// Returns the length of a chain's segment from (x1, y1) to (x2, y2), as the
// chains add them up: the root of the squares, which overflow to infinity
// on extreme coordinates; tiny distinct ends whose squares underflow still
// have a length.
double SegmentLength(double x1, double y1, double x2, double y2);

// Returns the distance from (ax, ay) to (bx, by), as path mode measures it:
// through sqrt, which every system rounds alike, where the squares are
// normal reals; else in halves through hypot, so that extreme coordinates do
// not overflow on the way.
double Distance(double ax, double ay, double bx, double by);

// Returns deg taken within one turn either way: angles already there are
// kept exactly, so that an arc's angles add up as the record gives them.
double WithinTurn(double deg);

// A circle: centre and radius.
struct Circle {
  double cx, cy, r;
};
// Returns 1 when two circles are one within the distance d: centres and
// radii at most d apart.
int SameCircle(const Circle& a, const Circle& b, double d);

#endif
