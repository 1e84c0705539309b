// Exchange-file reading: the file's text read once, handed out a line unit
// at a time, and one pass over its records.
#ifndef VELDRAN_READER_H
#define VELDRAN_READER_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "drawing.h"
#include "options.h"
#include "output.h"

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

// What one pass over the records does: with each segment of distinct ends,
// and with each circle record's values (n of them in v), when it takes
// circles; state is the pass's own. A pass that echoes takes the records
// that survive into out; its diagnostic lines heed out's stop.
struct SegmentPass {
  void (*segment)(void* state, unsigned record, const Drawing& d);
  void (*circle)(void* state, unsigned record, const double* v, int n, const Drawing& d);
  void* state;
  bool echoes;
  Output* out;
};

// Makes one pass over the records of text, which holds `units` line units,
// into the drawing *d, handing each segment and circle to the pass.
void ReadPass(const std::string& text, unsigned units, const Options& o, Drawing* d,
              const SegmentPass& pass);

#endif
