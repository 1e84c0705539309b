// The result as the marking stages build it: the work file's records in
// output order, counted against the output limit, and the marks among them.
// The marks are held as their numbers, a few bytes each, and formatted only
// by the one writer, once the marking is done.
#ifndef VELDRAN_OUTPUT_H
#define VELDRAN_OUTPUT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// How a record is held until it is written, and so how it is formatted.
enum RecordLead : unsigned char {
  kBytesLead,    // bytes as they are: kept records, restore records, closing lines
  kSegmentLead,  // " x1 y1 x2 y2 \n": a tick or a leader
  kPointLead,    // "pt x y \n"
  kCircleLead,   // "ci x y r \n"
  kTextLead,     // "ch x y 3 0 \"text\n"
  kNumberLead,   // "ch x y 3 0 \"n\n"
  kTextTypeLead  // "cnN \n"
};

// The leads of the mark records, as the writer writes them: a segment, a
// point, a circle, a text.
extern const char* const kMarkLeads[4];

struct Output {
  // The records taken, each its lead and its values, in output order: in
  // blocks that never move, so that the output grows without copies.
  std::vector<std::string> blocks;
  unsigned lines = 0;      // line ends the records will write: at most the record limit
  bool isStopped = false;  // the output limit was reached: nothing more is taken
  bool isBroken = false;   // a record could not be formatted whole: no result is written
  unsigned marks = 0;      // marks among the records: ticks, points, circles, texts
};

// Each takes one record into the output, whole or not at all: the limit is
// counted in line ends. Returns 0 when it was taken, 1 when the output has
// stopped or the record would pass the limit, which stops it.
int Out(Output* out, const char* bytes, size_t n);               // n bytes as they are
int OutReals(Output* out, RecordLead lead, const double* v);     // a segment, point or circle
int OutText(Output* out, double x, double y, const char* text);  // a text record
int OutNumber(Output* out, double x, double y, int number);      // a text record of a number
int OutTextType(Output* out, int type);                          // a text-type record

// Returns 1 once the output has stopped at its limit or a record could not
// be formatted: nothing more is taken, and no diagnostic line is printed.
int OutputStopped(const Output& out);

// Writes the output's records to f, formatted, in order. Returns 0, or 1
// when a record could not be formatted whole or the write failed.
int WriteOutput(FILE* f, const Output& out);

#endif
