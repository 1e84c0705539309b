// The number reader against the C library's strtod and strtoll readings it
// must keep: the same value (bit for bit; a nan by its sign alone, as its
// payload is never written) and the same end, on tricky text and on random
// text.
#include "record_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// ---------------------------------------------------------------- references

// The readings as the C library gives them: strtod, strtoll saturated to 32
// bits, and strtoull for hexadecimal values with the sign on the 32 bits.
int RefReal(const char* s, double* v) {
  char* end;
  double x = strtod(s, &end);
  if (end == s) return 0;
  *v = x;
  return static_cast<int>(end - s);
}

int RefInt(const char* s, int* v) {
  char* end;
  long long x = strtoll(s, &end, 10);
  if (end == s) return 0;
  *v = static_cast<int>(x > INT32_MAX ? INT32_MAX : x < INT32_MIN ? INT32_MIN : x);
  return static_cast<int>(end - s);
}

int RefHex(const char* s0, int* v) {
  const char* s = s0;
  while (IsSpace(*s)) s++;
  int minus = *s == '-';
  if (*s == '-' || *s == '+') s++;
  if (*s == '-' || *s == '+' || IsSpace(*s)) return 0;
  char* end;
  unsigned long long x = strtoull(s, &end, 16);
  if (end == s) return 0;
  uint32_t bits = static_cast<uint32_t>(x > UINT32_MAX ? UINT32_MAX : x);
  *v = static_cast<int>(minus ? 0u - bits : bits);
  return static_cast<int>(end - s0);
}

// Returns how many bytes ScanReal took from s (0 when it converted nothing).
int NewReal(const char* s, double* v) {
  const char* p = s;
  return ScanReal(&p, v) ? static_cast<int>(p - s) : 0;
}

int NewInt(const char* s, int* v) {
  const char* p = s;
  return ScanInt(&p, v) ? static_cast<int>(p - s) : 0;
}

int NewHex(const char* s, int* v) {
  const char* p = s;
  return ScanHex(&p, v) ? static_cast<int>(p - s) : 0;
}

uint64_t Bits(double x) {
  uint64_t b;
  memcpy(&b, &x, sizeof b);
  return b;
}

// Returns "" when both readings agree, else what each gave.
std::string CompareReal(const char* s, double want, int wantUsed) {
  double got = -7.25;
  int used = NewReal(s, &got);
  bool same =
      used == wantUsed &&
      (used == 0 || (std::isnan(want) ? std::isnan(got) && std::signbit(got) == std::signbit(want)
                                      : Bits(got) == Bits(want)));
  if (same) return "";
  char line[160];
  snprintf(line, sizeof line, "want %a (%d bytes), got %a (%d bytes)", want, wantUsed, got, used);
  return line;
}

// ---------------------------------------------------------------- tables

// Text whose reading has an edge: signs, white space, hexadecimal forms,
// infinities and nans, the ends of the range and their rounding, and junk.
const char* const kReals[] = {
    "",
    " ",
    "+",
    "-",
    ".",
    "+.",
    "-.",
    "e5",
    "1",
    "+1",
    "-1",
    "+-1",
    "-+1",
    "++1",
    "- 1",
    "+ 1",
    " \t\n\v\f\r1.5",
    "\xa0"
    "1",
    "1.",
    ".5",
    "-.5",
    "+.5",
    "1e",
    "1e+",
    "1e-",
    "1e5",
    "1E5",
    "1e+5",
    "1e-5",
    "1.5e3x",
    "1e5e5",
    "1..5",
    "1.5.5",
    "12,5",
    "00001.2500",
    "0",
    "-0",
    "+0",
    "-0.0e0",
    "0e999999999999999999999",
    "0.1",
    "0.30000000000000004",
    "1e23",
    "8.589973e9",
    "9007199254740993",
    "9007199254740993.00000000000000000000001",
    "123456789012345678901234567890",
    "2.2250738585072011e-308",
    "2.2250738585072012e-308",
    "2.2250738585072014e-308",
    "4.9406564584124654e-324",
    "2.4703282292062327e-324",
    "2.4703282292062328e-324",
    "4e-320",
    "-4e-320",
    "1e-400",
    "-1e-400",
    "1e-99999999999999999999",
    "0.0000000000000000000001e-310",
    "1.7976931348623157e308",
    "1.7976931348623158e308",
    "1.7976931348623159e308",
    "1e309",
    "-1e309",
    "1e99999999999999999999",
    "100000000000000000000000000000000000000000e290",
    "0x1.8p3",
    "0X1.8P3",
    "-0x1.8p3",
    "+0x1p-2",
    "0x",
    "-0x",
    "0x.",
    "0xg",
    "0x.8",
    "0x8.",
    "0x1p",
    "0x1p+",
    "0x1P-1",
    "0xAbCdEf",
    "0x1.fffffffffffffp1023",
    "0x1.fffffffffffff8p1023",
    "0x1p1024",
    "-0x1p1024",
    "0x1p-1074",
    "0x1p-1075",
    "0x1.8p-1075",
    "-0x1p-1080",
    "0x0p99999999999999999999",
    "0x1p-99999999999999999999",
    "0x1p99999999999999999999",
    "0x0.0000000000000000000000000001p100",
    "0xinf",
    "0xnan",
    "0x1e",
    "0x1e+5",
    "0xp1",
    "inf",
    "INF",
    "-inf",
    "+inf",
    "infinity",
    "INFINITY",
    "-Infinity",
    "infinit",
    "infin",
    "in",
    "infx",
    "nan",
    "NAN",
    "-nan",
    "+nan",
    "nan()",
    "nan(abc_123)",
    "-nan(1)",
    "nan(",
    "nan(a b)",
    "nan)",
    "nanx",
    "na",
    "+-inf",
    "- inf",
};

