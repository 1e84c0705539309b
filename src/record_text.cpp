// The exchange file's record text: record kinds, numbers in and numbers out.
#include "record_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

// ---------------------------------------------------------------- text

int IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

static int IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Returns the value of hexadecimal digit c, or -1.
static int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  char lower = static_cast<char>(c | 0x20);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Returns the end of the run of bytes that a number could be made of; it
// stops at the first byte that none can hold, a NUL among them.
static const char* TokenEnd(const char* s) {
  while (IsDigit(*s) || ((*s | 0x20) >= 'a' && (*s | 0x20) <= 'z') || *s == '.' || *s == '+' ||
         *s == '-' || *s == '(' || *s == ')' || *s == '_')
    s++;
  return s;
}

// Skips the white space and one sign before a number. Returns 1 for a minus
// and sets *s after it, or returns -1 when a second sign or a blank follows.
static int Sign(const char** s) {
  const char* t = *s;
  while (IsSpace(*t)) t++;
  int minus = *t == '-';
  if (*t == '-' || *t == '+') t++;
  *s = t;
  return *t == '-' || *t == '+' || IsSpace(*t) ? -1 : minus;
}

// ---------------------------------------------------------------- reals

// Returns 1 when the digits from s to end (a point among them) and the
// exponent after them stand for a value above 1: for text out of range, that
// it overflows rather than underflows. A hexadecimal digit counts 4 bits.
static int AboveOne(const char* s, const char* end, int hex) {
  long long places = 0;  // places of the leading digit above the point, or below it
  int seen = 0, point = 0;
  for (; s < end; s++) {
    if (*s == '.' && !point) {
      point = 1;
      continue;
    }
    if (!(hex ? HexDigit(*s) >= 0 : IsDigit(*s))) break;
    seen |= *s != '0';
    if (seen && !point) places++;
    if (!seen && point) places--;
  }
  long long exponent = 0;
  if (s < end && (*s | 0x20) == (hex ? 'p' : 'e')) {
    s++;
    int minus = *s == '-';
    if (*s == '-' || *s == '+') s++;
    for (; s < end && IsDigit(*s); s++)
      if (exponent < 1000000000) exponent = exponent * 10 + (*s - '0');
    if (minus) exponent = -exponent;
  }
  return seen && places * (hex ? 4 : 1) + exponent > 0;
}

// Reads the usual text of a drawing's coordinates: at most 15 digits with or
// without a point, and no exponent. Returns its end, or s for other text.
// Such a value is a whole number below 2^53 over a power of ten that is
// exact as a double, so one division rounds it correctly: the value strtod
// and from_chars give.
static const char* Plain(const char* s, double* v) {
  static const double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  uint64_t m = 0;
  const char* p = s;
  for (unsigned d; (d = static_cast<unsigned char>(*p) - '0') < 10; p++) m = m * 10 + d;
  std::ptrdiff_t whole = p - s, decimals = 0;
  if (*p == '.') {
    const char* point = ++p;
    for (unsigned d; (d = static_cast<unsigned char>(*p) - '0') < 10; p++) m = m * 10 + d;
    decimals = p - point;
  }
  if (whole + decimals == 0 || whole + decimals > 15 || (*p | 0x20) == 'e') return s;
  *v = static_cast<double>(m) / kTens[decimals];
  return p;
}

// Reads the unsigned real from s to end, decimal or after "0x" hexadecimal,
// an infinity or a nan. Returns the end of what was read, or s.
static const char* Unsigned(const char* s, const char* end, double* v) {
  std::chars_format format = std::chars_format::general;
  const char* digits = s;
  if (s[0] == '0' && (s[1] | 0x20) == 'x') {
    // "0x" counts only before a hexadecimal digit; else the "0" is the value.
    if (HexDigit(s[2]) >= 0 || (s[2] == '.' && HexDigit(s[3]) >= 0)) {
      format = std::chars_format::hex;
      digits = s + 2;
    } else {
      *v = 0;
      return s + 1;
    }
  }
  std::from_chars_result r = std::from_chars(digits, end, *v, format);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large is infinite, too small the zero it rounds to.
    *v = AboveOne(digits, r.ptr, format == std::chars_format::hex) ? HUGE_VAL : 0.0;
  } else if (r.ec != std::errc()) {
    return s;
  }
  return r.ptr;
}

