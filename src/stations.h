// Stations along a path: the labels survey plans give the marks ("No.5+12.34"
// at a 20 m interval), the curve points, the extra stations the user lists,
// and the station table that setting out works from. Distances along a path
// are in drawing units; chainages are in label units and start at the start
// chainage of -y.
#ifndef VELDRAN_STATIONS_H
#define VELDRAN_STATIONS_H

#include <cstddef>

const size_t kLabelBytes = 1024;  // room for any label, those of the largest chainages included

// The kinds of curve point, as their labels name them.
enum { kCurveBegins, kCurveEnds, kCurvesMeet };  // "BC", "EC", "EC/BC"

// ---------------------------------------------------------------- labels

// Writes the label of chainage c at station interval I into text: "No.k",
// or "No.k+r" with r to 2 decimals. Returns its length, or -1 when it does
// not fit.
int StationLabel(char* text, size_t size, double c, double I);

// Writes a curve point's label: the kind's name, then a blank and station
// when station is not empty ("BC No.5+12.34"). Returns its length, or -1.
int CurveLabel(char* text, size_t size, int kind, const char* station);

double LabelUnit();           // drawing units in one label unit: -k's, or 1 without labels
double ChainageAt(double d);  // chainage at distance d along a path
int LabelAt(char* text, size_t size, double d);  // StationLabel of distance d, run's interval
double FirstStationDistance();  // distance from a path's start to the first whole station
                                // more than 0 past it: where mode 1 with -y divides first

// The summary text of a path counted from a start chainage: length =
// (distance to the first station) + (pitches x pitch) + remainder.
void MojiOutSummaryFrom(double x, double y, double L, double a, int n, double P, double R);

// ---------------------------------------------------------------- a path

// Starts path number path (from 1) of length L: its rows and its extra
// stations follow.
void StationsBeginPath(int path, double L);

// Returns 1 and sets *d to the distance along the path begun last of extra
// station q (0 to iExtraCnt - 1, ascending), when that station lies on it;
// it then counts as placed. Returns 0 otherwise.
int ExtraOnPath(int q, double* d);

// Notes the extra stations that lie on a path of length L that is too
// short to be marked.
void ExtrasOnShortPath(double L);

// After every path: says, once each, which extra stations were not placed:
// on no path (with the chainages the paths span), or only on paths too
// short to be marked.
void NoteExtrasOffPaths();

// Writes v with 6 decimals into text, without the zeros that end them.
void Trimmed(char* text, size_t size, double v);

// Writes the table row of a point of the path begun last: its label (or
// number), distance along the path, point, and the direction of the piece
// it belongs to (radians). Nothing when no table is being written.
void StationRow(const char* label, double d, double x, double y, double direction);

// ---------------------------------------------------------------- the table

// The driver's steps, in the locked working folder. Open, before the passes:
// with path mode and -f1, removes an earlier table (at diagnostic level 0)
// and starts the new one under its working name. Commit, before the result
// replaces the host's file: puts the table in its place when marks were
// written (at any other level, leaves it under its working name). Withdraw,
// when the result then cannot replace the host's file: removes the table put
// in place. Drop, at the end of every run: removes a table not committed.
// Open and Commit return 0, or 1 after saying the table cannot be written.
int StationTableOpen();
int StationTableCommit();
void StationTableWithdraw();
void StationTableDrop();

#endif
