// Stations along a path: labels, curve points, extra stations and the
// station table.
#include "stations.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files.h"
#include "geometry.h"
#include "paths.h"
#include "reader.h"
#include "record_text.h"
#include "report.h"

// The files beside the result: each one's name, its working name, and its
// first lines in CP932.
enum { kStationTable, kSimaFile, kCurveTable };
static const struct {
  const char* name;
  const char* work;
  const char* header;
} kFiles[kStaFiles] = {
    // Route, station, chainage, span, X, Y, direction angle, drawing x, drawing y.
    {"veldran_stations.csv", "veldran_stations.$$$",
     "\x98\x48\x90\xFC,\x91\xAA\x93\x5F,\x92\xC7\x89\xC1\x8B\x97\x97\xA3,"
     "\x92\x50\x8B\x97\x97\xA3,X,Y,\x95\xFB\x8C\xFC\x8A\x70,\x90\x7D\x96\xCA"
     "x,\x90\x7D\x96\xCAy\r\n"},
    // The common format's header, its coordinate data named in half-width kana.
    {"veldran_stations.sim", "veldran_sima.$$$",
     "G00,01,veldran,\r\nZ00,\x8D\xC0\x95\x57\xC3\xDE\xB0\xC0,,\r\nA00,\r\n"},
    // Route, IP, X, Y, I, R, TL, CL, SL, BC, SP, EC.
    {"veldran_curves.csv", "veldran_curves.$$$",
     "\x98\x48\x90\xFC,IP,X,Y,I,R,TL,CL,SL,BC,SP,EC\r\n"},
};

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
  static const char* const kName[] = {"BC", "EC", "EC/BC", "SP", "BP", "EP"};
  const char* name = kName[kind >= kCurveBegins && kind <= kRouteEnds ? kind : 0];
  if (station[0] == '\0') return Format(text, size, "%s", name);
  return Format(text, size, "%s %s", name, station);
}

double LabelUnit(const Options& o) {
  return o.labelUnit > 0 ? o.labelUnit : 1.0;
}

double ChainageAt(const Options& o, double d) {
  return o.startChainage + d / LabelUnit(o);
}

int LabelAt(const Options& o, char* text, size_t size, double d) {
  return StationLabel(text, size, ChainageAt(o, d), o.stationPitch);
}

// Returns the chainage from S to the first whole station of interval I more
// than 0 past S; a station within the slack of I from S is S's own.
static double GapToStation(double S, double I) {
  if (!(I > 0) || !std::isfinite(I)) return HUGE_VAL;
  double gap = (floor(S / I) + 1) * I - S;
  if (gap <= kAlongSlack * I) gap += I;
  return gap > 0 ? gap : I;  // beyond the precision of S: the next interval
}

double FirstStationDistance(const Options& o) {
  return GapToStation(o.startChainage, o.stationPitch) * LabelUnit(o);
}

// ---------------------------------------------------------------- a path

PathStations StationsBeginPath(BesideFiles* files, int path) {
  PathStations p;
  p.files = files;
  p.path = path;
  return p;
}

int ExtraOnPath(const Options& o, double L, int q, double* d, ExtrasPlaced* placed) {
  double at = (o.extras[q] - o.startChainage) * LabelUnit(o);
  // A station within the slack of an end is on that end, as a division is.
  if (!(at >= -kAlongSlack * L && at <= L + kAlongSlack * L)) return 0;
  *d = at < 0 ? 0.0 : at > L ? L : at;
  placed->on[q] = true;
  return 1;
}

void Trimmed(char* text, size_t size, double v) {
  int n = Format(text, size, "%.6f", v);
  if (n <= 0 || strchr(text, '.') == nullptr) return;
  while (text[n - 1] == '0') text[--n] = '\0';
  if (text[n - 1] == '.') text[--n] = '\0';
}

void ExtrasOnShortPath(const Options& o, double L, ExtrasPlaced* placed) {
  for (size_t q = 0; q < o.extras.size(); q++) {
    double at = (o.extras[q] - o.startChainage) * LabelUnit(o);
    if (at >= -kAlongSlack * L && at <= L + kAlongSlack * L) placed->onShort[q] = true;
  }
}