// ---------------------------------------------------------------- values
// Each reads one value after optional white space, stores it and advances *p;
// it returns 1, or 0 when nothing converts (leaving the field as it was).

int ScanReal(const char** p, double* v) {
  const char* s = *p;
  int minus = Sign(&s);
  if (minus < 0) return 0;
  double x;
  int hex = s[0] == '0' && (s[1] | 0x20) == 'x';
  const char* end = hex ? s : Plain(s, &x);
  if (end == s) end = Unsigned(s, TokenEnd(s), &x);
  if (end == s) return 0;
  *v = minus ? -x : x;
  *p = end;
  return 1;
}

// Reads the digits of base 10 or 16 at s into *x, saturating at 2^33.
// Returns their end.
static const char* Digits(const char* s, int base, uint64_t* x) {
  uint64_t value = 0;
  for (int d; (d = HexDigit(*s)) >= 0 && d < base; s++)
    value = value < (uint64_t{1} << 33) ? value * base + d : value;
  *x = value;
  return s;
}

int ScanInt(const char** p, int* v) {
  const char* s = *p;
  int minus = Sign(&s);
  uint64_t x;
  const char* end = minus < 0 ? s : Digits(s, 10, &x);
  if (end == s) return 0;
  // Out-of-range text saturates instead of wrapping, the same on every system.
  int64_t signed_x = minus ? -static_cast<int64_t>(x) : static_cast<int64_t>(x);
  if (signed_x > INT32_MAX) signed_x = INT32_MAX;
  if (signed_x < INT32_MIN) signed_x = INT32_MIN;
  *v = static_cast<int>(signed_x);
  *p = end;
  return 1;
}

int ScanHex(const char** p, int* v) {
  const char* s = *p;
  int minus = Sign(&s);
  if (minus < 0) return 0;
  // A "0x" before a hexadecimal digit is the value's prefix.
  if (s[0] == '0' && (s[1] | 0x20) == 'x' && HexDigit(s[2]) >= 0) s += 2;
  uint64_t x;
  const char* end = Digits(s, 16, &x);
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

// ---------------------------------------------------------------- writing

// Writes x with `decimals` decimals into text (40 bytes) as printf's %.Nf
// writes it, the exact value rounded half to even, where whole numbers of 64
// bits can hold the work: for 2^-8 <= |x| < 2^53, a drawing's coordinates,
// and at most 18 decimals. Returns the length, or 0 for other values. Each
// decimal is the whole part of ten times the fraction, exact in binary.
static int ExactFixed(double x, int decimals, char* text) {
  uint64_t bits;
  memcpy(&bits, &x, sizeof bits);
  int point = 1075 - static_cast<int>(bits >> 52 & 0x7ff);  // bits below the point
  if (point < 0 || point > 60 || decimals > 18) return 0;
  uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
  uint64_t mask = (uint64_t{1} << point) - 1;
  uint64_t whole = m >> point, rest = m & mask;
  char digits[18];
  for (int i = 0; i < decimals; i++) {
    rest *= 10;
    digits[i] = static_cast<char>('0' + (rest >> point));
    rest &= mask;
  }
  uint64_t half = point > 0 ? uint64_t{1} << (point - 1) : 0;
  int odd = decimals > 0 ? digits[decimals - 1] & 1 : static_cast<int>(whole & 1);
  if (point > 0 && (rest > half || (rest == half && odd))) {
    int i = decimals - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0)
      digits[i]++;
    else
      whole++;
  }
  char* p = text;
  if (bits >> 63) *p++ = '-';
  p = std::to_chars(p, text + 40, whole).ptr;
  if (decimals > 0) {
    *p++ = '.';
    memcpy(p, digits, static_cast<size_t>(decimals));
    p += decimals;
  }
  return static_cast<int>(p - text);
}