TEST(Numbers, RealsAsTheCLibraryReadsThem) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the reference is the GNU C library's strtod";
#endif
  for (const char* s : kReals) {
    double want = 0;
    int used = RefReal(s, &want);
    EXPECT_EQ(CompareReal(s, want, used), "") << "text \"" << s << "\"";
  }
}

// The values of the table above that matter most, written out, so that every
// system is held to them and not to its own C library.
struct Written {
  const char* text;
  double value;
  int used;
};

const Written kWritten[] = {
    {"  +1.5e1,", 15.0, 8},
    {"0x1.8p3 ", 12.0, 7},
    {"-0x.8", -0.5, 5},
    {"0xg", 0.0, 1},
    {"-0x", -0.0, 2},
    {"0xinf", 0.0, 1},
    {"1e", 1.0, 1},
    {"infinity", HUGE_VAL, 8},
    {"-infinit", -HUGE_VAL, 4},
    {"nan(abc_1)", NAN, 10},
    {"-nan(", -NAN, 4},
    {"1e309", HUGE_VAL, 5},
    {"-0x1p1024", -HUGE_VAL, 9},
    {"4e-320", 0x1.fap-1062, 6},
    {"-1e-400", -0.0, 7},
    {"0x1.8p-1075", 0x1p-1074, 11},
    {"0x1p-1075", 0.0, 9},
    {"2.4703282292062328e-324", 0x1p-1074, 23},
    {"1.7976931348623158e308", 0x1.fffffffffffffp1023, 22},
    {"9007199254740993", 9007199254740992.0, 16},
};

TEST(Numbers, RealsOnEverySystem) {
  for (const Written& w : kWritten) EXPECT_EQ(CompareReal(w.text, w.value, w.used), "") << w.text;
  // Out of range only when each hexadecimal digit counts four bits.
  std::string big = "0x1" + std::string(399, '0') + "p-500";
  std::string tiny = "0x0." + std::string(399, '0') + "1p500";
  EXPECT_EQ(CompareReal(big.c_str(), HUGE_VAL, static_cast<int>(big.size())), "");
  EXPECT_EQ(CompareReal(tiny.c_str(), 0.0, static_cast<int>(tiny.size())), "");
}

const char* const kWholes[] = {
    "",
    "+",
    "-",
    "5",
    "+5",
    "-5",
    "+-5",
    " -5",
    "- 5",
    "\t\n 42",
    "007",
    "12abc",
    "1.5",
    "0x10",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "99999999999999999999999",
    "-99999999999999999999999",
    "18446744073709551617",
    "\xa0"
    "5",
};

const char* const kHexes[] = {
    "",
    "ff",
    "FF",
    " 1a,",
    "-5",
    "+5",
    "+-5",
    "- 5",
    "-+5",
    "+ 5",
    "0x1f",
    "0X1F",
    "-0x1f",
    "0x",
    "0xg",
    "0x0x5",
    "g",
    "ffffffff",
    "7fffffff",
    "100000000",
    "-100000000",
    "-ffffffff",
    "ffffffffffffffffffffffff",
    "\t-1",
    "0001",
    "1.5",
};

