// Stations along a path: the labels survey plans give the marks ("No.5+12.34"
// at a 20 m interval), the curve points, the extra stations the user lists,
// and the station table that setting out works from. Distances along a path
// are in drawing units; chainages are in label units and start at the start
// chainage of -y.
#ifndef VELDRAN_STATIONS_H
#define VELDRAN_STATIONS_H

#include <cstddef>
#include <cstdio>

#include "options.h"

const size_t kLabelBytes = 1024;  // room for any label, those of the largest chainages included

// The kinds of key point, as their labels name them: where a curve begins,
// ends, or two meet; a curve's middle; the route's beginning and end.
enum { kCurveBegins, kCurveEnds, kCurvesMeet, kCurveMiddle, kRouteBegins, kRouteEnds };
// "BC", "EC", "EC/BC", "SP", "BP", "EP"

enum { kLeftSide, kRightSide };  // the side of a width stake, as the direction of travel sees it

// ---------------------------------------------------------------- labels

// Writes the label of chainage c at station interval I into text: "No.k",
// or "No.k+r" with r to 2 decimals. Returns its length, or -1 when it does
// not fit.
int StationLabel(char* text, size_t size, double c, double I);

// Writes a key point's label: the kind's name, then a blank and station
// when station is not empty ("BC No.5+12.34"). Returns its length, or -1.
int CurveLabel(char* text, size_t size, int kind, const char* station);

// Returns the drawing units in one label unit: -k's, or 1 without labels.
double LabelUnit(const Options& o);

// Returns the chainage at distance d along a path.
double ChainageAt(const Options& o, double d);

// Writes StationLabel of distance d along a path, at the options' interval.
int LabelAt(const Options& o, char* text, size_t size, double d);

// Returns the distance from a path's start to the first whole station more
// than 0 past it: where mode 1 with -y divides first.
double FirstStationDistance(const Options& o);

// ---------------------------------------------------------------- a path

enum {
  kStaFiles = 3  // files beside the result: station table, SIMA file, curve table
};

// The files beside the result while a run writes them, under their working
// names: the driver opens, commits and drops them; path mode writes their
// rows.
struct BesideFiles {
  FILE* file[kStaFiles] = {};   // open, or nullptr where this run does not write it
  bool failed[kStaFiles] = {};  // a write to it failed
  unsigned simaPoints = 0;      // points written into the SIMA file
};

// The extra stations as path mode places them, over all its paths.
struct ExtrasPlaced {
  bool on[kExtraMax] = {};       // the extra station lies on a path walked
  bool onShort[kExtraMax] = {};  // it lies on a path too short to be marked
  double longest = 0;            // the longest path that has a length, drawing units
};

// One path's rows, as the walk along that path writes them.
struct PathStations {
  BesideFiles* files;    // where the rows go
  int path;              // the path's number, from 1
  bool hasPrev = false;  // a centre point of the path has its row already
  double prevAt = 0;     // distance along the path of that centre point
  int ips = 0;           // intersection points of the path so far
};

// Returns the rows of path number path (from 1), for the files open in files.
PathStations StationsBeginPath(BesideFiles* files, int path);

// Returns 1 and sets *d to the distance along a path of length L of extra
// station q (0 up to the count of o.extras, ascending), when that station
// lies on it; it then counts as placed in *placed. Returns 0 otherwise.
int ExtraOnPath(const Options& o, double L, int q, double* d, ExtrasPlaced* placed);

// Notes in *placed the extra stations that lie on a path of length L that is
// too short to be marked.
void ExtrasOnShortPath(const Options& o, double L, ExtrasPlaced* placed);

// After every path: says, once each, which extra stations were not placed:
// on no path (with the chainages the paths span), or only on paths too
// short to be marked.
void NoteExtrasOffPaths(const Options& o, const ExtrasPlaced& placed);

// Writes v with 6 decimals into text, without the zeros that end them.
void Trimmed(char* text, size_t size, double v);

// Writes the rows of a centre point of path p into the station table and
// the SIMA file: its label (or number), distance along the path, point, and
// the direction of the piece it belongs to (radians counterclockwise from
// +x); the chainage from the centre point before.
void StationRow(const Options& o, PathStations* p, const char* label, double d, double x, double y,
                double direction);

// Writes the rows of a width stake of the centre point label, on side
// kLeftSide or kRightSide, at (x, y); d and direction are the centre's.
void StakeRow(const Options& o, PathStations* p, const char* label, int side, double d, double x,
              double y, double direction);

// One curve of a path, for its row of the curve table: its intersection
// point (number ip from 1, or 0 where the curve turns 180 degrees or more
// and has none), its turn and radius, and where it begins, has its middle
// and ends along the path (drawing units).
struct CurveRow {
  int ip;
  double x, y;  // the intersection point, drawing coordinates
  double turn;  // degrees, without sign or side
  double r;
  double bc, sp, ec;
};
void CurveTableRow(const Options& o, const PathStations& p, const CurveRow& c);  // of path p

// ---------------------------------------------------------------- survey axes

// Writes the direction (radians counterclockwise from +x) as a direction
// angle clockwise from north, degrees, minutes and seconds to 0.1", in
// CP932 ("60°00′00.0″"). Returns its length, or -1 when it does not fit.
int DirectionAngle(char* text, size_t size, double direction);

// Writes the angle deg (degrees, 0 up to 360) as degrees, minutes and
// seconds to 0.1", rounded as a whole. Returns its length, or -1.
int DegreesMinutesSeconds(char* text, size_t size, double deg);

// ---------------------------------------------------------------- the table

// The driver's steps for the files beside the result (the station table
// with -f1 or -f2, the SIMA file with -f2, the curve table with either and
// -i1), in the locked working folder, where the driver has removed the
// earlier files before the drawing took its name. Open, before the passes:
// in path mode starts the new ones under their working names. Commit, before
// the result replaces the host's file: puts them on the disk under their
// working names when the result holds marks, for the driver to rename after
// the result; removes them otherwise. Drop, at the end of every run: removes
// those not committed. Open and Commit return 0, or 1 after saying a file
// cannot be written.
int StationTableOpen(const Options& o, BesideFiles* files);
int StationTableCommit(const Options& o, BesideFiles* files, unsigned marks);
void StationTableDrop(BesideFiles* files);

// Returns the name of the file f beside the result (0 to kStaFiles - 1, in
// the order they are renamed after it).
const char* BesideName(int f);

// Returns the working name of the file f until the result is in place.
const char* BesideWork(int f);

// Returns 1 when a run with the options o writes the file f.
int BesideWanted(const Options& o, int f);

// Returns 1 when the file f that a stopped run left under its working name
// is whole and was written with the result in result, as its content shows.
int BesideOfResult(int f, const char* result);

#endif
