// Output records: the marks taken into the output and the records that set
// the host's attributes back, each passed whole to the gate.
#include "writers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "drawing.h"
#include "geometry.h"
#include "record_text.h"
#include "report.h"

// Formats one record and takes its bytes into the output through Out.
// Returns Out's result.
static int OutFormat(Output* out, const char* fmt, ...) VELDRAN_PRINTF(2);
static int OutFormat(Output* out, const char* fmt, ...) {
  // Room for four coordinates of 1e308 with 12 decimals, or a summary text.
  char line[4096];
  va_list ap;
  va_start(ap, fmt);
  int n = FormatList(line, sizeof line, fmt, ap);
  va_end(ap);
  if (n < 0) {
    out->isBroken = true;  // never cut a record short
    return 1;
  }
  return Out(out, line, static_cast<size_t>(n));
}

// ---------------------------------------------------------------- marks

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

void Tick(Output* out, double x, double y, const Across& t) {
  out->marks++;
  const double v[4] = {x + t.lx, y + t.ly, x + t.rx, y + t.ry};
  OutReals(out, kSegmentLead, v);
}

void Leader(Output* out, double x1, double y1, double x2, double y2) {
  out->marks++;
  const double v[4] = {x1, y1, x2, y2};
  OutReals(out, kSegmentLead, v);
}

void Point(Output* out, double x, double y) {
  out->marks++;
  const double v[2] = {x, y};
  OutReals(out, kPointLead, v);
}

void OriginCircle(Output* out, double x, double y, double h) {
  // 1.5 tick half-lengths: the circle rings the tick, whose ends lie inside.
  GapCircle(out, x, y, 1.5 * h);
}

void GapCircle(Output* out, double x, double y, double r) {
  out->marks++;
  const double v[3] = {x, y, r};
  OutReals(out, kCircleLead, v);
}

void Text(Output* out, double x, double y, const char* text) {
  out->marks++;
  OutText(out, x, y, text);
}

void Number(Output* out, double x, double y, int number) {
  out->marks++;
  OutNumber(out, x, y, number);
}

void TextType(Output* out, int type) {
  OutTextType(out, type);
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

void SummaryText(Output* out, double x, double y, const Summary& s) {
  char text[kSummaryBytes];
  SummaryTextOf(text, sizeof text, s);
  Text(out, x, y, text);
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

void RestoreRecords(Output* out, const FirstSeen& first) {
  if (first.textType == 0)
    OutFormat(out, "cn0 %.6f, %.6f, %.6f, %d\n", first.textWidth, first.textHeight,
              first.textSpacing, first.textColour);
  if (first.textType != 0 && first.textType <= 10) OutFormat(out, "cn%d\n", first.textType);
  // The four line attributes go out in one write: all of them or none.
  const int values[5] = {first.group, first.layer, first.lineType, first.lineColour, first.pen};
  char line[128];
  int n = 0;
  for (int k = 0; k < 4; k++) n += RestoreText(line + n, sizeof line - n, k, values[k]);
  Out(out, line, static_cast<size_t>(n));
  if (first.pen <= 9)
    Out(out, line, static_cast<size_t>(RestoreText(line, sizeof line, 4, first.pen)));
}
