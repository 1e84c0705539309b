// Exchange-file reading: the file's text read once, handed out a line unit
// at a time, and one pass over its records.
#ifndef VELDRAN_READER_H
#define VELDRAN_READER_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "options.h"

const size_t kPastEnd = 8;  // NUL bytes after a line unit that record handlers may look into

// Reads the open file f from its start to its end, or up to the first line
// unit past `most`, into *text, and sets *units to the line units read (at
// most most + 1). Returns 0, or 1 after a read error.
int ReadText(FILE* f, unsigned most, std::string* text, unsigned* units);

// Hands out text in memory a line unit at a time: `LineReader lines =
// {text.data(), text.data() + text.size()};` starts one.
struct LineReader {
  const char* at;   // the first byte not handed out
  const char* end;  // one past the text's last
};

// Copies the next line unit, at most kLineBytes bytes up to and including
// the line end, into buf (which holds kLineBytes + 1) and ends it with a
// NUL. Returns its length, 0 at the end of the text. NUL bytes are kept.
size_t ReadLine(LineReader* r, char* buf);

// Makes one pass over the records of text, which holds `units` line units:
// echoes the records that survive into the output and hands each segment to
// the pass in force.
void ReadPass(const std::string& text, unsigned units, const Options& o);

// Returns 1 and sets *x and *y to the point the user picked, in the lowest
// "hp" slot that a point record stored into; returns 0 when there is none.
int PickedPoint(double* x, double* y);

#endif