TEST(Numbers, WholeAndHexadecimalAsTheCLibraryReadsThem) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the reference is the GNU C library's strtoll and strtoull";
#endif
  for (const char* s : kWholes) {
    int want = -7, got = -7;
    EXPECT_EQ(NewInt(s, &got), RefInt(s, &want)) << s;
    EXPECT_EQ(got, want) << s;
  }
  for (const char* s : kHexes) {
    int want = -7, got = -7;
    EXPECT_EQ(NewHex(s, &got), RefHex(s, &want)) << s;
    EXPECT_EQ(got, want) << s;
  }
}

// Hexadecimal readings written out for every system ("0x" alone is read as
// "0" by the GNU C library and as nothing by some others).
TEST(Numbers, HexadecimalOnEverySystem) {
  const struct {
    const char* text;
    int value, used;
  } rows[] = {
      {"0x", 0, 1},        {"0xg", 0, 1},        {"0x1f", 31, 4},       {"-5", -5, 2},
      {"ffffffff", -1, 8}, {"100000000", -1, 9}, {"-100000000", 1, 10}, {"+-5", -7, 0},
  };
  for (const auto& row : rows) {
    int got = -7;
    EXPECT_EQ(NewHex(row.text, &got), row.used) << row.text;
    EXPECT_EQ(got, row.value) << row.text;
  }
}

// ---------------------------------------------------------------- random text

// Returns a string of the fragments that numbers are made of, in random order.
std::string RandomText(std::mt19937_64& rng) {
  static const char* const kFragments[] = {
      "0",
      "1",
      "5",
      "9",
      "7",
      "00",
      "123456789",
      "99999999999999999999",
      ".",
      ".",
      "e",
      "E",
      "e-",
      "e+",
      "e308",
      "e-324",
      "e-330",
      "p",
      "P",
      "p-1074",
      "p1023",
      "x",
      "0x",
      "0X",
      "+",
      "-",
      " ",
      "\t",
      "a",
      "f",
      "F",
      "i",
      "n",
      "inf",
      "nan",
      "nan(",
      "inity",
      "(",
      ")",
      "_",
      ",",
      "2.2250738585072014",
      "4.9406564584124654",
      "1.7976931348623157",
      "fffffffffffff",
  };
  const size_t count = sizeof kFragments / sizeof kFragments[0];
  std::string s;
  int n = static_cast<int>(rng() % 8) + 1;
  for (int i = 0; i < n; i++) s += kFragments[rng() % count];
  return s;
}

TEST(Numbers, RandomTextAsTheCLibraryReadsIt) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the reference is the GNU C library's strtod";
#endif
  std::mt19937_64 rng(20240611);
  int failures = 0;
  for (int i = 0; i < 300000 && failures < 20; i++) {
    std::string s = RandomText(rng);
    double want = 0;
    int used = RefReal(s.c_str(), &want);
    std::string diff = CompareReal(s.c_str(), want, used);
    int wantInt = -7, gotInt = -7, wantHex = -7, gotHex = -7;
    if (NewInt(s.c_str(), &gotInt) != RefInt(s.c_str(), &wantInt) || gotInt != wantInt)
      diff += " whole number differs";
    if (NewHex(s.c_str(), &gotHex) != RefHex(s.c_str(), &wantHex) || gotHex != wantHex)
      diff += " hexadecimal value differs";
    if (!diff.empty()) {
      ADD_FAILURE() << "text \"" << s << "\": " << diff;
      failures++;
    }
  }
}

// Coordinates as drawings hold them: up to 18 digits, a point anywhere.
TEST(Numbers, CoordinatesAsTheCLibraryReadsThem) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the reference is the GNU C library's strtod";
#endif
  std::mt19937_64 rng(3);
  for (int i = 0; i < 300000; i++) {
    std::string text = i % 2 ? "-" : "";
    int digits = static_cast<int>(rng() % 18) + 1;
    int point = static_cast<int>(rng() % (digits + 2));
    for (int d = 0; d < digits; d++) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    text += " ";
    double want = 0;
    int used = RefReal(text.c_str(), &want);
    ASSERT_EQ(CompareReal(text.c_str(), want, used), "") << text;
  }
}

// Long mantissas near the halfway points between doubles, where a reader
// that stops early rounds the wrong way.
TEST(Numbers, LongMantissasAsTheCLibraryReadsThem) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the reference is the GNU C library's strtod";
#endif
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; i++) {
    double x;
    uint64_t bits = rng() & 0x7fefffffffffffffu;
    memcpy(&x, &bits, sizeof x);
    double next = std::nextafter(x, HUGE_VAL);
    char text[1200];
    // The midpoint is exact in the wider type; printed to a random number of
    // digits it lands just below, on, or just above the halfway point.
    long double mid = (static_cast<long double>(x) + next) / 2;
    snprintf(text, sizeof text, "%.*Le", static_cast<int>(rng() % 780) + 17, mid);
    double want = 0;
    int used = RefReal(text, &want);
    ASSERT_EQ(CompareReal(text, want, used), "") << text;
  }
}

