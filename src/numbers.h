// Numbers in the exchange file's text and out into it, and the kind of a
// record by its leading characters: one reading, shared by the command and
// its preview.
#ifndef VELDRAN_NUMBERS_H
#define VELDRAN_NUMBERS_H

#include <cstdarg>
#include <cstddef>

// Each reads one value after optional white space, stores it and advances *p;
// it returns 1, or 0 when nothing converts (leaving the field as it was).
int ScanReal(const char** p, double* v);
int ScanInt(const char** p, int* v);
int ScanHex(const char** p, int* v);

// Reads up to n values into v[0..n-1]. Return how many converted.
int ScanReals(const char* p, double* v, int n);
int ScanInts(const char* p, int* v, int n);

// Returns 1 for the white space that the readings skip.
int IsSpace(char c);

// Writes fmt into line (size bytes) with its conversions %d, %u, %x, %s, %f
// and %.Nf filled in, the same bytes as printf writes in the C locale on
// every system ("-0.000000", "inf", "-nan"). Returns the length, or -1 when
// the text would not fit (line then holds no finished text).
int FormatList(char* line, size_t size, const char* fmt, va_list ap);
int Format(char* line, size_t size, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// What a record is, told by its leading characters.
enum RecordKind {
  kOtherRecord,    // anything the preview does not draw
  kSegmentRecord,  // a leading blank: x1 y1 x2 y2
  kPointRecord,    // "pt x y"
  kCircleRecord,   // "ci x y r [a1 a2 f t]"
  kTextRecord,     // "c" and another letter (not "cc", "ci", "cn"): x y w h "text
};

// Returns the kind of the record in line.
RecordKind KindOf(const char* line);

#endif
