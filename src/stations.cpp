// Stations along a path: labels, curve points, extra stations and the
// station table.
#include "stations.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "files.h"
#include "record_text.h"
#include "run_state.h"
#include "veldran.h"

static const char kTable[] = "veldran_stations.csv";
static const char kTableWork[] = "veldran_stations.$$$";

// ---------------------------------------------------------------- labels

// Returns v in hundredths, rounded to a whole number, halves away from 0. A
// chainage is a sum of lengths and misses its decimal value by a few units
// in the last place: that close to a half counts as the half, so that
// 19.995 rounds up however it was reached.
static double Hundredths(double v) {
  double x = v * 100;
  if (!(fabs(x) < 4503599627370496.0)) return x;  // 2^52: whole already, or not finite
  double up = floor(fabs(x) + 0.5 + fabs(x) * 8 * DBL_EPSILON);
  return x < 0 ? 0.0 - up : up;
}

int StationLabel(char* text, size_t size, double c, double I) {
  double h = Hundredths(c);
  if (!std::isfinite(h)) return Format(text, size, "No.%f", h);
  // Without an interval that divides (0, or too large to hold) every label
  // is its chainage from station 0.
  int divides = I > 0 && std::isfinite(I);
  double cr = h / 100;
  double k = divides ? floor(cr / I) : 0.0;
  double r = Hundredths(divides ? cr - k * I : cr);
  if (divides && r >= Hundredths(I)) k += 1, r = 0;  // "No.4+20.00" is No.5
  if (divides && r < 0) r = 0;  // a quotient rounded up to a station: that station
  k += 0.0;                     // no "No.-0"
  if (r == 0) return Format(text, size, "No.%.0f", k);
  if (r < 0) return Format(text, size, "No.%.0f-%.2f", k, (0.0 - r) / 100);
  return Format(text, size, "No.%.0f+%.2f", k, r / 100);
}

int CurveLabel(char* text, size_t size, int kind, const char* station) {
  static const char* const kName[] = {"BC", "EC", "EC/BC"};
  const char* name = kName[kind == kCurveEnds ? 1 : kind == kCurvesMeet ? 2 : 0];
  if (station[0] == '\0') return Format(text, size, "%s", name);
  return Format(text, size, "%s %s", name, station);
}

double LabelUnit() {
  return run.StaUnit > 0 ? run.StaUnit : 1.0;
}

double ChainageAt(double d) {
  return run.StaStart + d / LabelUnit();
}

int LabelAt(char* text, size_t size, double d) {
  return StationLabel(text, size, ChainageAt(d), run.StaPitch);
}

// Returns the chainage from S to the first whole station of interval I more
// than 0 past S; a station within 1e-9 x I of S is S's own.
static double GapToStation(double S, double I) {
  if (!(I > 0) || !std::isfinite(I)) return HUGE_VAL;
  double gap = (floor(S / I) + 1) * I - S;
  if (gap <= 1e-9 * I) gap += I;
  return gap > 0 ? gap : I;  // beyond the precision of S: the next interval
}

double FirstStationDistance() {
  return GapToStation(run.StaStart, run.StaPitch) * LabelUnit();
}

void MojiOutSummaryFrom(double x, double y, double L, double a, int n, double P, double R) {
  // Room for four numbers of 1e308 with 6 decimals.
  char text[2048];
  Format(text, sizeof text, "\x90\xFC\x92\xB7(%.6f) = (%.6f) + (%d x %.6f) + (%.6f)", L, a, n, P,
         R);
  MojiOutS(x, y, text);
}

// ---------------------------------------------------------------- a path

void StationsBeginPath(int path, double L) {
  run.iStaPath = path;
  run.LengS = L;
}

int ExtraOnPath(int q, double* d) {
  double L = run.LengS;
  double at = (run.StaExtra[q] - run.StaStart) * LabelUnit();
  // A station within 1e-9 x L of an end is on that end, as a division is.
  if (!(at >= -1e-9 * L && at <= L + 1e-9 * L)) return 0;
  *d = at < 0 ? 0.0 : at > L ? L : at;
  run.isExtraOn[q] = true;
  return 1;
}