// ---------------------------------------------------------------- numbers out

// Returns what Format writes for one real with the given decimals.
std::string Fixed(double x, int decimals) {
  char fmt[8], line[512];
  snprintf(fmt, sizeof fmt, "%%.%df", decimals);
  int n = Format(line, sizeof line, fmt, x);
  return n < 0 ? "(no fit)" : std::string(line, static_cast<size_t>(n));
}

std::string Printed(double x, int decimals) {
  char line[512];
  snprintf(line, sizeof line, "%.*f", decimals, x);
  return line;
}

// Reals with an edge in their writing, each written exactly as the GNU C
// library's printf writes it: signed zeros and values that round to them,
// the infinities and nans, halfway cases, the largest and smallest values.
TEST(Numbers, WrittenOnEverySystem) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } rows[] = {
      {-0.0, 12, "-0.000000000000"},
      {-1e-20, 12, "-0.000000000000"},
      {0.0, 6, "0.000000"},
      {HUGE_VAL, 12, "inf"},
      {-HUGE_VAL, 6, "-inf"},
      {NAN, 12, "nan"},
      {-NAN, 12, "-nan"},
      {0.5, 0, "0"},
      {1.5, 0, "2"},
      {2.5, 0, "2"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {5e-13, 12, "0.000000000000"},
      {5.000001e-13, 12, "0.000000000001"},
      {0.1, 12, "0.100000000000"},
      {1e23, 1, "99999999999999991611392.0"},
      {123456.7890125, 6, "123456.789012"},
      {0x1p-1074, 12, "0.000000000000"},
      // Rounding that carries into the whole part, a negative value that
      // rounds to zero, and both ends of the range worked in whole numbers.
      {9.5, 0, "10"},
      {0.9999999999999999, 12, "1.000000000000"},
      {-0.004, 2, "-0.00"},
      {0x1p-8, 18, "0.003906250000000000"},
      {0x1.fffffffffffffp-9, 18, "0.003906250000000000"},
      {0x1p53 - 1, 1, "9007199254740991.0"},
  };
  for (const auto& row : rows) EXPECT_EQ(Fixed(row.value, row.decimals), row.text) << row.text;
}

TEST(Numbers, RecordsWrittenAsPrintfWritesThem) {
  char line[256];
  EXPECT_EQ(Format(line, sizeof line, " %.12f %.12f \n", 1.0, -2.5), 33);
  EXPECT_STREQ(line, " 1.000000000000 -2.500000000000 \n");
  EXPECT_GT(Format(line, sizeof line, "lg%x ly%x lt%d %u%% %s", 0xfffffffbu, 20u, -2147483647 - 1,
                   4294967295u, "\x90\xFC"),
            0);
  EXPECT_STREQ(line, "lgfffffffb ly14 lt-2147483648 4294967295% \x90\xFC");
  EXPECT_EQ(Format(line, sizeof line, "%f", 1.25), 8);
  EXPECT_STREQ(line, "1.250000");
  // What does not fit is not cut short.
  EXPECT_EQ(Format(line, 8, "%.6f", 12.5), -1);
  EXPECT_EQ(Format(line, 10, "%.6f", 12.5), 9);
  EXPECT_EQ(Format(line, 9, "abc%s", "defghi"), -1);
  EXPECT_EQ(Format(line, sizeof line, "%.12f", 1e308), -1);
}

TEST(Numbers, RandomRealsWrittenAsPrintfWritesThem) {
#ifndef __GLIBC__
  GTEST_SKIP() << "the reference is the GNU C library's printf";
#endif
  std::mt19937_64 rng(99);
  for (int i = 0; i < 200000; i++) {
    double x;
    uint64_t bits = rng();
    if (i % 2) bits = (bits & 0x800fffffffffffffu) | (uint64_t{rng() % 200 + 923} << 52);
    memcpy(&x, &bits, sizeof x);
    // Values in the drawing's range, and then halfway cases at the last place.
    int decimals = i % 3 == 0 ? 6 : i % 3 == 1 ? 12 : static_cast<int>(rng() % 18);
    if (i % 5 == 0)
      x = std::ldexp(static_cast<double>(rng() % 100000), -static_cast<int>(rng() % 20));
    ASSERT_EQ(Fixed(x, decimals), Printed(x, decimals)) << "%." << decimals << "f of " << x;
  }
}

}  // namespace
