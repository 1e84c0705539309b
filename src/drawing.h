// The drawing as the reader takes it from the exchange file: the segment in
// hand, the attributes in force and the first ones met, the scales of the
// layer groups, the text sizes and the points the user picked.
#ifndef VELDRAN_DRAWING_H
#define VELDRAN_DRAWING_H

enum {
  kRecordLimit = 50000,  // most lines an exchange file, and the output, may hold
  kLineBytes = 254,      // most bytes one read takes, line end included
  kHpMax = 3,            // highest "hp" point index
  kGroups = 16,          // layer groups, each with a scale factor
  kTextSlots = 11,       // text-size slots 0 to 10
  kUnmet = 20            // a first-seen attribute no record has set yet
};

// A segment's ends, as its record gives them.
struct Seg {
  double x1 = 0, y1 = 0;  // start point
  double x2 = 0, y2 = 0;  // end point
};

// The attributes the exchange file carried first, which the restore records
// give back (kUnmet where the file set none).
struct FirstSeen {
  int group = kUnmet;           // lg
  int layer = kUnmet;           // ly
  int lineType = kUnmet;        // lt
  int lineColour = kUnmet;      // lc
  int pen = kUnmet;             // pn
  int textType = kUnmet;        // cn
  int textColour = kUnmet;      // cn0's colour
  double textWidth = kUnmet;    // cn0's width
  double textHeight = kUnmet;   // cn0's height
  double textSpacing = kUnmet;  // cn0's spacing
};

struct Drawing {
  Seg seg;                // the current segment
  unsigned segments = 0;  // segment records of this pass with distinct ends
  int lastKind = 0;       // kind of the last significant record (1 hq, 2 hp ln, 3 seg)
  bool lineOpen = false;  // the line read last has not ended: the next read is its tail
  bool lineKept = false;  // that physical line is being echoed, its tails with it
  double scale[kGroups] = {1, 1, 1, 1, 1, 1, 1, 1,
                           1, 1, 1, 1, 1, 1, 1, 1};  // scale factor per layer group
  int group = 0;                                     // current layer group
  int layer = 0;                                     // current layer
  int lineType = 1;                                  // current line type
  int lineColour = 1;                                // current line colour
  int pen = 1;                                       // current pn value
  int textType = 1;                                  // current text type
  double textWidth[kTextSlots] = {};                 // text widths per text type
  double textHeight[kTextSlots] = {};                // text heights per text type
  double textSpacing[kTextSlots] = {};               // text spacings per text type
  int textColour[kTextSlots] = {};                   // text colours per text type
  FirstSeen first;                                   // the attributes met first
  double pickX[kHpMax + 1] = {};                     // "hp" points, x
  double pickY[kHpMax + 1] = {};                     // "hp" points, y
  bool picked[kHpMax + 1] = {};                      // a point record stored into the slot
};

// Returns the scale of the layer group in force; 1.0 where there is none.
double GroupScale(const Drawing& d);

// Returns 1 and sets *x and *y to the point the user picked, in the lowest
// "hp" slot that a point record stored into; returns 0 when there is none.
int PickedPoint(const Drawing& d, double* x, double* y);

#endif
