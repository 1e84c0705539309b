// The command's operations, by subsystem. All of them work on `run`.
#ifndef VELDRAN_H
#define VELDRAN_H

#include <cstddef>
#include <cstdio>

// Command driver (driver.cpp).
int VeldranMain(int argc, char** argv);
void opt(const char* word);
void SettleOptions();  // once every option word is read

// Exchange-file reading (reader.cpp).
// A text file read a block at a time and handed out a line unit at a time;
// `LineReader lines = {file};` starts one.
const size_t kReadBlock = 65536;  // bytes one read of the file asks for
const size_t kPastEnd = 8;        // NUL bytes after a line unit that record handlers may look into
struct LineReader {
  FILE* in = nullptr;           // the file read
  size_t at = 0, end = 0;       // the unread bytes of block: from at to end
  char block[kReadBlock] = {};  // the last block read
};
size_t ReadLine(LineReader* r, char* buf);
int JW_PATTERN(unsigned jd_xmax, unsigned jd_limit);
void LINE_PRO(unsigned jd_x);
void PLreset();
int PickedPoint(double* x, double* y);  // 1 and the point where an "hp" record gave one

// Chain division (chains.cpp).
int PRE_LINE(unsigned a);
int VELDRAN(unsigned j);
double GroupScale();  // scale of the layer group in force; 1.0 where there is none
double SegmentLength(double x1, double y1, double x2, double y2);  // also where squares underflow
int SettingsCanMark();           // 1 when mode, pitch and parts allow any mark at all
int PitchesFit(double pitches);  // 1, or 0 after stopping a run of more divisions than int holds

// Path mode (paths.cpp).
void PathSegment(unsigned jd_x);                         // the current segment as a piece
void PathCircle(unsigned jd_x, const double* v, int n);  // a "ci" record's n values
void PathMarks();  // after the second pass: every path's marks

// Output records (writers.cpp).
int Out(const char* bytes, size_t n);
void Say(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Offsets from a point to the two ends of its tick.
struct Across {
  double lx, ly;  // to the left end
  double rx, ry;  // to the right end
};
Across AcrossDirection(double a, double h);  // a tick of half-length h square to direction a
void Tick(double x, double y, const Across& t);
void Sen(double x1, double y1, double x2, double y2);
void Ten(double x, double y);
void Kci(double x, double y, double radius);
void MojiOutS(double x, double y, const char* text);
const size_t kSummaryBytes = 2048;  // room for any summary text: four numbers of 1e308, 6 decimals
// Writes the summary text, length = (pitches x pitch) + remainder, into
// text. Returns its length, or -1 when it does not fit.
int SummaryText(char* text, size_t size, double L, int n, double P, double R);
void MojiOutSummary(double x, double y, double L, int n, double P, double R);
void MojiOutD1(double x, double y, int number);
void Cnout(int number);
void IniZokusei();

// What the command tells its user (usage.cpp).
void Tell(const char* fmt, ...)  // one message on standard error
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
enum { kAskNothing, kAskHelp, kAskVersion };
int AskedFor(const char* word);  // what one whole argument asks for
int AnswerRequest(int argc, char** argv);
const char* NoMarkReason();  // why a run wrote no mark, in the words of its note
void NoteNothingMarked();    // at the end of a complete run that wrote no mark
int NoteNoExchange(const char* host, const char* exchange, int status);  // no file, either name
void NoteOverLimit(int inResult);

#endif
