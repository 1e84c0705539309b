// Marking: the passes over the exchange file's text, each handing the
// segments it meets to the chain finder, the chain walk or path mode's
// pieces, on that pass's own state.
#include "marking.h"

#include <algorithm>
#include <cstddef>

#include "chains.h"
#include "paths.h"
#include "reader.h"
#include "report.h"
#include "writers.h"

// How each pass takes a segment or a circle, on its own state.
struct FinderState {
  ChainFinder* finder;
  int level;
  const Output* out;
};
static void FinderTakes(void* state, unsigned record, const Drawing& d) {
  FinderState* s = static_cast<FinderState*>(state);
  FileSegment(s->finder, record, s->level, d, *s->out);
}
struct WalkState {
  ChainWalk* walk;
  const Options* o;
  Output* out;
};
static void WalkTakes(void* state, unsigned record, const Drawing& d) {
  WalkState* s = static_cast<WalkState*>(state);
  WalkSegment(s->walk, record, *s->o, d, s->out);
}
static void PieceTakes(void* state, unsigned record, const Drawing& d) {
  PathSegment(static_cast<Pieces*>(state), record, d);
}
static void CircleTakes(void* state, unsigned record, const double* v, int n, const Drawing& d) {
  PathCircle(static_cast<Pieces*>(state), record, v, n, d);
}

// Prints the chain table as the finder's pass left it.
static void SayChains(const ChainFinder& f, int level, const Output& out) {
  if (level != 2) return;
  Say(out, "#  pattern(#1)end   Renzoku-line(iRLcnt)=%d\n", f.count);
  for (int k = 0; k < 4; k++)
    Say(out, "#      Hairetu  Renzoku[%d] [%.1f][%.6f]\n", k,
        static_cast<double>(f.chains[k].first), f.chains[k].length);
}

// Makes the chain finder's pass over the text into *d, its diagnostic lines
// heeding out's stop. Returns the chains found.
static ChainFinder FindChains(const std::string& text, unsigned units, const Options& o, Drawing* d,
                              Output* out) {
  ChainFinder finder;
  FinderState found{&finder, o.level, out};
  ReadPass(text, units, o, d, SegmentPass{FinderTakes, nullptr, &found, false, out});
  SayChains(finder, o.level, *out);
  d->segments = 0;  // the attributes in force go on into the marking pass; the count starts over
  return finder;
}

// The finder's pass, then the walk's: returns the records the walk took.
Marked MarkChains(const std::string& text, unsigned units, const Options& o) {
  Marked m;
  ChainFinder finder = FindChains(text, units, o, &m.drawing, &m.out);
  TextType(&m.out, 1);
  ChainWalk walk;
  walk.found = &finder, walk.pitch = o.pitch, walk.parts = o.parts;
  WalkState walking{&walk, &o, &m.out};
  ReadPass(text, units, o, &m.drawing, SegmentPass{WalkTakes, nullptr, &walking, true, &m.out});
  m.why = walk.why;
  return m;
}

// The pieces' pass, then joining and marking: returns the records it took.
Marked MarkPaths(const std::string& text, unsigned units, const Options& o, BesideFiles* files) {
  Marked m;
  // The paths are found from the pieces alone: the chain finder's pass is
  // made only for the diagnostic lines it and the reader print.
  if (o.level > 1) FindChains(text, units, o, &m.drawing, &m.out);
  TextType(&m.out, 1);
  Pieces pieces;
  // Room for a piece a record at once: what no piece fills is never touched.
  pieces.piece.reserve(std::min<size_t>(units, kRecordLimit));
  pieces.arc.reserve(std::min<size_t>(units, kRecordLimit));
  ReadPass(text, units, o, &m.drawing, SegmentPass{PieceTakes, CircleTakes, &pieces, true, &m.out});
  m.why = JoinAndMark(o, m.drawing, &pieces, files, &m.out).why;
  return m;
}
