// Numbers in the exchange file's text and the kinds of its records.
#include "numbers.h"

#include <cstdint>
#include <cstdlib>

// ---------------------------------------------------------------- values
// Each reads one value after optional white space, stores it and advances *p;
// it returns 1, or 0 when nothing converts (leaving the field as it was).

int ScanReal(const char** p, double* v) {
  char* end;
  double x = strtod(*p, &end);
  if (end == *p) return 0;
  *v = x;
  *p = end;
  return 1;
}

int ScanInt(const char** p, int* v) {
  char* end;
  long long x = strtoll(*p, &end, 10);
  if (end == *p) return 0;
  // Out-of-range text saturates instead of wrapping, the same on every system.
  if (x > INT32_MAX) x = INT32_MAX;
  if (x < INT32_MIN) x = INT32_MIN;
  *v = static_cast<int>(x);
  *p = end;
  return 1;
}

int IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

int ScanHex(const char** p, int* v) {
  const char* s = *p;
  while (IsSpace(*s)) s++;
  int minus = *s == '-';
  if (*s == '-' || *s == '+') s++;
  if (*s == '-' || *s == '+' || IsSpace(*s)) return 0;
  char* end;
  unsigned long long x = strtoull(s, &end, 16);
  if (end == s) return 0;
  if (x > UINT32_MAX) x = UINT32_MAX;
  // A sign works on the 32 bits, as in "-5" for fffffffb; "ffffffff" is -1.
  uint32_t bits = minus ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
  *v = static_cast<int>(bits);
  *p = end;
  return 1;
}

// Reads up to n reals into v[0..n-1]. Returns how many converted.
int ScanReals(const char* p, double* v, int n) {
  int i = 0;
  while (i < n && ScanReal(&p, &v[i])) i++;
  return i;
}

// Reads up to n whole numbers into v[0..n-1]. Returns how many converted.
int ScanInts(const char* p, int* v, int n) {
  int i = 0;
  while (i < n && ScanInt(&p, &v[i])) i++;
  return i;
}

// ---------------------------------------------------------------- kinds

RecordKind KindOf(const char* line) {
  if (line[0] == ' ') return kSegmentRecord;
  if (line[0] == 'p' && line[1] == 't') return kPointRecord;
  if (line[0] != 'c') return kOtherRecord;
  if (line[1] == 'i') return kCircleRecord;
  if (line[1] == 'c' || line[1] == 'n') return kOtherRecord;
  return kTextRecord;
}
