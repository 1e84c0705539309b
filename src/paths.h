// Path mode's tables and steps, shared by its units: path_pieces.cpp
// collects the pieces, path_join.cpp joins their ends into points through
// the steps of path_joining.h, path_walk.cpp walks the paths so made and
// marks them off.
#ifndef VELDRAN_PATHS_H
#define VELDRAN_PATHS_H

#include <cstddef>
#include <vector>

#include "drawing.h"
#include "no_mark.h"
#include "options.h"
#include "output.h"
#include "point_grid.h"

// ---------------------------------------------------------------- entry

struct BesideFiles;
struct Pieces;

// What path mode found and marked.
struct PathOutcome {
  int paths = 0;    // paths found among the pieces
  int marked = 0;   // paths that got their marks
  int clashes = 0;  // texts that could not be kept clear, counted in clashes
  NoMark why;       // why no path got marks, where none did
};

void PathSegment(Pieces* ps, unsigned record, const Drawing& d);  // the current segment as a piece
void PathCircle(Pieces* ps, unsigned record, const double* v, int n,
                const Drawing& d);  // a "ci" record's n values
// After the marking pass: every path's marks among the pieces *ps, taken
// into out; their rows into the files beside the result that are open in
// files. Returns what it found and marked.
PathOutcome JoinAndMark(const Options& o, const Drawing& d, Pieces* ps, BesideFiles* files,
                        Output* out);

// ---------------------------------------------------------------- pieces

enum PieceKind : unsigned char {
  kLine,    // a segment record
  kArc,     // a circular arc short of a full turn
  kCircle,  // a full circle: a closed path of its own, with no ends to join
  kGone     // a repeat of an earlier piece, or merged into one: on no path
};

struct Piece {
  double x1, y1, x2, y2;  // first and second end, in the recorded direction
  double len;             // its length
  int arc;                // its curve among the pieces' arcs; -1 for a line
  unsigned short jd;      // its record number
  PieceKind kind;
};
static_assert(kRecordLimit <= 1 << 16, "a record number fits its field");

// An arc's or circle's curve: counterclockwise from a0 through sw degrees.
struct ArcOf {
  double cx, cy, r;  // centre and radius
  double a0, sw;     // start angle and sweep, degrees
};

// A piece has ends 2i (its first) and 2i + 1 (its second): an end's number
// names its piece and its side. Pieces are numbered in record order.
inline int PieceOf(int e) {
  return e >> 1;
}
inline int OtherEnd(int e) {
  return e ^ 1;
}

const int kNoEnd = -1;  // the link of an end where its path ends

// The scales of the pieces, an entry where the scale changes: a piece has
// the scale of the last entry at or before it.
struct ScaleFrom {
  int piece;  // first piece with the scale
  double s;   // scale of the layer group in force at its record
};

// An end of an elliptical arc, with the scale of the layer group in force
// at its record.
struct EllipseEnd {
  double x, y, s;
};

// What the second pass collects for path mode.
struct Pieces {
  std::vector<Piece> piece;             // the pieces, in record order
  std::vector<ArcOf> arc;               // the curves of arcs and circles
  std::vector<ScaleFrom> scale;         // the pieces' scales, where they change
  int elliptical = 0;                   // elliptical arcs met, which are no pieces
  std::vector<EllipseEnd> ellipseEnds;  // both ends of each elliptical arc met, in order
  double halfMinX = 0, halfMinY = 0;    // corner of the box of the drawing, in halves
  double halfMaxX = 0, halfMaxY = 0;    // the opposite corner, in halves
};

// Returns the coordinates of end e. Inline, as the searches and sorts of
// joining ask for them at every step.
inline double EndX(const Pieces& ps, int e) {
  return e & 1 ? ps.piece[PieceOf(e)].x2 : ps.piece[PieceOf(e)].x1;
}
inline double EndY(const Pieces& ps, int e) {
  return e & 1 ? ps.piece[PieceOf(e)].y2 : ps.piece[PieceOf(e)].y1;
}
// Returns the scale of the layer group in force at the piece's record.
double ScaleOf(const Pieces& ps, int piece);
void CosSinDeg(double deg, double* c, double* s);  // exact on the axes, alike on every system

// ---------------------------------------------------------------- steps

// A near miss: two free ends that are each other's nearest and not joined.
struct NearMiss {
  int a, b;    // the ends, a on the earlier piece
  double gap;  // their distance
};

// What joining found.
struct Joined {
  double joinDist = 0;               // the joining distance in force
  std::vector<int> link;             // the end a path goes on through from each end, or kNoEnd
  int repeats = 0;                   // pieces dropped as repeats
  int merged = 0;                    // pieces merged into overlapping ones
  std::vector<NearMiss> nearMisses;  // in the order of the earlier record
};

// Drops the repeats and merges the overlaps among *ps, joins the pieces'
// ends into points and links the ends through which paths go on; says the
// near misses. Returns what it found.
Joined JoinPieces(const Options& o, Pieces* ps);

// Room for a joining distance written by JoinsAt: plain decimals of the
// largest or the smallest gap.
const size_t kJoinsBytes = 400;

// Writes into text the gap rounded up to two significant digits, in plain
// decimals as a drafter types it (150, 0.011): a joining distance that, read
// back as -j reads it, joins ends so far apart.
void JoinsAt(double gap, char* text, size_t size);

// Keeps in *ps both ends of the elliptical arc just counted, of the "ci"
// record's seven values v, at the scale s in force there, for --mark-gaps.
void EllipseEnds(Pieces* ps, const double* v, double s);

// With --mark-gaps, after every path's marks: a circle and its text at
// every near miss and at every end of an elliptical arc where a path stops,
// taken into out.
void MarkGaps(const Options& o, const Pieces& ps, const Joined& joined, Output* out);

// Prints the near misses at level 2, after the path table, unless out has
// stopped.
void SayNearMisses(const Pieces& ps, const std::vector<NearMiss>& misses, const Output& out);

#endif
