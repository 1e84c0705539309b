// The output's records: the marks taken into the output, and the restore
// records that end a result.
#ifndef VELDRAN_WRITERS_H
#define VELDRAN_WRITERS_H

#include <cstddef>

#include "output.h"

// ---------------------------------------------------------------- marks

// Offsets from a point to the two ends of its tick.
struct Across {
  double lx, ly;  // to the left end
  double rx, ry;  // to the right end
};
Across AcrossDirection(double a, double h);  // a tick of half-length h square to direction a

// Each writer takes its record into the output, a mark counted among its marks.
void Tick(Output* out, double x, double y, const Across& t);   // the tick through (x, y)
void Point(Output* out, double x, double y);                   // a division's point
void OriginCircle(Output* out, double x, double y, double h);  // rings a tick of half-length h
void GapCircle(Output* out, double x, double y, double r);     // radius r where a path is cut
void Text(Output* out, double x, double y, const char* text);  // a label, at (x, y)
void Number(Output* out, double x, double y, int number);      // a division's number
void TextType(Output* out, int type);  // the text type of the texts after it; no mark

// The numbers a summary text gives: length L = (distance a to the first
// whole station, where a > 0) + (n pitches x pitch P) + remainder R.
struct Summary {
  double L, a;
  int n;
  double P, R;
};
// Writes the summary text of s into text. Returns its length, or -1 when it
// does not fit; kSummaryBytes holds any.
const size_t kSummaryBytes = 2048;
int SummaryTextOf(char* text, size_t size, const Summary& s);
void SummaryText(Output* out, double x, double y, const Summary& s);
void Leader(Output* out, double x1, double y1, double x2, double y2);  // from a tick to its text

// ---------------------------------------------------------------- restore

// A restore record: its key, and whether its value is written in hexadecimal.
struct RestoreKey {
  const char* key;
  bool hex;
};
// The records that set the host's attributes back, in the order they end a
// result: lg ly lt lc, and pn where the drawing's first pn is below 10.
extern const RestoreKey kRestoreKeys[5];

// Takes the restore records into the output: the text type, line attributes
// and pn value that the drawing carried first.
struct FirstSeen;
void RestoreRecords(Output* out, const FirstSeen& first);

#endif