void Trimmed(char* text, size_t size, double v) {
  int n = Format(text, size, "%.6f", v);
  if (n <= 0 || strchr(text, '.') == nullptr) return;
  while (text[n - 1] == '0') text[--n] = '\0';
  if (text[n - 1] == '.') text[--n] = '\0';
}

void ExtrasOnShortPath(double L) {
  for (int q = 0; q < run.iExtraCnt; q++) {
    double at = (run.StaExtra[q] - run.StaStart) * LabelUnit();
    if (at >= -1e-9 * L && at <= L + 1e-9 * L) run.isExtraShort[q] = true;
  }
}

void NoteExtrasOffPaths() {
  char from[400], to[400];
  Trimmed(from, sizeof from, run.StaStart);
  Trimmed(to, sizeof to, ChainageAt(run.LengLongest));
  for (int q = 0; q < run.iExtraCnt; q++) {
    if (run.isExtraOn[q]) continue;
    char text[400];
    Trimmed(text, sizeof text, run.StaExtra[q]);
    if (run.isExtraShort[q])
      Tell(
          "Extra station skipped: chainage %s lies only on paths shorter than the pitch, "
          "which get no marks \n",
          text);
    else
      Tell(
          "Extra station skipped: chainage %s lies on no path: the paths run from chainage %s "
          "to %s at most \n",
          text, from, to);
  }
}

// ---------------------------------------------------------------- the table

// Writes one line of the table; a line that cannot be written whole is not
// written, and the table fails.
static void TableLine(const char* fmt, ...) {
  if (run.fps == nullptr || run.isStaFail) return;
  va_list ap;
  va_start(ap, fmt);
  if (WriteList(run.fps, fmt, ap) != 0) run.isStaFail = true;
  va_end(ap);
}

// Writes the angle a (radians) in degrees counterclockwise from +x, from 0
// up to but not including 360, with 6 decimals, into text (64 bytes).
static void Degrees(char* text, double a) {
  double deg = fmod(a * (180.0 / run.PAI), 360.0);
  if (deg < 0) deg += 360.0;
  Format(text, 64, "%.6f", deg + 0.0);
  if (strcmp(text, "360.000000") == 0) strcpy(text, "0.000000");
}

void StationRow(const char* label, double d, double x, double y, double direction) {
  if (run.fps == nullptr) return;
  char dir[64];
  Degrees(dir, direction);
  TableLine("%d,%s,%.6f,%.12f,%.12f,%s\r\n", run.iStaPath, label, ChainageAt(d) + 0.0, x, y, dir);
}

// Puts the table on the disk and closes it. Returns 0, or 1 when it failed.
static int SyncClose(FILE* f) {
  return CloseSynced(f, kTableWork);
}

int StationTableOpen() {
  if (!run.isPath || run.isStaTable != 1) return 0;
  // An earlier table goes first: it would not fit the marks this run makes.
  if (run.isTest == 0 && RemoveFile(kTable) != 0) return CannotFile("write", kTable, 1);
  run.fps = OpenFreshBinary(kTableWork);
  if (run.fps == nullptr) return CannotFile("write", kTable, 1);
  // The header, in CP932: path, station, chainage, X, Y, direction.
  TableLine(
      "\x8C\x6F\x98\x48,\x91\xAA\x93\x5F,\x92\xC7\x89\xC1\x8B\x97\x97\xA3,X,Y,"
      "\x95\xFB\x8C\xFC\x8A\x70\r\n");
  return 0;
}

int StationTableCommit() {
  if (run.fps == nullptr) return 0;
  FILE* f = run.fps;
  run.fps = nullptr;
  int failed = run.isStaFail || ferror(f);
  failed |= SyncClose(f);
  if (run.marks == 0) {  // no marks, no table
    RemoveFile(kTableWork);
    return 0;
  }
  if (!failed && run.isTest == 0) failed = MoveOver(kTableWork, kTable) != 0;
  if (!failed) return 0;
  RemoveFile(kTableWork);
  return CannotFile("write", kTable, 1);
}

void StationTableWithdraw() {
  if (run.isStaTable == 1 && run.isTest == 0) RemoveFile(kTable);
}

void StationTableDrop() {
  if (run.fps == nullptr) return;
  fclose(run.fps);
  run.fps = nullptr;
  RemoveFile(kTableWork);
}
