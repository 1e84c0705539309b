// The one reading of a circle record's values as a circle or an arc, shared
// by path mode and the preview, so that both see the same curve.
#ifndef VELDRAN_ARCS_H
#define VELDRAN_ARCS_H

// What a "ci" record's values make.
enum CurveKind {
  kNoCurve,        // no curve to walk: a value missing or not finite, a radius of 0 or less
  kEllipticalArc,  // x y r a1 a2 f t with flatness f not 1
  kOpenArc,        // a circular arc short of a full turn
  kFullCircle      // x y r, or an arc whose sweep is within kFullTurnSlack of 360
};

const double kFlatSlack = 1e-9;      // a flatness within this of 1 is a circle's
const double kFullTurnSlack = 1e-9;  // a sweep within this many degrees of 360 is a full turn

// A circle or arc: counterclockwise from `start` through `sweep` degrees.
struct Curve {
  double cx, cy, r;  // centre and radius
  double start;      // a1 + t, taken within one turn either way (0 for x y r)
  double sweep;      // a2 - a1 taken into (0, 360]; 360 for a full circle
};

// Reads the n values of a "ci" record, x y r or x y r a1 a2 f t, into *c.
// Returns what they make; *c is filled for kOpenArc and kFullCircle.
CurveKind CurveOf(const double* v, int n, Curve* c);

#endif
