// Output records: the marks written into the work file, the records that set
// the host's attributes back, and the one gate every output byte passes.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "record_text.h"
#include "run_state.h"
#include "veldran.h"

// ---------------------------------------------------------------- the gate

// Writes n bytes to the work file. Returns 0 when they were written, 1 when
// the run has stopped, the output limit would be passed, or the write failed.
// The limit is counted in line ends, so a write is made whole or not at all.
int Out(const char* bytes, size_t n) {
  if (run.isStopped || run.isWriteFail) return 1;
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

// Formats one record and writes it through Out. Returns Out's result.
static int OutFormat(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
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

// Prints a diagnostic line on standard output, unless the run has stopped.
void Say(const char* fmt, ...) {
  if (run.isStopped || run.isWriteFail) return;
  va_list ap;
  va_start(ap, fmt);
  WriteList(stdout, fmt, ap);  // a failed write shows in stdout's error flag
  va_end(ap);
}

// ---------------------------------------------------------------- marks

void Sen(double x1, double y1, double x2, double y2) {
  run.marks++;
  OutFormat(" %.12f %.12f %.12f %.12f \n", x1, y1, x2, y2);
}

// Returns the offsets of a tick of half-length h square to direction a
// (radians), the left end first.
Across AcrossDirection(double a, double h) {
  Across t;
  t.lx = h * cos(a + run.PAI / 2);
  t.ly = h * sin(a + run.PAI / 2);
  t.rx = h * cos(a - run.PAI / 2);
  t.ry = h * sin(a - run.PAI / 2);
  return t;
}

void Tick(double x, double y, const Across& t) {
  Sen(x + t.lx, y + t.ly, x + t.rx, y + t.ry);
}

void Ten(double x, double y) {
  run.marks++;
  OutFormat("pt %.12f %.12f \n", x, y);
}

void Kci(double x, double y, double radius) {
  run.marks++;
  OutFormat("ci %.12f %.12f %.12f \n", x, y, radius);
}

void MojiOutS(double x, double y, const char* text) {
  run.marks++;
  OutFormat("ch %.6f %.6f 3 0 \"%s\n", x, y, text);
}

int SummaryText(char* text, size_t size, double L, int n, double P, double R) {
  return Format(text, size, "\x90\xFC\x92\xB7(%.6f) = (%d x %.6f) + (%.6f)", L, n, P, R);
}

// The summary text: length = (pitches x pitch) + remainder, composed whole.
void MojiOutSummary(double x, double y, double L, int n, double P, double R) {
  char text[kSummaryBytes];
  SummaryText(text, sizeof text, L, n, P, R);
  MojiOutS(x, y, text);
}

void MojiOutD1(double x, double y, int number) {
  run.marks++;
  OutFormat("ch %.6f %.6f 3 0 \"%d\n", x, y, number);
}

void Cnout(int number) {
  OutFormat("cn%d \n", number);
}

// ---------------------------------------------------------------- restore

// Sets the host's text type, line attributes and pn value back to the first
// ones the exchange file carried.
void IniZokusei() {
  if (run.MOJISi == 0)
    OutFormat("cn0 %.6f, %.6f, %.6f, %d\n", run.MOJIWi, run.MOJIHi, run.MOJIDi, run.MOJICi);
  if (run.MOJISi != 0 && run.MOJISi <= 10) OutFormat("cn%d\n", run.MOJISi);
  OutFormat("lg%x\nly%x\nlt%d\nlc%d\n", static_cast<unsigned>(run.GROUPi),
            static_cast<unsigned>(run.LAYERi), run.TYPEi, run.COLORi);
  if (run.TENSi <= 9) OutFormat("pn%d\n", run.TENSi);
}
