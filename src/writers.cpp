// Output records: the marks written into the work file, the records that set
// the host's attributes back, and the one gate every output byte passes.
#include "writers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "geometry.h"
#include "record_text.h"
#include "report.h"
#include "run_state.h"

// ---------------------------------------------------------------- the gate

int Out(const char* bytes, size_t n) {
  if (OutputStopped()) return 1;
  unsigned ends = 0;
  const char* end = bytes + n;
  for (const char* p = bytes; (p = static_cast<const char*>(memchr(p, '\n', end - p))); p++) ends++;
  if (run.outLines + ends > kRecordLimit) {
    run.isStopped = true;
    return 1;
  }
  if (fwrite(bytes, 1, n, run.fpw) != n) {
    run.isWriteFail = true;
    return 1;
  }
  run.outLines += ends;
  return 0;
}

int OutputStopped() {
  return run.isStopped || run.isWriteFail;
}

// Formats one record and writes it through Out. Returns Out's result.
static int OutFormat(const char* fmt, ...) VELDRAN_PRINTF(1);
static int OutFormat(const char* fmt, ...) {
  // Room for four coordinates of 1e308 with 12 decimals, or a summary text.
  char line[4096];
  va_list ap;
  va_start(ap, fmt);
  int n = FormatList(line, sizeof line, fmt, ap);
  va_end(ap);
  if (n < 0) {
    run.isWriteFail = true;  // never cut a record short
    return 1;
  }
  return Out(line, static_cast<size_t>(n));
}

// ---------------------------------------------------------------- marks

const char* const kMarkLeads[4] = {" ", "pt ", "ci ", "ch "};

// Returns the offsets of a tick of half-length h square to direction a
// (radians), the left end first.
Across AcrossDirection(double a, double h) {
  Across t;
  t.lx = h * cos(a + kPi / 2);
  t.ly = h * sin(a + kPi / 2);
  t.rx = h * cos(a - kPi / 2);
  t.ry = h * sin(a - kPi / 2);
  return t;
}

void Tick(double x, double y, const Across& t) {
  run.marks++;
  OutFormat(" %.12f %.12f %.12f %.12f \n", x + t.lx, y + t.ly, x + t.rx, y + t.ry);
}

void Leader(double x1, double y1, double x2, double y2) {
  run.marks++;
  OutFormat(" %.12f %.12f %.12f %.12f \n", x1, y1, x2, y2);
}

void Point(double x, double y) {
  run.marks++;
  OutFormat("pt %.12f %.12f \n", x, y);
}

void OriginCircle(double x, double y, double h) {
  run.marks++;
  // 1.5 tick half-lengths: the circle rings the tick, whose ends lie inside.
  OutFormat("ci %.12f %.12f %.12f \n", x, y, 1.5 * h);
}

void GapCircle(double x, double y, double r) {
  run.marks++;
  OutFormat("ci %.12f %.12f %.12f \n", x, y, r);
}

void Text(double x, double y, const char* text) {
  run.marks++;
  OutFormat("ch %.6f %.6f 3 0 \"%s\n", x, y, text);
}

void Number(double x, double y, int number) {
  run.marks++;
  OutFormat("ch %.6f %.6f 3 0 \"%d\n", x, y, number);
}

void TextType(int type) {
  OutFormat("cn%d \n", type);
}

// The summary text, composed whole: "length" in CP932, then its sum.
int SummaryTextOf(char* text, size_t size, const Summary& s) {
  // Room for four numbers of 1e308 with 6 decimals.
  int n = Format(text, size, "\x90\xFC\x92\xB7(%.6f) = ", s.L);
  if (n >= 0 && s.a > 0) {
    int m = Format(text + n, size - n, "(%.6f) + ", s.a);
    n = m < 0 ? -1 : n + m;
  }
  if (n < 0) return -1;
  int m = Format(text + n, size - n, "(%d x %.6f) + (%.6f)", s.n, s.P, s.R);
  return m < 0 ? -1 : n + m;
}

void SummaryText(double x, double y, const Summary& s) {
  char text[kSummaryBytes];
  SummaryTextOf(text, sizeof text, s);
  Text(x, y, text);
}

// ---------------------------------------------------------------- restore

const RestoreKey kRestoreKeys[5] = {
    {"lg", true}, {"ly", true}, {"lt", false}, {"lc", false}, {"pn", false}};

// Returns the text of restore record k with value v, as its key writes it.
static int RestoreText(char* line, size_t size, int k, int v) {
  const RestoreKey& r = kRestoreKeys[k];
  if (r.hex) return Format(line, size, "%s%x\n", r.key, static_cast<unsigned>(v));
  return Format(line, size, "%s%d\n", r.key, v);
}

void RestoreRecords(const FirstSeen& first) {
  if (first.textType == 0)
    OutFormat("cn0 %.6f, %.6f, %.6f, %d\n", first.textWidth, first.textHeight, first.textSpacing,
              first.textColour);
  if (first.textType != 0 && first.textType <= 10) OutFormat("cn%d\n", first.textType);
  // The four line attributes go out in one write: all of them or none.
  const int values[5] = {first.group, first.layer, first.lineType, first.lineColour, first.pen};
  char line[128];
  int n = 0;
  for (int k = 0; k < 4; k++) n += RestoreText(line + n, sizeof line - n, k, values[k]);
  Out(line, static_cast<size_t>(n));
  if (first.pen <= 9) Out(line, static_cast<size_t>(RestoreText(line, sizeof line, 4, first.pen)));
}
