// The exchange file's record text: the kind of a record by its leading
// characters, the numbers read from its text and the numbers written into it.
// The command's reader and its preview both read records through here.
#ifndef VELDRAN_RECORD_TEXT_H
#define VELDRAN_RECORD_TEXT_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>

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

// Writes fmt with its conversions filled in as FormatList does to f, whole or
// not at all. Returns 0, or 1 when the text would not fit a line of 4096
// bytes or could not all be written.
int WriteList(FILE* f, const char* fmt, va_list ap);

// What a record is, told by its leading characters; the characters after
// them belong to the record's values.
enum RecordKind {
  kOtherRecord,         // none of the kinds below: a tab or an upper-case letter first, "ba", "hx"
  kSegmentRecord,       // a leading blank: x1 y1 x2 y2
  kCommentRecord,       // "#", kept
  kBzRecord,            // "bz", kept
  kCcRecord,            // "cc n"
  kTextTypeRecord,      // "cn", kept: "cnN", or "cn0 w h d c" with the sizes of type 0
  kCircleRecord,        // "ci x y r [a1 a2 f t]"
  kTextRecord,          // "c" and another character: x y w h "text
  kHqRecord,            // "hq", the header
  kHpRecord,            // "hpN" and a point, or "hpNln"
  kScaleRecord,         // "hs": the scale factors of the 16 layer groups
  kTextWidthsRecord,    // "hcw": text widths of types 1 to 10
  kTextHeightsRecord,   // "hch": their heights
  kTextSpacingsRecord,  // "hcd": their spacings
  kTextColoursRecord,   // "hcc": their colours
  kGroupRecord,         // "lg", hexadecimal
  kLayerRecord,         // "ly", hexadecimal
  kLineTypeRecord,      // "lt"
  kLineColourRecord,    // "lc"
  kPnRecord,            // "pn", hexadecimal
  kPointRecord,         // "pt x y"
  kPlRecord,            // "pl"
  kZRecord,             // "z n"
};

// Returns the kind of the record in line.
RecordKind KindOf(const char* line);

// Returns 1 for a kind that is echoed into the output, else 0.
int IsKept(RecordKind kind);

#endif