void NoteExtrasOffPaths(const Options& o, const ExtrasPlaced& placed) {
  char from[400], to[400];
  Trimmed(from, sizeof from, o.startChainage);
  Trimmed(to, sizeof to, ChainageAt(o, placed.longest));
  for (size_t q = 0; q < o.extras.size(); q++) {
    if (placed.on[q]) continue;
    char text[400];
    Trimmed(text, sizeof text, o.extras[q]);
    if (placed.onShort[q])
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

// ---------------------------------------------------------------- survey axes

// Writes t tenths of a second as degrees, two-digit minutes and seconds to
// one decimal, in CP932. Returns its length, or -1.
static int DmsOfTenths(char* text, size_t size, long long t) {
  int d = static_cast<int>(t / 36000), m = static_cast<int>(t % 36000 / 600);
  int s = static_cast<int>(t % 600);
  return Format(text, size, "%d\x81\x8B%s%d\x81\x8C%s%d.%d\x81\x8D", d, m < 10 ? "0" : "", m,
                s < 100 ? "0" : "", s / 10, s % 10);
}

int DegreesMinutesSeconds(char* text, size_t size, double deg) {
  if (!(deg >= 0 && deg < 1e12)) return Format(text, size, "%f", deg);
  // Rounded as a whole, so that 59'59.96" is the next minute, never 59'60.0".
  return DmsOfTenths(text, size, static_cast<long long>(floor(deg * 36000.0 + 0.5)));
}

int DirectionAngle(char* text, size_t size, double direction) {
  double az = fmod(90.0 - direction * (180.0 / kPi), 360.0);
  if (az < 0) az += 360.0;
  if (!(az >= 0 && az < 360)) return Format(text, size, "%f", az);
  long long t = static_cast<long long>(floor(az * 36000.0 + 0.5));
  return DmsOfTenths(text, size, t >= 360LL * 36000 ? 0 : t);  // just below north is north
}

// Writes v with 3 decimals into text (512 bytes), "0.000" where it rounds to
// zero from below.
static void Fixed3(char* text, double v) {
  int n = Format(text, 512, "%.3f", v);
  if (n > 0 && text[0] == '-' && strspn(text + 1, "0.") == static_cast<size_t>(n - 1))
    memmove(text, text + 1, static_cast<size_t>(n));
}

// Writes the survey coordinates of the drawing's point (x, y): X north, Y
// east, in label units from the origin's own.
static void SurveyXY(const Options& o, char* north, char* east, double x, double y) {
  Fixed3(north, y / LabelUnit(o) + o.originNorth);
  Fixed3(east, x / LabelUnit(o) + o.originEast);
}

// ---------------------------------------------------------------- the rows

// Writes one line of file f of files; a line that cannot be written whole
// is not written, and the file fails.
static void TableLine(BesideFiles* files, int f, const char* fmt, ...) {
  if (files->file[f] == nullptr || files->failed[f]) return;
  va_list ap;
  va_start(ap, fmt);
  if (WriteList(files->file[f], fmt, ap) != 0) files->failed[f] = true;
  va_end(ap);
}

// Writes the row of the point name of path p at (x, y) into the station
// table and the SIMA file; a centre point's row carries the chainage from
// the one before.
static void PointRows(const Options& o, PathStations* p, const char* name, double d, double x,
                      double y, double direction, bool centre) {
  if (p->files->file[kStationTable] == nullptr && p->files->file[kSimaFile] == nullptr) {
    // No file takes the rows; a centre point is still where the next span counts from.
    if (centre) p->hasPrev = true, p->prevAt = d;
    return;
  }
  char chain[512], span[512] = "", north[512], east[512], angle[64];
  Fixed3(chain, ChainageAt(o, d));
  if (centre && p->hasPrev) Fixed3(span, (d - p->prevAt) / LabelUnit(o));
  if (centre) p->hasPrev = true, p->prevAt = d;
  SurveyXY(o, north, east, x, y);
  DirectionAngle(angle, sizeof angle, direction);
  BesideFiles* files = p->files;
  TableLine(files, kStationTable, "%d,%s,%s,%s,%s,%s,%s,%.12f,%.12f\r\n", p->path, name, chain,
            span, north, east, angle, x, y);
  if (files->file[kSimaFile] != nullptr)
    TableLine(files, kSimaFile, "A01,%u,%s,%s,%s,,\r\n", ++files->simaPoints, name, north, east);
}

void StationRow(const Options& o, PathStations* p, const char* label, double d, double x, double y,
                double direction) {
  PointRows(o, p, label, d, x, y, direction, true);
}

void StakeRow(const Options& o, PathStations* p, const char* label, int side, double d, double x,
              double y, double direction) {
  char name[kLabelBytes + 8];
  // The centre's label, then "left" or "right" in CP932.
  Format(name, sizeof name, "%s%s%s", label, label[0] != '\0' ? " " : "",
         side == kLeftSide ? "\x8D\xB6" : "\x89\x45");
  PointRows(o, p, name, d, x, y, direction, false);
}

void CurveTableRow(const Options& o, const PathStations& p, const CurveRow& c) {
  if (p.files->file[kCurveTable] == nullptr) return;
  double u = LabelUnit(o), co, si;
  CosSinDeg(c.turn / 2, &co, &si);
  char ip[32] = "IP\x82\xC8\x82\xB5";  // "no IP", in CP932
  char north[512] = "", east[512] = "", tl[512] = "", sl[512] = "", r[512], cl[512], turn[64];
  if (c.ip > 0) {
    Format(ip, sizeof ip, "IP.%d", c.ip);
    SurveyXY(o, north, east, c.x, c.y);
    Fixed3(tl, c.r * (si / co) / u);
    Fixed3(sl, c.r * (1 / co - 1) / u);
  }
  DegreesMinutesSeconds(turn, sizeof turn, c.turn);
  Fixed3(r, c.r / u);
  Fixed3(cl, c.r * c.turn * (kPi / 180.0) / u);
  char bc[kLabelBytes], sp[kLabelBytes], ec[kLabelBytes];
  LabelAt(o, bc, sizeof bc, c.bc), LabelAt(o, sp, sizeof sp, c.sp), LabelAt(o, ec, sizeof ec, c.ec);
  TableLine(p.files, kCurveTable, "%d,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\r\n", p.path, ip, north,
            east, turn, r, tl, cl, sl, bc, sp, ec);
}

// ---------------------------------------------------------------- the files

// Returns 1 when this run writes file f.
int BesideWanted(const Options& o, int f) {
  if (!o.pathMode || o.stationTable < 1) return 0;
  if (f == kSimaFile) return o.stationTable == 2;
  if (f == kCurveTable) return o.curvePoints == 1;
  return 1;
}

int StationTableOpen(const Options& o, BesideFiles* files) {
  for (int f = 0; f < kStaFiles; f++) {
    if (!BesideWanted(o, f)) continue;
    files->file[f] = OpenFreshBinary(kFiles[f].work);
    if (files->file[f] == nullptr) return CannotFile("write", kFiles[f].name, 1);
    TableLine(files, f, "%s", kFiles[f].header);
  }
  return 0;
}

// Closes the open files, each put on the disk. Returns the first that
// failed, or -1.
static int CloseAll(BesideFiles* files) {
  int failed = -1;
  for (int f = 0; f < kStaFiles; f++) {
    FILE* file = files->file[f];
    if (file == nullptr) continue;
    if (f == kSimaFile) TableLine(files, f, "A99,\r\n");  // the format's closing line
    files->file[f] = nullptr;
    int bad = files->failed[f] || ferror(file);
    if ((CloseSynced(file, kFiles[f].work) | bad) != 0) failed = f;
  }
  return failed;
}

int StationTableCommit(const Options& o, BesideFiles* files, unsigned marks) {
  int failed = CloseAll(files);
  if (marks == 0) {  // no marks, no tables
    for (int f = 0; f < kStaFiles; f++)
      if (BesideWanted(o, f)) RemoveFile(kFiles[f].work);
    return 0;
  }
  if (failed < 0) return 0;
  // All or none: none is left half made.
  for (int f = 0; f < kStaFiles; f++)
    if (BesideWanted(o, f)) RemoveFile(kFiles[f].work);
  return CannotFile("write", kFiles[failed].name, 1);
}

void StationTableDrop(BesideFiles* files) {
  for (int f = 0; f < kStaFiles; f++) {
    if (files->file[f] == nullptr) continue;
    fclose(files->file[f]);
    files->file[f] = nullptr;
    RemoveFile(kFiles[f].work);
  }
}

// ---------------------------------------------------------------- left by a stopped run

const char* BesideName(int f) {
  return kFiles[f].name;
}

const char* BesideWork(int f) {
  return kFiles[f].work;
}

// Reads the file name whole into *text. Returns 1, or 0 when it cannot be
// opened or read.
static int TextOf(const char* name, std::string* text) {
  FILE* in = OpenRegular(name);
  if (in == nullptr) return 0;
  unsigned units;
  int unread = ReadText(in, ~0u - 1, text, &units);
  fclose(in);
  return !unread;
}

// Reads the next line of lines into buf without its line end (LF or CR LF).
// Returns 1, or 0 at the end and for a line cut short or too long for one unit.
static int WholeLine(LineReader* lines, char* buf) {
  size_t n = ReadLine(lines, buf);
  if (n == 0 || buf[n - 1] != '\n') return 0;
  buf[--n] = '\0';
  if (n > 0 && buf[n - 1] == '\r') buf[--n] = '\0';
  return 1;
}

// Returns 1 when row, a whole station table row, has all its fields; sets
// *path to its first and point to its last two, the drawing's x and y, as a
// pt record writes them: "x y " (point holds kLineBytes + 1).
static int RowPoint(const char* row, int* path, char* point) {
  const char* comma[2] = {};  // the last two commas, the last one first
  int commas = 0;
  for (const char* p = row; *p != '\0'; p++) {
    if (*p != ',') continue;
    commas++;
    comma[1] = comma[0], comma[0] = p;
  }
  if (commas < 8) return 0;
  *path = atoi(row);
  size_t x = static_cast<size_t>(comma[0] - comma[1] - 1), y = strlen(comma[0] + 1);
  memcpy(point, comma[1] + 1, x);
  point[x] = ' ';
  memcpy(point + x + 1, comma[0] + 1, y);
  point[x + 1 + y] = ' ';
  point[x + y + 2] = '\0';
  return 1;
}

// Returns 1 when the marks in lines hold, after where they were read to, a
// pt record at point ("x y "); they are then read to just after it.
static int PointAhead(LineReader* lines, const char* point) {
  char buf[kLineBytes + 1];
  size_t n = strlen(point);
  for (size_t got; (got = ReadLine(lines, buf)) > 0;)
    if (got > 3 + n && memcmp(buf, "pt ", 3) == 0 && memcmp(buf + 3, point, n) == 0) return 1;
  return 0;
}

// Returns 1 when the station table in table is whole and was written with
// the result in result: every row but a path's first (its start, which has
// no point in mode 2) lies, in order, on a point of the result, as a row and
// its point are written together.
static int TableOfResult(const char* table, const char* result) {
  std::string rowsText, marksText;
  if (!TextOf(table, &rowsText) || !TextOf(result, &marksText)) return 0;
  LineReader rows = {rowsText.data(), rowsText.data() + rowsText.size()};
  LineReader points = {marksText.data(), marksText.data() + marksText.size()};
  char row[kLineBytes + 1], point[kLineBytes + 1];
  int fits = WholeLine(&rows, row), path = 0, checked = 0;
  for (int p = 0; fits && WholeLine(&rows, row); path = p) {
    fits = RowPoint(row, &p, point);
    if (!fits || p != path) {
      fits = fits && p > path;
      continue;
    }
    fits = PointAhead(&points, point);
    checked++;
  }
  return fits && ReadLine(&rows, row) == 0 && checked > 0;
}

// Returns 1 when every line of the file name ends in a line end, the last
// one reading last when it is not nullptr.
static int WholeFile(const char* name, const char* last) {
  std::string text;
  if (!TextOf(name, &text)) return 0;
  LineReader lines = {text.data(), text.data() + text.size()};
  char buf[kLineBytes + 1];
  int whole = WholeLine(&lines, buf);
  bool lastFits = last == nullptr || strcmp(buf, last) == 0;
  while (whole && WholeLine(&lines, buf)) lastFits = last == nullptr || strcmp(buf, last) == 0;
  return whole && lastFits && ReadLine(&lines, buf) == 0;
}

int BesideOfResult(int f, const char* result) {
  if (f == kStationTable) return TableOfResult(kFiles[f].work, result);
  // The SIMA file and the curve table are written with the station table:
  // each whole one belongs where that table, in place or not, belongs.
  const char* table = EntryOf(kFiles[kStationTable].name).kind == kPlainFile
                          ? kFiles[kStationTable].name
                          : kFiles[kStationTable].work;
  return WholeFile(kFiles[f].work, f == kSimaFile ? "A99," : nullptr) &&
         TableOfResult(table, result);
}
