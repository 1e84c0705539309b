// The output: the one gate every byte of the work file passes, the marks
// written through it, and the restore records that end a result.
#ifndef VELDRAN_WRITERS_H
#define VELDRAN_WRITERS_H

#include <cstddef>

// ---------------------------------------------------------------- the gate

// Writes n bytes to the work file. Returns 0 when they were written, 1 when
// the output has stopped, the output limit would be passed, or the write
// failed. The limit is counted in line ends: a write is made whole or not.
int Out(const char* bytes, size_t n);

// Returns 1 once the output has stopped at its limit or a write failed:
// nothing more is written, and no diagnostic line is printed.
int OutputStopped();

// ---------------------------------------------------------------- marks

// Offsets from a point to the two ends of its tick.
struct Across {
  double lx, ly;  // to the left end
  double rx, ry;  // to the right end
};
Across AcrossDirection(double a, double h);  // a tick of half-length h square to direction a

// The leads of the mark records, as the writers below write them: a
// segment, a point, a circle, a text.
extern const char* const kMarkLeads[4];

void Tick(double x, double y, const Across& t);   // the tick through (x, y)
void Point(double x, double y);                   // a division's point
void OriginCircle(double x, double y, double h);  // the circle that rings a tick of half-length h
void GapCircle(double x, double y, double r);     // a circle of radius r where a path is cut
void Text(double x, double y, const char* text);  // a label, at (x, y)
void Number(double x, double y, int number);      // a division's number
void TextType(int type);                          // the text type of the texts after it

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
void SummaryText(double x, double y, const Summary& s);
void Leader(double x1, double y1, double x2, double y2);  // from a tick's end to its text

// ---------------------------------------------------------------- restore

// A restore record: its key, and whether its value is written in hexadecimal.
struct RestoreKey {
  const char* key;
  bool hex;
};
// The records that set the host's attributes back, in the order they end a
// result: lg ly lt lc, and pn where the drawing's first pn is below 10.
extern const RestoreKey kRestoreKeys[5];

// Writes the restore records: the text type, line attributes and pn value
// that the drawing carried first.
struct FirstSeen;
void RestoreRecords(const FirstSeen& first);

#endif