// Writes x with `decimals` decimals at p, before end. Returns the end of what
// it wrote, or nullptr when it does not fit.
static char* Fixed(char* p, char* end, double x, int decimals) {
  char text[40];
  int n = ExactFixed(x, decimals, text);
  if (n == 0) {
    std::to_chars_result r = std::to_chars(p, end, x, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? r.ptr : nullptr;
  }
  if (n > end - p) return nullptr;
  memcpy(p, text, static_cast<size_t>(n));
  return p + n;
}

// Writes the next conversion of fmt (after its "%") at p, before end.
// Returns the end of what it wrote, or nullptr when it does not fit or fmt
// holds a conversion not listed in the header. Sets *fmt after it.
static char* Convert(char* p, char* end, const char** fmt, va_list* ap) {
  const char* f = *fmt;
  int decimals = 6;
  if (*f == '.')
    for (decimals = 0; IsDigit(*++f);) decimals = decimals * 10 + (*f - '0');
  *fmt = f + 1;
  std::to_chars_result r;
  switch (*f) {
    case 'd':
      r = std::to_chars(p, end, va_arg(*ap, int));
      break;
    case 'u':
      r = std::to_chars(p, end, va_arg(*ap, unsigned));
      break;
    case 'x':
      r = std::to_chars(p, end, va_arg(*ap, unsigned), 16);
      break;
    case 'f':
      return Fixed(p, end, va_arg(*ap, double), decimals);
    case 's': {
      const char* text = va_arg(*ap, const char*);
      size_t n = strlen(text);
      if (n > static_cast<size_t>(end - p)) return nullptr;
      memcpy(p, text, n);
      return p + n;
    }
    case '%':
      r = {p + 1, p < end ? std::errc() : std::errc::value_too_large};
      if (p < end) *p = '%';
      break;
    default:
      return nullptr;
  }
  return r.ec == std::errc() ? r.ptr : nullptr;
}

int FormatList(char* line, size_t size, const char* fmt, va_list ap) {
  if (size == 0) return -1;
  char* p = line;
  char* end = line + size - 1;  // room for the closing NUL
  va_list args;
  va_copy(args, ap);
  // The text between conversions is a few bytes: copied a byte at a time.
  while (p != nullptr && *fmt != '\0') {
    if (*fmt == '%') {
      fmt++;
      p = Convert(p, end, &fmt, &args);
    } else if (p == end) {
      p = nullptr;
    } else {
      *p++ = *fmt++;
    }
  }
  va_end(args);
  if (p == nullptr) {
    line[0] = '\0';
    return -1;
  }
  *p = '\0';
  return static_cast<int>(p - line);
}

int Format(char* line, size_t size, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = FormatList(line, size, fmt, ap);
  va_end(ap);
  return n;
}

int WriteList(FILE* f, const char* fmt, va_list ap) {
  char line[4096];
  int n = FormatList(line, sizeof line, fmt, ap);
  if (n < 0) return 1;
  return fwrite(line, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n);
}

// ---------------------------------------------------------------- kinds

// The kinds by their leading characters, the first that matches ruling: "c"
// stands for "c" and whatever character no entry before it takes.
static const struct {
  char lead[4];
  RecordKind kind;
} kKinds[] = {
    {" ", kSegmentRecord},
    {"#", kCommentRecord},
    {"bz", kBzRecord},
    {"cc", kCcRecord},
    {"cn", kTextTypeRecord},
    {"ci", kCircleRecord},
    {"c", kTextRecord},
    {"hq", kHqRecord},
    {"hp", kHpRecord},
    {"hs", kScaleRecord},
    {"hcw", kTextWidthsRecord},
    {"hch", kTextHeightsRecord},
    {"hcd", kTextSpacingsRecord},
    {"hcc", kTextColoursRecord},
    {"lg", kGroupRecord},
    {"ly", kLayerRecord},
    {"lt", kLineTypeRecord},
    {"lc", kLineColourRecord},
    {"pn", kPnRecord},
    {"pt", kPointRecord},
    {"pl", kPlRecord},
    {"z", kZRecord},
};

RecordKind KindOf(const char* line) {
  for (const auto& k : kKinds) {
    size_t n = 0;
    while (k.lead[n] != '\0' && k.lead[n] == line[n]) n++;
    if (k.lead[n] == '\0') return k.kind;
  }
  return kOtherRecord;
}

int IsKept(RecordKind kind) {
  return kind == kCommentRecord || kind == kBzRecord || kind == kTextTypeRecord;
}
