// Where path mode's texts go: each label beside its tick, moved outward
// where it would meet another text, a tick, a leader or a line of the
// drawing, and each summary text in the first clear place of a short list.
#ifndef VELDRAN_LABEL_PLACE_H
#define VELDRAN_LABEL_PLACE_H

#include <string>
#include <vector>

#include "label_boxes.h"

// A segment and a circular arc that texts keep clear of.
struct ClearSegment {
  double x1, y1, x2, y2;
};
struct ClearArc {
  double cx, cy, r, a0, sw;  // counterclockwise from a0 through sw degrees; a circle 360
};

// A point a text may stand beside: the point, the unit normal pointing away
// from the path on that side, and for a label the end of its tick there,
// where its leader starts.
struct Beside {
  double x, y, nx, ny;
  double tx, ty;
};

const int kLabelSteps = 5;  // steps outward, one text height each, after the first place
const int kMostBesides = 6;
const int kRanks = 3;  // key points' labels, divisions' labels, summary texts

// A text to place. A label stands beside its point on its own side, else on
// the other, each side tried step by step outward, with a leader from its
// tick's end once it has moved; a summary text has several places, tried in
// turn at each step, and no leader.
struct LabelWish {
  std::string text;         // its bytes, CP932
  double w, h;              // its box's width and height
  double off;               // distance from each point to the first place
  Beside at[kMostBesides];  // where it may stand
  int besides;              // how many of at[] are used
  bool leader;              // a label, with a leader once moved
  int rank;                 // texts of rank 0 are placed first, then 1, and so on
};

// Where a text went: its anchor (the box's lower-left corner), its box and
// its leader, when it has one.
struct LabelPlaced {
  double x, y;
  LabelBox box;
  bool leader;
  ClearSegment line;
};

// Everything the texts keep clear of, the texts, and where they went.
struct LabelScene {
  std::vector<ClearSegment> segments;  // the ticks and the drawing's lines
  std::vector<ClearArc> arcs;          // the drawing's arcs and circles, the origin circles
  std::vector<LabelWish> wishes;       // in the order they are placed
  std::vector<LabelPlaced> placed;     // one for each wish, once placed
  int clashes = 0;                     // what still meets, as CountClashes counts it
};

// Places every wish of *scene in turn, rank by rank and in order within a
// rank, each clear of the others placed before it, of every segment and arc and of the leaders,
// where one of its places is; else at its last step (a summary text at its first place). Then sets
// scene->clashes.
void PlaceLabels(LabelScene* scene);

// Returns the clashes among the placed texts: each pair of boxes that meet,
// and each box that a segment, an arc or another text's leader meets.
int CountClashes(const LabelScene& scene);

#endif
